// Lexing and parsing speed of the script syntax: a realistic classic script of exactly
// 128 KiB (the one-script source limit) and within the token limit, the same kind of code
// without comments at the token limit, and a module of exactly 131,072 bytes.
//
// `js_parse_bench --once script|dense|module` parses that input once and exits, for
// callgrind: valgrind --tool=callgrind --toggle-collect='*parse_once*' (the parse with
// the tree's destruction, as in the timed loops).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "js/lexer.h"
#include "js/module_syntax.h"
#include "js/parser.h"

namespace {

constexpr std::size_t script_bytes = 128 * 1024;

// One unit of page code; `n` makes the names distinct.
std::string unit(std::size_t n) {
    std::string id = std::to_string(n);
    switch (n % 4) {
        case 0:
            return "function line_total_" + id +
                   "(quantity, unit_price, discount_rate, tax_rate) {\n"
                   "  const subtotal = quantity * unit_price;\n"
                   "  const discounted = subtotal - subtotal * discount_rate;\n"
                   "  return discounted + discounted * tax_rate;\n}\n";
        case 1:
            return "const summary_labels_" + id +
                   " = [\"Subtotal\", \"Discount\", \"Tax\", \"Total\"];\n";
        case 2:
            return "function refresh_rows_" + id +
                   "(rows, rate) {\n"
                   "  for (let index = 0; index < rows.length; index++) {\n"
                   "    let row = rows[index];\n"
                   "    if (row.dataset.price) row.textContent = format_price(row.dataset.price * "
                   "rate);\n"
                   "  }\n}\n";
        default:
            return "document.getElementById(\"apply-" + id +
                   "\").addEventListener(\"click\", (event) => "
                   "refresh_rows(event.target.closest(\"tbody\"), 1.2));\n";
    }
}

// A documentation comment of about `bytes` bytes, in lines of prose like a real one.
std::string comment(std::size_t bytes) {
    static constexpr std::string_view prose =
        "Computes the figures of one section of the order summary from the rows the shop "
        "rendered, so that the totals stay right when the customer changes a quantity, "
        "applies a voucher or picks another delivery country; rows without a price keep "
        "their text and the tax is applied after the discount. ";
    std::string out = "/*\n";
    std::size_t at = 0;
    while (out.size() + 84 < bytes) {
        out += " * ";
        for (std::size_t column = 0; column < 76; ++column, ++at) out += prose[at % prose.size()];
        out += '\n';
    }
    out += " */\n";
    return out;
}

// Page code within `token_budget` tokens, each unit after a comment, padded to exactly
// `bytes`: the comments take what the code leaves, as in a well-documented script.
std::string generate(std::size_t bytes, std::size_t token_budget, std::string prefix = {}) {
    std::vector<std::string> units;
    std::size_t code_bytes = prefix.size(), tokens = tavnor::js::lex(prefix)->size();
    for (std::size_t n = 0;; ++n) {
        std::string next = unit(n);
        std::size_t more = tavnor::js::lex(next)->size();
        if (tokens + more > token_budget) break;
        tokens += more;
        code_bytes += next.size() + 1;
        units.push_back(std::move(next));
    }
    std::size_t per_unit = (bytes - code_bytes - 16) / units.size();
    std::string out = std::move(prefix);
    for (const std::string& code : units) {
        out += comment(per_unit);
        out += code;
        out += '\n';
    }
    out += "/*";
    out.append(bytes - out.size() - 2, ' ');
    out += "*/";
    return out;
}

const std::string& realistic_script() {
    static const std::string text = generate(script_bytes, tavnor::js::token_limit - 64);
    return text;
}

// The same code without comments, cut at the last whole unit within the token limit.
const std::string& dense_script() {
    static const std::string text = [] {
        std::string out;
        for (std::size_t n = 0;; ++n) {
            std::string next = out + unit(n) + "\n";
            if (!tavnor::js::lex(next)) break;
            out = std::move(next);
        }
        return out;
    }();
    return text;
}

const std::string& module_source() {
    static const std::string text = [] {
        std::string prefix =
            "import { format_price, refresh_rows } from \"./format.js\";\n"
            "import settings from \"./settings.js\";\n"
            "export { line_total_0 as line_total, summary_labels_1 as labels };\n"
            "export { currency } from \"./currency.js\";\n\n";
        return generate(tavnor::js::module_source_limit, tavnor::js::token_limit - 64, prefix);
    }();
    return text;
}

void check(const std::string& source, bool module) {
    std::size_t tokens = tavnor::js::lex(source).value_or(tavnor::js::Tokens{}).size();
    bool ok = module ? tavnor::js::Module::parse(source).has_value()
                     : tavnor::js::parse(source).has_value();
    if (!ok || tokens == 0) {
        std::fprintf(stderr, "benchmark input does not parse\n");
        std::exit(1);
    }
}

void report(benchmark::State& state, const std::string& source) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    state.counters["bytes"] = static_cast<double>(source.size());
    state.counters["tokens"] = static_cast<double>(tavnor::js::lex(source)->size());
}

void parse_realistic_script(benchmark::State& state) {
    const std::string& source = realistic_script();
    check(source, false);
    for (auto _ : state) benchmark::DoNotOptimize(tavnor::js::parse(source));
    report(state, source);
}
BENCHMARK(parse_realistic_script);

void parse_dense_script(benchmark::State& state) {
    const std::string& source = dense_script();
    check(source, false);
    for (auto _ : state) benchmark::DoNotOptimize(tavnor::js::parse(source));
    report(state, source);
}
BENCHMARK(parse_dense_script);

void lex_realistic_script(benchmark::State& state) {
    const std::string& source = realistic_script();
    for (auto _ : state) benchmark::DoNotOptimize(tavnor::js::lex(source));
    report(state, source);
}
BENCHMARK(lex_realistic_script);

void parse_module(benchmark::State& state) {
    const std::string& source = module_source();
    check(source, true);
    for (auto _ : state) benchmark::DoNotOptimize(tavnor::js::Module::parse(source));
    report(state, source);
}
BENCHMARK(parse_module);

// Parses and drops the tree, as the benchmark loops do; callgrind counts this function.
[[gnu::noinline]] std::string parse_once(const std::string& source, bool module) {
    if (module) {
        auto parsed = tavnor::js::Module::parse(source);
        return parsed ? std::string() : parsed.error();
    }
    auto parsed = tavnor::js::parse(source);
    return parsed ? std::string() : parsed.error();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--once") {
        std::string_view which = argv[2];
        bool module = which == "module";
        const std::string& source = module             ? module_source()
                                    : which == "dense" ? dense_script()
                                                       : realistic_script();
        auto tokens = tavnor::js::lex(source);
        std::string error = parse_once(source, module);
        std::fprintf(stderr, "%zu bytes, %zu tokens, %s\n", source.size(),
                     tokens ? tokens->size() : 0, error.empty() ? "parsed" : error.c_str());
        return error.empty() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
