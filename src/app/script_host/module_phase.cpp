#include "app/script_host/module_phase.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tavnor::app::script_host {

namespace asio = boost::asio;

ModuleInput module_input(const url::Url& page, resources::ModuleScript script) {
    // An external module is known by its URL and resolves its imports against it; an
    // inline one by its element's name, resolving against the page.
    if (script.address) {
        std::string id = script.address->href();
        return ModuleInput{std::move(id), std::move(*script.address), std::nullopt};
    }
    return ModuleInput{std::move(script.name), page, std::move(script.source)};
}

net::Task<void> run_module_script(FetchHost& host, js::Engine& engine, dom::Document& document,
                                  const url::Url& page, resources::ModuleScript script,
                                  std::chrono::steady_clock::time_point deadline) {
    using namespace asio::experimental::awaitable_operators;
    if (std::chrono::steady_clock::now() >= deadline) co_return;
    asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
    auto load = host.load_module(engine, document, module_input(page, std::move(script)));
    // The module's error or its time-out is dropped; the page goes on without it.
    (void)co_await (std::move(load) || timer.async_wait(asio::use_awaitable));
    run_jobs(engine, document);
}

}  // namespace tavnor::app::script_host
