// Module graphs against a real server on 127.0.0.1 (and 127.0.0.2, and "localhost" as a
// third origin): depth-first loading with cycles as errors, dependency-first evaluation
// into the page's registry, every graph and page limit, module sources with their media
// types, sizes and cross-origin rules, inline and local-file modules, and import()
// requests carried through to their promises as the fetch host carries them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/block_on.h"
#include "app/net/transport.h"
#include "app/resources/download.h"
#include "app/script_host/module_graph.h"
#include "html/options.h"
#include "html/parser.h"
#include "js/convert.h"
#include "support/server.h"

namespace tavnor::app::script_host {
namespace {

namespace fs = std::filesystem;

url::Url address(const std::string& text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : url::Url{};
}

// "ok", or the error of a result.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
    return result ? "ok" : result.error();
}

// One page's script side: its document, engine and module state, and its transport.
struct ScriptPage {
    explicit ScriptPage(const std::string& page_url)
        : page(address(page_url)),
          transport(*net::Transport::create(page)),
          document(std::move(html::parse("<p id=out>x</p>", html::page_options)->document)) {
        engine.start(document);
    }

    // A classic script; "ok" or its error.
    std::string run(const std::string& source) {
        auto done = engine.run_with_referrer(document, source, page.href());
        return done ? "ok" : "error: " + done.error();
    }
    // The page pipeline's module step for an external module.
    std::string load(const std::string& module_url) {
        url::Url module = address(module_url);
        return load_input(ModuleInput{.id = module.href(), .base = module, .source = std::nullopt});
    }
    std::string load_inline(const std::string& name, const std::string& source) {
        return load_input(ModuleInput{.id = name, .base = page, .source = source});
    }
    std::string load_input(ModuleInput input,
                           std::chrono::milliseconds within = std::chrono::seconds(20)) {
        auto result =
            block_on(load_module(modules, engine, document, transport, page, std::move(input),
                                 std::chrono::steady_clock::now() + within));
        if (!result) return "threw";
        (void)engine.run_jobs(document);
        return *result ? "ok" : "error: " + result->error();
    }
    // The bundle of a dynamic import of `module_url`: its module ids in order, or the error.
    std::string bundle_of(const std::string& module_url) {
        auto result = block_on(import_graph(modules, transport, page, address(module_url)));
        if (!result) return "threw";
        return describe(*result);
    }
    static std::string describe(const BundleResult& result) {
        if (!result) return "error: " + result.error();
        std::string text = "[";
        for (const CompiledModule& compiled : result->modules) {
            if (text.size() > 1) text += ' ';
            text += compiled.id.substr(compiled.id.rfind('/') + 1);
        }
        return text + "]";
    }
    // Drains the engine's import requests as the fetch host does: resolved against
    // their referrer, loaded, evaluated and settled, then the job queue. Repeats while
    // settling issued new ones.
    void serve_imports() {
        for (auto requests = engine.take_import_requests(); !requests.empty();
             requests = engine.take_import_requests()) {
            for (const js::ImportRequest& request : requests) {
                std::optional<url::Url> base;
                if (request.referrer) base = url::parse(*request.referrer).value_or(page);
                auto target = resolve_module(page, base.value_or(page), request.specifier);
                js::ImportResult result = std::unexpected(std::string("threw"));
                if (!target) {
                    result = std::unexpected(target.error());
                } else if (auto loaded = block_on(import_graph(modules, transport, page, *target));
                           loaded) {
                    if (*loaded) {
                        result = evaluate(modules, engine, document, **loaded);
                    } else {
                        result = std::unexpected(loaded->error());
                    }
                }
                (void)modules.registry.complete_import(engine, request.id, result);
            }
            (void)engine.run_jobs(document);
        }
    }
    // A global of the engine as text ("no NAME" when unset).
    std::string global(const std::string& name) {
        const js::Value* value = engine.scopes[0].vars.find(name);
        return value ? js::string(*value) : "no " + name;
    }
    // The current value of an export of a registered module, as text.
    std::string exported(const std::string& module_url, const std::string& name) {
        auto exports = modules.registry.find(address(module_url).href());
        if (!exports || !exports->contains(name)) return "not exported";
        return js::string(engine.namespace_member(js::Value::Namespace{exports}, name));
    }

