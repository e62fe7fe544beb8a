// Character reference decoding (numeric and named) for text runs and attribute
// values, following the HTML standard's rules for what is decoded and reported
// (the character reference states, §13.2.5.72 to §13.2.5.80).
#include "html/references.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/compiler.h"
#include "html/ascii.h"
#include "html/byte_search.h"
#include "html/named_references.h"
#include "text/utf8.h"

#if TAVNOR_SSE2
#include <emmintrin.h>
#endif

namespace tavnor::html {
namespace {

constexpr std::size_t npos = std::string_view::npos;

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

// What decode() may write for a run of `bytes` bytes. No reference decodes to more
// than a quarter above its own length ("&nGt;", five bytes, is six; a test checks
// the table), numeric ones never grow, and plain text is copied sixteen bytes at a
// time and values eight, which writes up to fifteen bytes past what it keeps.
constexpr std::size_t decoded_room(std::size_t bytes) {
    return bytes + bytes / 4 + 32;
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return ascii::lower(c) - 'a' + 10;
}

// Decodes the numeric reference at run[at] == '&', run[at + 1] == '#' to `out`.
// Returns the index after it, or `at` when it is not one (no digits).
std::size_t numeric(std::string_view run, std::size_t at, char*& out, Diagnostics& diagnostics,
                    std::size_t offset) {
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
    out = text::write(out, cp);
    return i;
}

void write_value(char*& out, std::string_view value) {
    for (char c : value) *out++ = c;
}

// The named reference at run[at] == '&' by the longest-match rules: the whole run
// of letters and digits with a ';' first, then one byte shorter each time.
std::size_t longest_named(std::string_view run, std::size_t at, ReferenceContext context,
                          char*& out, Diagnostics& diagnostics, std::size_t offset) {
    std::size_t start = at + 1;
    std::size_t end = start;
    while (end < run.size() && ascii::is_alnum(run[end])) ++end;
    std::size_t length = end - start;
    if (length == 0) return at;
    std::size_t candidate = std::min(length, max_candidate);
    if (length < max_candidate && end < run.size() && run[end] == ';') ++candidate;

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
    write_value(out, match->value);
    return after;
}

// low_bytes[n] keeps the first n bytes of a little-endian word and clears the rest:
// one load and an `and` per reference instead of a compare, shifts and a branch.
constexpr std::array<std::uint64_t, packed_name_bytes + 1> low_bytes = [] {
    std::array<std::uint64_t, packed_name_bytes + 1> masks{};
    for (std::size_t n = 1; n <= packed_name_bytes; ++n) masks[n] = masks[n - 1] << 8 | 0xFF;
    return masks;
}();

// The entry named run.substr(start, size), which is at most eight bytes.
PackedMatch short_name(std::string_view run, std::size_t start, std::size_t size,
                       const char* readable_end) {
    const char* const name = run.data() + start;
    if constexpr (std::endian::native == std::endian::little) {
        if (readable_end - name >= static_cast<std::ptrdiff_t>(packed_name_bytes)) {
            // One load, the bytes past the name cleared: what pack_name gives.
            std::uint64_t packed;
            std::memcpy(&packed, name, packed_name_bytes);
            return find_packed_named_reference(packed & low_bytes[size]);
        }
    }
    return find_packed_named_reference(pack_name(std::string_view(name, size)));
}

// Where the first ';' is among the eight bytes of `word`, read little-endian, or
// packed_name_bytes when none of them is one.
std::size_t first_semicolon(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t x = word ^ (ones * ';');
    // The lowest byte flagged here is the first zero byte of x; flags above it may
    // be false, and are never looked at.
    const std::uint64_t zero = (x - ones) & ~x & (ones * 0x80);
    return zero == 0 ? packed_name_bytes : static_cast<std::size_t>(std::countr_zero(zero) / 8);
}

// Decodes the named reference at run[at] == '&' to `out`. Returns the index after
// it, or `at` when nothing is decoded. Almost every reference in a page is a whole
// name with its ';': that is the longest match's first candidate, so one lookup
// settles it, by the name's packed bytes when it is short; anything else takes the
// longest match from the start.
std::size_t named(std::string_view run, std::size_t at, const char* readable_end,
                  ReferenceContext context, char*& out, Diagnostics& diagnostics,
                  std::size_t offset) {
    const std::size_t start = at + 1;
    if constexpr (std::endian::native == std::endian::little) {
        // A short name and its ';' straight from one load: an entry so found is
        // letters and digits up to that ';', so the scan below would stop at the
        // same ';' and look up the same packed bytes.
        const char* const name = run.data() + start;
        if (readable_end - name >= static_cast<std::ptrdiff_t>(packed_name_bytes)) {
            std::uint64_t word;
            std::memcpy(&word, name, packed_name_bytes);
            const std::size_t semicolon = first_semicolon(word);
            if (semicolon != 0 && semicolon < packed_name_bytes && start + semicolon < run.size()) {
                const std::size_t size = semicolon + 1;
                const PackedMatch match = find_packed_named_reference(word & low_bytes[size]);
                if (match.entry != nullptr) {
                    std::memcpy(out, &match.value, sizeof match.value);
                    out += match.entry->value.size();
                    return start + size;
                }
            }
        }
    }
    // A name of max_candidate - 1 letters or more cannot be followed by its ';'
    // within the table's longest name.
    const std::size_t scan_end = std::min(run.size(), start + (max_candidate - 1));
    std::size_t end = start;
    while (end < scan_end && ascii::is_alnum(run[end])) ++end;
    if (end > start && end < run.size() && run[end] == ';') {
        const std::size_t size = end + 1 - start;
        if (size <= packed_name_bytes) {
            const PackedMatch match = short_name(run, start, size, readable_end);
            if (match.entry != nullptr) {
                // The output has room for all eight bytes after it.
                std::memcpy(out, &match.value, sizeof match.value);
                out += match.entry->value.size();
                return end + 1;
            }
        } else if (const NamedReference* match = find_named_reference(run.substr(start, size))) {
            write_value(out, match->value);
            return end + 1;
        }
    }
    return longest_named(run, at, context, out, diagnostics, offset);
}

// Copies the bytes from `from` up to the next '&' or `end` to `out`; both advance.
// Bytes up to `readable_end` (at or past `end`) may be read, so that the last
// block of a run is copied whole as well, not byte by byte. OPTIMIZATION: the text
// between two references is mostly a few words: in line this costs less than the
// calls to the C library's wider search and copy.
TAVNOR_ALWAYS_INLINE inline void copy_to_reference(const char*& from, const char* end,
                                                   const char* readable_end, char*& out) {
#if TAVNOR_SSE2
    const __m128i ampersand = _mm_set1_epi8('&');
    while (readable_end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ampersand)));
        const std::ptrdiff_t left = end - from;
        if (left < 16) hits &= (1u << left) - 1;  // only the run's own bytes
        if (hits != 0) {
            const int kept = std::countr_zero(hits);
            from += kept;
            out += kept;
            return;
        }
        if (left <= 16) {
            from += left;
            out += left;
            return;
        }
        from += 16;
        out += 16;
    }
