// The layout's limits and failures: viewport checks, the depth and box budgets,
// handles that do not resolve, measurement errors, and hostile style values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::lay_out;
using testing::page;

// Both ends of the range are pinned: 8192 is accepted and 8193 refused, 0.5 is accepted and 0
// refused. The smallest subnormal is greater than zero and must still be refused. NaN compares
// false with everything, so a check that only looks for values out of range would let it through;
// it is tried on each axis.
TEST(Limits, ViewportMustBeAPositiveNormalNumberUpTo8192) {
    const testing::TestPage p = page("<html><body>x</body></html>");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float subnormal = std::numeric_limits<float>::denorm_min();
    struct Case {
        float width, height;
        bool accepted;
    };
    const Case cases[] = {
        {0, 600, false},    {8193, 600, false}, {nan, 600, false},       {600, nan, false},
        {inf, 600, false},  {-800, 600, false}, {subnormal, 600, false}, {600, 0, false},
        {8192, 8192, true}, {1, 1, true},       {0.5f, 0.5f, true},
    };
    // The page is styled once, for 800 x 600, and only the viewport passed to layout changes, so a
    // refusal can only come from that.
    for (const Case& c : cases) {
        const std::expected<Scene, Error> scene = layout_with_images(
            p.document, p.styles, testing::renderer(), c.width, c.height, ImageMap{});
        EXPECT_EQ(scene.has_value(), c.accepted) << c.width << " x " << c.height;
        if (!c.accepted) {
            EXPECT_EQ(to_string(scene.error()), "Viewport");
        }
    }
}

// A chain of elements below the document node; the last one has depth `depth`.
testing::TestPage chain(int depth, const char* name) {
    // The tree is built node by node through the document instead of from markup, so its depth is
    // exactly the loop count: the root has depth 0 and the first element depth 1.
    testing::TestPage p = page("");
    dom::NodeId parent = p.document.root();
    for (int d = 1; d <= depth; ++d) {
        const dom::NodeId e = *p.document.create(dom::NodeKind::Element{name, {}});
        EXPECT_TRUE(p.document.append(parent, e));
        parent = e;
    }
    // The new elements have no styles yet. The universal rule makes each one a block whatever its
    // tag, so callers pick another display by calling restyle() again.
    testing::restyle(p, "* {display:block}");
    return p;
}

