#include "app/resources/local.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/paths.h"
#include "url/file_path.h"

namespace tavnor::app::resources {

namespace {

// Whether `path` is `folder` or lies below it, comparing whole components.
bool inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    auto [folder_end, path_end] =
        std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    (void)path_end;
    return folder_end == folder.end();
}

}  // namespace

std::optional<std::string> local(const url::Url& page, const url::Url& target, std::size_t limit) {
    auto page_path = url::file_url_to_path(page);
    auto target_path = url::file_url_to_path(target);
    if (!page_path || !target_path) return std::nullopt;
    // Links are resolved first, so that one pointing out of the folder is judged by
    // where it leads.
    // The folder the page appears in: the page's own text need not be a file on disk.
    auto folder = platform::canonicalize(std::filesystem::path(*page_path).parent_path());
    auto target_file = platform::canonicalize(*target_path);
    if (!folder || !target_file) return std::nullopt;
    if (!inside(*folder, *target_file) || *target_file == *folder) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*target_file, error)) return std::nullopt;

    std::ifstream in(*target_file, std::ios::binary);
    if (!in) return std::nullopt;
    // Room for the file as its size says, and one byte more to see it end (or pass the
    // limit); a file that grows meanwhile gets more room, up to one byte past the limit.
    // Not the whole limit at once: zeroing 6 MiB for each small picture cost more than
    // decoding it.
    const std::uintmax_t size = std::filesystem::file_size(*target_file, error);
    std::size_t room = error || size >= limit ? limit + 1 : static_cast<std::size_t>(size) + 1;
    std::string bytes;
    std::size_t read = 0;
    for (;;) {
        bytes.resize(room);
        in.read(bytes.data() + read, static_cast<std::streamsize>(room - read));
        if (in.bad()) return std::nullopt;
        read += static_cast<std::size_t>(in.gcount());
        if (read < room || room == limit + 1) break;
        room = limit - room < room ? limit + 1 : 2 * room;
    }
    if (read > limit) return std::nullopt;
    bytes.resize(read);
    return bytes;
}

}  // namespace tavnor::app::resources
