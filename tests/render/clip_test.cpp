// The clip stack: its limits, the order of its checks, and empty clips.
#include <gtest/gtest.h>

#include <limits>

#include "render_test_support.h"

namespace tavnor::render {
namespace {

using testing::fill;
using testing::pop_clip;
using testing::push_clip;

// Every test here draws on an 8 by 8 frame, so 0 to 8 in the clips, fills and loops below means
// the full width or height.
std::expected<Frame, Error> render(const std::vector<Command>& commands) {
    return testing::standard_renderer().render(8, 8, commands);
}

// Each push covers the full frame, so nesting them never shrinks the clip and the depth is the
// only thing that changes.
std::vector<Command> pushes(std::size_t n) {
    return std::vector<Command>(n, push_clip(0, 0, 8, 8));
}

TEST(ClipStack, Limits) {
    struct Case {
        const char* name;
        std::vector<Command> commands;
        std::optional<ErrorKind> error;
    };
    // One push below max_clip_depth is the deepest nesting that is accepted.
    auto balanced = pushes(max_clip_depth - 1);
    balanced.insert(balanced.end(), max_clip_depth - 1, pop_clip());
    // The pops balance the pushes, so the expected ClipDepth can only come from the last push, not
    // from clips left open at the end.
    auto too_deep = pushes(max_clip_depth);
    too_deep.insert(too_deep.end(), max_clip_depth, pop_clip());
    // The last push breaks two rules at once: it is number max_clip_depth and its x is NaN.
    // Expecting Geometry fixes the order of the two checks.
    auto bad_geometry_at_limit = pushes(max_clip_depth - 1);
    bad_geometry_at_limit.push_back(push_clip(std::numeric_limits<float>::quiet_NaN(), 0, 1, 1));
    const Case cases[] = {
        {"pop at the start", {pop_clip()}, ErrorKind::ClipUnderflow},
        {"one pop too many",
         {push_clip(0, 0, 4, 4), pop_clip(), pop_clip()},
         ErrorKind::ClipUnderflow},
        {"63 pushes and pops", balanced, std::nullopt},
        {"64th push", too_deep, ErrorKind::ClipDepth},
        {"never popped",
         {push_clip(0, 0, 4, 4), fill(0, 0, 8, 8, {255, 0, 0, 255})},
         ErrorKind::ClipDepth},
        {"geometry before depth", bad_geometry_at_limit, ErrorKind::Geometry},
    };
    for (const Case& c : cases) {
        auto frame = render(c.commands);
        if (c.error) {
            ASSERT_FALSE(frame) << c.name;
            EXPECT_EQ(frame.error(), *c.error) << c.name;
        } else {
            EXPECT_TRUE(frame) << c.name;
        }
    }
}

TEST(ClipStack, ClipsIntersectAndPopRestores) {
    auto frame =
        render({push_clip(0, 0, 6, 8), push_clip(2, 0, 6, 8), fill(0, 0, 8, 4, {255, 0, 0, 255}),
                pop_clip(), fill(0, 4, 8, 4, {0, 0, 255, 255}), pop_clip()});
    ASSERT_TRUE(frame);
    // Top half: only the intersection 2..6; bottom half: the outer clip 0..6.
    for (std::uint32_t x = 0; x < 8; ++x) {
        // The clip edges lie on whole pixels, so alpha is exactly 255 or 0. Row 1 is drawn under
        // both clips, row 6 after the inner one is popped.
        EXPECT_EQ(frame->pixel(x, 1)[3], (x >= 2 && x < 6) ? 255 : 0) << x;
        EXPECT_EQ(frame->pixel(x, 6)[3], x < 6 ? 255 : 0) << x;
    }
}

TEST(ClipStack, EmptyClipHidesEverything) {
    auto image = std::make_shared<const Frame>(Frame::create(1, 1).value());
    // The clips span 0..4 and 5..7 on both axes, so they do not overlap. A rectangle, an image and
    // a text are each tried against the empty result.
    auto frame = render({push_clip(0, 0, 4, 4), push_clip(5, 5, 2, 2),
                         fill(0, 0, 8, 8, {255, 0, 0, 255}), Command::Image{image, {0, 0, 8, 8}},
                         testing::text("Hello", 0, 0, 16), pop_clip(), pop_clip()});
    ASSERT_TRUE(frame);
    for (std::uint8_t b : frame->pixels) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace tavnor::render
