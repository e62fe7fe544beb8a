// Block flow: the box model, widths and heights, auto margins, positioned and
// relatively offset elements, skipped elements, clips and the choice of children.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::box_of;
using testing::lay_out;
using testing::page;

// Lays out small HTML pages and compares the resulting boxes and drawing commands with values
// worked out by hand. The parameterised test takes a row of block_cases, builds a page from its
// markup and CSS, runs the layout once and looks up the expected boxes by element id. The tests
// after it cover what a table of boxes cannot show: command order and count, background colours,
// clip nesting, and which children of details and select are laid out. Each test builds its own
// pages, but several read the command list by position, relying on document, html and body drawing
// one Rect each first.
struct ExpectedBox {
    const char* id;
    // Margins lie outside this rectangle. Two 10px high divs with margin:5px 0 are expected at y 5
    // and then at 5 + 10 + 5 + 5 = 25, because neighbouring margins add up.
    render::Rect rect;                                   // border box
    // For the automatic width case, the body's 8px margins leave 984 of 1000. The div's side
    // margins take 20, so its border box is 964 wide and starts at 8 + 10 = 18. Border 2 and
    // padding 5 on each side then put the content at 25 with a width of 964 - 14 = 950.
    std::optional<render::Rect> content = std::nullopt;  // content box, when the case is about it
};

// A page and the boxes wanted from it. Rows are filled by position, so a new field belongs at the
// end with a default value; anywhere else it would shift the values of the existing rows.
struct BlockCase {
    // Doubles as the test's name once its punctuation is replaced, so two rows must still differ
    // after that replacement: GoogleTest rejects duplicate names.
    const char* name;
    const char* markup;
    const char* css;
    // Only the elements a case is about need an entry; other boxes in the scene are not compared.
    std::vector<ExpectedBox> boxes;
    // The viewport size. The rows leave both defaults in place, which is where their numbers come
    // from: a centred 200px box starts at (1000 - 200) / 2 = 400, and html at height:50% is 600 /
    // 2 = 300 high.
    float width = 1000;
    float height = 600;
};

