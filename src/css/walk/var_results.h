// VarResults: var() substitutions remembered across the elements of one walk. An
// element that declares no custom property, and whose parent's custom properties
// hold no var(), resolves its values against exactly its parent's custom
// properties, which its descendants share (one storage, passed down). The same
// value text under the same custom properties resolves alike, so it is resolved
// once. Used by the Cascader through Prepared::build.
// OPTIMIZATION: a page repeats the same var() values under the same custom properties
// thousands of times, and substitution costs more than a lookup.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/cascade/property_map.h"
#include "css/error.h"

namespace tavnor::css {

class VarResults {
  public:
    // The substituted text (shared by every style that points into it), nothing
    // when a reference cannot be replaced, or the resolver's error.
    using Result = std::expected<std::optional<TextOwner>, Error>;

    const Result* find(const PropertyMap& custom, std::string_view value) const {
        auto it = by_value_.find(value);
        if (it == by_value_.end()) return nullptr;
        for (const Entry& entry : it->second) {
            if (entry.custom.identity() == custom.identity()) return &entry.result;
        }
        return nullptr;
    }
    const Result& add(const PropertyMap& custom, std::string_view value, Result result) {
        auto it = by_value_.find(value);
        if (it == by_value_.end()) it = by_value_.emplace(std::string(value), Entries{}).first;
        // The map is kept so that its storage, and so its identity, is not reused.
        it->second.push_back(Entry{custom, std::move(result)});
        return it->second.back().result;
    }

  private:
    struct Entry {
        PropertyMap custom;
        Result result;
    };
    using Entries = std::vector<Entry>;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, Entries, Hash, std::equal_to<>> by_value_;
};

}  // namespace tavnor::css
