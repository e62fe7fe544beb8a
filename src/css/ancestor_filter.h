// AncestorFilter: a small Bloom filter of the ids, classes and type names of an
// element's ancestors. The cascade uses it to skip rules that need an ancestor the
// element does not have, before running the full matcher. A "maybe" answer falls
// through to matching, so results never change; only wasted walks are saved.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dom/document.h"

namespace tavnor::css {

enum class FeatureKind : std::uint8_t { Id, Class, Type };

// The hash of one feature; type names are folded to ASCII lower case.
std::uint32_t feature_hash(FeatureKind kind, std::string_view name);

class AncestorFilter {
  public:
    void add(std::uint32_t hash) {
        bits_[(hash & 0xFF) >> 6] |= 1ull << (hash & 63);
        bits_[((hash >> 8) & 0xFF) >> 6] |= 1ull << ((hash >> 8) & 63);
    }
    bool may_contain(std::uint32_t hash) const {
        return (bits_[(hash & 0xFF) >> 6] >> (hash & 63) & 1) != 0 &&
               (bits_[((hash >> 8) & 0xFF) >> 6] >> ((hash >> 8) & 63) & 1) != 0;
    }

    // Adds the element's own id, classes and name.
    void add_element(const dom::NodeKind::Element& element);

    // The filter of every element ancestor of `node`, by walking up the tree.
    static AncestorFilter of_ancestors(const dom::Document& document, dom::NodeId node);

  private:
    std::array<std::uint64_t, 4> bits_{};
};

}  // namespace tavnor::css
