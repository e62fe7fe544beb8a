// Waiting on the calling thread for a task of the runtime: the first page at start-up,
// tests and tools. The task runs on a strand of the current runtime, or on a context
// of its own run by the caller when there is no runtime.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <exception>
#include <future>
#include <optional>

#include "app/net/http_driver.h"
#include "app/runtime.h"

namespace tavnor::app {

// The task's result; nothing when it ended without one (it threw).
template <typename T>
std::optional<T> block_on(net::Task<T> task) {
    namespace asio = boost::asio;
    std::promise<std::optional<T>> promise;
    auto result = promise.get_future();
    auto done = [&promise](std::exception_ptr error, T value) {
        promise.set_value(error ? std::nullopt : std::optional<T>(std::move(value)));
    };
    if (Runtime* runtime = Runtime::current()) {
        asio::co_spawn(asio::make_strand(runtime->context()), std::move(task), std::move(done));
        return result.get();
    }
    asio::io_context context;
    asio::co_spawn(context, std::move(task), std::move(done));
    context.run();
    return result.get();
}

}  // namespace tavnor::app
