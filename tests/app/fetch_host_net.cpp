// The script host against a real server on 127.0.0.1: pages whose scripts fetch and
// import, settled as render mode does or polled as the window does, with the answers
// the scripts see written into the document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "app/block_on.h"
#include "app/net/http_driver.h"
#include "app/page.h"
#include "app/runtime.h"
#include "app/shell/navigation.h"
#include "app/shell/tab.h"
#include "dom/child_text.h"
#include "render/frame.h"
#include "support/process.h"
#include "support/server.h"
#include "support/server_stats.h"

namespace tavnor::app {
namespace {

using namespace std::chrono_literals;

// What a page's script shows: fetch(url) answered as "STATUS:body" (or with `length`,
// "STATUS:length of the body") or "err:REASON".
std::string show_fetch(const std::string& id, const std::string& url, bool length = false) {
    return "fetch('" + url + "').then(r => r.text().then(t => show('" + id +
           "', r.status + ':' + t" + (length ? ".length" : "") + ")), e => show('" + id +
           "', 'err:' + e));\n";
}

// The id of the i-th paragraph. (Built by appending: GCC 12 warns, wrongly, on
// "c" + std::to_string(i).)
std::string cell(std::size_t i) {
    std::string id = "c";
    id += std::to_string(i);
    return id;
}

const char* show_function =
    "function show(id, v) { document.getElementById(id).textContent = v; }\n";

class FetchHostNet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        net::http_global_init();
        server_ = new testing::ChildServer(TAVNOR_FIXTURES_DIR "/net/host_server.py");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_->port(), 0) << "the test server did not start";
        stats("/reset-stats");
        auto runtime = Runtime::create();
        ASSERT_TRUE(runtime.has_value());
        runtime_ = std::move(*runtime);
        enter_.emplace(*runtime_);
    }
    void TearDown() override {
        enter_.reset();
        runtime_.reset();
    }

    static std::string at(const std::string& path) { return server_->url(path); }
    // The same server under another origin (a name instead of the address).
    static std::string other(const std::string& path) {
        return "http://localhost:" + std::to_string(server_->port()) + path;
    }

    // The server's counters.
    static std::map<std::string, int> stats(const std::string& path = "/stats") {
        return testing::server_stats(at(path));
    }
    static int wait_for(const std::string& counter, int value,
                        std::chrono::milliseconds limit = 10s) {
        return testing::wait_for_stat(at("/stats"), counter, value, limit);
    }

    // The page at `address` with `cells` paragraphs c0… and `script` as its classic script.
    static std::unique_ptr<Page> load(const std::string& address, const std::string& script,
                                      int cells, const std::string& extra = "") {
        std::string html = "<!doctype html><body>";
        for (int i = 0; i < cells; ++i) html += "<p id=c" + std::to_string(i) + ">pending</p>";
        html += "<script>" + std::string(show_function) + script + "</script>" + extra;
        auto page = block_on(Page::load(address, html));
        EXPECT_TRUE(page && *page) << (page && !*page ? page->error().text() : "threw");
        return page && *page ? std::move(**page) : nullptr;
    }

    // The text of the element with this id.
    static std::string text(const Page& page, const std::string& id) {
        const dom::Document& document = page.document();
        auto nodes = document.preorder(document.root());
        if (!nodes) return "#no tree";
        for (dom::NodeId node : *nodes) {
            const std::string* value = document.attribute(node, "id");
            if (value && *value == id) return dom::child_text(document, node);
        }
        return "#no element " + id;
    }

    static testing::ChildServer* server_;
    std::unique_ptr<Runtime> runtime_;
    std::optional<Runtime::Enter> enter_;
};
testing::ChildServer* FetchHostNet::server_ = nullptr;

struct Case {
    std::string url;       // what the script passes to fetch()
    std::string expected;  // what it shows
    bool length = false;   // the body's length is shown, not the body
};

