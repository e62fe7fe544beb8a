// AncestorFilter: a small Bloom filter of the ids, classes and type names of an
// element's ancestors. The cascade uses it to skip rules that need an ancestor the
// element does not have, before running the full matcher. A "maybe" answer falls
// through to matching, so results never change; only wasted walks are saved.
// OPTIMIZATION: many of a page's rules need an ancestor that most elements lack (`article
// .c p`), and a few bit tests reject them far cheaper than a walk up the tree.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "css/syntax/text.h"
#include "dom/document.h"

namespace tavnor::css {

enum class FeatureKind : std::uint8_t { Id, Class, Type };

// The hash of one feature; type names are folded to ASCII lower case. Inline: the
// stack matcher hashes every element's type and classes as it opens it.
inline std::uint32_t feature_hash(FeatureKind kind, std::string_view name) {
    // FNV-1a, seeded by the kind so that an id and a class of one name differ.
    std::uint32_t hash = 2166136261u ^ (static_cast<std::uint32_t>(kind) * 0x9E3779B9u);
    for (char c : name) {
        if (kind == FeatureKind::Type) c = text::ascii_lower(c);
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash ^ (hash >> 15);
}

class AncestorFilter {
  public:
    using Bits = std::array<std::uint64_t, 4>;

    void add(std::uint32_t hash) {
        bits_[(hash & 0xFF) >> 6] |= 1ull << (hash & 63);
        bits_[((hash >> 8) & 0xFF) >> 6] |= 1ull << ((hash >> 8) & 63);
    }
    bool may_contain(std::uint32_t hash) const {
        return (bits_[(hash & 0xFF) >> 6] >> (hash & 63) & 1) != 0 &&
               (bits_[((hash >> 8) & 0xFF) >> 6] >> ((hash >> 8) & 63) & 1) != 0;
    }

    // The bits one hash sets. Several hashes' bits or-ed together test all of them
    // at once: may_contain_all(a | b) is may_contain(a) && may_contain(b), without
    // a loop or a branch per hash.
    static void add_bits(Bits& bits, std::uint32_t hash) {
        bits[(hash & 0xFF) >> 6] |= 1ull << (hash & 63);
        bits[((hash >> 8) & 0xFF) >> 6] |= 1ull << ((hash >> 8) & 63);
    }
    bool may_contain_all(const Bits& wanted) const {
        std::uint64_t missing = 0;
        for (std::size_t i = 0; i < bits_.size(); ++i) missing |= wanted[i] & ~bits_[i];
        return missing == 0;
    }

    // The words, for tests that take a feature's words and bits ahead (RuleBuckets).
    const Bits& bits() const { return bits_; }

    // The four words or-ed together, for a quick first test of many requirements.
    std::uint64_t folded() const { return bits_[0] | bits_[1] | bits_[2] | bits_[3]; }

    // Adds the element's own id, classes and name.
    void add_element(const dom::NodeKind::Element& element);

    // The filter of every element ancestor of `node`, by walking up the tree.
    static AncestorFilter of_ancestors(const dom::Document& document, dom::NodeId node);

  private:
    Bits bits_{};
};

}  // namespace tavnor::css
