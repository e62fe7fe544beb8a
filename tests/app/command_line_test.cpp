/*
 * Runs parse_command_line() over a table of argument lists and compares either the parsed page and
 * output or the exact usage message.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavnor::app {
namespace {

// When `error` is set the arguments must be refused and the other two expectations are not looked
// at.
struct Case {
    std::vector<std::string> args;
    std::optional<std::string> page;
    std::optional<std::string> output;
    std::optional<std::string> error;
};

TEST(CommandLine, ParsesEveryShape) {
    // The word after "--render" is taken as the output whatever it looks like, even a second
    // "--render". Too many arguments give the plain usage line in both modes.
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{"a.html"}, "a.html", std::nullopt, std::nullopt},
        {{"-x"}, "-x", std::nullopt, std::nullopt},  // no other options: a page path
        {{"--render", "out.png"}, std::nullopt, "out.png", std::nullopt},
        {{"--render", "out.png", "a.html"}, "a.html", "out.png", std::nullopt},
        {{"--render", "--render"}, std::nullopt, "--render", std::nullopt},
        {{"--render"}, std::nullopt, std::nullopt, usage_render},
        {{"a.html", "b.html"}, std::nullopt, std::nullopt, usage_plain},
        {{"--render", "out.png", "a.html", "extra"}, std::nullopt, std::nullopt, usage_plain},
        {{"--RENDER", "out.png"}, std::nullopt, std::nullopt, usage_plain},  // exact bytes only
    };
    for (const auto& c : cases) {
        auto result = parse_command_line(c.args);
        // An empty argument list has no first element to print.
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        if (c.error) {
            // ASSERT leaves the test here, so error() is not read from a successful result.
            ASSERT_FALSE(result.has_value()) << shown;
            EXPECT_EQ(result.error(), *c.error) << shown;
        } else {
            ASSERT_TRUE(result.has_value()) << shown;
            EXPECT_EQ(result->page, c.page) << shown;
            EXPECT_EQ(result->output, c.output) << shown;
        }
    }
}

}  // namespace
}  // namespace tavnor::app
