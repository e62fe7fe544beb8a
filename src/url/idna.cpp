#include "url/idna.h"

#include <idn2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tavnor::url {
namespace {

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool starts_with_ace_prefix(std::string_view label) {
    return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
           label[2] == '-' && label[3] == '-';
}

void append_lower(std::string& out, std::string_view text) {
    for (char c : text) out.push_back(ascii_lower(c));
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// RFC 3492 Punycode decoding of the part after "xn--"; nothing when it is malformed.
std::optional<std::u32string> punycode_decode(std::string_view input) {
    constexpr std::uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    constexpr std::uint32_t max_code_point = 0x10FFFF;
    std::u32string output;
    const std::size_t delimiter = input.rfind('-');
    std::size_t pos = 0;
    if (delimiter != std::string_view::npos) {
        for (std::size_t i = 0; i < delimiter; ++i) {
            if (static_cast<unsigned char>(input[i]) >= 0x80) return std::nullopt;
            output.push_back(static_cast<char32_t>(input[i]));
        }
        pos = delimiter + 1;
    }
    auto adapt = [](std::uint32_t delta, std::uint32_t points, bool first) {
        delta = first ? delta / damp : delta / 2;
        delta += delta / points;
        std::uint32_t k = 0;
        while (delta > ((base - tmin) * tmax) / 2) {
            delta /= base - tmin;
            k += base;
        }
        return k + (base - tmin + 1) * delta / (delta + skew);
    };
    std::uint32_t n = 128, bias = 72;
    std::uint64_t i = 0;
    while (pos < input.size()) {
        const std::uint64_t old_i = i;
        std::uint64_t w = 1;
        for (std::uint32_t k = base;; k += base) {
            if (pos >= input.size()) return std::nullopt;
            const char c = input[pos++];
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0') + 26;
            } else if (c >= 'a' && c <= 'z') {
                digit = static_cast<std::uint32_t>(c - 'a');
            } else if (c >= 'A' && c <= 'Z') {
                digit = static_cast<std::uint32_t>(c - 'A');
            } else {
                return std::nullopt;
            }
            i += digit * w;
            if (i > 0xFFFFFFFFu) return std::nullopt;
            const std::uint32_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
            if (digit < t) break;
            w *= base - t;
            if (w > 0xFFFFFFFFu) return std::nullopt;
        }
        const auto points = static_cast<std::uint32_t>(output.size() + 1);
        bias = adapt(static_cast<std::uint32_t>(i - old_i), points, old_i == 0);
        const std::uint64_t next_n = n + i / points;
        if (next_n > max_code_point) return std::nullopt;
        n = static_cast<std::uint32_t>(next_n);
        i %= points;
        if (n < 0x80 || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
        output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
        ++i;
    }
    return output;
}

// libidn2's UTS #46 processing of one label; nothing when it refuses the label.
std::optional<std::string> idn2_label_to_ascii(const std::string& label) {
    uint8_t* output = nullptr;
    const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()), &output,
                                  IDN2_NONTRANSITIONAL);
    std::unique_ptr<uint8_t, decltype(&idn2_free)> owned(output, &idn2_free);
    if (rc != IDN2_OK || output == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(output));
}

// An ASCII label with the "xn--" prefix must decode to a valid, normalised U-label that
// encodes back to the same A-label; libidn2 judges validity, so the round trip checks it.
bool valid_a_label(std::string_view lowered) {
    const auto decoded = punycode_decode(lowered.substr(4));
    if (!decoded || decoded->empty()) return false;
    std::string utf8;
    bool any_non_ascii = false;
    for (char32_t cp : *decoded) {
        if (cp >= 0x80) any_non_ascii = true;
        append_utf8(utf8, cp);
    }
    if (!any_non_ascii) return false;
    const auto again = idn2_label_to_ascii(utf8);
    return again && *again == lowered;
}

// One label between dots: ASCII labels only need lower-casing (libidn2 would apply
// hyphen rules the URL standard turns off), others go through UTS #46.
bool append_label(std::string& out, std::string_view label) {
    if (is_ascii(label)) {
        const std::size_t start = out.size();
        append_lower(out, label);
        if (starts_with_ace_prefix(label)) {
            return valid_a_label(std::string_view(out).substr(start));
        }
        return true;
    }
    const auto ascii = idn2_label_to_ascii(std::string(label));
    if (!ascii) return false;
    out += *ascii;
    return true;
}

// Length in bytes of a UTS #46 label separator at `text[i]`: "." or one of the three
// ideographic and full-width full stops that map to it; 0 otherwise.
std::size_t separator_length(std::string_view text, std::size_t i) {
    if (text[i] == '.') return 1;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") ||
        rest.starts_with("\xEF\xBD\xA1")) {
        return 3;
    }
    return 0;
}

}  // namespace

std::expected<std::string, Error> domain_to_ascii(std::string_view domain) {
    std::string result;
    result.reserve(domain.size());
    if (is_ascii(domain)) {
        // The standard skips UTS #46 for ASCII domains, even for "xn--" labels that
        // would not decode: lower-casing is all that is left to do.
        append_lower(result, domain);
        if (result.empty()) return std::unexpected(Error::InvalidDomain);
        return result;
    }
    if (domain.size() > max_idna_input_bytes) return std::unexpected(Error::InvalidDomain);
    std::size_t start = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t sep = i < domain.size() ? separator_length(domain, i) : 0;
        if (i == domain.size() || sep > 0) {
            if (!append_label(result, domain.substr(start, i - start))) {
                return std::unexpected(Error::InvalidDomain);
            }
            if (i == domain.size()) break;
            result.push_back('.');
            i += sep;
            start = i;
            continue;
        }
        ++i;
    }
    if (result.empty()) return std::unexpected(Error::InvalidDomain);
    return result;
}

}  // namespace tavnor::url
