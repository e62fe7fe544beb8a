/*
 * Reads a file into memory and hands back its text only when each check has passed: regular file,
 * opened, read without error, within the limit, valid UTF-8. The first failing check decides the
 * error. The UTF-8 scan is also offered on its own through utf8_error(), for callers that only
 * need to classify a text.
 */
#include "app/document_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>


namespace tavnor::app {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Position of the first byte that does not start or continue a valid sequence.
std::size_t first_invalid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        // Range allowed for the second byte. Lead bytes E0 and F0 raise the lower end to rule out
        // overlong forms; ED lowers the upper end to exclude surrogates, and F4 to stay within
        // U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is reported at its lead byte: for the bytes 61
        // 62 C3 the result is 2.
        if (i + len > n) return i;
        if (s[i + 1] < lo || s[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return i;
        i += len;
    }
    return n;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view text) {
    std::size_t at = first_invalid_utf8(text);
    if (at == text.size()) return std::nullopt;
    return "invalid UTF-8 at byte " + std::to_string(at);
}

std::expected<std::string, Error> document(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false where the other one would throw.
    if (!std::filesystem::is_regular_file(path, ec)) return std::unexpected(Error::message(not_regular_file));

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::unexpected(Error::os(std::error_code(errno, std::generic_category())));

    // One byte past the limit tells an oversized file from one of exactly 8 MiB.
    std::string text;
    std::size_t want = max_document_bytes + 1;
    char buffer[1 << 16];
    while (text.size() < want) {
        std::size_t n = std::fread(buffer, 1, std::min(sizeof buffer, want - text.size()), file.get());
        if (n == 0) {
            if (std::ferror(file.get())) return std::unexpected(Error::os(std::error_code(errno, std::generic_category())));
            break;
        }
        text.append(buffer, n);
    }
    // Has to come before the UTF-8 check: reading stops one byte past the limit, which may split a
    // character.
    if (text.size() > max_document_bytes) return std::unexpected(Error::message(document_too_large));
    if (auto bad = utf8_error(text)) return std::unexpected(Error::message(*bad));
    return text;
}

}  // namespace tavnor::app
