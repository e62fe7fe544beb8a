// The fixed element sets of tree construction (formatting, void, block, special,
// scope boundaries, table structure, raw text), as bit flags, and a small id for
// each element name in them. The tokenizer looks a tag's name up once and hands the
// id on with the token; the tree builder's flags, scope tests, popping and table
// rules compare ids instead of strings.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavnor::html {

enum ElementFlag : std::uint16_t {
    kFormatting = 1 << 0,
    kVoid = 1 << 1,
    kBlock = 1 << 2,  // a start tag closes an open p
    kSpecial = 1 << 3,
    kImpliedEnd = 1 << 4,
    kScopeBoundary = 1 << 5,
    kTableIsh = 1 << 6,  // turns foster parenting on
    kFosterTarget = 1 << 7,
    kRawText = 1 << 8,           // content read as raw text, references not decoded
    kEscapableRawText = 1 << 9,  // content read as raw text with references decoded
    kHeading = 1 << 10,
    kTable = 1 << 11,     // exactly "table"
    kCell = 1 << 12,      // td, th
    kSection = 1 << 13,   // tbody, thead, tfoot
    kListItem = 1 << 14,  // li, dd, dt: a start tag reopens no formatting elements
};

// An element name of the sets by its place in element_table; Other for every name
// in none of them, which the builder still tells apart by the name itself.
enum class ElementId : std::uint8_t { Other = 0 };

struct ElementEntry {
    std::string_view name;
    std::uint16_t flags;
};

namespace detail {

inline constexpr std::uint16_t S = kSpecial;
inline constexpr std::uint16_t B = kBlock | kSpecial;  // every block element is special

}  // namespace detail

// Entry 0 stands for ElementId::Other: no name, no flags.
inline constexpr auto element_table = [] {
    using detail::B;
    using detail::S;
    return std::array<ElementEntry, 104>{{
        {"", 0},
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
        {"dd", S | kImpliedEnd | kListItem},
        {"dt", S | kImpliedEnd | kListItem},
        {"li", S | kImpliedEnd | kListItem},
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
        {"bgsound", S | kVoid},
        {"caption", S | kScopeBoundary},
        {"marquee", S | kScopeBoundary},
        {"noembed", S | kRawText},
        {"basefont", S | kVoid},
        {"colgroup", S | kTableIsh},
        {"frameset", S},
        {"noframes", S | kRawText},
        {"noscript", S},
        {"template", S | kScopeBoundary},
        {"textarea", S | kEscapableRawText},
        {"plaintext", S | kRawText},
        // void elements outside the special set
        {"area", kVoid},
        {"keygen", kVoid},
        // implied end tags outside the special set
        {"rb", kImpliedEnd},
        {"rp", kImpliedEnd},
        {"rt", kImpliedEnd},
        {"rtc", kImpliedEnd},
        {"option", kImpliedEnd},
        {"optgroup", kImpliedEnd},
        // list-item scope boundaries are tested by name where they apply
    }};
}();

namespace detail {

// A perfect hash over the table's names, checked at compile time: one probe and one
// name comparison per lookup. The key packs the first, middle and last byte and the
// length, which tell every name in the sets apart; the multiplier was searched for
// to spread them without a collision.
inline constexpr unsigned element_hash_bits = 9;
inline constexpr std::size_t element_slot_count = std::size_t{1} << element_hash_bits;
inline constexpr std::uint32_t element_hash_multiplier = 3215992475u;

constexpr std::size_t element_hash(std::string_view name) {
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i]));
    };
    const std::uint32_t key = byte(0) | byte(name.size() - 1) << 8 |
                              static_cast<std::uint32_t>(name.size() & 0xFF) << 16 |
                              byte(name.size() / 2) << 24;
    return static_cast<std::uint32_t>(key * element_hash_multiplier) >> (32 - element_hash_bits);
}

// The table index in each slot, 0 (no name) for slots no name hashes to.
inline constexpr auto element_slots = [] {
    std::array<std::uint8_t, element_slot_count> out{};
    for (std::size_t i = 1; i < element_table.size(); ++i) {
        std::uint8_t& slot = out[element_hash(element_table[i].name)];
        // Not a constant expression: two names share a slot, and the multiplier
        // must be searched for again.
        if (slot != 0) throw "element names collide in the hash";
        slot = static_cast<std::uint8_t>(i);
    }
    return out;
}();

// Names of a few bytes: a plain loop beats a library memcmp call.
constexpr bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace detail

// The id of the element named `name` (Other for names in no set).
constexpr ElementId element_id(std::string_view name) {
    if (name.empty()) return ElementId::Other;
    const std::uint8_t index = detail::element_slots[detail::element_hash(name)];
    return detail::same_name(element_table[index].name, name) ? ElementId{index} : ElementId::Other;
}