    url::Url page;
    net::Transport transport;
    dom::Document document;
    js::Engine engine;
    PageModules modules;
};

class ModuleGraphNet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        net::http_global_init();
        server_ = new testing::ChildServer(TAVNOR_FIXTURES_DIR "/net/module_server.py");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(server_->port(), 0) << "the test server did not start"; }

    static std::string origin(const std::string& host) {
        return "http://" + host + ":" + std::to_string(server_->port());
    }
    static std::string at(const std::string& path) { return origin("127.0.0.1") + path; }
    // How many times the server was asked for `path`.
    static int requests(const std::string& path) {
        ScriptPage probe(at("/"));
        auto task = [](net::Transport transport, url::Url page,
                       url::Url target) -> net::Task<std::string> {
            auto reply =
                co_await transport.get(page, target, net::Cors::Exempt, net::Redirects::SameOrigin);
            if (!reply) co_return "-1";
            auto body = co_await resources::read_bounded(*reply, 100);
            co_return body.value_or("-1");
        };
        auto text = block_on(task(probe.transport, probe.page, address(at("/count?path=" + path))));
        return std::stoi(text.value_or("-1"));
    }

    static testing::ChildServer* server_;
};
testing::ChildServer* ModuleGraphNet::server_ = nullptr;

TEST_F(ModuleGraphNet, DiamondLoadsEachModuleOnceAndEvaluatesDependenciesFirst) {
    ScriptPage page(at("/page.html"));
    ASSERT_EQ(page.run("order = ''"), "ok");
    EXPECT_EQ(page.bundle_of(at("/diamond/a.js")), "[d.js b.js c.js a.js]");
    EXPECT_EQ(requests("/diamond/d.js"), 1);

    ASSERT_EQ(page.load(at("/diamond/a.js")), "ok");
    EXPECT_EQ(page.global("order"), "dbca");
    // b bumped d before c read it; b read it before, through its live binding.
    EXPECT_EQ(page.exported(at("/diamond/a.js"), "a"), "22");
    EXPECT_EQ(page.exported(at("/diamond/d.js"), "d"), "2");

    // A module importing an evaluated one does not fetch it again; importing an
    // evaluated module needs no network at all.
    ASSERT_EQ(page.load(at("/diamond/e.js")), "ok");
    EXPECT_EQ(page.exported(at("/diamond/e.js"), "e"), "2");
    EXPECT_EQ(page.bundle_of(at("/diamond/a.js")), "[]");
    EXPECT_EQ(requests("/diamond/d.js"), 2);  // the bundle above, then the first load
    EXPECT_EQ(requests("/diamond/a.js"), 2);
    EXPECT_EQ(page.global("order"), "dbca");
}

TEST_F(ModuleGraphNet, GraphFailures) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::string over(2049 - 5, 'a');
    const std::vector<Case> cases = {
        {"/cycle/a.js", "error: circular module graph"},
        {"/self.js", "error: circular module graph"},
        {"/missing/a.js", "error: missing module export"},
        {"/throws/a.js", "error: unknown nope"},
        {"/bare.js", "error: unsupported module specifier"},
        {"/data.js", "error: unsupported module specifier"},
        {"/file.js", "error: unsupported module specifier"},
        {"/credentials.js", "error: module URL blocked"},
        {"/broken.js", "error: identifier"},
        {"/nothing.js", "error: module unavailable"},
        // Depth: twelve modules in one chain load, thirteen do not.
        {"/chain/12/0.js", "ok"},
        {"/chain/13/0.js", "error: module graph limit"},
        // Breadth: an entry and 31 leaves are 32 modules; one leaf more is too many.
        {"/fan/31/entry.js", "ok"},
        {"/fan/32/entry.js", "error: module graph limit"},
        {"/fan/40/entry.js", "error: module graph limit"},
        // Four leaves of 120 KiB fit the graph's 512 KiB; five do not, though each fits.
        {"/heavy/4/entry.js", "ok"},
        {"/heavy/5/entry.js", "error: module graph byte limit"},
    };
    for (const Case& c : cases) {
        ScriptPage page(at("/page.html"));
        EXPECT_EQ(page.load(at(c.path)), c.expected) << c.path;
        EXPECT_EQ(page.modules.evaluated.contains(at(c.path)), c.expected == "ok") << c.path;
    }
    ScriptPage page(at("/page.html"));
    ASSERT_EQ(page.load(at("/chain/12/0.js")), "ok");
    EXPECT_EQ(page.exported(at("/chain/12/0.js"), "v"), "12");
    ASSERT_EQ(page.load(at("/fan/31/entry.js")), "error: module graph limit")
        << "12 already evaluated + 32";
}

