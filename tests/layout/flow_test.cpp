// Normal flow with text: word wrapping, pending spaces, nowrap, br, preformatted
// text, line heights, text-align and inline boxes on lines. Widths are the embedded
// DejaVu Sans advances, measured through the real renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::advance;
using testing::box_of;
using testing::lay_out;
using testing::page;

// A piece of drawn text with its position, cut down to what the flow tests compare. The defaulted
// == is exact on the floats, so an expected value must be computed with the same float arithmetic
// the layout arrives at; where that cannot be relied on, the tests compare single fields with
// EXPECT_FLOAT_EQ.
struct TextLine {
    std::string text;
    float x;
    float y;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Lets GoogleTest print a mismatch between two vectors of lines as text. It is found because it
// shares the namespace of TextLine. The quotes make leading and trailing spaces visible.
std::ostream& operator<<(std::ostream& out, const TextLine& line) {
    return out << '"' << line.text << "\" at " << line.x << ", " << line.y;
}

// Collects the text commands in drawing order and skips the rest. An entry is one command, not one
// visual line: two words in separate nodes give two entries with the same y. The first line at the
// top of the page has y 0, so y is the line's top and not its baseline.
std::vector<TextLine> text_lines(const Scene& scene) {
    std::vector<TextLine> lines;
    for (const render::Command& command : scene.commands) {
        if (const auto* t = std::get_if<render::Command::Text>(&command.op)) {
            lines.push_back({t->text, t->x, t->y});
        }
    }
    return lines;
}

// Returns a value, so it cannot use ASSERT, which needs a void function. A failed layout is
// recorded and an empty scene is handed back; callers that compare whole vectors then fail a
// second time on the missing lines.
Scene scene_of(const testing::TestPage& p) {
    std::expected<Scene, Error> scene = lay_out(p);
    EXPECT_TRUE(scene) << to_string(scene.error());
    return scene ? std::move(*scene) : Scene{};
}

// A body without margins holding the markup, at 16px with 20.8px lines.
testing::TestPage body(const std::string& markup, const std::string& css = "") {
    // The test's own rules follow the margin reset, so at equal specificity they win.
    return page("<html><body>" + markup + "</body></html>", "body{margin:0} " + css);
}

// 16 * 1.3 is 20.8, the height of one line of default text. Doubling a float is exact, so 2 * line
// equals line + line bit for bit and passes the exact comparison.
constexpr float line = 16 * 1.3f;

TEST(WordFlow, WrapsAtTheContentWidth) {
    // The width of two words and one space, so this box holds exactly two words per line; one
    // pixel less leaves room for only one.
    const float fits = advance("aaa aaa");
    struct Case {
        float width;
        std::vector<TextLine> lines;
    };
    const Case cases[] = {
        {fits, {{"aaa aaa", 0, 0}, {"aaa", 0, line}}},
        {fits - 1, {{"aaa", 0, 0}, {"aaa", 0, line}, {"aaa", 0, 2 * line}}},
        {1000, {{"aaa aaa aaa", 0, 0}}},
        // A word wider than the box is placed anyway, one per line.
        {5, {{"aaa", 0, 0}, {"aaa", 0, line}, {"aaa", 0, 2 * line}}},
    };
    for (const Case& c : cases) {
        // The double space and the line feed in the source must each collapse to one space, or the
        // expected "aaa aaa aaa" would not match.
        const testing::TestPage p = body(R"(<div id="d">aaa  aaa
 aaa</div>)",
                                         "#d{width:" + std::to_string(c.width) + "px}");
        const Scene scene = scene_of(p);
        EXPECT_EQ(text_lines(scene), c.lines) << "width " << c.width;
        EXPECT_FLOAT_EQ(box_of(scene, p.by_id("d"))->rect.height, line * c.lines.size());
    }
}

TEST(WordFlow, LeadingSpaceDoesNotIndentAndTrailingSpaceCarriesOver) {
    testing::TestPage p = body(R"(<div id="d">   hello</div>)");
    EXPECT_EQ(text_lines(scene_of(p)), (std::vector<TextLine>{{"hello", 0, 0}}));

    // Two adjacent text nodes: the space owed by the first separates them.
    for (const auto& [first, gap] : {std::pair{"a ", advance(" ")}, std::pair{"a", 0.0f}}) {
        // Starts from an empty div because the two text nodes are added by hand; the parser would
        // turn "a b" into a single node.
        testing::TestPage q = body(R"(<div id="d"></div>)");
        const dom::NodeId d = q.by_id("d");
        for (const char* data : {first, "b"}) {
            const dom::NodeId t = *q.document.create(dom::NodeKind::Text{data});
            ASSERT_TRUE(q.document.append(d, t));
        }
        // Styles are computed again once both nodes are in the tree, with the same reset that
        // body() uses.
        testing::restyle(q, "body{margin:0}");
        const std::vector<TextLine> lines = text_lines(scene_of(q));
        ASSERT_EQ(lines.size(), 2u);
        // With "a " the second piece starts one space after the a; with "a" alone it touches it.
        EXPECT_FLOAT_EQ(lines[1].x, advance("a") + gap) << '"' << first << '"';
    }
}

