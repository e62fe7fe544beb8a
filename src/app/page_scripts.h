// Running a page's classic scripts against its script engine: in document order, each
// followed by a drain of the job queue, their errors silent. The collection pass of the
// load (resources/collection.h) has already applied the script count and size limits.
#pragma once

#include <vector>

#include "app/resources/collection.h"
#include "dom/document.h"
#include "js/engine.h"

namespace tavnor::app {

// Runs each script in order with its referrer, draining the job queue after each;
// a script's error is discarded and the next one runs.
void run_classic_scripts(js::Engine& engine, dom::Document& document,
                         const std::vector<resources::ClassicScript>& scripts);

}  // namespace tavnor::app