#endif
    while (from < end && *from != '&') *out++ = *from++;
}

// Writes the decoded `run`, which has no '&' before `first`, to `out`, which has
// decoded_room(run.size()) bytes; returns the decoded size.
std::size_t decode(std::string_view run, std::size_t first, const char* readable_end,
                   ReferenceContext context, Diagnostics& diagnostics, std::size_t base,
                   char* out) {
    const char* const begin = run.data();
    const char* const end = begin + run.size();
    // What comes before the first reference can be long: one library copy.
    std::memcpy(out, begin, first);
    const char* at = begin + first;
    char* written = out + first;
    copy_to_reference(at, end, readable_end, written);
    while (at != end) {  // at a '&'
        const std::size_t index = static_cast<std::size_t>(at - begin);
        std::size_t after =
            index + 1 < run.size() && run[index + 1] == '#'
                ? numeric(run, index, written, diagnostics, base + index)
                : named(run, index, readable_end, context, written, diagnostics, base + index);
        if (after == index) {  // not a reference: the '&' is text
            *written++ = '&';
            after = index + 1;
        }
        at = begin + after;
        copy_to_reference(at, end, readable_end, written);
    }
    return static_cast<std::size_t>(written - out);
}

}  // namespace

std::expected<std::string_view, Error> decode_references(std::string_view run, std::size_t first,
                                                         const char* readable_end,
                                                         ReferenceContext context,
                                                         Diagnostics& diagnostics, std::size_t base,
                                                         std::size_t limit, std::string& scratch) {
    if (context == ReferenceContext::Attribute) {
        // An attribute value without references or NULs, the common case, is kept
        // as it stands: one search for both bytes instead of one for each.
        const std::size_t hit = find_either(run, '&', '\0', first);
        if (hit == npos) {
            if (run.size() > limit) return std::unexpected(Error::Kind::TokenLimit);
            return run;
        }
        first = hit;
    }
    first = std::min(first, run.size());
    const std::size_t room = decoded_room(run.size());
    if (scratch.size() < room) scratch.resize(std::max(room, 2 * scratch.size()));
    const std::string_view decoded(scratch.data(), decode(run, first, readable_end, context,
                                                          diagnostics, base, scratch.data()));
    // Decoded text only grows, so one check at the end fails exactly the runs
    // that a check after every reference would.
    if (decoded.size() > limit) return std::unexpected(Error::Kind::TokenLimit);
    if (context == ReferenceContext::Attribute &&
        std::memchr(decoded.data(), 0, decoded.size()) != nullptr) {
        std::string replaced = ascii::without_nul(decoded);
        if (replaced.size() > limit) return std::unexpected(Error::Kind::TokenLimit);
        scratch = std::move(replaced);
        return std::string_view(scratch);
    }
    return decoded;
}

std::expected<std::string, Error> references(std::string_view run, ReferenceContext context,
                                             Diagnostics& diagnostics, std::size_t base,
                                             std::size_t limit) {
    std::string scratch;
    auto decoded = decode_references(run, 0, run.data() + run.size(), context, diagnostics, base,
                                     limit, scratch);
    if (!decoded) return std::unexpected(decoded.error());
    return std::string(*decoded);
}

}  // namespace tavnor::html
