// Media query evaluation at the boundaries of each feature.
#include "css/sheets/media.h"

#include <gtest/gtest.h>

namespace tavnor::css {
namespace {

// Checks a table of queries against one environment, then a few against a second with dark, print,
// reduced motion and orientation the other way round. Lengths sit on or just beside the page's 600
// by 800, so a strict comparison in place of an inclusive one fails a row.
TEST(MediaQueries, FeaturesAtTheirBoundaries) {
    const MediaEnv page{
        .width = 600, .height = 800, .dark = true, .print = false, .reduced_motion = false};
    struct Case {
        const char* query;
        bool expected;
    };
    // The em and rem rows count 16px to the unit: 37.5 gives 600 and matches, 40 gives 640 and
    // does not. Text that does not parse is expected to be false, not an error. In a list one true
    // member is enough, but an empty member after a comma makes "screen," false although "screen"
    // alone is true.
    const Case cases[] = {
        {"(min-width: 600px)", true},
        {"(min-width: 600.5px)", false},
        {"(max-width: 600px)", true},
        {"(max-width: 599.9px)", false},
        {"(width: 600px)", true},
        {"(width: 601px)", false},
        {"(min-width: 37.5em)", true},
        {"(min-width: 40em)", false},
        {"(min-width: 37.5rem)", true},
        {"(max-height: 800px)", true},
        {"(min-height: 801px)", false},
        {"(min-width: 0)", true},
        {"(min-width: 10)", false},
        {"(min-width: +1px)", true},
        {"(min-width: +-1px)", false},
        {"(min-width: infpx)", false},
        {"(min-width: 1e400px)", false},
        {"(orientation: portrait)", true},
        {"(orientation: landscape)", false},
        {"(hover: hover)", true},
        {"(any-pointer: fine)", true},
        {"(pointer: coarse)", false},
        {"(prefers-color-scheme: dark)", true},
        {"(prefers-color-scheme: light)", false},
        {"(prefers-reduced-motion: no-preference)", true},
        {"(prefers-reduced-motion: reduce)", false},
        {"screen", true},
        {"SCREEN AND (MIN-WIDTH: 600PX)", true},
        {"only screen and (min-width: 100px)", true},
        {"print", false},
        {"not print", true},
        {"not screen", false},
        {"all", true},
        {"tv", false},
        {"screen and (color)", false},
        {"(color: 8)", false},
        {"(min-width: 100px) screen", false},
        {"print, (max-width: 700px)", true},
        {"print, tv", false},
        {"", false},
        {"screen,", false},
        {"(min-width: 100px", false},
    };
    for (const Case& c : cases) EXPECT_EQ(media_matches(c.query, page), c.expected) << c.query;

    // 640 is exactly 40em, so the first query below is again at its boundary, and 640 by 480 is
    // wider than tall, hence landscape.
    const MediaEnv printed{
        .width = 640, .height = 480, .dark = false, .print = true, .reduced_motion = true};
    EXPECT_TRUE(media_matches("print and (min-width: 40em)", printed));
    EXPECT_TRUE(media_matches("(orientation: landscape)", printed));
    EXPECT_TRUE(media_matches("(prefers-color-scheme: light)", printed));
    EXPECT_TRUE(media_matches("(prefers-reduced-motion: reduce)", printed));
    EXPECT_FALSE(media_matches("screen", printed));
}

}  // namespace
}  // namespace tavnor::css
