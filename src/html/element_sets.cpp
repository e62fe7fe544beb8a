#include "html/element_sets.h"

#include <algorithm>
#include <array>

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
        {"a", kFormatting}, {"b", kFormatting}, {"big", kFormatting}, {"code", kFormatting},
        {"em", kFormatting}, {"font", kFormatting}, {"i", kFormatting}, {"nobr", kFormatting},
        {"s", kFormatting}, {"small", kFormatting}, {"strike", kFormatting},
        {"strong", kFormatting}, {"tt", kFormatting}, {"u", kFormatting},
        // block
        {"p", B | kImpliedEnd}, {"dl", B}, {"ol", B}, {"ul", B}, {"h1", B | kHeading},
        {"h2", B | kHeading}, {"h3", B | kHeading}, {"h4", B | kHeading}, {"h5", B | kHeading},
        {"h6", B | kHeading}, {"hr", B | kVoid}, {"dir", B}, {"div", B}, {"nav", B},
        {"pre", B}, {"main", B}, {"menu", B}, {"aside", B},
        {"table", B | kScopeBoundary | kTableIsh | kFosterTarget}, {"center", B},
        {"dialog", B}, {"figure", B}, {"footer", B}, {"header", B}, {"hgroup", B},
        {"address", B}, {"article", B}, {"details", B}, {"section", B}, {"summary", B},
        {"listing", B}, {"fieldset", B}, {"blockquote", B}, {"figcaption", B},
        // special (and void)
        {"br", S | kVoid}, {"dd", S | kImpliedEnd}, {"dt", S | kImpliedEnd},
        {"li", S | kImpliedEnd}, {"td", S | kScopeBoundary}, {"th", S | kScopeBoundary},
        {"tr", S | kTableIsh | kFosterTarget}, {"col", S | kVoid}, {"img", S | kVoid},
        {"wbr", S | kVoid}, {"xmp", S | kRawText}, {"html", S | kScopeBoundary},
        {"body", S}, {"head", S}, {"base", S | kVoid}, {"form", S}, {"link", S | kVoid},
        {"meta", S | kVoid}, {"embed", S | kVoid}, {"frame", S}, {"input", S | kVoid},
        {"param", S | kVoid}, {"style", S | kRawText},
        {"tbody", S | kTableIsh | kFosterTarget}, {"tfoot", S | kTableIsh | kFosterTarget},
        {"thead", S | kTableIsh | kFosterTarget}, {"title", S | kEscapableRawText},
        {"track", S | kVoid}, {"applet", S | kScopeBoundary}, {"button", S},
        {"iframe", S | kRawText}, {"object", S | kScopeBoundary}, {"script", S | kRawText},
        {"select", S}, {"source", S | kVoid}, {"bgsound", S}, {"caption", S | kScopeBoundary},
        {"marquee", S | kScopeBoundary}, {"noembed", S | kRawText}, {"basefont", S},
        {"colgroup", S | kTableIsh}, {"frameset", S}, {"noframes", S | kRawText},
        {"noscript", S}, {"template", S | kScopeBoundary}, {"textarea", S | kEscapableRawText},
        {"plaintext", S | kRawText},
        // void elements outside the special set
        {"area", kVoid},
        // implied end tags outside the special set
        {"rb", kImpliedEnd}, {"rp", kImpliedEnd}, {"rt", kImpliedEnd}, {"rtc", kImpliedEnd},
        {"option", kImpliedEnd}, {"optgroup", kImpliedEnd},
        // list-item scope boundaries are tested by name where they apply
    }};
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}();

}  // namespace

std::uint16_t element_flags(std::string_view name) {
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    return it != table.end() && it->name == name ? it->flags : 0;
}

}  // namespace tavnor::html
