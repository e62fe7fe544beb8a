// Page loading against a real server on 127.0.0.1: at most six downloads at once, the
// phase deadline and byte budget, and navigations that are dropped while they still
// hold a connection, which the server must see closed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/block_on.h"
#include "app/navigate.h"
#include "app/net/transport.h"
#include "app/page.h"
#include "app/resources/download_phase.h"
#include "app/runtime.h"
#include "support/server.h"

namespace tavnor::app {
namespace {

using namespace std::chrono_literals;

url::Url address(const std::string& text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return *parsed;
}

class PageLoadNet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        net::http_global_init();
        server_ = new testing::ChildServer(TAVNOR_FIXTURES_DIR "/net/resource_server.py");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_->port(), 0) << "the test server did not start";
        stats("/reset-stats");
    }

    static std::string at(const std::string& path) { return server_->url(path); }

    // The server's counters (open, max_open, requests, held, held_closed).
    static std::map<std::string, int> stats(const std::string& path = "/stats") {
        auto task = [](std::string url) -> net::Task<std::string> {
            net::Request request;
            request.url = url;
            request.timeout_ms = 5000;
            net::Transfer transfer = net::Transfer::start(std::move(request));
            std::string body;
            if (!co_await transfer.response()) co_return body;
            while (true) {
                auto chunk = co_await transfer.read();
                if (!chunk || !*chunk) break;
                body += **chunk;
            }
            co_return body;
        };
        std::istringstream in(block_on(task(at(path))).value_or(""));
        std::map<std::string, int> out;
        std::string pair;
        while (in >> pair) {
            auto equals = pair.find('=');
            if (equals != std::string::npos)
                out[pair.substr(0, equals)] = std::stoi(pair.substr(equals + 1));
        }
        return out;
    }

    // Polls `counter` until it reaches `value`, for at most `limit`; the last value seen.
    static int wait_for(const std::string& counter, int value,
                        std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        int seen = -1;
        while (std::chrono::steady_clock::now() < end) {
            seen = stats()[counter];
            if (seen == value) break;
            std::this_thread::sleep_for(20ms);
        }
        return seen;
    }

    static std::unique_ptr<Page> load(const std::string& html) {
        auto page = block_on(Page::load(at("/page"), html));
        EXPECT_TRUE(page && *page) << (page && !*page ? page->error().text() : "threw");
        return page && *page ? std::move(**page) : nullptr;
    }

    static testing::ChildServer* server_;
};
testing::ChildServer* PageLoadNet::server_ = nullptr;

TEST_F(PageLoadNet, NeverMoreThanSixConnectionsAtOnce) {
    std::string html = "<!doctype html><title>t</title>";
    for (int i = 0; i < 20; ++i) {
        html += "<link rel=stylesheet href='/css?delay=150&body=.c" + std::to_string(i) + "{}'>";
    }
    auto page = load(html);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->downloaded().size(), 20u);
    EXPECT_EQ(page->styles().size(), 21u);
    auto seen = stats();
    EXPECT_EQ(seen["requests"], 20);
    EXPECT_LE(seen["max_open"], 6);
    EXPECT_GE(seen["max_open"], 2) << "downloads overlap";
}

TEST_F(PageLoadNet, TheDownloadPhaseEndsAtItsDeadline) {
    // A redirect chain of three-second hops outlives the eight-second phase.
    auto page = load(
        "<!doctype html><link rel=stylesheet href='/css?body=.a{}'>"
        "<link rel=stylesheet href='/slow-chain/3'>");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->downloaded().size(), 1u);
    EXPECT_EQ(page->styles().size(), 2u);
    // The abandoned download is stopped (the stop reaches the driver a moment later).
    auto end = std::chrono::steady_clock::now() + 5s;
    while (net::running_transfers() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(net::running_transfers(), 0u) << "the abandoned download is stopped";
    // The page keeps its transport for its scripts' fetches, and with it the idle
    // connections of finished requests; dropping the page closes every one.
    page.reset();
    EXPECT_EQ(wait_for("open", 0), 0) << "no connection outlives the page";
}

