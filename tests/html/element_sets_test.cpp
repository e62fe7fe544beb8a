// Element ids and flags are looked up through a perfect hash that compares the
// whole name once: names in the sets get their id and flags, and names that share
// a slot or the hash's bytes (first, middle, last, length) with one of them get
// Other and none.
#include "html/element_sets.h"

#include <gtest/gtest.h>

namespace tavnor::html {
namespace {

TEST(ElementSets, FlagsOfNamesInAndOutOfTheSets) {
    struct Case {
        std::string_view name;
        std::uint16_t flags;
    };
    constexpr std::uint16_t block = kBlock | kSpecial;
    const Case cases[] = {
        {"a", kFormatting},
        {"strong", kFormatting},
        {"p", block | kImpliedEnd},
        {"h3", block | kHeading},
        {"table", block | kScopeBoundary | kTableIsh | kFosterTarget | kTable},
        {"td", kSpecial | kScopeBoundary | kCell},
        {"tbody", kSpecial | kTableIsh | kFosterTarget | kSection},
        {"blockquote", block},
        {"figcaption", block},
        {"plaintext", kSpecial | kRawText},
        {"textarea", kSpecial | kEscapableRawText},
        {"img", kSpecial | kVoid},
        {"area", kVoid},
        {"optgroup", kImpliedEnd},
        // Not in any set, though sharing bytes or a length with names that are.
        {"", 0},
        {"span", 0},
        {"image", 0},
        {"P", 0},
        {"h7", 0},
        {"tbxdy", 0},
        {"taxle", 0},
        {"blockquotes", 0},
        {"figcaptio", 0},
        {std::string_view("a\0", 2), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(element_flags(c.name), c.flags) << c.name;
        if (c.flags == 0) {
            EXPECT_EQ(element_id(c.name), ElementId::Other) << c.name;
        }
    }
}

// The builder compares ids where it compared names: each name of the table has its
// own id, which names it back and carries its flags.
TEST(ElementSets, EveryNameHasItsOwnId) {
    for (std::size_t i = 1; i < element_table.size(); ++i) {
        const ElementEntry& entry = element_table[i];
        const ElementId id = element_id(entry.name);
        EXPECT_EQ(static_cast<std::size_t>(id), i) << entry.name;
        EXPECT_EQ(element_name(id), entry.name);
        EXPECT_EQ(flags_of(id), entry.flags) << entry.name;
    }
    EXPECT_EQ(element_name(ElementId::Other), "");
    EXPECT_EQ(flags_of(ElementId::Other), 0);
}

}  // namespace
}  // namespace tavnor::html