TEST(WordFlow, NowrapKeepsOneLineAndOverflows) {
    const testing::TestPage p = body(R"(<div id="d">a long sentence that does not fit</div>)",
                                     "#d{width:50px;white-space:nowrap}");
    const Scene scene = scene_of(p);
    EXPECT_EQ(text_lines(scene),
              (std::vector<TextLine>{{"a long sentence that does not fit", 0, 0}}));
    // The last box is the text's run, which keeps its full width although its parent is only 50 px
    // wide.
    EXPECT_GT(scene.boxes.back().rect.width, 50);
}

TEST(WordFlow, LineBreaks) {
    struct Case {
        const char* markup;
        std::vector<TextLine> lines;
        float height;
    };
    // On an empty line a br takes 16 * 1.25 = 20 px, so two of them put b at 40 and the box is 40
    // + 20.8 high. After text it just ends that line, 20.8 px high. In the last row the spaces on
    // both sides of the br vanish.
    const Case cases[] = {
        {"a<br>b", {{"a", 0, 0}, {"b", 0, line}}, 2 * line},
        {"<br><br>b", {{"b", 0, 40}}, 40 + line},  // a br on an empty line still takes 1.25 em
        {"a <br> b", {{"a", 0, 0}, {"b", 0, line}}, 2 * line},
    };
    for (const Case& c : cases) {
        const testing::TestPage p = body(std::string(R"(<div id="d">)") + c.markup + "</div>");
        const Scene scene = scene_of(p);
        EXPECT_EQ(text_lines(scene), c.lines) << c.markup;
        EXPECT_FLOAT_EQ(box_of(scene, p.by_id("d"))->rect.height, c.height) << c.markup;
    }
}

TEST(TextAlign, ShiftsEveryLineByTheFreeSpace) {
    const float abc = advance("abc");
    struct Case {
        const char* align;
        float x;
    };
    // The free space is 400 less the width of the word: half of it goes before the word for
    // center, all of it for right and end, none for left and start.
    for (const Case& c : {Case{"center", (400 - abc) / 2}, Case{"right", 400 - abc},
                          Case{"end", 400 - abc}, Case{"left", 0}, Case{"start", 0}}) {
        const testing::TestPage p = body(R"(<div id="d">abc</div>)",
                                         std::string("#d{width:400px;text-align:") + c.align + "}");
        const std::vector<TextLine> lines = text_lines(scene_of(p));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0].x, c.x) << c.align;
    }
    // Every line, the last one included, is centred on its own; a line wider than
    // the box is not moved.
    const testing::TestPage p = body(
        R"(<div id="d">abc abc abc <span style="white-space:nowrap">abcabcabcabcabc</span></div>)",
        "#d{width:" + std::to_string(advance("abc abc")) + "px;text-align:center}");
    // The box is as wide as "abc abc". The first line fills it and stays at 0, the second has one
    // word and half the remaining space before it, and the third cannot break and is wider than
    // the box; its negative free space must not pull it to the left.
    const std::vector<TextLine> lines = text_lines(scene_of(p));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].x, 0);
    EXPECT_FLOAT_EQ(lines[1].x, (advance("abc abc") - abc) / 2);
    EXPECT_FLOAT_EQ(lines[2].x, 0);
}

TEST(Preformatted, KeepsLinesAndExpandsTabs) {
    struct Case {
        const char* text;
        const char* white_space;
        std::vector<std::string> lines;
    };
    // A blank line is expected as an entry with empty text, so "word\n\nword" yields three lines
    // and a height of 3 * 20.8. The tab is expected as four spaces.
    const Case cases[] = {
        {"word\n\nword", "pre-wrap", {"word", "", "word"}},
        {"one\n", "pre-wrap", {"one"}},  // a final line feed adds no empty line
        {"a\n  b", "pre-wrap", {"a", "  b"}},
        // The box is estimated from the collapsed text, so only "pre" keeps a
        // tab-widened line whole.
        {"a\tb", "pre", {"a    b"}},
    };
    for (const Case& c : cases) {
        const testing::TestPage p = body(std::string(R"(<pre id="p">)") + c.text + "</pre>",
                                         std::string("pre{white-space:") + c.white_space + "}");
        const Scene scene = scene_of(p);
        const std::vector<TextLine> lines = text_lines(scene);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i]);
            EXPECT_FLOAT_EQ(lines[i].y, 16 + line * i);  // pre has 16px margins
            EXPECT_FLOAT_EQ(lines[i].x, 0);
        }
        EXPECT_FLOAT_EQ(box_of(scene, p.by_id("p"))->rect.height, line * c.lines.size());
    }
}