TEST_F(FetchHostNet, FetchesSettleWithTheAnswersAndErrorsScriptsSee) {
    const std::string invalid(3, '\xff');
    const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {at("/text?body=hello"), "200:hello"},
        // Relative URLs resolve against the page, which sits in /dir/.
        {"../text?body=relative", "200:relative"},
        {"/text?body=gone&status=404", "404:gone"},
        {other("/text?body=shared&acao=*"), "200:shared"},
        {other("/text?body=private"), "err:CORS response blocked"},
        {"/redirect?to=/text%3Fbody%3Dmoved", "200:moved"},
        {"/redirect?to=" + other("/text%3Fbody%3Daway%26acao%3D*"),
         "err:resource redirect blocked"},
        {"/bytes?n=65536", "200:65536", true},
        {"/bytes?n=100000", "err:fetch body limit"},
        {"/bytes?n=100000&length=0", "err:fetch body limit"},
        {"/bytes?n=3&fill=ff", "200:" + replaced},
        // 30,000 invalid bytes decode to 90,000: over what the engine takes.
        {"/bytes?n=30000&fill=ff", "err:Fetch response limit"},
        {"http://", "err:invalid fetch URL"},
        {"data:text/plain,x", "err:fetch URL blocked"},
        {"file:///etc/hostname", "err:fetch URL blocked"},
    };
    std::string script;
    for (std::size_t i = 0; i < cases.size(); ++i)
        script += show_fetch(cell(i), cases[i].url, cases[i].length);
    auto page = load(at("/dir/page"), script, static_cast<int>(cases.size()));
    ASSERT_NE(page, nullptr);
    page->settle_host();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(text(*page, cell(i)), cases[i].expected) << cases[i].url;
    }
    EXPECT_EQ(page->host()->running(), 0u);
}

TEST_F(FetchHostNet, RelativeUrlsResolveAgainstThePageNotTheScript) {
    // The script lives in /files/; "text" from it means /text, beside the page.
    auto page = load(at("/page"), "", 1, "<script src='/files/rel_fetch.js'></script>");
    ASSERT_NE(page, nullptr);
    page->settle_host();
    EXPECT_EQ(text(*page, "c0"), "200:page-relative");
}

TEST_F(FetchHostNet, JsonResponsesBecomeValues) {
    auto page = load(at("/page"),
                     "fetch('/text?type=application/json&body=%7B%22a%22%3A%5B1%2C2%5D%7D')"
                     ".then(r => r.json()).then(v => show('c0', 'n' + v.a.length + v.a[1]), e => "
                     "show('c0', 'err:' + e));",
                     1);
    ASSERT_NE(page, nullptr);
    page->settle_host();
    EXPECT_EQ(text(*page, "c0"), "n22");
}

TEST_F(FetchHostNet, SlowAndEndlessAnswersHitTheirLimits) {
    // Three hops of 2.5 s: each request is within its 5 s, the fetch is not within 6 s.
    // A body still arriving 5 s after its request started fails in the transport.
    // A server that never answers fails at the request's own 5 s.
    auto page = load(at("/page"),
                     show_fetch("c0", "/slow-chain/2") + show_fetch("c1", "/endless") +
                         show_fetch("c2", "/text?delay=60000"),
                     3);
    ASSERT_NE(page, nullptr);
    auto start = std::chrono::steady_clock::now();
    page->settle_host();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(text(*page, "c0"), "err:fetch timeout");
    EXPECT_EQ(text(*page, "c1"), "err:fetch network error");
    EXPECT_EQ(text(*page, "c2"), "err:resource network error");
    EXPECT_LT(took, 9s) << "settling ends when the last task does";
    EXPECT_EQ(wait_for("in_flight", 0), 0) << "the late chain is stopped";
}

TEST_F(FetchHostNet, SixteenFetchesInFlightAndTheSeventeenthRefused) {
    std::string script;
    for (int i = 0; i < 17; ++i)
        script += show_fetch(cell(i), "/text?delay=400&body=" + std::to_string(i));
    auto page = load(at("/page"), script, 17);
    ASSERT_NE(page, nullptr);
    page->settle_host();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(text(*page, cell(i)), "200:" + std::to_string(i));
    EXPECT_EQ(text(*page, "c16"), "err:Fetch request limit");
    auto seen = stats();
    EXPECT_EQ(seen["requests"], 16);
    EXPECT_EQ(seen["max_in_flight"], 16) << "all sixteen run at once";
}

