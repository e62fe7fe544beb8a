/*
 * Turns one entry module into a dependency-ordered bundle, then runs that bundle against the page.
 * Loading works on its own copy of the ids the page has evaluated and reports problems as error
 * texts; evaluation alone changes the page's module state. Because other loads may finish while
 * one is suspended, evaluation checks the recorded failures and evaluated ids again instead of
 * relying on what was true when the load began. A dynamic import gets the load as a task and
 * evaluates later, whereas a page's module script goes through both steps in one coroutine.
 */
#include "app/script_host/module_graph.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <utility>

#include "app/resources/discovery.h"
#include "app/resources/kind.h"
#include "app/script_host/module_sources.h"

namespace tavnor::app::script_host {

namespace asio = boost::asio;

namespace {

using Visited = std::expected<void, std::string>;

// Yields the bare unexpected value, which converts to whichever expected type the caller returns,
// whatever its success type.
std::unexpected<std::string> error(const char* text) {
    return std::unexpected(std::string(text));
}

// The state of one graph load. It lives in the load's coroutine frame and is used by
// that load alone; modules are fetched one after another, depth first.
struct GraphLoader {
    net::Transport transport;
    url::Url page;
    std::set<std::string> loaded;    // done: evaluated on the page before, or in `modules`
    std::set<std::string> visiting;  // the chain being loaded
    std::size_t bytes = 0;
    std::vector<CompiledModule> modules;

