// The module scripts of a page load: each loaded and evaluated through the page's
// script host after the classic scripts, all under the one deadline of the script
// phase, each followed by a drain of the job queue. Failures and time-outs are silent.
#pragma once

#include <chrono>

#include "app/resources/collection.h"
#include "app/script_host/fetch_host.h"

namespace tavnor::app::script_host {

// From the start of the classic scripts to the end of the last module.
inline constexpr std::chrono::milliseconds module_phase_limit{8'000};

// What the graph loader is given for one module script element.
ModuleInput module_input(const url::Url& page, resources::ModuleScript script);

// Loads and evaluates `script` with the time left before `deadline` (none once it has
// passed), then drains the job queue.
net::Task<void> run_module_script(FetchHost& host, js::Engine& engine, dom::Document& document,
                                  const url::Url& page, resources::ModuleScript script,
                                  std::chrono::steady_clock::time_point deadline);

}  // namespace tavnor::app::script_host
