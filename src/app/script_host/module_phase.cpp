#include "app/script_host/module_phase.h"

#include <boost/asio/use_awaitable.hpp>

namespace tavnor::app::script_host {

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
    if (std::chrono::steady_clock::now() >= deadline) co_return;
    // The module's error or its time-out is dropped; the page goes on without it.
    auto input = module_input(page, std::move(script));
    (void)co_await host.load_module(engine, document, std::move(input), deadline);
    run_jobs(engine, document);
}

}  // namespace tavnor::app::script_host
