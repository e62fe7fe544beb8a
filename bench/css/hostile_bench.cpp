// The cascade of pages built to make it slow or large: 19,999 custom properties on
// every element (in one sheet or two), 29,900 siblings under 20 rules of 500
// :nth-last-child(n) tests each, the same siblings under 11 rules `b.yN ~ i ~ … ~ i`,
// a div of 29,000 comments under 300 rules of 1,000 :empty tests each, and one list
// of 71,000 :not(.xN) selectors. Each
// iteration prepares the sheets from scratch (a first frame) and computes every
// node's style as the page pipeline does. tests/css/hostile_pages_test.cpp checks
// the results and the peak heap of the same pages.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/reuse/prepared_cache.h"
#include "css/reuse/selector_cache.h"
#include "css/sheets/user_agent_sheet.h"
#include "html/parser.h"

namespace {

using namespace tavnor;

const css::MediaEnv page_env{.width = 1390, .height = 806, .dark = true};

// Moves the document out of the temporary parse result, so the caller owns it after that result is
// gone.
dom::Document page(const std::string& body) {
    return std::move(html::parse("<!doctype html><body>" + body, html::page_options)->document);
}

// The names run from --v0 to --v19998, all different, so no declaration replaces another within
// the sheet.
std::string custom_properties_sheet() {
    std::string sheet = "* {";
    for (int i = 0; i < 19999; ++i) sheet += " --v" + std::to_string(i) + ": 1;";
    return sheet + " }";
}

// :nth-last-child(n) holds for any element, so no rule fails early: 20 rules of 500 tests make
// 10,000 tests per element, or 299 million over 29,900 siblings if no result is reused.
std::string nth_sheet() {
    std::string rule;
    for (int i = 0; i < 500; ++i) rule += ":nth-last-child(n)";
    std::string sheet;
    for (int i = 0; i < 20; ++i) sheet += rule + " { width: 7px }\n";
    return sheet;
}

std::string siblings_body() {
    std::string body;
    for (int i = 0; i < 29900; ++i) body += "<i></i>";
    return body;
}

// The page has no b element, so the ten b.yN rules match nothing, yet an i far enough along
// satisfies every ~ i part and can fail only at the left end. The last rule does match: from i.a,
// the first sibling, seven ~ i steps reach the eighth i and all after it.
std::string sibling_chains_sheet() {
    std::string chain;
    for (int k = 0; k < 7; ++k) chain += " ~ i";
    std::string sheet;
    for (int r = 0; r < 10; ++r) sheet += "b.y" + std::to_string(r) + chain + " { width: 1px }\n";
    return sheet + "i.a" + chain + " { height: 2px }\n";
}

// Comments do not count as content for :empty, so the div matches, and a test must look past all
// 29,000 of them: 300 rules of 1,000 tests come to 8.7 billion visits without reuse. The differing
// :not(.yN), true of every element here, keeps the 300 selectors distinct.
std::string empty_sheet() {
    std::string empties;
    for (int i = 0; i < 1000; ++i) empties += ":empty";
    std::string sheet;
    for (int r = 0; r < 300; ++r)
        sheet += ":not(.y" + std::to_string(r) + ")" + empties + " { width: 1px }\n";
    return sheet;
}

std::string comments_body() {
    std::string body = "<div>";
    for (int i = 0; i < 29000; ++i) body += "<!---->";
    return body + "</div>";
}

std::string not_selectors_sheet() {
    std::string sheet;
    for (int i = 0; i < 71000; ++i) {
        // A leading comma would make the whole selector list invalid.
        if (i != 0) sheet += ", ";
        sheet += ":not(.x" + std::to_string(i) + ")";
    }
    return sheet + " { color: red }";
}

void cascade(benchmark::State& state, const dom::Document& document, const css::Stylesheet& author,
             int author_copies) {
    // Parsed once, before the timed loop, and shared by all the benchmarks.
    static const css::Stylesheet ua = *css::parse(css::user_agent_sheet(), css::sheet_limits);
    std::vector<css::CascadeSheet> sheets{{&ua, css::Origin::UserAgent}};
    // Two copies are two entries pointing at the same parsed sheet, so the second declares every
    // name again.
    for (int i = 0; i < author_copies; ++i) sheets.push_back({&author, css::Origin::Author});
    for (auto _ : state) {
        // Both caches outlive an iteration; without emptying them, later iterations would reuse
        // the first one's work.
        css::forget_prepared_tables();
        css::forget_cached_selectors();
        css::Prepared prepared(sheets, page_env);
        auto styles = css::compute_styles(prepared, document, {});
        benchmark::DoNotOptimize(styles.size());
    }
}

void BM_HostileCustomProperties(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the inputs are built only once.
    static const dom::Document document = page("<p>x");
    static const css::Stylesheet author = *css::parse(custom_properties_sheet(), css::sheet_limits);
    cascade(state, document, author, static_cast<int>(state.range(0)));
}

void BM_HostileNthOverSiblings(benchmark::State& state) {
    static const dom::Document document = page(siblings_body());
    static const css::Stylesheet author = *css::parse(nth_sheet(), css::sheet_limits);
    cascade(state, document, author, 1);
}

void BM_HostileSiblingChains(benchmark::State& state) {
    // Dropping the first 7 characters removes one <i></i>, so the count stays 29,900 with i.a in
    // front.
    static const dom::Document document = page("<i class=a></i>" + siblings_body().substr(7));
    static const css::Stylesheet author = *css::parse(sibling_chains_sheet(), css::sheet_limits);
    cascade(state, document, author, 1);
}

void BM_HostileEmptyOverComments(benchmark::State& state) {
    static const dom::Document document = page(comments_body());
    static const css::Stylesheet author = *css::parse(empty_sheet(), css::sheet_limits);
    cascade(state, document, author, 1);
}

void BM_HostileNotSelectorList(benchmark::State& state) {
    // The second paragraph fails just :not(.x5) and the first fails none, so both turn red.
    static const dom::Document document = page("<p>a</p><p class=x5>b</p>");
    static const css::Stylesheet author = *css::parse(not_selectors_sheet(), css::sheet_limits);
    cascade(state, document, author, 1);
}

}  // namespace

BENCHMARK(BM_HostileCustomProperties)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileNthOverSiblings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileSiblingChains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileEmptyOverComments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileNotSelectorList)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
