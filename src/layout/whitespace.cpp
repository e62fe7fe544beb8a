#include "layout/whitespace.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tavnor::layout {

bool is_white_space(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t non_ascii_white_space_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) return is_white_space(lead) ? 1 : 0;
    // Every non-ASCII white-space character is two or three bytes long.
    if (lead == 0xC2) {
        const unsigned b = byte(at + 1);
        return (b == 0x85 || b == 0xA0) ? 2 : 0;
    }
    if (lead == 0xE1 || lead == 0xE2 || lead == 0xE3) {
        const unsigned b1 = byte(at + 1), b2 = byte(at + 2);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
        const char32_t c = ((lead & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        return is_white_space(c) ? 3 : 0;
    }
    return 0;
}

namespace {

// The byte length of the white space ending just before text[end], 0 when none.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    if (end == 0) return 0;
    if (static_cast<unsigned char>(text[end - 1]) < 0x80) return white_space_at(text, end - 1);
    for (std::size_t length : {std::size_t{2}, std::size_t{3}}) {
        if (end >= length && white_space_at(text, end - length) == length) return length;
    }
    return 0;
}

}  // namespace

std::string_view trim_ends(std::string_view text) {
    std::size_t start = 0;
    while (std::size_t n = white_space_at(text, start)) start += n;
    std::size_t end = text.size();
    while (end > start) {
        const std::size_t n = white_space_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(start, end - start);
}

bool starts_with_white_space(std::string_view text) {
    return white_space_at(text, 0) > 0;
}

bool ends_with_white_space(std::string_view text) {
    return white_space_before(text, text.size()) > 0;
}

std::optional<std::string_view> Tokens::next() {
    while (std::size_t n = white_space_at(text_, pos_)) pos_ += n;
    if (pos_ >= text_.size()) return std::nullopt;
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    while (pos_ < size) {
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        // Printable ASCII is never white space: the common case needs no decoding.
        if (c > 0x20 && c < 0x80) {
            ++pos_;
        } else if (white_space_at(text_, pos_) == 0) {
            ++pos_;
        } else {
            break;
        }
    }
    return text_.substr(start, pos_ - start);
}

namespace {

// Plain decimals of up to 15 digits, which style values nearly always are: the digits
// and the power of ten are exact doubles, so one division gives the correctly
// rounded value, the same that from_chars gives. Anything else is left to it.
std::optional<double> simple_decimal(std::string_view text) {
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') i = 1;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15) return std::nullopt;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0) return std::nullopt;
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(digits) / powers[fraction];
    return negative ? -value : value;
}

}  // namespace

std::optional<float> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (const std::optional<double> simple = simple_decimal(text))
        return static_cast<float>(*simple);
    // from_chars takes no leading plus; a second sign after it stays an error.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Well-formed but beyond double: strtod gives the infinity or zero it rounds to.
        value = std::strtod(std::string(text).c_str(), nullptr);
    } else if (ec != std::errc{}) {
        return std::nullopt;
    }
    // Read in double precision, then narrowed: values beyond the float range become
    // infinite, tiny ones zero, as a float parser would give them.
    return static_cast<float>(value);
}

}  // namespace tavnor::layout
