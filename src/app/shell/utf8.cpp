/*
 * Walks UTF-8 text one character at a time to cut or trim it for the shell, while decoding,
 * encoding and validation pass straight through to the shared text layer. The views that come back
 * point into the caller's text, so they must not outlive it.
 */
#include "app/shell/utf8.h"

#include <algorithm>

#include "text/utf8.h"

namespace tavnor::shell::utf8 {

bool valid(std::string_view text) {
    return tavnor::text::is_valid(text);
}

char32_t next(std::string_view text, std::size_t& at) {
    return tavnor::text::next(text, at);
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
        next(text, at);
    }
    return text.substr(0, std::min(at, text.size()));
}

bool is_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t at = begin;
        if (!is_space(next(text, at))) break;
        begin = at;
    }
    std::size_t end = begin;  // one past the last non-space character
    // Each non-space character moves `end` past itself, so inner spaces survive: " a b " gives
    // begin 1 and end 4, hence "a b".
    for (std::size_t at = begin; at < text.size();) {
        if (!is_space(next(text, at))) end = at;
    }
    return text.substr(begin, end - begin);
}

void append(std::string& out, char32_t c) {
    tavnor::text::append(out, c);
}

}  // namespace tavnor::shell::utf8
