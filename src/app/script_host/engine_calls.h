// The script host's one meeting point with the script engine: taking the requests a
// page's scripts recorded (fetch() and import()) and handing results back. Everything
// the host asks of the engine goes through these few functions.
#pragma once

#include <cstdint>
#include <vector>

#include "dom/document.h"
#include "js/engine.h"
#include "js/fetch_records.h"
#include "js/modules.h"
#include "js/modules_imports.h"

namespace tavnor::app::script_host {

std::vector<js::FetchRequest> take_fetches(js::Engine& engine);
void deliver_fetch(js::Engine& engine, std::uint32_t id, js::FetchResult result);

std::vector<js::ImportRequest> take_imports(js::Engine& engine);
void deliver_import(js::Modules& modules, js::Engine& engine, std::uint32_t id,
                    js::ImportResult result);

// Drains the job queue; its failure ("microtask execution limit") has already dropped
// the queue, and nothing else is to be done about it here.
void run_jobs(js::Engine& engine, dom::Document& document);

}  // namespace tavnor::app::script_host
