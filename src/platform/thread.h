// Threads with a chosen stack size, which std::thread cannot ask for. Used by the
// application's runtime for its worker threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <system_error>

namespace tavnor::platform {

class Thread {
  public:
    // Starts `body` on a new thread whose stack is `stack_bytes` long. On failure the
    // error code says why and no thread runs.
    static std::unique_ptr<Thread> start(std::size_t stack_bytes, std::function<void()> body,
                                         std::error_code& error);
    ~Thread();  // joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    struct Native;

  private:
    explicit Thread(std::unique_ptr<Native> native);
    std::unique_ptr<Native> native_;
};

}  // namespace tavnor::platform