TEST_F(ModuleGraphNet, ModuleSources) {
    struct Case {
        std::string url;
        std::string expected;
    };
    const std::string localhost = origin("localhost"), third = origin("127.0.0.2");
    auto encoded = [](std::string text) {
        std::string out;
        for (char c : text) {
            if (c == '?' || c == '&' || c == '=' || c == '*' || c == ':' || c == '/') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
        return out;
    };
    const std::vector<Case> cases = {
        {at("/big/131072.js"), "ok"},
        {at("/big/131073.js"), "error: module unavailable"},
        {at("/big/131072.js?chunked=1"), "ok"},
        {at("/big/131073.js?chunked=1"), "error: module unavailable"},
        {at("/endless.js"), "error: module unavailable"},
        {at("/latin1.js"), "error: module unavailable"},
        {at("/plain.js?type=application/json"), "error: module unavailable"},
        {at("/plain.js?type=text/plain"), "error: module unavailable"},
        {at("/plain.js?type=Text/JavaScript;%20charset=utf-8"), "ok"},
        {at("/plain.js?type=application/ecmascript"), "ok"},
        {at("/untyped.js"), "error: module unavailable"},
        // Cross-origin modules need Access-Control-Allow-Origin; redirects may go to
        // another origin, each answer carrying the header.
        {localhost + "/plain.js", "error: module unavailable"},
        {localhost + "/plain.js?acao=*", "ok"},
        {localhost + "/plain.js?acao=" + encoded(at("")), "ok"},
        {localhost + "/redirect?acao=*&to=" + encoded(third + "/plain.js?acao=*"), "ok"},
        {localhost + "/redirect?acao=*&to=" + encoded(third + "/plain.js"),
         "error: module unavailable"},
        {at("/redirect?to=" + encoded(third + "/plain.js?acao=*")), "ok"},
    };
    for (const Case& c : cases) {
        ScriptPage page(at("/page.html"));
        EXPECT_EQ(page.load(c.url), c.expected) << c.url;
    }
}

TEST_F(ModuleGraphNet, AFailedModuleKeepsFailingWithItsFirstError) {
    ScriptPage page(at("/page.html"));
    EXPECT_EQ(page.load(at("/throws/a.js")), "error: unknown nope");
    EXPECT_EQ(page.modules.failures.size(), 1u);
    EXPECT_EQ(page.modules.failures.at(at("/throws/bad.js")), "unknown nope");
    // Importing the graph again gives the same error; importing the failed module
    // itself gives it without asking the network.
    EXPECT_EQ(page.load(at("/throws/a.js")), "error: unknown nope");
    const int fetched = requests("/throws/bad.js");
    EXPECT_EQ(page.bundle_of(at("/throws/bad.js")), "error: unknown nope");
    EXPECT_EQ(page.load(at("/throws/bad.js")), "error: unknown nope");
    EXPECT_EQ(requests("/throws/bad.js"), fetched);
    EXPECT_TRUE(page.modules.evaluated.empty());
    EXPECT_EQ(page.modules.registry.size(), 0u);
}

TEST_F(ModuleGraphNet, SpecifierLengths) {
    ScriptPage page(at("/page.html"));
    // A static import of 2,049 bytes does not parse; one of 2,048 is fetched (and absent).
    const std::string over = "./" + std::string(2049 - 5, 'a') + ".js";
    const std::string longest = "./" + std::string(2048 - 5, 'a') + ".js";
    EXPECT_EQ(page.load_inline("inline:1", "import '" + over + "';"),
              "error: invalid module specifier");
    EXPECT_EQ(page.load_inline("inline:2", "import '" + longest + "';"),
              "error: module unavailable");
    EXPECT_EQ(requests("/" + longest.substr(2)), 1);
    // import() of 2,049 bytes is refused by the engine before the host sees it.
    ASSERT_EQ(page.run("import('" + over + "').catch(e => r = e); import('" + longest +
                       "').catch(e => s = e)"),
              "ok");
    page.serve_imports();
    EXPECT_EQ(page.global("r"), "dynamic import limit");
    EXPECT_EQ(page.global("s"), "module unavailable");
}

TEST_F(ModuleGraphNet, InlineModulesResolveAgainstThePage) {
    ScriptPage page(at("/dir/page.html"));
    ModuleInput input{
        .id = "inline:5",
        .base = page.page,
        .source = "import { v } from './plain.js'; import { w } from '/other/m.js'; r = v;"};
    // /other/m.js is absent; the bundle shows what resolved where before it fails.
    auto failed = block_on(bundle(page.transport, page.page, {}, input));
    ASSERT_TRUE(failed);
    EXPECT_EQ(ScriptPage::describe(*failed), "error: module unavailable");
    EXPECT_EQ(requests("/dir/plain.js"), 1);
    EXPECT_EQ(requests("/other/m.js"), 1);

    input.source =
        "import { v } from './plain.js'; r = v + 1; import('./plain.js').then(ns => s = ns.v);";
    auto loaded = block_on(bundle(page.transport, page.page, {}, input));
    ASSERT_TRUE(loaded && *loaded);
    ASSERT_EQ((*loaded)->modules.size(), 2u);
    EXPECT_EQ((*loaded)->entry, "inline:5");
    const CompiledModule& entry = (*loaded)->modules[1];
    EXPECT_EQ(entry.id, "inline:5");
    EXPECT_EQ(entry.base.href(), at("/dir/page.html"));
    EXPECT_EQ(entry.imports, std::vector<std::string>{at("/dir/plain.js")});
    EXPECT_EQ(page.load_input(input), "ok");
    EXPECT_EQ(page.global("r"), "2");
    page.serve_imports();
    EXPECT_EQ(page.global("s"), "1");
    EXPECT_TRUE(page.modules.evaluated.contains("inline:5"));
    // The same inline name is the same module; another element's is another.
    ASSERT_EQ(page.run("r = 0"), "ok");
    EXPECT_EQ(page.load_inline("inline:5", "r = 5;"), "ok");
    EXPECT_EQ(page.global("r"), "0");
    EXPECT_EQ(page.load_inline("inline:6", "r = 6;"), "ok");
    EXPECT_EQ(page.global("r"), "6");
}

TEST_F(ModuleGraphNet, DynamicImportFromAClassicScriptAndFromAModule) {
    ScriptPage page(at("/page.html"));
    ASSERT_EQ(page.run("import('./live/user.js').then(ns => { seen = ns.seen; now = ns.now; })"),
              "ok");
    page.serve_imports();
    EXPECT_EQ(page.global("seen"), "2");
    // The exporter's later changes are seen through the importer's binding.
    ASSERT_EQ(page.run("import('./live/counter.js').then(ns => { ns.inc(); later = now(); same = "
                       "ns.count; })"),
              "ok");
    page.serve_imports();
    EXPECT_EQ(page.global("later"), "3");
    EXPECT_EQ(page.global("same"), "3");
    EXPECT_EQ(requests("/live/counter.js"), 1);

    // import() inside a module resolves against the module's own URL.
    ASSERT_EQ(page.load(at("/dynamic/outer.js")), "ok");
    page.serve_imports();
    EXPECT_EQ(page.global("r"), "inner");
    EXPECT_EQ(requests("/dynamic/inner.js"), 1);

    // Refusals reach the promise as rejections.
    ASSERT_EQ(
        page.run("import('lodash').catch(e => a = e); import('./cycle/a.js').catch(e => b = e); "
                 "import('data:text/javascript,x').catch(e => c = e)"),
        "ok");
    page.serve_imports();
    EXPECT_EQ(page.global("a"), "unsupported module specifier");
    EXPECT_EQ(page.global("b"), "circular module graph");
    EXPECT_EQ(page.global("c"), "unsupported module specifier");
}

TEST_F(ModuleGraphNet, PageLimits) {
    // 32 modules evaluated: any further module exceeds the graph's 32.
    {
        ScriptPage page(at("/page.html"));
        ASSERT_EQ(page.load(at("/fan/31/entry.js")), "ok");
        EXPECT_EQ(page.modules.evaluated.size(), 32u);
        EXPECT_EQ(page.load(at("/plain.js")), "error: module graph limit");
        EXPECT_EQ(page.load(at("/fan/31/entry.js")), "ok") << "already evaluated";
    }
    // Two graphs loaded side by side from 31 evaluated: the second to evaluate is the
    // page's 33rd module.
    {
        ScriptPage page(at("/page.html"));
        ASSERT_EQ(page.load(at("/fan/30/entry.js")), "ok");
        auto first = block_on(
            import_graph(page.modules, page.transport, page.page, address(at("/a/plain.js"))));
        auto second = block_on(
            import_graph(page.modules, page.transport, page.page, address(at("/b/plain.js"))));
        ASSERT_TRUE(first && *first && second && *second);
        EXPECT_EQ(evaluate(page.modules, page.engine, page.document, **first), at("/a/plain.js"));
        EXPECT_EQ(error_of(evaluate(page.modules, page.engine, page.document, **second)),
                  "document module limit");
        EXPECT_FALSE(page.modules.failures.contains(at("/b/plain.js")));
    }
    // 512 KiB of module source per page.
    {
        ScriptPage page(at("/page.html"));
        ASSERT_EQ(page.load(at("/heavy/4/entry.js")), "ok");
        EXPECT_EQ(page.load(at("/big/40000.js")), "error: document module limit");
        EXPECT_EQ(page.load(at("/big/100.js")), "error: document module limit")
            << "the refused bytes stay counted";
    }
}

TEST_F(ModuleGraphNet, DeadlineEndsTheLoadAndItsRequest) {
    ScriptPage page(at("/page.html"));
    const auto started = std::chrono::steady_clock::now();
    url::Url slow = address(at("/slow/plain.js?delay=3000"));
    EXPECT_EQ(page.load_input(ModuleInput{.id = slow.href(), .base = slow, .source = std::nullopt},
                              std::chrono::milliseconds(200)),
              "error: module graph timeout");
    // Not a timing test: only that the load did not wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
    // The abandoned request is stopped (the driver releases it on its own thread).
    for (int i = 0; i < 200 && net::running_transfers() != 0; ++i) usleep(10'000);
    EXPECT_EQ(net::running_transfers(), 0u);
    // Once the deadline has passed, even a module that needs no fetching is too late.
    EXPECT_EQ(page.load_input(ModuleInput{.id = "inline:1", .base = page.page, .source = "r = 1;"},
                              std::chrono::milliseconds(0)),
              "error: module graph timeout");
    EXPECT_EQ(page.global("r"), "no r");
}

TEST_F(ModuleGraphNet, AGraphOfTimelyModulesStillEndsAfterSixSeconds) {
    // Three modules of 2.5 seconds each: every request is within its own time limit.
    ScriptPage page(at("/page.html"));
    EXPECT_EQ(page.load(at("/slow-chain/3/0.js")), "error: module graph timeout");
    EXPECT_EQ(requests("/slow-chain/3/2.js"), 1);
    EXPECT_TRUE(page.modules.evaluated.empty());
}

TEST_F(ModuleGraphNet, AServerThatNeverAnswersEndsAtTheRequestTimeLimit) {
    // The request's own 5 seconds come before the graph's 6.
    ScriptPage page(at("/page.html"));
    EXPECT_EQ(page.load(at("/silent.js")), "error: module unavailable");
}

TEST_F(ModuleGraphNet, LocalFilePages) {
    const fs::path root =
        fs::temp_directory_path() / ("tavnor-modules-" + std::to_string(::getpid()));
    fs::create_directories(root / "site" / "lib");
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    write(root / "site" / "page.html", "<p>page</p>");
    write(root / "site" / "main.js", "import { v } from './lib/v.js'; export let w = v + 1;");
    write(root / "site" / "lib" / "v.js", "export let v = 41;");
    write(root / "site" / "escape.js", "import '../outside.js';");
    write(root / "outside.js", "export let o = 1;");
    const std::string site = "file://" + (root / "site").string();
    {
        ScriptPage page(site + "/page.html");
        EXPECT_EQ(page.load(site + "/main.js"), "ok");
        EXPECT_EQ(page.exported(site + "/main.js", "w"), "42");
        EXPECT_EQ(page.load(site + "/escape.js"), "error: module unavailable");
        EXPECT_EQ(page.load_inline("inline:1", "import '" + at("/plain.js") + "';"),
                  "error: module URL blocked");
    }
    {
        // An http page cannot name local files at all.
        ScriptPage page(at("/page.html"));
        EXPECT_EQ(page.load_inline("inline:1", "import '" + site + "/main.js';"),
                  "error: unsupported module specifier");
        EXPECT_EQ(error_of(resolve_module(page.page, page.page, site + "/main.js")),
                  "unsupported module specifier");
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace tavnor::app::script_host