// Every case starts from the user-agent sheet; most drop the body's 8px margin.
const BlockCase block_cases[] = {
    {"auto margins centre a box",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:200px;height:10px;margin:0 auto}",
     {{"a", {400, 0, 200, 10}}}},
    {"auto margins with three values centre too",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:200px;height:10px;margin:10px auto 0}",
     {{"a", {400, 10, 200, 10}}}},
    {"vertical auto margins do not centre",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:200px;height:10px;margin:auto 0}",
     {{"a", {0, 0, 200, 10}}}},
    {"both side margins auto centre",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:200px;height:10px;margin-left:auto;margin-right:auto}",
     {{"a", {400, 0, 200, 10}}}},
    {"a box wider than its container is not centred left of it",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:1200px;height:10px;margin:0 auto}",
     {{"a", {0, 0, 1200, 10}}}},
    {"automatic width fills the container minus margins, padding and border",
     R"(<html><body><div id="a"></div></body></html>)",
     "#a{margin:0 10px;padding:5px;border-width:2px}",
     {{"a", {18, 8, 964, 14}, render::Rect{25, 15, 950, 0}}}},
    {"border-box takes padding and border out of the width",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{box-sizing:border-box;width:100px;padding:10px;border-width:5px}",
     {{"a", {0, 0, 100, 30}, render::Rect{15, 15, 70, 0}}}},
    {"a border-box width below the extras leaves no content",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{box-sizing:border-box;width:20px;padding:10px;border-width:5px}",
     {{"a", {0, 0, 30, 30}, render::Rect{15, 15, 0, 0}}}},
    {"min-width applies before max-width",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:100px;min-width:300px;max-width:200px}",
     {{"a", {0, 0, 200, 0}}}},
    {"min-width raises a narrow width",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:50px;min-width:120px}",
     {{"a", {0, 0, 120, 0}}}},
    {"a negative width becomes zero",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{width:-50px}",
     {{"a", {0, 0, 0, 0}}}},
    {"a percentage height without a definite parent height is ignored",
     R"(<html><body><div id="a"><div style="height:30px"></div></div></body></html>)",
     "body{margin:0} #a{height:50%}",
     {{"a", {0, 0, 1000, 30}}}},
    {"a percentage height under the document node resolves against the viewport",
     R"(<html id="h"><body></body></html>)",
     "html{height:50%} body{margin:0}",
     {{"h", {0, 0, 1000, 300}}}},
    {"percentage heights chain through definite ancestors",
     R"(<html><body><div id="a"><div id="b"></div></div></body></html>)",
     "html,body{margin:0;height:100%} #a{height:50%} #b{height:10%}",
     {{"a", {0, 0, 1000, 300}}, {"b", {0, 0, 1000, 30}}}},
    {"border-box height keeps padding and border inside",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{box-sizing:border-box;height:100px;padding:10px;border-width:5px}",
     {{"a", {0, 0, 1000, 100}, render::Rect{15, 15, 970, 70}}}},
    {"min-height raises the content height",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{min-height:40px;padding:1px}",
     {{"a", {0, 0, 1000, 42}}}},
    {"blocks stack without collapsing margins",
     R"(<html><body><div id="a"></div><div id="b"></div></body></html>)",
     "body{margin:0} div{height:10px;margin:5px 0}",
     {{"a", {0, 5, 1000, 10}}, {"b", {0, 25, 1000, 10}}}},
    {"an absolute child is placed from the containing content box",
     R"(<html><body><div id="p"><div id="c"></div></div></body></html>)",
     "body{margin:0} #p{margin-left:100px;margin-top:50px;height:10px}"
     " #c{position:absolute;left:10px;top:20px;width:5px;height:5px}",
     {{"p", {100, 50, 900, 10}}, {"c", {110, 70, 5, 5}}}},
    {"absolute percentages resolve against the containing block",
     R"(<html><body><div id="p"><div id="c"></div></div></body></html>)",
     "body{margin:0} #p{width:400px;height:200px}"
     " #c{position:absolute;left:50%;top:25%;width:50%;height:5px}",
     {{"c", {200, 50, 200, 5}}}},
    {"a fixed child is placed from the viewport",
     R"(<html><body><div id="p"><div id="c"></div></div></body></html>)",
     "body{margin:0} #p{margin-left:100px;margin-top:50px}"
     " #c{position:fixed;left:10px;top:20px;width:5px;height:5px}",
     {{"p", {100, 50, 900, 0}}, {"c", {10, 20, 5, 5}}}},
    {"positioned children take no space",
     R"(<html><body><div id="p"><div id="c"></div></div></body></html>)",
     "body{margin:0} #c{position:absolute;height:50px}",
     {{"p", {0, 0, 1000, 0}}}},
    {"relative offsets move the element and its descendants",
     R"(<html><body><div id="a"><div id="b"></div></div><div id="n"></div></body></html>)",
     "body{margin:0} #a{position:relative;top:10%;left:20px} #b,#n{height:10px}",
     {{"a", {20, 60, 1000, 10}}, {"b", {20, 60, 1000, 10}}, {"n", {0, 10, 1000, 10}}}},
    {"right and bottom are never read",
     R"(<html><body><div id="a"></div></body></html>)",
     "body{margin:0} #a{position:relative;right:20px;bottom:20px;height:1px}",
     {{"a", {0, 0, 1000, 1}}}},
    {"skipped elements take no space",
     R"(<html><body><div id="o" style="opacity:0">x</div><div style="visibility:hidden">x</div>)"
     R"(<div hidden>x</div><div style="display:none">x</div><div style="opacity:0%;height:5px"></div>)"
     R"(<div id="z" style="opacity:.5;height:5px"></div></body></html>)",
     "body{margin:0}",
     {{"z", {0, 5, 1000, 5}}}},
    {"a br on its own adds 1.25 em",
     R"(<html><body><div id="a"><br></div></body></html>)",
     "body{margin:0} #a{font-size:20px}",
     {{"a", {0, 0, 1000, 25}}}},
    {"fonts: em of the element, rem of the root, shorthand sizes",
     R"(<html><body><div id="a"></div><div id="b"><div id="c"></div></div></body></html>)",
     "body{margin:0} #a{font-size:20px;width:2em;height:1rem}"
     " #b{font:10px/2 serif} #c{width:3em;height:1px}",
     {{"a", {0, 0, 40, 16}}, {"c", {0, 16, 30, 1}}}},
    {"visually hidden positioned elements are skipped",
     R"(<html><body><div id="p"><div id="c">x</div></div></body></html>)",
     "body{margin:0} #c{position:absolute;clip:rect(0 0 0 0)}",
     {{"p", {0, 0, 1000, 0}}}},
};

