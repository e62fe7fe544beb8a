// The vocabulary of a page's sub-resources: their kind with its per-download byte
// limit, the (kind, URL) pair that identifies one, and the store of downloaded bodies
// that the later load phases (sheets, scripts, pictures) read from.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "url/url.h"

namespace tavnor::app::resources {

enum class Kind : std::uint8_t { StyleSheet, ClassicScript, ModuleScript, Picture };

// The most bytes one download of `kind` may have.
constexpr std::size_t byte_limit(Kind kind) {
    switch (kind) {
        case Kind::StyleSheet:
            return 2 * 1024 * 1024;
        case Kind::ClassicScript:
            return 512 * 1024;
        case Kind::ModuleScript:
            return 128 * 1024;
        case Kind::Picture:
            return 6 * 1024 * 1024;
    }
    return 0;
}

// A sub-resource as it is stored: its kind and its absolute URL's text.
struct ResourceKey {
    Kind kind;
    std::string url;
    friend auto operator<=>(const ResourceKey&, const ResourceKey&) = default;
};

// A resolved sub-resource: what resolve() gives and download() fetches.
struct Resolved {
    Kind kind;
    url::Url url;
    ResourceKey key() const { return {kind, url.href()}; }
};

using Bytes = std::shared_ptr<const std::string>;

// Downloaded bodies by (kind, URL). The bytes are shared so that a picture decoder
// or a script loader can hold them without copying.
class Stored {
  public:
    void put(ResourceKey key, std::string bytes) {
        entries_[std::move(key)] = std::make_shared<const std::string>(std::move(bytes));
    }
    // The bytes stored for (kind, url), or null.
    Bytes find(Kind kind, const std::string& url) const {
        auto found = entries_.find(ResourceKey{kind, url});
        return found == entries_.end() ? nullptr : found->second;
    }
    std::size_t size() const { return entries_.size(); }
    const std::map<ResourceKey, Bytes>& entries() const { return entries_; }

  private:
    std::map<ResourceKey, Bytes> entries_;
};

}  // namespace tavnor::app::resources
