/*
 * Serves picture bytes by address from a map that is filled through local() on first request.
 */
#include "app/resources/picture_files.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "app/resources/kind.h"
#include "app/resources/local.h"

namespace tavnor::app::resources {

PictureBytes pictures_beside(const url::Url& page) {
    // The files read so far, by address, kept for the reader's life.
    auto files = std::make_shared<std::unordered_map<std::string, std::string>>();
    return [page, files](const url::Url& address) -> std::optional<std::span<const std::uint8_t>> {
        std::string key = address.href();
        auto known = files->find(key);
        if (known == files->end()) {
            std::optional<std::string> bytes = local(page, address, max_picture_file_bytes);
            // A failed read is not stored, so the next request for that address tries again.
            if (!bytes) return std::nullopt;
            known = files->emplace(std::move(key), std::move(*bytes)).first;
        }
        // The span points into the map's own string; rehashing moves no elements and nothing is
        // erased, so later insertions leave it valid.
        return std::span(reinterpret_cast<const std::uint8_t*>(known->second.data()),
                         known->second.size());
    };
}

}  // namespace tavnor::app::resources
