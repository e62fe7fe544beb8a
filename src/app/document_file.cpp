/*
 * Reads a whole file into memory and turns the ways this can fail into an Error. document() checks
 * in a fixed order: the kind of file, the open, the reads, the size and last the encoding, which
 * it leaves to utf8_error(). That function needs no file and works on any text.
 */
#include "app/document_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "text/utf8.h"

namespace tavnor::app {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<std::string> utf8_error(std::string_view text) {
    std::size_t at = text::first_invalid(text);
    if (at == text.size()) return std::nullopt;
    return "invalid UTF-8 at byte " + std::to_string(at);
}

std::expected<std::string, Error> document(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::unexpected(Error::message(not_regular_file));

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::unexpected(Error::os(std::error_code(errno, std::generic_category())));

    // One byte past the limit tells an oversized file from one of exactly 8 MiB.
    std::string text;
    std::size_t want = max_document_bytes + 1;
    char buffer[1 << 16];
    while (text.size() < want) {
        std::size_t n =
            std::fread(buffer, 1, std::min(sizeof buffer, want - text.size()), file.get());
        // fread gives 0 both at the end of the file and on a failure; ferror tells them apart.
        if (n == 0) {
            if (std::ferror(file.get()))
                return std::unexpected(Error::os(std::error_code(errno, std::generic_category())));
            break;
        }
        text.append(buffer, n);
    }
    // The size is tested before the encoding: an oversized text was cut one byte past the limit,
    // possibly inside a character, and would otherwise be reported as bad UTF-8.
    if (text.size() > max_document_bytes)
        return std::unexpected(Error::message(document_too_large));
    if (auto bad = utf8_error(text)) return std::unexpected(Error::message(*bad));
    return text;
}

}  // namespace tavnor::app
