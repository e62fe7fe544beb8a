/*
 * Runs one io_context on a fixed set of threads and records which runtime is current. Creation
 * sets a work guard before the threads call run(); destruction drops the guard, stops the context
 * and clears the threads while the context still exists. The current pointer is a plain global
 * without a lock.
 */
#include "app/runtime.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <optional>
#include <vector>

#include "app/net/http_driver.h"
#include "platform/thread.h"

namespace tavnor::app {

namespace asio = boost::asio;

struct Runtime::State {
    asio::io_context context{worker_threads};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::vector<std::unique_ptr<platform::Thread>> workers;
};

namespace {
Runtime* current_runtime = nullptr;
}

Runtime::Runtime(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::expected<std::unique_ptr<Runtime>, Error> Runtime::create() {
    auto state = std::make_unique<State>();
    // Without the guard, run() would return at once on an empty context and the workers would end
    // before the first task.
    state->work.emplace(state->context.get_executor());
    for (int i = 0; i < worker_threads; ++i) {
        std::error_code error;
        // State is on the heap, so this address holds when its unique_ptr moves into the Runtime.
        auto* context = &state->context;
        auto worker = platform::Thread::start(
            worker_stack_bytes, [context] { context->run(); }, error);
        if (!worker) {
            state->work.reset();
            state->context.stop();
            state->workers.clear();  // joins the ones already running
            return std::unexpected(Error::os(error));
        }
        state->workers.push_back(std::move(worker));
    }
    return std::unique_ptr<Runtime>(new Runtime(std::move(state)));
}

Runtime::~Runtime() {
    state_->work.reset();
    // Makes run() return without draining queued handlers, so the join below does not wait for
    // them.
    state_->context.stop();
    state_->workers.clear();
    // Tasks still waiting on a transfer would be woken on this context after it is gone.
    net::abandon_waiters();
}

asio::io_context& Runtime::context() {
    return state_->context;
}

Runtime* Runtime::current() {
    return current_runtime;
}

// Keeping the old pointer lets guards nest, provided they end in reverse order.
Runtime::Enter::Enter(Runtime& runtime) : previous_(current_runtime) {
    current_runtime = &runtime;
}

Runtime::Enter::~Enter() {
    current_runtime = previous_;
}

}  // namespace tavnor::app
