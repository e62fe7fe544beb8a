// The asynchronous runtime: one io_context served by two worker threads with 8 MiB
// stacks. main() builds it, the shell spawns navigations and downloads on it, and the
// main thread blocks on their futures. Asio stays out of this header; code that spawns
// tasks includes <boost/asio.hpp> itself and uses context().
#pragma once

#include <cstddef>
#include <expected>
#include <memory>

#include "app/error.h"

namespace boost::asio {
class io_context;
}

namespace tavnor::app {

class Runtime {
  public:
    static constexpr int worker_threads = 2;
    static constexpr std::size_t worker_stack_bytes = 8 * 1024 * 1024;

    // Starts the workers; a failure to start one is the operating-system error.
    static std::expected<std::unique_ptr<Runtime>, Error> create();
    ~Runtime();  // stops the context and joins the workers

    boost::asio::io_context& context();

    // The runtime the main thread has entered, if any (set by Enter below). The shell
    // uses it to spawn tasks without threading a reference through every call.
    static Runtime* current();

    // Scope guard: the main thread "enters" the runtime for the whole run.
    class Enter {
      public:
        explicit Enter(Runtime& runtime);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

      private:
        Runtime* previous_;
    };

    struct State;

  private:
    explicit Runtime(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tavnor::app
