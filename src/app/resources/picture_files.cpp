#include "app/resources/picture_files.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/paths.h"
#include "url/file_path.h"

namespace tavnor::app::resources {

namespace {

namespace fs = std::filesystem;

// Whether `path` lies inside `folder`, both canonical.
bool inside(const fs::path& folder, const fs::path& path) {
    auto f = folder.begin(), p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *f != *p) return false;
    }
    return p != path.end();
}

std::optional<std::vector<std::uint8_t>> read_beside(const fs::path& folder,
                                                     const url::Url& address) {
    if (address.scheme() != "file" || !address.host_record() ||
        !address.host_record()->serialized.empty()) {
        return std::nullopt;
    }
    const std::expected<std::string, url::Error> path = url::file_url_to_path(address);
    if (!path) return std::nullopt;
    const auto canonical = platform::canonicalize(*path);
    if (!canonical || !inside(folder, *canonical)) return std::nullopt;
    std::error_code error;
    if (!fs::is_regular_file(*canonical, error)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(*canonical, error);
    if (error || size > max_picture_file_bytes) return std::nullopt;
    std::ifstream file(*canonical, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

PictureBytes pictures_beside(const url::Url& page) {
    std::optional<fs::path> folder;
    if (page.scheme() == "file") {
        if (const auto path = url::file_url_to_path(page)) {
            if (const auto canonical = platform::canonicalize(fs::path(*path).parent_path()))
                folder = *canonical;
        }
    }
    // The files read so far, by address, kept for the reader's life.
    auto files = std::make_shared<std::unordered_map<std::string, std::vector<std::uint8_t>>>();
    return
        [folder, files](const url::Url& address) -> std::optional<std::span<const std::uint8_t>> {
            if (!folder) return std::nullopt;
            std::string key = address.href();
            if (auto known = files->find(key); known != files->end()) return known->second;
            std::optional<std::vector<std::uint8_t>> bytes = read_beside(*folder, address);
            if (!bytes) return std::nullopt;
            return files->emplace(std::move(key), std::move(*bytes)).first->second;
        };
}

}  // namespace tavnor::app::resources
