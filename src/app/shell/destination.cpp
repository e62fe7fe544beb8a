/*
 * Sorts typed text into an address, a host name or a search by looking at its characters alone,
 * without parsing a URL or asking the network. The tests run from the most explicit form to the
 * search, which takes whatever is left, empty text included.
 */
#include "app/shell/destination.h"

#include "app/shell/search_engines.h"
#include "app/shell/utf8.h"

namespace tavnor::shell {
namespace {

bool has_space(std::string_view text) {
    // next() moves the position past a whole character, so spaces of several bytes are recognised
    // too.
    for (std::size_t at = 0; at < text.size();) {
        if (utf8::is_space(utf8::next(text, at))) return true;
    }
    return false;
}

// application/x-www-form-urlencoded, byte by byte (spaces become "+").
std::string form_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Unsigned, so that bytes above 127 give valid indexes into hex: "é" becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= 'a' && c <= 'z') || c == '*' || c == '-' || c == '.' || c == '_';
        if (keep) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string destination(std::string_view typed, std::uint8_t engine) {
    const std::string_view text = utf8::trim(typed);
    if (text.find("://") != std::string_view::npos) return std::string(text);
    if (!has_space(text) &&
        (text.find('.') != std::string_view::npos || text.starts_with("localhost"))) {
        return "https://" + std::string(text);
    }
    return std::string(search_engine_at(engine).search_address) + "?q=" + form_encode(text);
}

}  // namespace tavnor::shell
