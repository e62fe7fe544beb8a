// The window loop's pace while a page waits for 16 slow fetches: the loop's own work of
// each pass (poll the page's script host; lay out and draw the browser again when a
// delivered result changed the document) is timed against the 16.7 ms frame of a
// 60-frames-per-second window, for the seconds the answers are held back and the
// passes that deliver them. No window is opened: the pass runs exactly the calls the
// window loop makes, at its frame pace.
// Run: build/bench/app/tavnor_host_loop_bench [seconds the server holds each answer]

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/navigate.h"
#include "app/net/http_driver.h"
#include "app/page.h"
#include "app/runtime.h"
#include "app/shell/startup.h"
#include "support/server.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavnor;
    const int hold_ms = argc > 1 ? std::atoi(argv[1]) * 1000 : 3000;
    app::net::http_global_init();
    tavnor::testing::ChildServer server(TAVNOR_HOST_SERVER);
    if (server.port() == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    auto runtime = app::Runtime::create();
    if (!runtime) return 1;
    app::Runtime::Enter entered(**runtime);

    // The page: 16 fetches whose answers the server holds, each writing into its own cell.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    std::string html = "<!doctype html><body>";
    std::string script = "function show(id, v) { document.getElementById(id).textContent = v; }\n";
    for (int i = 0; i < 16; ++i) {
        std::string id = "c";
        id += std::to_string(i);
        html += "<p id=";
        html += id;
        html += ">waiting</p>";
        script += "fetch('/text?delay=" + std::to_string(hold_ms) + "&body=" + std::to_string(i) +
                  "').then(r => r.text()).then(t => show('" + id + "', 'answer ' + t));\n";
    }
    html += "<script>" + script + "</script>";
    // The server answers with the page's text itself, so that the page has its origin.
    auto navigation = app::navigate_and_wait(base + "/text?type=text/html&body=" + [&] {
        std::string encoded;
        for (unsigned char c : html) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
                encoded += static_cast<char>(c);
            else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                encoded += hex;
            }
        }
        return encoded;
    }());
    if (!navigation) {
        std::fprintf(stderr, "navigation failed: %s\n", navigation.error().c_str());
        return 1;
    }
    shell::Tab tab;
    tab.address = navigation->address;
    tab.page = std::shared_ptr<app::Page>(std::move(navigation->page));
    auto browser = shell::start_browser(std::move(tab), std::nullopt);
    if (!browser) return 1;

    const auto frame = std::chrono::nanoseconds(16'666'668);
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(hold_ms + 1500);
    auto next = start;
    int passes = 0, late = 0, redraws = 0, delivered_passes = 0;
    double worst = 0, worst_waiting = 0, total = 0;
    bool changed = true;
    while (Clock::now() < end) {
        auto pass = Clock::now();
        auto& page = browser->active_tab().page;
        bool delivered = page && page->poll_host();
        if (delivered) {
            browser->page_cache.reset();
            changed = true;
            ++delivered_passes;
        }
        if (changed) {
            auto drawn = browser->draw(1100, 740);
            if (!drawn) return 1;
            ++redraws;
            changed = false;
        }
        double took = ms(Clock::now() - pass);
        total += took;
        worst = std::max(worst, took);
        if (!delivered && passes > 0) worst_waiting = std::max(worst_waiting, took);
        if (took > ms(frame)) ++late;
        ++passes;
        next += frame;
        std::this_thread::sleep_until(next);
    }
    std::printf(
        "answers held %d ms; %d passes in %.0f ms (%.1f a second), %d redraws, %d passes delivered "
        "results\n",
        hold_ms, passes, ms(Clock::now() - start), passes / (ms(Clock::now() - start) / 1000),
        redraws, delivered_passes);
    std::printf(
        "pass work: mean %.3f ms, worst %.3f ms, worst while only waiting %.3f ms; passes over "
        "16.7 ms: %d\n",
        total / passes, worst, worst_waiting, late);
    return 0;
}
