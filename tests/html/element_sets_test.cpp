// Element ids and flags are looked up through a perfect hash that compares the
// whole name once: names in the sets get their id and flags, and names that share
// a slot or the hash's bytes (first, middle, last, length) with one of them get
// Other and none.
#include "html/element_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        {"keygen", kVoid},
        {"li", kSpecial | kImpliedEnd | kListItem},
        {"basefont", kSpecial | kVoid},
        {"bgsound", kSpecial | kVoid},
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
        EXPECT_EQ(element_id(c.name, c.name.data() + c.name.size()), element_id(c.name)) << c.name;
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

// The tokenizer's lookup reads a short name as one eight-byte number: it must give
// the plain lookup's id for every table name and for near misses, with any bytes
// after the name in memory and with the name at the end of what may be read.
TEST(ElementSets, PackedLookupAgreesWithThePlainOne) {
    std::vector<std::string> names;
    for (const ElementEntry& entry : element_table) {
        const std::string name(entry.name);
        names.push_back(name);
        if (!name.empty()) {
            names.push_back(name.substr(0, name.size() - 1));
            names.push_back(name + "x");
            names.push_back(name + std::string(1, '\0'));
            std::string first_changed = name;
            first_changed[0] = 'x';
            names.push_back(first_changed);
        }
    }
    names.push_back(std::string(8, 'a'));
    names.push_back(std::string(9, 'a'));
    for (const std::string& name : names) {
        for (const char after : {'\0', 'a', '>', ' '}) {
            const std::string memory = name + std::string(16, after);
            const std::string_view in_memory(memory.data(), name.size());
            EXPECT_EQ(element_id(in_memory, memory.data() + memory.size()), element_id(name))
                << name;
        }
        EXPECT_EQ(element_id(name, name.data() + name.size()), element_id(name)) << name;
    }
}

}  // namespace
}  // namespace tavnor::html