// The leading :: is needed to reach GoogleTest, because inside this namespace a plain testing::
// finds the nearer namespace that holds the page helpers.
class BlockLayout : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockLayout, Boxes) {
    const BlockCase& c = GetParam();
    const testing::TestPage p = page(c.markup, c.css, c.width, c.height);
    const std::expected<Scene, Error> scene = lay_out(p);
    // Reading the value of a std::expected that holds an error is undefined, so a failed layout
    // has to end the test here.
    ASSERT_TRUE(scene) << to_string(scene.error());
    for (const ExpectedBox& expected : c.boxes) {
        const BoxNode* box = box_of(*scene, p.by_id(expected.id));
        // box_of gives null for an element without a box. The assertion leaves the whole test, so
        // the remaining boxes of this case are then not compared.
        ASSERT_NE(box, nullptr) << expected.id;
        // The dump is streamed after the macro and so is built only when the comparison fails.
        EXPECT_EQ(box->rect, expected.rect) << expected.id << "\n" << dump(*scene);
        // Rows that give no content box leave it unchecked.
        if (expected.content) {
            EXPECT_EQ(box->content, *expected.content) << expected.id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockLayout, ::testing::ValuesIn(block_cases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             // GoogleTest accepts only ASCII letters, digits and underscores in a
                             // parameterised test name, so "min-width applies before max-width"
                             // becomes min_width_applies_before_max_width.
                             std::string name;
                             for (const char* s = info.param.name; *s; ++s) {
                                 // std::isalnum is undefined for negative values, which a plain
                                 // char can have, hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             }
                             return name;
                         });

// Both divs hold a letter, so laying out either one would add a box and a Text command as well as
// a Rect. The counts therefore show that opacity:0 drops the whole subtree just as display:none
// does.
TEST(BlockLayout, SkippedElementsEmitNothing) {
    const testing::TestPage p = page(
        R"(<html><body><div style="opacity:0">x</div><div style="display:none">y</div></body></html>)");
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_TRUE(scene);
    // Document, html and body: one box and one Rect each, nothing else.
    EXPECT_EQ(scene->boxes.size(), 3u);
    EXPECT_EQ(scene->commands.size(), 3u);
}

// Compares the whole dump, which lists the boxes first and the commands after them. The fifth box
// and the fifth Rect both belong to node 4, so the two lists run in the same document order.
// Elements without a background still draw a transparent Rect, and the last number of a rect line
// is the corner radius.
TEST(BlockLayout, EveryElementGetsOneBoxAndOneRectRightAfterIt) {
    const testing::TestPage p =
        page(R"(<html><body><div id="a" style="background:#ff000080;border-radius:4px"></div>)"
             R"(<div id="b"></div></body></html>)",
             "body{margin:0} div{height:10px}");
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_TRUE(scene);
    // The document, html and body are as high as their content, 10 + 10 = 20, although their Rects
    // stand before those of the divs that decide this height.
    EXPECT_EQ(dump(*scene),
              "height 20\n"
              "box 0 0 800 20 content 0 0 800 20 node 0\n"
              "box 0 0 800 20 content 0 0 800 20 node 1\n"
              "box 0 0 800 20 content 0 0 800 20 node 3\n"  // node 2 is the parser's head
              "box 0 0 800 10 content 0 0 800 10 node 4\n"
              "box 0 10 800 10 content 0 10 800 10 node 5\n"
              "rect 0 0 800 20 #00000000 0\n"
              "rect 0 0 800 20 #00000000 0\n"
              "rect 0 0 800 20 #00000000 0\n"
              "rect 0 0 800 10 #ff000080 4\n"
              "rect 0 10 800 10 #00000000 0\n");
}

TEST(BlockLayout, BackgroundColourSources) {
    struct Case {
        // Declarations only; the loop wraps them in a rule for #a.
        const char* css;
        render::Color color;
    };
    // Channels are red, green, blue and alpha, with 255 as opaque. Short hex doubles each digit,
    // so #123 gives 0x11, 0x22, 0x33. An image in the shorthand does not hide the colour:
    // url(a.png), #00f still yields opaque blue.
    const Case cases[] = {
        {"background:red", {255, 0, 0, 255}},
        {"background:url(a.png), #00f", {0, 0, 255, 255}},
        {"background:url(a.png) no-repeat green", {0, 128, 0, 255}},
        {"background:url(a.png);background-color:#123", {0x11, 0x22, 0x33, 255}},
        {"background-color:rgb(1,2,3)", {0, 0, 0, 0}},
        {"border-radius:50%;width:40px;background:white", {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        const testing::TestPage p = page(R"(<html><body><div id="a"></div></body></html>)",
                                         std::string("#a{") + c.css + "}");
        const std::expected<Scene, Error> scene = lay_out(p);
        ASSERT_TRUE(scene);
        // Indices 0 to 2 are the Rects of document, html and body, so #a is at 3. std::get throws
        // if that command is of another kind, which would show that the order had changed.
        const auto& rect = std::get<render::Command::Rect>(scene->commands[3].op);
        EXPECT_EQ(rect.color, c.color) << c.css;
    }
    const testing::TestPage round =
        page(R"(<html><body><div id="a"></div></body></html>)", "#a{border-radius:50%;width:40px}");
    // The div has no height, so the expected 20 is 50% of its 40px width.
    EXPECT_EQ(std::get<render::Command::Rect>(lay_out(round)->commands[3].op).radius, 20);
}

// The positioned child starts at y 100, outside the 50px high clip of its parent. It is drawn only
// if the clip has been popped before it, while the in-flow child #f must stay between clip and
// pop.
TEST(BlockLayout, OverflowClipEndsBeforePositionedChildren) {
    const testing::TestPage p = page(
        R"(<html><body><div id="p"><div id="f"></div><div id="abs"></div></div></body></html>)",
        "body{margin:0} #p{overflow:hidden;height:50px} #f{height:10px}"
        " #abs{position:absolute;top:100px;height:5px;width:5px}");
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_TRUE(scene);
    const std::string text = dump(*scene);
    // Drops the height and box lines, none of which contains "rect", and leaves the commands.
    // Without a match, find returns npos and substr throws.
    const std::string commands = text.substr(text.find("rect"));
    EXPECT_EQ(commands,
              "rect 0 0 800 50 #00000000 0\n"  // document
              "rect 0 0 800 50 #00000000 0\n"  // html
              "rect 0 0 800 50 #00000000 0\n"  // body
              "rect 0 0 800 50 #00000000 0\n"  // #p, then its clip with the final height
              "clip 0 0 800 50\n"
              "rect 0 0 800 10 #00000000 0\n"
              "pop\n"
              "rect 0 100 5 5 #00000000 0\n");
    for (const char* overflow : {"auto", "scroll", "hidden"}) {
        const testing::TestPage q = page(R"(<html><body><div></div></body></html>)",
                                         std::string("div{overflow:") + overflow + "}");
        // Four Rects for document, html, body and div, plus one clip and one pop. The pair is
        // emitted even though the div is empty and has no height.
        EXPECT_EQ(lay_out(q)->commands.size(), 6u) << overflow;
    }
}

// Lays the same page out twice, closed and then open, so that the paragraph's box can only come
// from the changed attribute.
TEST(BlockLayout, ClosedDetailsShowOnlySummaries) {
    const char* markup =
        R"(<html><body><details id="d"><summary id="s">S</summary><p id="x">text</p></details></body></html>)";
    testing::TestPage closed = page(markup, "p{margin:0}");
    std::expected<Scene, Error> scene = lay_out(closed);
    ASSERT_TRUE(scene);
    EXPECT_NE(box_of(*scene, closed.by_id("s")), nullptr);
    EXPECT_EQ(box_of(*scene, closed.by_id("x")), nullptr);

    ASSERT_TRUE(closed.document.set_attribute(closed.by_id("d"), "open", ""));
    // The same sheet is passed again, so the styling rules do not differ between the two layouts.
    testing::restyle(closed, "p{margin:0}");
    // Replaces the first scene; the check below must look at the new layout, since the old one had
    // no box for the paragraph.
    scene = lay_out(closed);
    ASSERT_TRUE(scene);
    EXPECT_NE(box_of(*scene, closed.by_id("x")), nullptr);
}

// A single select shows the last option marked selected, or the first option when none is marked.
// With multiple, the options are all shown, selected or not.
TEST(BlockLayout, SelectShowsOneOption) {
    struct Case {
        const char* markup;
        // Ids that must have a box; those in hidden must have none.
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    const Case cases[] = {
        {R"(<select><option id="a">A</option><option id="b" selected>B</option><option id="c">C</option></select>)",
         {"b"},
         {"a", "c"}},
        {R"(<select><option id="a" selected>A</option><option id="b" selected>B</option></select>)",
         {"b"},
         {"a"}},
        {R"(<select><option id="a">A</option><option id="b">B</option></select>)", {"a"}, {"b"}},
        {R"(<select multiple><option id="a">A</option><option id="b" selected>B</option></select>)",
         {"a", "b"},
         {}},
    };
    for (const Case& c : cases) {
        const testing::TestPage p = page(std::string("<html><body>") + c.markup + "</body></html>",
                                         "option{display:block}");
        const std::expected<Scene, Error> scene = lay_out(p);
        ASSERT_TRUE(scene);
        // EXPECT is used here rather than ASSERT so that one wrong option does not keep the others
        // from being reported.
        for (const char* id : c.shown) EXPECT_NE(box_of(*scene, p.by_id(id)), nullptr) << c.markup;
        for (const char* id : c.hidden) EXPECT_EQ(box_of(*scene, p.by_id(id)), nullptr) << c.markup;
    }
}

}  // namespace
}  // namespace tavnor::layout