TEST(Text, LineHeights) {
    struct Case {
        const char* line_height;
        float px;
    };
    // At a font size of 10 px a plain number and a percentage multiply the size, so 2 gives 20 and
    // 150% gives 15, while normal is 1.3 times the size. Zero and negative values come out as 1
    // px.
    const Case cases[] = {{"2", 20},     {"18px", 18},   {"0", 1},    {"150%", 15},
                          {"1.5em", 15}, {"normal", 13}, {"-4px", 1}, {"calc(10px + 2px)", 12}};
    for (const Case& c : cases) {
        const testing::TestPage p =
            body(R"(<div id="d">x</div>)",
                 std::string("#d{font-size:10px;line-height:") + c.line_height + "}");
        EXPECT_FLOAT_EQ(box_of(scene_of(p), p.by_id("d"))->rect.height, c.px) << c.line_height;
    }
}

TEST(Text, RunCarriesItsStyle) {
    const testing::TestPage p =
        body(R"(<div id="d">x</div>)", "#d{font-size:300px;color:#0000ff80}");
    const Scene scene = scene_of(p);
    // The text is the last command and its run the last box. std::get throws if that command is
    // something else, which fails the test. The alpha byte 80 is 128 in decimal.
    const auto& t = std::get<render::Command::Text>(scene.commands.back().op);
    EXPECT_EQ(t.size, 256);  // font sizes are clamped to 1..256
    EXPECT_EQ(t.color, (render::Color{0, 0, 255, 128}));
    const BoxNode& run = scene.boxes.back();
    EXPECT_EQ(run.rect, run.content);
    EXPECT_FLOAT_EQ(run.rect.width, advance("x", 256));
}

TEST(InlineBoxes, SitOnLinesAndMoveDownWhenFull) {
    struct Case {
        const char* css;
        std::vector<render::Rect> boxes;  // of #a and #b
    };
    // In a 300 px line, 100 + 100 fits and b follows a. 200 + 200 does not, so b moves to y 30. In
    // the last case the id rule beats the class rule, a is 50 high, and the next block starts at
    // 50.
    const Case cases[] = {
        {".ib{width:100px;height:30px}", {{0, 0, 100, 30}, {100, 0, 100, 30}}},
        {".ib{width:200px;height:30px}", {{0, 0, 200, 30}, {0, 30, 200, 30}}},
        // Wider than the whole line: placed at the line start, estimated at the line width.
        {".ib{width:400px;height:30px}", {{0, 0, 300, 30}, {0, 30, 300, 30}}},
        // Top-aligned: the line is as tall as its tallest box.
        {".ib{width:100px;height:30px} #a{height:50px}", {{0, 0, 100, 50}, {100, 0, 100, 30}}},
    };
    for (const Case& c : cases) {
        const testing::TestPage p = body(
            R"(<div id="d"><span class="ib" id="a"></span><span class="ib" id="b"></span><div id="after"></div></div>)",
            std::string("#d{width:300px} .ib{display:inline-block} #after{height:1px} ") + c.css);
        const Scene scene = scene_of(p);
        EXPECT_EQ(box_of(scene, p.by_id("a"))->rect, c.boxes[0]) << c.css;
        EXPECT_EQ(box_of(scene, p.by_id("b"))->rect, c.boxes[1]) << c.css;
        // The next block starts below the last line.
        EXPECT_EQ(box_of(scene, p.by_id("after"))->rect.y,
                  std::max(c.boxes[0].bottom(), c.boxes[1].bottom()))
            << c.css;
    }
}

TEST(InlineBoxes, InlineElementsFlowWithTheWords) {
    const testing::TestPage p =
        body(R"(<p id="p">hello <a id="a">link</a> world</p>)", "p{margin:0}");
    const Scene scene = scene_of(p);
    const float space = advance(" ");
    // The space before the link belongs to the line, not to the link's box, so the box starts
    // after it. The sums are written from left to right, because the comparison with the drawn
    // positions is exact.
    const float link_x = advance("hello") + space;
    EXPECT_EQ(
        text_lines(scene),
        (std::vector<TextLine>{
            {"hello", 0, 0}, {"link", link_x, 0}, {"world", link_x + advance("link") + space, 0}}));
    EXPECT_EQ(box_of(scene, p.by_id("a"))->rect, (render::Rect{link_x, 0, advance("link"), line}));
}

TEST(InlineBoxes, ColumnFlexStacksChildrenWithTheGap) {
    const testing::TestPage p = body(
        R"(<div id="d">
  <span id="a">one</span>
  <span id="b">two</span>
</div>)",
        "#d{display:flex;flex-direction:column;gap:10px} span{height:5px}");
    const Scene scene = scene_of(p);
    // Stacked like blocks, though each keeps its inline automatic width.
    EXPECT_EQ(box_of(scene, p.by_id("a"))->rect, (render::Rect{0, 0, advance("one"), 5}));
    // 5 px of the first child and the gap of 10 put the second at 15; the white space between the
    // tags adds no item. The container is expected at 30, which is 5 + 10 for each child, so the
    // gap counts after the last one too.
    EXPECT_EQ(box_of(scene, p.by_id("b"))->rect, (render::Rect{0, 15, advance("two"), 5}));
    EXPECT_FLOAT_EQ(box_of(scene, p.by_id("d"))->rect.height, 30);
}

}  // namespace
}  // namespace tavnor::layout