TEST_F(FetchHostNet, PollingNeverWaitsAndDeliversWhenTheAnswerArrives) {
    auto page = load(at("/page"), show_fetch("c0", "/text?delay=300&body=late"), 1);
    ASSERT_NE(page, nullptr);
    auto end = std::chrono::steady_clock::now() + 10s;
    int passes = 0;
    bool delivered = false;
    while (!delivered && std::chrono::steady_clock::now() < end) {
        delivered = page->poll_host();
        if (!delivered) {
            EXPECT_EQ(text(*page, "c0"), "pending");
        }
        ++passes;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(delivered);
    EXPECT_GT(passes, 5) << "the first passes found nothing and returned at once";
    EXPECT_EQ(text(*page, "c0"), "200:late");
    EXPECT_FALSE(page->poll_host()) << "nothing more to deliver";
}

TEST_F(FetchHostNet, DroppingThePageStopsItsFetches) {
    auto page = load(at("/page"), show_fetch("c0", "/hold"), 1);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->poll_host());  // starts the fetch
    ASSERT_EQ(wait_for("held", 1), 1);
    page.reset();
    EXPECT_EQ(wait_for("held_closed", 1), 1) << "the server saw the connection closed";
    // The driver thread takes the transfer off its list a moment after it closes it.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (net::running_transfers() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(net::running_transfers(), 0u);
}

// A tab that navigates elsewhere drops its page, and with it what the page started.
TEST_F(FetchHostNet, NavigatingAwayStopsThePagesFetches) {
    shell::Tab tab;
    tab.address = at("/page");
    tab.page = load(tab.address, show_fetch("c0", "/hold"), 1);
    ASSERT_NE(tab.page, nullptr);
    EXPECT_FALSE(tab.page->poll_host());
    ASSERT_EQ(wait_for("held", 1), 1);
    shell::navigate_tab(tab, "", true);  // the start page
    EXPECT_EQ(tab.page, nullptr);
    EXPECT_EQ(wait_for("held_closed", 1), 1) << "the server saw the connection closed";
}

TEST_F(FetchHostNet, SettlingStopsAtItsLimitAndLeavesThePromisePending) {
    auto page =
        load(at("/page"), show_fetch("c0", "/hold") + show_fetch("c1", "/text?body=quick"), 2);
    ASSERT_NE(page, nullptr);
    // A limit of its own keeps the test short; render mode settles for 10 s.
    page->settle_host(1s);
    EXPECT_EQ(text(*page, "c0"), "pending");
    EXPECT_EQ(text(*page, "c1"), "200:quick");
    EXPECT_EQ(page->host()->running(), 0u);
    EXPECT_EQ(wait_for("held_closed", 1), 1) << "the stopped fetch's connection is closed";
}

// import() from a classic script, from an external module (against its own address) and
// from an inline module (against the page's): one graph load serves all three.
TEST_F(FetchHostNet, ImportsFromScriptsAndModulesShareOneLoad) {
    auto page = load(
        at("/page"),
        "import('/files/lib.js').then(ns => show('c0', 'classic:' + ns.word), e => show('c0', "
        "'err:' + e));",
        3,
        "<script type=module src='/files/importer.js'></script>"
        "<script type=module>import('./files/lib.js').then(ns => "
        "{ document.getElementById('c2').textContent = 'inline:' + ns.twice('x'); });</script>");
    ASSERT_NE(page, nullptr);
    page->settle_host();
    EXPECT_EQ(text(*page, "c0"), "classic:lib");
    EXPECT_EQ(text(*page, "c1"), "module:liblib");
    EXPECT_EQ(text(*page, "c2"), "inline:xx");
    // The entry module and lib.js, once each.
    EXPECT_EQ(stats()["requests"], 2);
    EXPECT_EQ(page->host()->running(), 0u);
}