TEST_F(PageLoadNet, AShortDeadlineAbandonsWhatStillRuns) {
    url::Url page = address(at("/page"));
    std::optional<net::Transport> transport(*net::Transport::create(page));
    std::vector<resources::Resolved> list = {
        {resources::Kind::StyleSheet, address(at("/css?delay=50"))},
        {resources::Kind::StyleSheet, address(at("/silent"))},
        {resources::Kind::StyleSheet, address(at("/endless"))},
        {resources::Kind::Picture, address(at("/css?type=image/png&delay=100"))},
    };
    resources::DownloadLimits limits;
    limits.deadline = 500ms;
    auto stored = block_on(resources::download_all(*transport, page, list, limits));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 2u);
    EXPECT_TRUE(stored->find(resources::Kind::Picture, at("/css?type=image/png&delay=100")));
    transport.reset();
    EXPECT_EQ(wait_for("open", 0), 0) << net::running_transfers();
}

TEST_F(PageLoadNet, TheByteBudgetKeepsTwentyFourMebibytes) {
    std::string html = "<!doctype html>";
    for (int i = 0; i < 5; ++i)
        html += "<img src='/bytes?type=image/png&n=6291456&i=" + std::to_string(i) + "'>";
    auto page = load(html);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->downloaded().size(), 4u) << "the fifth 6 MiB picture passes the 24 MiB budget";
}

TEST_F(PageLoadNet, ASupersededNavigationClosesItsConnection) {
    auto runtime = Runtime::create();
    ASSERT_TRUE(runtime.has_value());
    Runtime::Enter entered(**runtime);
    for (std::string target :
         {at("/hold"), at("/html?body=<link rel=stylesheet href='/hold?type=text/css'>")}) {
        stats("/reset-stats");
        bool finished = false;
        auto task = NavigationTask::start(target, [&finished](auto) { finished = true; });
        ASSERT_EQ(wait_for("held", 1), 1) << target;
        task.reset();
        EXPECT_EQ(wait_for("held_closed", 1), 1) << target;
        EXPECT_FALSE(finished) << "a dropped navigation reports nothing";
    }
    auto end = std::chrono::steady_clock::now() + 5s;
    while (net::running_transfers() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(net::running_transfers(), 0u);
}

TEST_F(PageLoadNet, NavigationsWaitingOnTheNetworkHoldNoWorker) {
    // Two navigations whose pages never finish arriving, and a third: the runtime's two
    // workers are not held by the first two, so the third completes.
    auto runtime = Runtime::create();
    ASSERT_TRUE(runtime.has_value());
    Runtime::Enter entered(**runtime);
    auto first = NavigationTask::start(at("/hold"), [](auto) {});
    auto second = NavigationTask::start(at("/hold"), [](auto) {});
    ASSERT_EQ(wait_for("held", 2), 2);
    std::atomic<bool> done = false;
    std::optional<NavigationResult> result;
    std::mutex mutex;
    auto third = NavigationTask::start(at("/html?body=%3Ctitle%3Ethird%3C/title%3E"),
                                       [&](std::optional<NavigationResult> r) {
                                           std::lock_guard lock(mutex);
                                           result = std::move(r);
                                           done = true;
                                       });
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(done) << "the third navigation did not finish";
    std::lock_guard lock(mutex);
    ASSERT_TRUE(result && *result) << (result ? result->error() : "no result");
    EXPECT_EQ((*result)->page->title(), "third");
}

TEST_F(PageLoadNet, AServedPageGetsItsLinkedSheet) {
    auto loaded = navigate_and_wait(at("/html?body=%3Clink%20rel%3Dstylesheet%20href%3D%2Fcss%3E"));
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(loaded->page->styles().size(), 2u);
    EXPECT_EQ(stats()["requests"], 2) << "the page and its sheet";
}

}  // namespace
}  // namespace tavnor::app
