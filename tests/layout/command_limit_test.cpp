// The command limit inside the layout: a page that would give more commands than the
// rasteriser takes keeps exactly one past the limit (the rasteriser then refuses the
// list with CommandLimit), while the walk goes on as before: the boxes are all there
// and a later layout error still decides the frame's outcome.
#include <gtest/gtest.h>

#include <string>

#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::lay_out;
using testing::page;

// A pre-wrap text of `spaces` spaces in a box with no room for two: one line each.
testing::TestPage spaces_page(std::size_t spaces, const std::string& after = "") {
    return page(
        "<html><body><pre id=p>" + std::string(spaces, ' ') + "</pre>" + after + "</body></html>",
        "html,body,pre{display:block;margin:0} pre{white-space:pre-wrap;width:1px}");
}

TEST(CommandLimit, AListPastTheLimitStopsOneCommandPastIt) {
    // Document, html, body and pre each draw a Rect; each space is a Text line.
    for (const std::size_t spaces :
         {render::max_commands - 4, render::max_commands - 3, render::max_commands * 3}) {
        const testing::TestPage p = spaces_page(spaces);
        const std::expected<Scene, Error> scene = lay_out(p);
        ASSERT_TRUE(scene) << spaces;
        const std::size_t wanted = spaces + 4;
        EXPECT_EQ(scene->commands.size(), std::min(wanted, render::max_commands + 1)) << spaces;
        // The boxes and the heights are the whole page's, drawn or not: one line a space.
        EXPECT_EQ(scene->boxes.size(), 5u);
        const BoxNode* pre = testing::box_of(*scene, p.by_id("p"));
        ASSERT_NE(pre, nullptr);
        EXPECT_GE(pre->rect.height, static_cast<float>(spaces));
        EXPECT_EQ(scene->height, pre->rect.height);
        // Far below the frame, the lines are refused for their position when the list
        // is within the limit; past it, the list is refused whole first.
        const auto drawn = testing::renderer().render(64, 64, scene->commands);
        ASSERT_FALSE(drawn);
        EXPECT_EQ(render::to_string(drawn.error()) == "CommandLimit", wanted > render::max_commands)
            << spaces;
    }
}

TEST(CommandLimit, ALaterLayoutErrorStillEndsTheFrame) {
    // Past the command limit first, then past the box limit.
    std::string divs;
    for (int i = 0; i < 20'000; ++i) divs += "<div></div>";
    const std::expected<Scene, Error> scene = lay_out(spaces_page(render::max_commands * 2, divs));
    ASSERT_FALSE(scene);
    EXPECT_EQ(to_string(scene.error()), "Limit");
}

TEST(CommandLimit, ClipsAndRelativeBoxesPastTheLimitAreNotPatched) {
    // Elements whose Rect and PushClip fall past the limit: their height patches and
    // PopClip find nothing to patch and add nothing.
    std::string boxes;
    for (int i = 0; i < 40; ++i)
        boxes += "<div style='overflow:hidden;position:relative;top:3px'>x</div>";
    const std::expected<Scene, Error> scene = lay_out(spaces_page(render::max_commands, boxes));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->commands.size(), render::max_commands + 1);
    EXPECT_EQ(scene->boxes.size(), 5u + 40 * 2);
}

}  // namespace
}  // namespace tavnor::layout
