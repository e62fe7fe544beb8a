// Loading a page with 64 linked sheets from a loopback server that answers each one
// after 20 ms: six downloads in flight give 11 rounds, so the ideal is 220 ms. Then a
// navigation of such a page (answers held for seconds) is dropped while its downloads
// run, and the time until every transfer is gone is measured.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/block_on.h"
#include "app/navigate.h"
#include "app/net/http_driver.h"
#include "app/page.h"
#include "app/runtime.h"
#include "support/server.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string page_of(const std::string& query) {
    std::string html = "<!doctype html><title>bench</title>";
    for (int i = 0; i < 64; ++i) {
        html +=
            "<link rel=stylesheet href='/css?" + query + "&body=.c" + std::to_string(i) + "{}'>";
    }
    return html;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavnor::app;
    int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    net::http_global_init();
    tavnor::testing::ChildServer server(TAVNOR_RESOURCE_SERVER);
    if (server.port() == 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    auto runtime = Runtime::create();
    if (!runtime) return 1;
    Runtime::Enter entered(**runtime);
    std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    std::vector<double> times;
    std::string html = page_of("delay=20");
    for (int i = 0; i <= loads; ++i) {
        auto start = Clock::now();
        auto page = block_on(Page::load(base + "/page", html));
        double took = ms_since(start);
        if (!page || !*page || (**page)->downloaded().size() != 64) {
            std::fprintf(stderr, "load %d did not get all 64 sheets\n", i);
            return 1;
        }
        if (i > 0) times.push_back(took);  // the first load warms the server up
    }
    std::printf(
        "64 sheets, 20 ms each, 6 in flight: median %.1f ms, min %.1f ms, max %.1f ms over %d "
        "loads "
        "(ideal 220 ms)\n",
        median(times), *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()), loads);

    // Dropping a navigation whose downloads are all waiting on the server.
    std::vector<double> releases;
    std::string slow = base + "/html?body=";
    for (unsigned char c : page_of("delay=4000")) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        slow += hex;
    }
    for (int i = 0; i < 11; ++i) {
        auto task = NavigationTask::start(slow, [](auto) {});
        auto deadline = Clock::now() + std::chrono::seconds(3);
        while (net::running_transfers() < 6 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (net::running_transfers() < 6) {
            std::fprintf(stderr, "the downloads did not start\n");
            return 1;
        }
        auto start = Clock::now();
        task.reset();
        while (net::running_transfers() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        releases.push_back(ms_since(start));
    }
    std::printf(
        "dropped navigation with 6 downloads in flight: all transfers gone after median %.2f ms, "
        "max %.2f ms "
        "over %zu drops (goal 50 ms)\n",
        median(releases), *std::max_element(releases.begin(), releases.end()), releases.size());
    return 0;
}