    // Loads the module `id` (fetched from `base` unless `source` is given) and, first,
    // everything it imports. The recursion is at most max_graph_depth deep.
    net::Task<Visited> visit(std::string id, url::Url base, std::optional<std::string> source) {
        // Tested before the limits, so a dependency shared by several modules costs nothing the
        // second time, even when the graph is full.
        if (loaded.contains(id)) co_return Visited{};
        // The depth test comes before the insertion: a chain of 12 passes and a 13th module is
        // refused. Modules the page evaluated earlier count too, so with 30 of them a graph has
        // room for 2 more. A cycle that closes only at the 13th step gets this error, not the
        // circular one.
        if (visiting.size() >= max_graph_depth ||
            visiting.size() + loaded.size() >= max_graph_modules)
            co_return error(graph_limit);
        // An id still in the chain means the module imports itself, directly or through others.
        // Error returns leave their ids in the chain, which is harmless because the first error
        // ends the whole load.
        if (!visiting.insert(id).second) co_return error(circular_graph);

        if (!source) source = co_await module_source(transport, page, base);
        if (!source) co_return error(module_unavailable);
        // An inline entry's text counts as well. A total of exactly the limit passes.
        bytes += source->size();
        if (bytes > max_graph_bytes) co_return error(graph_byte_limit);
        auto parsed = js::Module::parse(*source);
        if (!parsed) co_return std::unexpected(std::move(parsed.error()));

        std::vector<std::string> resolved;
        resolved.reserve(parsed->imports.size());
        for (const js::Import& request : parsed->imports) {
            auto target = resolve_module(page, base, request.specifier);
            if (!target) co_return std::unexpected(std::move(target.error()));
            std::string target_id = target->href();
            // The id is passed as a copy because it is still needed below. A specifier repeated in
            // one module returns at once from the second visit but still adds its entry, keeping
            // `resolved` parallel to the parsed imports.
            auto visited = co_await visit(target_id, std::move(*target), std::nullopt);
            if (!visited) co_return visited;
            resolved.push_back(std::move(target_id));
        }

        // Moving the id from one set to the other keeps their sum unchanged and lets a later
        // importer see a finished module, not a cycle.
        visiting.erase(id);
        loaded.insert(id);
        const std::size_t length = source->size();
        // Appended after its imports: if a imports b and c, and both import d, the order is d, b,
        // c, a.
        modules.push_back(CompiledModule{
            .id = std::move(id),
            .base = std::move(base),
            .module = std::move(*parsed),
            .imports = std::move(resolved),
            .source_bytes = length,
        });
        co_return Visited{};
    }
};

// Wraps an already known error as a task, for a caller that is not itself a coroutine. The text is
// held by value, so the task does not refer to the page's failure map.
net::Task<BundleResult> failed(std::string text) {
    co_return std::unexpected(std::move(text));
}

bool starts_with_any(std::string_view text) {
    for (std::string_view prefix : {"./", "../", "/", "http://", "https://"}) {
        if (text.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace

std::expected<url::Url, std::string> resolve_module(const url::Url& page, const url::Url& base,
                                                    std::string_view specifier) {
    if (!starts_with_any(specifier)) return error(unsupported_specifier);
    auto parsed = url::parse(specifier, base);
    // The specifier resolves against the importing module, while permission is judged below for
    // the page.
    if (!parsed) return error(invalid_specifier);
    // The vetting of a ModuleScript sub-resource of the page: what the page may load.
    auto vetted = resources::resolve(page, resources::Kind::ModuleScript, parsed->href());
    if (!vetted) return error(module_url_blocked);
    return std::move(vetted->url);
}

net::Task<BundleResult> bundle(net::Transport transport, url::Url page,
                               std::set<std::string> loaded, ModuleInput input,
                               std::chrono::steady_clock::time_point deadline) {
    using namespace asio::experimental::awaitable_operators;
    // The earlier time wins: a deadline 2 seconds away stays, one 20 seconds away is cut to 6.
    const auto limit = std::chrono::steady_clock::now() + graph_time_limit;
    if (limit < deadline) deadline = limit;
    // No time left is no time at all, even for a module that needs no fetching.
    if (std::chrono::steady_clock::now() >= deadline)
        co_return std::unexpected(std::string(graph_timeout));
    GraphLoader loader{.transport = std::move(transport),
                       .page = std::move(page),
                       .loaded = std::move(loaded),
                       .visiting = {},
                       .bytes = 0,
                       .modules = {}};
    std::string entry = input.id;
    try {
        asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
        // Whichever ends first wins; the other is cancelled, which stops its transfer.
        auto first =
            co_await (loader.visit(input.id, std::move(input.base), std::move(input.source)) ||
                      timer.async_wait(asio::as_tuple(asio::use_awaitable)));
        // An error text from the visit is an ordinary returned value, so it also ends the race at
        // once; index 1 means the timer finished first.
        if (first.index() == 1) co_return std::unexpected(std::string(graph_timeout));
        Visited& visited = std::get<0>(first);
        if (!visited) co_return std::unexpected(std::move(visited.error()));
    } catch (const std::exception&) {
        // A load that broke unexpectedly (out of memory, say) still ends with an error,
        // so the imports waiting for it are settled rather than left pending for ever.
        co_return std::unexpected(std::string(module_unavailable));
    }
    co_return ModuleBundle{.entry = std::move(entry), .modules = std::move(loader.modules)};
}

// A plain function, so its body runs at the call and the evaluated ids are copied into the task's
// own parameter. Only the entry's failure is looked up here; a failed dependency is noticed in
// `evaluate`.
net::Task<BundleResult> import_graph(const PageModules& modules, net::Transport transport,
                                     url::Url page, url::Url module) {
    std::string id = module.href();
    if (auto known = modules.failures.find(id); known != modules.failures.end())
        return failed(known->second);
    ModuleInput input{.id = std::move(id), .base = std::move(module), .source = std::nullopt};
    return bundle(std::move(transport), std::move(page), modules.evaluated, std::move(input));
}

std::expected<std::string, std::string> evaluate(PageModules& modules, js::Engine& engine,
                                                 dom::Document& document,
                                                 const ModuleBundle& bundle) {
    // The entry may have failed through another graph while this one was loading.
    if (auto known = modules.failures.find(bundle.entry); known != modules.failures.end())
        return std::unexpected(known->second);
    for (const CompiledModule& compiled : bundle.modules) {
        // Two graphs loaded at the same time can both carry a shared module; whichever is
        // evaluated second skips it, so it runs once.
        if (modules.evaluated.contains(compiled.id)) continue;
        if (auto known = modules.failures.find(compiled.id); known != modules.failures.end())
            return std::unexpected(known->second);
        // Counted even when the module is then refused or fails.
        modules.source_bytes += compiled.source_bytes;
        // With 32 modules evaluated the next is refused. This error is not recorded as the
        // module's failure, and modules already run from the bundle stay evaluated.
        if (modules.source_bytes > max_page_module_bytes ||
            modules.evaluated.size() >= max_page_modules)
            return error(document_module_limit);
        auto ran = modules.registry.evaluate_with_referrer(
            engine, document, compiled.id, compiled.module, compiled.imports, compiled.base.href());
        if (!ran) {
            // The text is copied into the map before the return below moves it out.
            modules.failures.insert_or_assign(compiled.id, ran.error());
            return std::unexpected(std::move(ran.error()));
        }
        modules.evaluated.insert(compiled.id);
    }
    return bundle.entry;
}

net::Task<std::expected<std::string, std::string>> load_module(
    PageModules& modules, js::Engine& engine, dom::Document& document, net::Transport transport,
    url::Url page, ModuleInput input, std::chrono::steady_clock::time_point deadline) {
    if (auto known = modules.failures.find(input.id); known != modules.failures.end())
        co_return std::unexpected(known->second);
    // A snapshot, since the page's set can grow while the load is suspended.
    std::set<std::string> loaded = modules.evaluated;
    auto loaded_graph = co_await bundle(std::move(transport), std::move(page), std::move(loaded),
                                        std::move(input), deadline);
    // Load errors are not recorded, so a module that was unavailable can be tried again, unlike
    // one whose evaluation failed.
    if (!loaded_graph) co_return std::unexpected(std::move(loaded_graph.error()));
    co_return evaluate(modules, engine, document, *loaded_graph);
}

}  // namespace tavnor::app::script_host
