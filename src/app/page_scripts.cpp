#include "app/page_scripts.h"

namespace tavnor::app {

void run_classic_scripts(js::Engine& engine, dom::Document& document,
                         const std::vector<resources::ClassicScript>& scripts) {
    for (const resources::ClassicScript& script : scripts) {
        // Errors of a page's scripts are not reported; the page is built without them.
        (void)engine.run_with_referrer(document, script.source, script.referrer);
        (void)engine.run_jobs(document);
    }
}

}  // namespace tavnor::app
