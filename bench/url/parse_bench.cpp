// Parsing speed: typical http(s) references of a page resolved against its address, and
// every input of the web-platform-tests URL data with its base.
#include <benchmark/benchmark.h>

#include <boost/json/src.hpp>
#include <fstream>
#include <sstream>
#include <vector>

#include "url/url.h"

namespace {

using tavnor::url::Url;

// What a page's links, style sheets, scripts and images typically look like.
const std::vector<std::string> typical_references = {
    "https://www.example.com/",
    "https://www.example.com/news/2024/article.html?id=1234&lang=en",
    "/static/css/site.css?v=3",
    "../images/logo.png",
    "photo-small.jpg",
    "https://cdn.example.net/libs/app.min.js",
    "//fonts.example.org/css2?family=Noto+Sans&display=swap",
    "#top",
    "?page=2",
    "http://example.org/a/b/c/d/e/f.html",
    "https://user@shop.example.com:8443/cart/checkout",
    "./sub/dir/index.html#section-2",
};

// The base is parsed once, outside the timing, and each iteration resolves the whole list against
// it: "../images/logo.png" goes up from /news/2024/ and becomes /news/images/logo.png on the
// base's host. Items are references, 12 an iteration.
void parse_typical_with_base(benchmark::State& state) {
    const Url base = *tavnor::url::parse("https://www.example.com/news/2024/index.html");
    std::size_t parsed = 0;
    for (auto _ : state) {
        for (const auto& text : typical_references) {
            auto url = tavnor::url::parse(text, base);
            benchmark::DoNotOptimize(url);
        }
        parsed += typical_references.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(parsed));
}
BENCHMARK(parse_typical_with_base);

// The same loop as parse_typical_with_base with href() added, so the gap between the two times is
// the cost of that call.
void parse_and_serialize_typical(benchmark::State& state) {
    const Url base = *tavnor::url::parse("https://www.example.com/news/2024/index.html");
    std::size_t parsed = 0;
    for (auto _ : state) {
        for (const auto& text : typical_references) {
            // The result is dereferenced directly, so an entry added to typical_references has to
            // parse against this base.
            auto href = tavnor::url::parse(text, base)->href();
            benchmark::DoNotOptimize(href);
        }
        parsed += typical_references.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(parsed));
}
BENCHMARK(parse_and_serialize_typical);

struct TestInput {
    std::string input;
    // Empty for a null base in the data and for one that does not parse.
    std::optional<Url> base;
};

// Gives an empty list when the file cannot be opened, which parse_test_data reports as a skipped
// benchmark.
std::vector<TestInput> load_test_inputs() {
    std::vector<TestInput> inputs;
    std::ifstream file(TAVNOR_SHARED_DIR "/testdata/url/urltestdata.json", std::ios::binary);
    if (!file) return inputs;
    std::stringstream text;
    text << file.rdbuf();
    const boost::json::value data = boost::json::parse(text.str());
    for (const auto& item : data.as_array()) {
        // The array also holds plain strings that serve as comments between the cases.
        if (!item.is_object()) continue;
        const auto& entry = item.as_object();
        TestInput input{std::string(entry.at("input").as_string()), std::nullopt};
        if (!entry.at("base").is_null()) {
            // Bases are parsed while loading, so the timed loop pays for the inputs alone. A case
            // whose base fails stays in the list without one.
            auto base = tavnor::url::parse(std::string(entry.at("base").as_string()));
            if (base) input.base = std::move(*base);
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

void parse_test_data(benchmark::State& state) {
    const auto inputs = load_test_inputs();
    if (inputs.empty()) {
        state.SkipWithError("urltestdata.json not found");
        return;
    }
    std::size_t parsed = 0;
    for (auto _ : state) {
        for (const auto& input : inputs) {
            // A null pointer stands for no base. Inputs that fail to parse are timed and counted
            // like the others.
            auto url = tavnor::url::parse(input.input, input.base ? &*input.base : nullptr);
            benchmark::DoNotOptimize(url);
        }
        parsed += inputs.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(parsed));
}
BENCHMARK(parse_test_data);

}  // namespace

BENCHMARK_MAIN();
