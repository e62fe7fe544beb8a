// The script host's one meeting point with the script engine: taking the requests a
// page's scripts recorded (fetch() and import()) and handing results back. Everything
// the host asks of the engine goes through these few functions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "dom/document.h"
#include "js/engine.h"

#include "js/fetch_records.h"

namespace tavnor::app::script_host {

// One import() waiting for the host.
struct ImportCall {
    std::string specifier;
    std::optional<std::string> referrer;
    std::uint32_t id = 0;
};

// An import's answer: the URL of the evaluated module, or an error text.
using ImportResult = std::expected<std::string, std::string>;

std::vector<js::FetchRequest> take_fetches(js::Engine& engine);
void deliver_fetch(js::Engine& engine, std::uint32_t id, js::FetchResult result);

std::vector<ImportCall> take_imports(js::Engine& engine);
void deliver_import(js::Engine& engine, std::uint32_t id, ImportResult result);

// Drains the job queue; errors are the engine's own business here.
void run_jobs(js::Engine& engine, dom::Document& document);

}  // namespace tavnor::app::script_host
