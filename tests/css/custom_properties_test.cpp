// var() reading, dependency cycles and substitution limits, on their own.
#include "css/cascade/custom_properties.h"

#include <gtest/gtest.h>

#include <string>

namespace tavnor::css {
namespace {

// Exercises var() handling in three stages: finding calls and splitting their arguments, naming
// the properties that lie on cycles, and substituting values. The raw maps and the resolver's
// cyclic set are built by hand, so each stage is tested apart from the one before. In resolution,
// bad syntax or a passed limit is an error, while a call with nothing to put in its place is a
// successful nullopt.
PropertyMap properties(std::initializer_list<std::pair<const char*, std::string>> entries) {
    PropertyMap map;
    for (const auto& [name, value] : entries) map.set(name, value);
    return map;
}

TEST(VarReading, FindsCallsOutsideStringsAndNames) {
    // Only the bare var(--x) and the call nested in calc count: quoted text, the longer name myvar
    // and the string left open at the end hide theirs.
    auto calls = vars("a var(--x) \"var(--no)\" myvar(--no) calc(var(--y, (1)) + 1) 'var(--q'");
    ASSERT_TRUE(calls.has_value());
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[0].argument, "--x");
    EXPECT_EQ((*calls)[1].argument, "--y, (1)");
    EXPECT_EQ(vars("VAR(--x)")->size(), 0u);
    EXPECT_EQ(vars("var(--x").error(), Error::Syntax);
    // These parentheses are never closed either, yet the nesting error wins, so depth is checked
    // during the scan and not after the end is found.
    EXPECT_EQ(vars("var(" + std::string(33, '(')).error(), Error::NestingLimit);

    auto arg = argument(" --a , b ,c");
    ASSERT_TRUE(arg.has_value());
    EXPECT_EQ(arg->name, "--a");
    // Everything after the first comma belongs to the fallback, spaces and later commas included,
    // which is why substituted fallbacks below begin with a space.
    EXPECT_EQ(arg->fallback, " b ,c");
    EXPECT_FALSE(argument("--a")->fallback.has_value());
    for (const char* bad : {"a", "--", " -x", ""})
        EXPECT_EQ(argument(bad).error(), Error::Syntax) << bad;
}

TEST(VarCycles, MarksExactlyTheNamesOnCycles) {
    auto cyclic = cyclic_names(properties({
        {"--a", "var(--b)"},
        {"--b", "var(--c, var(--a))"},  // a fallback reference counts
        {"--c", "1"},
        {"--d", "var(--a)"},  // depends on a cycle, is not on one
        {"--e", "var(--e)"},
        {"--f", "var(--missing)"},
    }));
    ASSERT_TRUE(cyclic.has_value());
    EXPECT_EQ(*cyclic, (std::unordered_set<std::string>{"--a", "--b", "--e"}));

    PropertyMap chain;
    for (int i = 0; i < 63; ++i) {
        chain.set("--p" + std::to_string(i), "var(--p" + std::to_string(i + 1) + ")");
    }
    EXPECT_TRUE(cyclic_names(chain).has_value());  // 64 names on the path
    // An undeclared name still counts towards the path: --p63 was the 64th, and declaring it makes
    // --p64 the 65th.
    chain.set("--p63", "var(--p64)");
    EXPECT_EQ(cyclic_names(chain).error(), Error::NestingLimit);
}

TEST(VarResolution, SubstitutesWithFallbacksAndLimits) {
    PropertyMap raw = properties({
        {"--a", "1px"},
        {"--b", "var(--a) var(--a)"},
        {"--empty", ""},
        {"--cyc", "x"},
    });
    // The value of --cyc holds no var(), so taking the fallback for it below shows that the
    // resolver goes by this set.
    std::unordered_set<std::string> cyclic{"--cyc"};
    VarResolver resolver(raw, cyclic);
    EXPECT_EQ(*resolver.resolve_value("calc(var(--b) + 2px)", 0), "calc(1px 1px + 2px)");
    EXPECT_EQ(*resolver.resolve_value("var(--none, var(--a))", 0), " 1px");
    // An empty value substitutes as nothing; it is not treated as a missing name.
    EXPECT_EQ(*resolver.resolve_value("[var(--empty)]", 0), "[]");
    EXPECT_EQ(*resolver.resolve_value("var(--cyc, 3px)", 0), " 3px");
    EXPECT_EQ(*resolver.resolve_value("var(--none)", 0), std::nullopt);
    EXPECT_EQ(*resolver.resolve_value("a var(--none, var(--gone))", 0), std::nullopt);
    EXPECT_EQ(resolver.resolve_value("var(a)", 0).error(), Error::Syntax);
    EXPECT_EQ(resolver.resolve_value("x", max_resolve_depth).error(), Error::NestingLimit);
}

TEST(VarResolution, DoublingChainsHitTheValueLimitAndSharedNamesResolveOnce) {
    // Each level doubles the text: 2^25 bytes would be reached without the limit.
    PropertyMap raw;
    raw.set("--l0", "xx");
    for (int i = 1; i <= 25; ++i) {
        std::string below = "var(--l" + std::to_string(i - 1) + ")";
        raw.set("--l" + std::to_string(i), below + below);
    }
    std::unordered_set<std::string> none;
    VarResolver resolver(raw, none);
    EXPECT_EQ(resolver.resolve_name("--l25", 0).error(), Error::ValueLimit);

    // Empty leaves never grow the text; without remembering results this would be
    // 2^60 substitutions.
    PropertyMap empty_tree;
    empty_tree.set("--e0", "");
    for (int i = 1; i <= 60; ++i) {
        std::string below = "var(--e" + std::to_string(i - 1) + ")";
        empty_tree.set("--e" + std::to_string(i), below + below);
    }
    VarResolver fast(empty_tree, none);
    // Resolving --e60 nests 61 names, down to --e0, and leaves them remembered for the two depth
    // checks that follow.
    EXPECT_EQ(*fast.resolve_name("--e60", 0), "");
    // The depth limit still applies to what a remembered name would reach.
    EXPECT_EQ(fast.resolve_value("var(--e60)", 4).error(), Error::NestingLimit);
    EXPECT_TRUE(fast.resolve_value("var(--e60)", 3).has_value());
}

}  // namespace
}  // namespace tavnor::css
