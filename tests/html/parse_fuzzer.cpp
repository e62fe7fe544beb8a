// libFuzzer target for the whole HTML parser. Besides "no crash, leak or hang" it
// checks that a chunked push gives the same result as one push, and it runs tight
// limits on half the inputs so that every limit's exit path is exercised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/parser.h"
#include "html/tree_dump.h"

using namespace tavnor;

namespace {

constexpr html::ParseOptions tight{
    .max_nodes = 60,
    .max_depth = 12,
    .max_bytes = 600,
    .max_attributes = 3,
    .max_input_bytes = 1 << 20,
    .max_token_bytes = 80,
    .max_errors = 6,
};

std::string outcome(const std::expected<html::ParseResult, html::Error>& result) {
    return result ? html::dump_result(*result) : "#failed " + html::to_string(result.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const html::ParseOptions& options = (data[0] & 1) ? tight : html::page_options;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto whole = html::parse(text, options);

    std::size_t split = text.empty() ? 0 : (data[0] >> 1) % (text.size() + 1);
    html::Parser parser(options);
    auto first = parser.push(text.substr(0, split));
    auto second = first ? parser.push(text.substr(split)) : first;
    auto chunked =
        second ? std::move(parser).finish()
               : std::expected<html::ParseResult, html::Error>(std::unexpect, second.error());
    if (outcome(whole) != outcome(chunked)) std::abort();
    return 0;
}