// The limit is inclusive. One level more fails the whole layout with an error and does not return
// a scene with the deepest part cut off.
TEST(Limits, NodeDepth128IsLaidOutAnd129FailsTheFrame) {
    EXPECT_TRUE(lay_out(chain(128, "div")));
    const std::expected<Scene, Error> deep = lay_out(chain(129, "div"));
    ASSERT_FALSE(deep);
    EXPECT_EQ(to_string(deep.error()), "Limit");
    // Far deeper trees fail the same way, without exhausting the stack.
    EXPECT_EQ(to_string(lay_out(chain(2'000, "div")).error()), "Limit");
}

// Width estimates walk down inline content on their own, so they need a depth check of their own
// as well; the block chains above do not reach it.
TEST(Limits, DeepInlineNestingStopsTheWidthEstimates) {
    testing::TestPage p = chain(2'000, "span");
    testing::restyle(p, "");  // every span inline: the estimates recurse, not node()
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_FALSE(scene);
    EXPECT_EQ(to_string(scene.error()), "Limit");
}

// The budget is inclusive too: 3 + 19,997 = 20,000 passes, and one more div fails. Empty divs
// count like others, since a box is counted whether or not it draws anything.
TEST(Limits, TwentyThousandBoxes) {
    // Document, html and body take three boxes; the 19,998th div finds 20,000.
    for (const auto& [divs, accepted] : {std::pair{19'997, true}, std::pair{19'998, false}}) {
        testing::TestPage p = page(R"(<html><body id="b"></body></html>)");
        const dom::NodeId body = p.by_id("b");
        for (int i = 0; i < divs; ++i) {
            ASSERT_TRUE(
                p.document.append(body, *p.document.create(dom::NodeKind::Element{"div", {}})));
        }
        // One restyle after the loop covers all the new divs; page() saw only the empty body.
        testing::restyle(p, "");
        const std::expected<Scene, Error> scene = lay_out(p);
        EXPECT_EQ(scene.has_value(), accepted) << divs;
        if (scene) {
            // An exact count shows that the page really sits on the limit, so a change in how many
            // boxes html or body take is noticed here.
            EXPECT_EQ(scene->boxes.size(), 20'000u);
        } else {
            EXPECT_EQ(to_string(scene.error()), "Limit");
        }
    }
}

TEST(Limits, TextRunsCountTowardsTheBoxes) {
    // Each word run is a box of its own: 25,000 lines of one word each.
    std::string words;
    // The page has only a handful of elements, so the 20,000 limit can be passed only by the runs.
    // The 1px width forces a break after each word, which keeps words from being joined into one
    // run.
    for (int i = 0; i < 25'000; ++i) words += "w ";
    const testing::TestPage p =
        page("<html><body><div>" + words + "</div></body></html>", "div{width:1px}");
    EXPECT_EQ(to_string(lay_out(p).error()), "Limit");
}

TEST(Limits, StaleChildHandleIsDomInvalidId) {
    testing::TestPage p = page(R"(<html><body><div id="a"></div><p id="gone"></p></body></html>)");
    // Both handles are looked up before the removal, because by_id() can no longer find the
    // paragraph afterwards.
    const dom::NodeId gone = p.by_id("gone");
    const dom::NodeId a = p.by_id("a");
    ASSERT_TRUE(p.document.remove_subtree(gone));
    // A child list holding the removed handle: only reachable by editing it directly.
    (*p.document.get_mut(a))->children.push_back(gone);
    // The dangling child must fail the layout with the document's own error, wrapped as Dom(...),
    // and must not be skipped silently.
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_FALSE(scene);
    EXPECT_EQ(to_string(scene.error()), "Dom(InvalidId)");
}

// The text has no space to break at, so it reaches the renderer as one very long word. The roomy
// parser limits of the test page let it through, and the renderer's refusal comes back wrapped as
// Render(...).
TEST(Limits, OverlongTextIsTheRenderersError) {
    const testing::TestPage p =
        page("<html><body>" + std::string(1'100'000, 'x') + "</body></html>");
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_FALSE(scene);
    EXPECT_EQ(to_string(scene.error()), "Render(TextLimit)");
}

// All four numbers are tested, since an infinity or NaN can sit in one of them while the others
// look normal.
bool finite(const render::Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

// Each style must still give a scene, not merely a clean error. Several values go past what a
// float can hold, about 3.4e38: 1e400px does so as written, and 1e38rem only after it is
// multiplied by a 16px root font, giving 1.6e39. Others mix NaN, negative sizes and broken syntax.
TEST(Limits, HostileStylesFallBackToDefaults) {
    const char* hostile[] = {
        "width:1e400px;height:nanpx;margin:infpx auto -1e39px",
        "width:calc(100% - - 5px);padding:calc(1e38rem + 1e38rem) clamp(,,);border-width:-9e9px",
        "width:clamp(1e9px, 1e9px, -1e9px);min-width:calc(1e6px + 1e6px);max-width:-1e9px",
        "font-size:1e9px;line-height:1e30;height:calc(100vh + 100vh)",
        "font-size:-5px;line-height:-1;margin:1e6px",
        "font:clamp(0px, 1e9px, 2e9px)/1e9 serif;position:relative;top:1e9%;left:-1e9%",
        "display:inline-block;width:auto;padding:-1e6px;gap:nan",
        "height:50%;min-height:1e400%;box-sizing:border-box;padding:1e6px",
        "position:absolute;left:1e6px;top:-1e6px;clip-path:inset(nan% nan%)",
        "overflow:hidden;border-radius:-1e9px;background:#12345678, #fff",
        "text-align:center;white-space:nowrap;font-size:clamp(1px,2px,3px)",
    };
    for (const char* style : hostile) {
        // The selector puts the style on the div and on everything inside it, so each one meets
        // block, inline and text content, and relative units build on values that are already
        // extreme.
        const testing::TestPage p = page(
            R"(<html><body><div id="x"><span>some text</span> more <b>text</b><div>block</div></div></body></html>)",
            std::string("#x, #x * {") + style + "}");
        const std::expected<Scene, Error> scene = lay_out(p);
        ASSERT_TRUE(scene) << style << ": " << to_string(scene.error());
        EXPECT_TRUE(std::isfinite(scene->height)) << style;
        // A finite page height alone is not enough, because one box could hold a NaN that never
        // reaches the total.
        for (const BoxNode& box : scene->boxes) {
            EXPECT_TRUE(finite(box.rect) && finite(box.content)) << style;
        }
        // The rasteriser may refuse the frame (huge or negative boxes), but with its
        // own error, never a crash.
        (void)testing::renderer().render(64, 64, scene->commands);
    }
}

TEST(Limits, RandomHostilePagesNeverCrash) {
    // Random nesting of block, inline and replaced-looking elements with random
    // values from a pool of broken, huge and ordinary ones, from a fixed seed.
    const char* tags[] = {"div",     "span",   "p",      "pre", "br", "b",   "details",
                          "summary", "select", "option", "ul",  "li", "img", "a"};
    const char* properties[] = {
        "width",     "height",     "margin",      "padding",        "border-width", "min-width",
        "max-width", "min-height", "font-size",   "line-height",    "position",     "left",
        "top",       "display",    "white-space", "text-align",     "overflow",     "gap",
        "font",      "box-sizing", "opacity",     "flex-direction", "background"};
    const char* values[] = {"0",
                            "-1e9px",
                            "1e9px",
                            "50%",
                            "200%",
                            "calc(100% - 1e6px)",
                            "clamp(1px, nan, 3px)",
                            "auto",
                            "inherit",
                            "3em",
                            "-3rem",
                            "absolute",
                            "fixed",
                            "relative",
                            "inline-block",
                            "flex",
                            "grid",
                            "none",
                            "pre",
                            "nowrap",
                            "pre-wrap",
                            "center",
                            "hidden",
                            "border-box",
                            "0.0",
                            "1e-45",
                            "10vh",
                            "column",
                            "#f00",
                            "1e38em"};
    // The generator is a xorshift, which would stay at zero for ever if it started there, so the
    // seed must not be zero. Every draw moves the shared state, so adding or removing one call to
    // next() changes all the pages after it.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&](std::size_t n) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    for (int round = 0; round < 150; ++round) {
        std::string markup = "<html><body>";
        std::vector<const char*> open;
        for (int i = 0; i < 60; ++i) {
            // With something open, a step closes the innermost element one time in three, adds
            // text in 2/9 of the cases and starts an element in the other 4/9. With nothing open
            // the first draw is skipped, and the split is 1/3 text to 2/3 elements.
            if (!open.empty() && next(3) == 0) {
                markup += std::string("</") + open.back() + ">";
                open.pop_back();
                continue;
            }
            if (next(3) == 0) {
                // Double spaces, a tab and a newline give the white-space values something to
                // collapse or keep.
                markup += "word  and\ttext\n ";
                continue;
            }
            const char* tag = tags[next(std::size(tags))];
            markup += std::string("<") + tag + " style=\"";
            // Property and value are drawn separately, so many pairs make no sense, such as
            // display:50%, and a property may appear twice in one style.
            for (int d = 0; d < 3; ++d) {
                markup += std::string(properties[next(std::size(properties))]) + ":" +
                          values[next(std::size(values))] + ";";
            }
            markup += "\">";
            // These two are void elements in HTML and have no end tag, so pushing them would later
            // write a stray one.
            if (std::string_view(tag) != "br" && std::string_view(tag) != "img")
                open.push_back(tag);
        }
        // Elements still on the stack get no end tag, which leaves the parser to close them.
        markup += "</body></html>";
        const testing::TestPage p = page(markup);
        const std::expected<Scene, Error> scene = lay_out(p);
        // An error is an acceptable end for a random page, unlike in the hostile styles test. Dom
        // and Viewport errors are not: the tree comes straight from the parser and the viewport is
        // the default 800 x 600.
        if (!scene) {
            // Only the limits and the renderer's text checks may stop a frame.
            const std::string error = to_string(scene.error());
            EXPECT_TRUE(error == "Limit" || error.starts_with("Render(")) << error;
            continue;
        }
        // The markup is printed on failure, so the page can be turned into a test of its own.
        EXPECT_TRUE(std::isfinite(scene->height)) << markup;
        for (const BoxNode& box : scene->boxes) {
            EXPECT_TRUE(finite(box.rect) && finite(box.content)) << markup;
        }
        (void)testing::renderer().render(32, 32, scene->commands);
    }
}

}  // namespace
}  // namespace tavnor::layout
