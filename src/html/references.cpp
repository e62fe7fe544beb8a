// Character reference decoding (numeric and named) for text runs and attribute
// values, following the HTML standard's rules for what is decoded and reported.
#include <array>
#include <cstring>

#include "html/ascii.h"
#include "html/byte_search.h"
#include "html/named_references.h"
#include "html/tokenizer.h"

namespace tavnor::html {
namespace {

// The standard's replacements for numeric references to 0x80..0x9F, which pages
// mean as Windows-1252; five code points without a mapping stand for themselves.
// clang-format off
constexpr std::array<char32_t, 32> windows_1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};
// clang-format on

// The longest name of the table, ';' included, is below this; longer runs of
// letters and digits are cut here before the lookup.
constexpr std::size_t max_candidate = 33;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return ascii::lower(c) - 'a' + 10;
}

// Decodes the numeric reference at run[at] == '&', run[at + 1] == '#'. Returns the
// index after it, or `at` when it is not one (no digits).
std::size_t numeric(std::string_view run, std::size_t at, std::string& out,
                    Diagnostics& diagnostics, std::size_t offset) {
    std::size_t i = at + 2;
    unsigned base = 10;
    if (i + 1 < run.size() && (run[i] == 'x' || run[i] == 'X') &&
        ascii::is(run[i + 1], ascii::kHex)) {
        base = 16;
        ++i;
    } else if (i >= run.size() || !ascii::is(run[i], ascii::kDigit)) {
        return at;
    }
    const std::uint8_t digit_class = base == 16 ? ascii::kHex : ascii::kDigit;
    std::uint64_t value = 0;
    for (; i < run.size() && ascii::is(run[i], digit_class); ++i) {
        // Saturate at the largest 32-bit value: enough to be out of range.
        value = std::min<std::uint64_t>(value * base + digit_value(run[i]), 0xFFFFFFFFu);
    }
    if (i < run.size() && run[i] == ';') {
        ++i;
    } else {
        diagnostics.add(offset, "missing-semicolon-after-character-reference");
    }
    char32_t cp = static_cast<char32_t>(value);
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        diagnostics.add(offset, "invalid-numeric-character-reference");
        cp = 0xFFFD;
    } else if (value >= 0x80 && value <= 0x9F) {
        cp = windows_1252[value - 0x80];
    }
    ascii::append_utf8(out, cp);
    return i;
}

// Decodes the named reference at run[at] == '&'. Returns the index after it, or
// `at` when nothing is decoded.
std::size_t named(std::string_view run, std::size_t at, ReferenceContext context, std::string& out,
                  Diagnostics& diagnostics, std::size_t offset) {
    std::size_t start = at + 1;
    std::size_t end = start;
    while (end < run.size() && ascii::is_alnum(run[end])) ++end;
    std::size_t length = end - start;
    if (length == 0) return at;
    std::size_t candidate = std::min(length, max_candidate);
    if (length < max_candidate && end < run.size() && run[end] == ';') ++candidate;

    // Longest match: the whole candidate first, then one byte shorter each time.
    const NamedReference* match = nullptr;
    for (std::size_t n = candidate; n > 0 && match == nullptr; --n) {
        match = find_named_reference(run.substr(start, n));
    }
    if (match == nullptr) return at;

    std::size_t after = start + match->name.size();
    if (match->name.back() != ';') {
        // A legacy name without ';'. In attribute values "&amp=2" or "&ampx" are
        // query strings more often than references: keep them as written.
        if (context == ReferenceContext::Attribute && after < run.size() &&
            (run[after] == '=' || ascii::is_alnum(run[after]))) {
            return at;
        }
        diagnostics.add(offset, "missing-semicolon-after-character-reference");
    }
    out.append(match->value);
    return after;
}

}  // namespace

std::expected<std::string, Error> references(std::string_view run, ReferenceContext context,
                                             Diagnostics& diagnostics, std::size_t base,
                                             std::size_t limit) {
    // An attribute value without references or NULs, the common case, is kept as
    // it stands: one search for both bytes instead of one for each.
    if (context == ReferenceContext::Attribute &&
        find_either(run, '&', '\0', 0) == std::string_view::npos) {
        if (run.size() > limit) return std::unexpected(Error::Kind::TokenLimit);
        return std::string(run);
    }
    std::string out;
    const void* first = std::memchr(run.data(), '&', run.size());
    if (first == nullptr) {
        out.assign(run);
    } else {
        out.reserve(run.size());
        std::size_t copied = 0;
        std::size_t at = static_cast<const char*>(first) - run.data();
        while (at != std::string_view::npos) {
            out.append(run.substr(copied, at - copied));
            std::size_t after = at + 1 < run.size() && run[at + 1] == '#'
                                    ? numeric(run, at, out, diagnostics, base + at)
                                    : named(run, at, context, out, diagnostics, base + at);
            if (after == at) {  // not a reference: the '&' is text
                out.push_back('&');
                after = at + 1;
            }
            if (out.size() > limit) return std::unexpected(Error::Kind::TokenLimit);
            copied = after;
            at = run.find('&', after);
        }
        out.append(run.substr(copied));
    }
    if (context == ReferenceContext::Attribute &&
        std::memchr(out.data(), 0, out.size()) != nullptr) {
        out = ascii::without_nul(out);
    }
    if (out.size() > limit) return std::unexpected(Error::Kind::TokenLimit);
    return out;
}

}  // namespace tavnor::html
