#include "html/element_sets.h"

#include <array>
#include <cstdint>

namespace tavnor::html {
namespace {

struct Entry {
    std::string_view name;
    std::uint16_t flags;
};

constexpr std::uint16_t S = kSpecial;
constexpr std::uint16_t B = kBlock | kSpecial;  // every block element is special

constexpr auto table = [] {
    std::array<Entry, 102> entries{{
        // formatting
        {"a", kFormatting},
        {"b", kFormatting},
        {"big", kFormatting},
        {"code", kFormatting},
        {"em", kFormatting},
        {"font", kFormatting},
        {"i", kFormatting},
        {"nobr", kFormatting},
        {"s", kFormatting},
        {"small", kFormatting},
        {"strike", kFormatting},
        {"strong", kFormatting},
        {"tt", kFormatting},
        {"u", kFormatting},
        // block
        {"p", B | kImpliedEnd},
        {"dl", B},
        {"ol", B},
        {"ul", B},
        {"h1", B | kHeading},
        {"h2", B | kHeading},
        {"h3", B | kHeading},
        {"h4", B | kHeading},
        {"h5", B | kHeading},
        {"h6", B | kHeading},
        {"hr", B | kVoid},
        {"dir", B},
        {"div", B},
        {"nav", B},
        {"pre", B},
        {"main", B},
        {"menu", B},
        {"aside", B},
        {"table", B | kScopeBoundary | kTableIsh | kFosterTarget | kTable},
        {"center", B},
        {"dialog", B},
        {"figure", B},
        {"footer", B},
        {"header", B},
        {"hgroup", B},
        {"address", B},
        {"article", B},
        {"details", B},
        {"section", B},
        {"summary", B},
        {"listing", B},
        {"fieldset", B},
        {"blockquote", B},
        {"figcaption", B},
        // special (and void)
        {"br", S | kVoid},
        {"dd", S | kImpliedEnd},
        {"dt", S | kImpliedEnd},
        {"li", S | kImpliedEnd},
        {"td", S | kScopeBoundary | kCell},
        {"th", S | kScopeBoundary | kCell},
        {"tr", S | kTableIsh | kFosterTarget},
        {"col", S | kVoid},
        {"img", S | kVoid},
        {"wbr", S | kVoid},
        {"xmp", S | kRawText},
        {"html", S | kScopeBoundary},
        {"body", S},
        {"head", S},
        {"base", S | kVoid},
        {"form", S},
        {"link", S | kVoid},
        {"meta", S | kVoid},
        {"embed", S | kVoid},
        {"frame", S},
        {"input", S | kVoid},
        {"param", S | kVoid},
        {"style", S | kRawText},
        {"tbody", S | kTableIsh | kFosterTarget | kSection},
        {"tfoot", S | kTableIsh | kFosterTarget | kSection},
        {"thead", S | kTableIsh | kFosterTarget | kSection},
        {"title", S | kEscapableRawText},
        {"track", S | kVoid},
        {"applet", S | kScopeBoundary},
        {"button", S},
        {"iframe", S | kRawText},
        {"object", S | kScopeBoundary},
        {"script", S | kRawText},
        {"select", S},
        {"source", S | kVoid},
        {"bgsound", S},
        {"caption", S | kScopeBoundary},
        {"marquee", S | kScopeBoundary},
        {"noembed", S | kRawText},
        {"basefont", S},
        {"colgroup", S | kTableIsh},
        {"frameset", S},
        {"noframes", S | kRawText},
        {"noscript", S},
        {"template", S | kScopeBoundary},
        {"textarea", S | kEscapableRawText},
        {"plaintext", S | kRawText},
        // void elements outside the special set
        {"area", kVoid},
        // implied end tags outside the special set
        {"rb", kImpliedEnd},
        {"rp", kImpliedEnd},
        {"rt", kImpliedEnd},
        {"rtc", kImpliedEnd},
        {"option", kImpliedEnd},
        {"optgroup", kImpliedEnd},
        // list-item scope boundaries are tested by name where they apply
    }};
    return entries;
}();

// A perfect hash over the entries, checked at compile time: one probe and one
// name comparison per lookup, since the builder asks for every tag. The key packs
// the first, middle and last byte and the length, which tell every name in the
// sets apart; the multiplier was searched for to spread them without a collision.
constexpr unsigned hash_bits = 9;
constexpr std::size_t slot_count = std::size_t{1} << hash_bits;
constexpr std::uint32_t multiplier = 3215992475u;

constexpr std::size_t hash(std::string_view name) {
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i]));
    };
    const std::uint32_t key = byte(0) | byte(name.size() - 1) << 8 |
                              static_cast<std::uint32_t>(name.size() & 0xFF) << 16 |
                              byte(name.size() / 2) << 24;
    return static_cast<std::uint32_t>(key * multiplier) >> (32 - hash_bits);
}

constexpr auto slots = [] {
    std::array<Entry, slot_count> out{};
    for (const Entry& entry : table) {
        Entry& slot = out[hash(entry.name)];
        // Not a constant expression: two names share a slot, and the multiplier
        // must be searched for again.
        if (!slot.name.empty()) throw "element names collide in the hash";
        slot = entry;
    }
    return out;
}();

// Names of a few bytes: a plain loop beats a library memcmp call.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

std::uint16_t element_flags(std::string_view name) {
    if (name.empty()) return 0;
    const Entry& entry = slots[hash(name)];
    return same_name(entry.name, name) ? entry.flags : 0;
}

}  // namespace tavnor::html
