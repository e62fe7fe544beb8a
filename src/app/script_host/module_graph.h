// Loading script modules as whole graphs: the entry and, depth first, every module it
// imports are fetched and parsed on the asynchronous runtime (never touching the
// engine) into a bundle in dependency order, which is then evaluated on the page's
// thread into the page's module registry. Cycles are errors; a module that failed to
// evaluate keeps failing with the same text for the life of the page.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/http_driver.h"
#include "app/net/transport.h"
#include "dom/document.h"
#include "js/engine.h"
#include "js/module_syntax.h"
#include "js/modules.h"
#include "url/url.h"

namespace tavnor::app::script_host {

// The limits of graph loads and of what one page evaluates.
inline constexpr std::chrono::seconds graph_time_limit{6};
inline constexpr std::size_t max_graph_depth = 12;       // modules being loaded in one chain
inline constexpr std::size_t max_graph_modules = 32;     // loaded + being loaded, in one graph
inline constexpr std::size_t max_graph_bytes = 524'288;  // source bytes of one graph
inline constexpr std::size_t max_page_modules = 32;      // modules evaluated per page
inline constexpr std::size_t max_page_module_bytes = 524'288;

// The error texts of module loading, as scripts see them in import() rejections.
inline constexpr const char* unsupported_specifier = "unsupported module specifier";
inline constexpr const char* invalid_specifier = "invalid module specifier";
inline constexpr const char* module_url_blocked = "module URL blocked";
inline constexpr const char* module_unavailable = "module unavailable";
inline constexpr const char* circular_graph = "circular module graph";
inline constexpr const char* graph_limit = "module graph limit";
inline constexpr const char* graph_byte_limit = "module graph byte limit";
inline constexpr const char* graph_timeout = "module graph timeout";
inline constexpr const char* document_module_limit = "document module limit";

// What to load: a module by URL (id = its URL text, base = that URL, no source), or an
// inline module (id = "inline:" and the element's node id, base = the page URL, its text).
struct ModuleInput {
    std::string id;
    url::Url base;                      // what its import specifiers resolve against
    std::optional<std::string> source;  // present for an inline module; absent: fetch `id`
};

// One loaded and parsed module.
struct CompiledModule {
    std::string id;  // its URL, or the inline name of an inline entry
    url::Url base;   // what its imports were resolved against
    js::Module module;
    std::vector<std::string> imports;  // the resolved URL of each of module.imports, in order
    std::size_t source_bytes = 0;
};

// A loaded graph: every module after all the modules it imports.
struct ModuleBundle {
    std::string entry;  // the entry's id
    std::vector<CompiledModule> modules;
};
using BundleResult = std::expected<ModuleBundle, std::string>;

// The page's module state, owned by the page's FetchHost and used only on the page's
// thread. `evaluated` and `failures` only grow.
struct PageModules {
    js::Modules registry;
    std::set<std::string> evaluated;              // ids evaluated successfully
    std::map<std::string, std::string> failures;  // id -> the error text of its failed evaluation
    std::size_t source_bytes = 0;                 // of every module evaluation was attempted for
};

// The module URL that `specifier` names from a module whose imports resolve against
// `base`, on the page at `page`: only "./", "../", "/", "http://" and "https://"
// specifiers, vetted as ModuleScript sub-resources (no data URLs, file URLs only for
// local pages, fragment removed). Errors: unsupported_specifier, invalid_specifier,
// module_url_blocked.
std::expected<url::Url, std::string> resolve_module(const url::Url& page, const url::Url& base,
                                                    std::string_view specifier);

// Loads the graph of `input` through `transport`: depth-first, one module at a time,
// within 6 seconds and never past `deadline`. `loaded` holds the ids already evaluated
// on the page (PageModules::evaluated), which are neither fetched again nor put in the
// bundle. The bundle, or the first error text; a load that breaks unexpectedly still ends
// with an error ("module unavailable"), so whatever waits for it can be settled. Runs on
// the caller's executor, which must be a strand or single-threaded (the deadline's timer
// and the load are two branches that cancel each other).
net::Task<BundleResult> bundle(
    net::Transport transport, url::Url page, std::set<std::string> loaded, ModuleInput input,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// The task of a dynamic import of the module at `module`: the failure already recorded
// for it, at once and without fetching, or `bundle` for it with what `modules` has
// evaluated so far. Reads `modules` only before it returns, so the task needs nothing of
// the caller's afterwards.
net::Task<BundleResult> import_graph(const PageModules& modules, net::Transport transport,
                                     url::Url page, url::Url module);

// Evaluates a bundle into the page's registry, on the page's thread: the modules not yet
// evaluated, in bundle order, each against its base as referrer, with the page's limits
// (document_module_limit). A module's failure is recorded and returned. The entry's id,
// or the first error text. The caller settles the waiting imports with the result
// (js::Modules::complete_import) and then runs Engine::run_jobs.
std::expected<std::string, std::string> evaluate(PageModules& modules, js::Engine& engine,
                                                 dom::Document& document,
                                                 const ModuleBundle& bundle);

// The page pipeline's module step: `bundle`, then `evaluate`, never past `deadline`. The
// entry's id, or an error text. `modules`, `engine` and `document` must outlive the task,
// and the task must run where the page is used (the page load's strand).
net::Task<std::expected<std::string, std::string>> load_module(
    PageModules& modules, js::Engine& engine, dom::Document& document, net::Transport transport,
    url::Url page, ModuleInput input, std::chrono::steady_clock::time_point deadline);

}  // namespace tavnor::app::script_host