namespace detail {

// The tokenizer's lookup, once per tag: a name of up to eight bytes (all but three
// of the table's) read as one little-endian number, the bytes past it cleared,
// hashed by one multiply and compared as a whole. The multiplier was searched for
// to spread the table's short names over the slots without a collision.
inline constexpr std::size_t packed_element_bytes = 8;
inline constexpr unsigned packed_element_hash_bits = 9;
inline constexpr std::uint64_t packed_element_multiplier = 8603375561196408509u;

constexpr std::uint64_t pack_element_name(std::string_view name) {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        packed |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
    return packed;
}

constexpr std::size_t packed_element_hash(std::uint64_t packed) {
    return static_cast<std::size_t>((packed * packed_element_multiplier) >>
                                    (64 - packed_element_hash_bits));
}

// Each table name packed (0 for the longer ones and for Other).
inline constexpr auto packed_element_names = [] {
    std::array<std::uint64_t, element_table.size()> out{};
    for (std::size_t i = 1; i < element_table.size(); ++i) {
        if (element_table[i].name.size() <= packed_element_bytes) {
            out[i] = pack_element_name(element_table[i].name);
        }
    }
    return out;
}();

inline constexpr auto packed_element_slots = [] {
    std::array<std::uint8_t, std::size_t{1} << packed_element_hash_bits> out{};
    for (std::size_t i = 1; i < element_table.size(); ++i) {
        if (element_table[i].name.size() > packed_element_bytes) continue;
        std::uint8_t& slot = out[packed_element_hash(packed_element_names[i])];
        // Not a constant expression: two names share a slot, and the multiplier
        // must be searched for again.
        if (slot != 0) throw "packed element names collide in the hash";
        slot = static_cast<std::uint8_t>(i);
    }
    return out;
}();

}  // namespace detail

// element_id for a name in memory that may be read up to `readable_end`.
inline ElementId element_id(std::string_view name, const char* readable_end) {
    const std::size_t size = name.size();
    if constexpr (std::endian::native == std::endian::little) {
        if (size - 1 < detail::packed_element_bytes &&
            readable_end - name.data() >=
                static_cast<std::ptrdiff_t>(detail::packed_element_bytes)) {
            std::uint64_t packed;
            std::memcpy(&packed, name.data(), detail::packed_element_bytes);
            packed &= ~std::uint64_t{0} >> (64 - 8 * size);
            const std::uint8_t index =
                detail::packed_element_slots[detail::packed_element_hash(packed)];
            // The size as well: a name ending in NUL bytes packs like a shorter one.
            return detail::packed_element_names[index] == packed &&
                           element_table[index].name.size() == size
                       ? ElementId{index}
                       : ElementId::Other;
        }
    }
    return element_id(name);
}

// An id as a number, for the case labels of a switch: ids are not enumerators.
constexpr std::uint8_t number(ElementId id) {
    return static_cast<std::uint8_t>(id);
}

constexpr std::uint16_t flags_of(ElementId id) {
    return element_table[static_cast<std::uint8_t>(id)].flags;
}
constexpr std::string_view element_name(ElementId id) {
    return element_table[static_cast<std::uint8_t>(id)].name;
}

// The flags of the element named `name` (0 for names in no set).
constexpr std::uint16_t element_flags(std::string_view name) {
    return flags_of(element_id(name));
}

inline bool has(std::string_view name, std::uint16_t flag) {
    return (element_flags(name) & flag) != 0;
}

// The id of a name the builder's rules spell out; a misspelt one fails to compile
// rather than being Other and silently matching nothing.
consteval ElementId known_element(std::string_view name) {
    if (element_id(name) == ElementId::Other) throw "not an element of the sets";
    return element_id(name);
}

// The ids the tree builder's rules name.
namespace el {

#define TAVNOR_ELEMENT_ID(name) inline constexpr ElementId name = known_element(#name)
TAVNOR_ELEMENT_ID(a);
TAVNOR_ELEMENT_ID(applet);
TAVNOR_ELEMENT_ID(base);
TAVNOR_ELEMENT_ID(basefont);
TAVNOR_ELEMENT_ID(bgsound);
TAVNOR_ELEMENT_ID(body);
TAVNOR_ELEMENT_ID(br);
TAVNOR_ELEMENT_ID(button);
TAVNOR_ELEMENT_ID(caption);
TAVNOR_ELEMENT_ID(col);
TAVNOR_ELEMENT_ID(colgroup);
TAVNOR_ELEMENT_ID(dd);
TAVNOR_ELEMENT_ID(dt);
TAVNOR_ELEMENT_ID(form);
TAVNOR_ELEMENT_ID(head);
TAVNOR_ELEMENT_ID(html);
TAVNOR_ELEMENT_ID(img);
TAVNOR_ELEMENT_ID(li);
TAVNOR_ELEMENT_ID(link);
TAVNOR_ELEMENT_ID(listing);
TAVNOR_ELEMENT_ID(marquee);
TAVNOR_ELEMENT_ID(meta);
TAVNOR_ELEMENT_ID(noframes);
TAVNOR_ELEMENT_ID(object);
TAVNOR_ELEMENT_ID(ol);
TAVNOR_ELEMENT_ID(optgroup);
TAVNOR_ELEMENT_ID(option);
TAVNOR_ELEMENT_ID(p);
TAVNOR_ELEMENT_ID(plaintext);
TAVNOR_ELEMENT_ID(pre);
TAVNOR_ELEMENT_ID(script);
TAVNOR_ELEMENT_ID(style);
TAVNOR_ELEMENT_ID(table);
TAVNOR_ELEMENT_ID(tbody);
TAVNOR_ELEMENT_ID(td);
TAVNOR_ELEMENT_ID(textarea);
TAVNOR_ELEMENT_ID(tfoot);
TAVNOR_ELEMENT_ID(th);
TAVNOR_ELEMENT_ID(thead);
TAVNOR_ELEMENT_ID(title);
TAVNOR_ELEMENT_ID(tr);
TAVNOR_ELEMENT_ID(ul);
#undef TAVNOR_ELEMENT_ID

}  // namespace el

}  // namespace tavnor::html