TEST_F(FetchHostNet, BadImportsRejectWithTheirMessages) {
    std::string script;
    auto imported = [](const std::string& id, const std::string& specifier) {
        return "import('" + specifier + "').then(ns => show('" + id +
               "', 'ok:' + ns.word), e => show('" + id + "', 'err:' + e));\n";
    };
    script += imported("c0", "lodash");
    script += imported("c1", "data:text/javascript,export let word = 1;");
    script += imported("c2", "./" + std::string(2047, 'a'));
    script += imported("c3", "/files/missing.js");
    // With the missing module's, eight distinct loads fill the host; the ninth is
    // refused at once.
    for (int i = 0; i < 8; ++i)
        script += imported(cell(4 + i), "/files/lib.js?delay=300&n=" + std::to_string(i));
    // Refused before it could take a place.
    script += imported("c12", "file:///etc/hostname.js");
    auto page = load(at("/page"), script, 13);
    ASSERT_NE(page, nullptr);
    page->settle_host();
    EXPECT_EQ(text(*page, "c0"), "err:unsupported module specifier");
    EXPECT_EQ(text(*page, "c1"), "err:unsupported module specifier");
    EXPECT_EQ(text(*page, "c2"), "err:dynamic import limit");
    EXPECT_EQ(text(*page, "c3"), "err:module unavailable");
    for (int i = 0; i < 7; ++i) EXPECT_EQ(text(*page, cell(4 + i)), "ok:lib") << i;
    EXPECT_EQ(text(*page, "c11"), "err:import concurrency limit");
    EXPECT_EQ(text(*page, "c12"), "err:unsupported module specifier");
}

TEST_F(FetchHostNet, ModuleScriptsRunAfterTheClassicOnes) {
    // The module element comes first in the document; the classic script still runs first.
    std::string html =
        "<!doctype html><p id=c0>start</p><script type=module src='/files/order.js'></script>"
        "<script>document.getElementById('c0').textContent = 'classic';</script>";
    auto page = block_on(Page::load(at("/page"), html));
    ASSERT_TRUE(page && *page);
    EXPECT_EQ(text(***page, "c0"), "classic,module");
}

TEST_F(FetchHostNet, ModuleScriptsShareOneDeadline) {
    // The first module's server answers too late for its request (5 s), the second is cut
    // off at the phase's 8 s, and the third, inline, finds no time left and never runs.
    std::string html =
        "<!doctype html><p id=c0>none</p>"
        "<script type=module src='/text?delay=6000&n=1'></script>"
        "<script type=module src='/text?delay=6000&n=2'></script>"
        "<script type=module>document.getElementById('c0').textContent = 'ran';</script>";
    auto start = std::chrono::steady_clock::now();
    auto page = block_on(Page::load(at("/page"), html));
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(page && *page);
    EXPECT_EQ(text(***page, "c0"), "none");
    EXPECT_GE(took, 7s) << "the second module had the time left";
    EXPECT_LT(took, 20s);
}

// A page whose module fetches JSON after loading and writes it into the document, as
// the render mode and the dump tool show it: both settle the page's work first.
TEST_F(FetchHostNet, RenderModeAndTheDumpToolShowDataThatArrivesLater) {
    const std::string address = at("/files/data_page.html");
    auto dump = testing::run_process(TAVNOR_DUMP_EXECUTABLE, {"tree", "--loaded", address});
    ASSERT_EQ(dump.exit_status, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"data arrived\""), std::string::npos) << dump.out;

    const std::string out =
        ::testing::TempDir() + "tavnor-host-render-" + std::to_string(::getpid()) + ".png";
    auto run = testing::run_process(
        TAVNOR_EXECUTABLE, {"--render", out, address},
        {{"DISPLAY", ""}, {"APPDATA", ::testing::TempDir() + "tavnor-host-appdata"}});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::ifstream file(out, std::ios::binary);
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    auto frame = render::Frame::from_png(png);
    ASSERT_TRUE(frame.has_value());
    const std::uint8_t* p =
        &frame->pixels[(static_cast<std::size_t>(94 + 50) * frame->width + 50 + 100) * 4];
    EXPECT_EQ((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2], 0x00ff00u)
        << "the box takes the colour the data gives it";
    std::remove(out.c_str());
}

}  // namespace
}  // namespace tavnor::app
