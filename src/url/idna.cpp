#include "url/idna.h"

#include <idn2.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "text/utf8.h"
#include "url/punycode.h"

namespace tavnor::url {
namespace {

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool starts_with_ace_prefix(std::string_view label) {
    return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
           label[2] == '-' && label[3] == '-';
}

void append_lower(std::string& out, std::string_view text) {
    for (char c : text) out.push_back(ascii_lower(c));
}

struct Idn2Result {
    int code = IDN2_OK;
    std::string ascii;
};

// libidn2's processing of one label: UTS #46 mapping (non-transitional), then IDNA2008
// validity, then Punycode.
Idn2Result idn2_label(const std::string& label) {
    uint8_t* output = nullptr;
    const int code = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()), &output,
                                    IDN2_NONTRANSITIONAL);
    std::unique_ptr<uint8_t, decltype(&idn2_free)> owned(output, &idn2_free);
    if (code != IDN2_OK || output == nullptr)
        return {code == IDN2_OK ? IDN2_ENCODING_ERROR : code, {}};
    return {IDN2_OK, std::string(reinterpret_cast<const char*>(output))};
}

// Refusals that come only from checks the URL standard turns off: CheckHyphens and
// VerifyDnsLength.
bool is_hyphen_or_length_refusal(int code) {
    return code == IDN2_2HYPHEN || code == IDN2_HYPHEN_STARTEND ||
           code == IDN2_PUNYCODE_BIG_OUTPUT || code == IDN2_TOO_BIG_LABEL ||
           code == IDN2_TOO_BIG_DOMAIN;
}

// Blocks that hold right-to-left letters. The Bidi rule looks at a whole label, so a
// label with any of these is never split into pieces.
bool may_be_right_to_left(char32_t cp) {
    return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
           (cp >= 0xFE70 && cp <= 0xFEFF) || (cp >= 0x10800 && cp <= 0x10FFF) ||
           (cp >= 0x1E800 && cp <= 0x1EFFF);
}

// The mapped, validated code points of one hyphen-free piece, from libidn2's output.
std::optional<std::u32string> mapped_piece(std::u32string_view piece) {
    std::string utf8;
    for (char32_t cp : piece) text::append(utf8, cp);
    const Idn2Result result = idn2_label(utf8);
    if (result.code != IDN2_OK || result.ascii.find('.') != std::string::npos) return std::nullopt;
    if (result.ascii.starts_with("xn--"))
        return punycode_decode(std::string_view(result.ascii).substr(4));
    return std::u32string(result.ascii.begin(), result.ascii.end());
}

// libidn2 refuses labels with "--" in the third and fourth places, leading or trailing
// hyphens and labels over 63 bytes, which the URL standard accepts. Such a label is
// mapped piece by piece instead: split at hyphens, and long pieces between two ASCII
// characters (where normalisation and the joiner rules cannot reach across), then
// Punycode-encoded whole.
std::optional<std::string> label_by_pieces(std::string_view label) {
    constexpr std::size_t piece_length = 16;
    const std::u32string code_points = text::code_points(label);
    std::u32string mapped;
    std::u32string piece;
    bool ok = true;
    auto flush = [&] {
        if (piece.empty() || !ok) return;
        bool ascii = true;
        for (char32_t cp : piece) ascii = ascii && cp < 0x80;
        if (ascii) {
            for (char32_t cp : piece) mapped.push_back(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
        } else if (const auto m = mapped_piece(piece)) {
            mapped += *m;
        } else {
            ok = false;
        }
        piece.clear();
    };
    for (char32_t cp : code_points) {
        if (may_be_right_to_left(cp)) return std::nullopt;
        if (cp == '-') {
            flush();
            mapped.push_back('-');
            continue;
        }
        if (piece.size() >= piece_length && cp < 0x80 && piece.back() < 0x80) flush();
        piece.push_back(cp);
    }
    flush();
    if (!ok) return std::nullopt;
    bool ascii = true;
    for (char32_t cp : mapped) ascii = ascii && cp < 0x80;
    if (std::u32string_view(mapped).starts_with(U"xn--")) return std::nullopt;
    if (ascii) return std::string(mapped.begin(), mapped.end());
    const auto encoded = punycode_encode(mapped);
    if (!encoded) return std::nullopt;
    return "xn--" + *encoded;
}

// UTS #46 for one label that holds non-ASCII text.
std::optional<std::string> unicode_label_to_ascii(const std::string& label) {
    Idn2Result result = idn2_label(label);
    if (result.code == IDN2_OK) return std::move(result.ascii);
    if (is_hyphen_or_length_refusal(result.code)) return label_by_pieces(label);
    return std::nullopt;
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
        text::append(utf8, cp);
    }
    if (!any_non_ascii) return false;
    const auto again = unicode_label_to_ascii(utf8);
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
    const auto ascii = unicode_label_to_ascii(std::string(label));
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
        if (domain.empty()) return std::unexpected(Error::InvalidDomain);
        result.resize(domain.size());
        for (std::size_t i = 0; i < domain.size(); ++i) result[i] = ascii_lower(domain[i]);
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
