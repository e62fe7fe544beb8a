/*
 * Forwards to the engine or its module registry and discards the status of completions and job
 * runs, so callers learn of no failure here.
 */
#include "app/script_host/engine_calls.h"

namespace tavnor::app::script_host {

std::vector<js::FetchRequest> take_fetches(js::Engine& engine) {
    return engine.take_fetch_requests();
}

void deliver_fetch(js::Engine& engine, std::uint32_t id, js::FetchResult result) {
    // "unknown fetch request" cannot happen for an id the engine gave us; ignored.
    (void)engine.complete_fetch(id, std::move(result));
}

std::vector<js::ImportRequest> take_imports(js::Engine& engine) {
    return engine.take_import_requests();
}

// Taken by value: the fetch host gives one graph's result to several waiting ids, a copy each.
void deliver_import(js::Modules& modules, js::Engine& engine, std::uint32_t id,
                    js::ImportResult result) {
    (void)modules.complete_import(engine, id, std::move(result));
}

void run_jobs(js::Engine& engine, dom::Document& document) {
    (void)engine.run_jobs(document);
}

}  // namespace tavnor::app::script_host
