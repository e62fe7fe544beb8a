// Flex rows and grids given hostile values: huge repeat counts, huge and negative
// gaps, values whose arithmetic could overflow or produce NaN, very long lines and
// deep nesting. Each gives a finite layout or the depth limit, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "layout/engine.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::box_of;
using testing::lay_out;
using testing::page;

// Gives flex and grid containers extreme sizes, gaps and track lists, long lines and deep nesting,
// and checks that a frame comes out finite or ends with an accepted error. Most tests generate
// markup and CSS, run lay_out and hand the scene to expect_finite, which applies finite() to both
// rectangles of each box. The long-line test also checks exact positions, since a finite result
// can still be wrong. The last test calls one Engine directly, because it is about estimates kept
// between calls.
bool finite(const render::Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

// Assertions return from this helper only, so the caller goes on with its next page. The first bad
// box ends the check, which keeps one failure from printing the dump once per box.
void expect_finite(const Scene& scene, const std::string& what) {
    EXPECT_TRUE(std::isfinite(scene.height)) << what;
    for (const BoxNode& box : scene.boxes) {
        ASSERT_TRUE(finite(box.rect) && finite(box.content)) << what << "\n" << dump(scene);
    }
    for (const render::Command& command : scene.commands) {
        // get_if gives null for other kinds of command, so this looks at text positions alone.
        if (const auto* t = std::get_if<render::Command::Text>(&command.op)) {
            ASSERT_TRUE(std::isfinite(t->x) && std::isfinite(t->y)) << what;
        }
    }
}

// Combines 5 containers, 20 container values and 16 item values into 1,600 pages. No error is
// accepted here, unlike in the random test: each of these pages must lay out.
TEST(FlexGridLimits, HostileValuesGiveFiniteBoxes) {
    const char* containers[] = {"display:flex", "display:flex;flex-wrap:wrap",
                                "display:flex;flex-wrap:wrap-reverse", "display:inline-flex",
                                "display:grid"};
    // Several values sit near the largest float, about 3.4e38. Two tracks of 3.4e38fr add up to
    // infinity, and dividing infinity by infinity gives NaN. 1e38% of a container hundreds of
    // pixels wide overflows if the product is taken before the division by 100.
    const std::string container_values[] = {
        "gap:1e9px",
        "gap:-50px",
        "gap:1e38%",
        "row-gap:1e9px",
        "row-gap:-1e9px",
        "gap:calc(100% + 1e6px)",
        "width:1e9px",
        "width:0",
        "height:1e9px;align-items:center",
        "height:-1e9px;align-items:end",
        "min-height:1e9px;align-items:center;padding:1e6px",
        "justify-content:space-evenly;gap:1e6px",
        "justify-content:space-around;width:0",
        "grid-template-columns:repeat(100000, 1fr)",
        "grid-template-columns:1e38fr 1e38fr 1e38fr",
        "grid-template-columns:3.4e38fr 3.4e38fr;gap:1e6px",
        "grid-template-columns:nanfr inffr",
        "grid-template-columns:-1fr -2fr",
        "grid-template-columns:repeat(-3, 1fr)",
        "grid-template-columns:" + std::string(20'000, 'x'),
    };
    // Number parsers such as std::from_chars read the words nan and inf as numbers, so these can
    // reach the arithmetic. NaN compares false with everything, so a clamp made of comparisons may
    // let it through. At a 16px parent size, 1e38em is 1.6e39 and already beyond float.
    const char* item_values[] = {
        "flex-grow:1e9",
        "flex:1e38 1 1e38px",
        "flex:nan",
        "flex:inf",
        "flex-basis:1e38%",
        "flex-basis:-1e9px",
        "flex-basis:calc(100% - 1e6px)",
        "flex-basis:clamp(1px, nan, 3px)",
        "min-width:1e9px",
        "min-width:-1e9px",
        "margin:0 1e9px",
        "margin:0 -1e9px",
        "padding:0 1e6px;box-sizing:border-box",
        "border-width:1e9px",
        "width:1e38%",
        "font-size:1e38em",
    };
    for (const char* container : containers) {
        for (const std::string& container_value : container_values) {
            for (const char* item : item_values) {
                // The child selector gives the item value to the three element children only. The
                // nested div and the loose text "five" keep their defaults, so ordinary and
                // extreme items meet in one container.
                const std::string css =
                    std::string("#c{") + container + ";" + container_value + "} #c>*{" + item + "}";
                const testing::TestPage p =
                    page(R"(<html><body><div id="c"><div>one two</div><span>three</span>)"
                         R"(<div><div>four</div></div>five</div></body></html>)",
                         css);
                const std::expected<Scene, Error> scene = lay_out(p);
                ASSERT_TRUE(scene) << css << ": " << to_string(scene.error());
                expect_finite(*scene, css);
            }
        }
    }
}

TEST(FlexGridLimits, TenThousandItemsInOneLine) {
    std::string items;
    for (int i = 0; i < 10'000; ++i) items += "<i></i>";
    struct Case {
        const char* css;
        // In the first row, 10,000 items of 10px shrink to 0.1 each, so the last starts at 9,999 *
        // 0.1 = 999.9. In the second, 9,999 gaps of 1e6 put it at 9.999e9.
        float last_x;  // of the last item
        float last_y;
        float height;  // of the container
    };
    // The grid row asks for 100 columns but expects 64, each 640 / 64 = 10 wide. 156 full rows
    // hold 9,984 items, and the other 16 go in a 157th, so the last item is in column 15 at x 150
    // and y 156 * 5.
    const Case cases[] = {
        // Shrunk to fit: 10,000 bases of 10 in 1000.
        {"#c{display:flex;width:1000px} i{display:block;width:10px;height:5px}", 999.9f, 0, 5},
        // The gaps alone overflow the line: the items keep their minimum (0 here).
        {"#c{display:flex;width:1000px;gap:1e6px} i{display:block;width:10px;height:5px}", 9.999e9f,
         0, 5},
        // Wrapped, 100 to a line.
        {"#c{display:flex;flex-wrap:wrap;width:1000px} i{display:block;width:10px;height:5px}", 990,
         495, 500},
        {"#c{display:grid;grid-template-columns:repeat(100, 1fr);width:640px} i{height:5px}", 150,
         156 * 5, 157 * 5},
    };
    for (const Case& c : cases) {
        const testing::TestPage p =
            page("<html><body><div id=\"c\">" + items + "</div></body></html>",
                 std::string("body{margin:0} ") + c.css);
        const std::expected<Scene, Error> scene = lay_out(p);
        ASSERT_TRUE(scene) << c.css << ": " << to_string(scene.error());
        expect_finite(*scene, c.css);
        // Boxes are stored in document order and the items are empty, so the last box is the last
        // item.
        const BoxNode& last = scene->boxes.back();
        // Adding up thousands of floats gathers rounding error, and near 1e10 neighbouring floats
        // are 1,024 apart. The tolerance therefore grows with the position: for 9.999e9 it is
        // about 999,900, still less than one gap of 1e6.
        EXPECT_NEAR(last.rect.x, c.last_x, std::abs(c.last_x) * 1e-4 + 0.01) << c.css;
        EXPECT_FLOAT_EQ(last.rect.y, c.last_y) << c.css;
        EXPECT_FLOAT_EQ(box_of(*scene, p.by_id("c"))->rect.height, c.height) << c.css;
    }
}

TEST(FlexGridLimits, RandomNestedRowsAndGridsNeverCrash) {
    // Random nesting of flex rows, grids and plain boxes with random flex and grid
    // values, from a fixed seed; every frame lays out with finite boxes or stops at
    // a limit.
    const char* properties[] = {"display",
                                "flex-wrap",
                                "justify-content",
                                "align-items",
                                "gap",
                                "row-gap",
                                "flex",
                                "flex-grow",
                                "flex-basis",
                                "width",
                                "min-width",
                                "height",
                                "min-height",
                                "padding",
                                "margin",
                                "box-sizing",
                                "grid-template-columns",
                                "flex-direction",
                                "visibility",
                                "position"};
    // Values are drawn independently of the property, so meaningless pairs such as display:3em
    // turn up beside valid ones and must do no harm either.
    const char* values[] = {"flex",
                            "inline-flex",
                            "grid",
                            "block",
                            "inline-block",
                            "wrap",
                            "wrap-reverse",
                            "center",
                            "end",
                            "space-between",
                            "space-around",
                            "space-evenly",
                            "1",
                            "auto",
                            "none",
                            "0 0 50%",
                            "2 1 1e9px",
                            "-3",
                            "1e9px",
                            "-1e9px",
                            "50%",
                            "calc(100% - 1e6px)",
                            "repeat(7, 1fr)",
                            "1fr -2fr 3fr",
                            "repeat(100000, 1fr)",
                            "nanfr 1fr",
                            "border-box",
                            "column",
                            "row-reverse",
                            "hidden",
                            "absolute",
                            "3em",
                            "0"};
    // The seed must not be zero: shifts and exclusive-ors of zero stay zero, and every draw would
    // then be the same.
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    // A xorshift generator returning a number from 0 to n - 1; n must not be zero. Each call
    // advances the shared state, so adding or removing a draw changes all the pages that follow.
    const auto next = [&](std::size_t n) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    for (int round = 0; round < 150; ++round) {
        std::string markup = "<html><body>";
        int open = 0;
        for (int i = 0; i < 50; ++i) {
            // The count is tested first, so no closing tag is written without an open div. With
            // one open, a step closes it a third of the time, adds words a sixth of the time and
            // opens another div otherwise. At most 50 can be open, well short of the nesting that
            // fails in the next test.
            if (open > 0 && next(3) == 0) {
                markup += "</div>";
                --open;
                continue;
            }
            if (next(4) == 0) {
                markup += "some words here ";
                continue;
            }
            markup += "<div style=\"";
            // A property may be drawn twice for one element; the later valid declaration then
            // wins, as usual in CSS.
            for (int d = 0; d < 4; ++d) {
                markup += std::string(properties[next(std::size(properties))]) + ":" +
                          values[next(std::size(values))] + ";";
            }
            markup += "\">";
            ++open;
        }
        // Divs still open are left for the HTML parser to close.
        markup += "</body></html>";
        const testing::TestPage p = page(markup);
        const std::expected<Scene, Error> scene = lay_out(p);
        if (!scene) {
            const std::string error = to_string(scene.error());
            // Any other error, such as one about an invalid node, fails the test. There is no
            // scene to inspect after an error, so the round ends here.
            EXPECT_TRUE(error == "Limit" || error.starts_with("Render(")) << error;
            continue;
        }
        expect_finite(*scene, markup);
    }
}

// Rows nested `depth` deep below body, the innermost holding a word.
std::string nested(int depth, const char* tag) {
    std::string markup = "<html><body>";
    for (int i = 0; i < depth; ++i) markup += std::string("<") + tag + ">";
    markup += "deep";
    for (int i = 0; i < depth; ++i) markup += std::string("</") + tag + ">";
    return markup + "</body></html>";
}

TEST(FlexGridLimits, NestingIsBoundByTheDepthLimit) {
    for (const char* display : {"flex", "grid"}) {
        const std::string css = std::string("body{margin:0} div{display:") + display + ";gap:2px}";
        // html is at depth 1 and body at 2: 120 rows put the word at depth 123.
        const testing::TestPage fits = page(nested(120, "div"), css);
        const std::expected<Scene, Error> scene = lay_out(fits);
        ASSERT_TRUE(scene) << display << ": " << to_string(scene.error());
        expect_finite(*scene, display);
        // Each row has a single item, so the 2px gap finds nothing to separate and the innermost
        // box stays at the top.
        EXPECT_FLOAT_EQ(scene->boxes.back().rect.y, 0) << display;
        // Past the limit the frame fails with Limit, by node() or by the estimates.
        const std::expected<Scene, Error> deep = lay_out(page(nested(140, "div"), css));
        ASSERT_FALSE(deep) << display;
        EXPECT_EQ(to_string(deep.error()), "Limit");
        // Far deeper nesting must end in the same error rather than use up the stack.
        EXPECT_EQ(to_string(lay_out(page(nested(3'000, "div"), css)).error()), "Limit");
    }
}

TEST(FlexGridLimits, RememberedEstimatesFailAtTheDepthLimitAsAWalkWould) {
    // Every level of nested flex rows estimates the natural width of everything
    // below it; the pass remembers each node's estimate. One asked for again from
    // deeper down must still fail where walking the subtree would reach depth 129.
    const testing::TestPage p =
        page(R"(<html><body><span id="s"><b><i><u>four levels</u></i></b></span></body></html>)");
    const ImageMap images;
    // One engine serves all the calls below. A new engine for each would have nothing remembered,
    // and the test would only measure fresh walks.
    Engine engine(p.document, p.styles, testing::renderer(), p.width, p.height, images);
    const dom::NodeId s = p.by_id("s");
    // Depth 3 is the span's real place: html is at 1 and body at 2. This call fills in the
    // estimates that the later ones may reuse.
    const std::expected<float, Error> shallow = engine.intrinsic(s, 16, 3);
    ASSERT_TRUE(shallow);
    EXPECT_FLOAT_EQ(*shallow, testing::advance("four levels"));
    // The text is four levels below the span: 124 + 4 is the deepest allowed.
    EXPECT_FLOAT_EQ(*engine.intrinsic(s, 16, 124), *shallow);
    // 125 + 4 is 129, one too deep, although the width is already known from the calls above.
    EXPECT_EQ(to_string(engine.intrinsic(s, 16, 125).error()), "Limit");
    // The failed call must not have replaced or spoilt the remembered width.
    EXPECT_FLOAT_EQ(*engine.intrinsic(s, 16, 10), *shallow);
    // Asked with another size, the nodes' own font sizes still decide.
    EXPECT_FLOAT_EQ(*engine.intrinsic(s, 32, 3), *shallow);
}

}  // namespace
}  // namespace tavnor::layout
