// Flex rows and grids: lines and wrapping, gaps, growing and shrinking, each
// justify-content and align-items value, grid tracks and auto placement, nesting,
// and empty containers, as tables of (markup, CSS, expected border boxes).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::advance;
using testing::box_of;
using testing::lay_out;
using testing::page;

// One expectation in a case's table: the element to look up and where its box must end up.
// expect_boxes resolves the id through the parsed page, finds the matching box in the scene and
// compares the two rectangles, so a table row can check a container and its items in whatever
// order reads best.
struct ExpectedBox {
    // The element's id attribute in the markup. It is a plain pointer that is not copied, so it
    // must outlive the table; the tables here use string literals.
    const char* id;
    // Measured from the page's top left corner as x, y, width, height, not relative to the parent.
    // For example, an item in the second half of a 400 px grid is expected at x 200.
    render::Rect rect;  // border box
};

}  // namespace
}  // namespace tavnor::layout

namespace tavnor::render {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit directly in the
// namespace of Rect; inside the unnamed namespace around the tests it would not be found. That is
// why the test namespaces close before it and open again after it. It has external linkage, so a
// second definition in another file linked into the same program would clash.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace tavnor::render

namespace tavnor::layout {
namespace {

// One row of a test table. It is an aggregate, so the rows below fill it by position and the order
// of the fields matters. A row becomes one parameterized test: its name labels the test, and the
// other three fields drive expect_boxes.
struct Case {
    // Read only through case_name when the tests are registered. Within one table the names must
    // still differ after the punctuation is replaced there.
    const char* name;
    std::string markup;  // the body's content
    // Rows built on a shared prefix have to close the brace it leaves open, as in justified +
    // "end}", and may add declarations before it. An override must also win by specificity:
    // "#g>div" beats a bare "#b", so a row that changes a height set that way writes
    // "#g>#b{height:30px}".
    std::string css;     // after "body{margin:0}"
    // Only the boxes listed are compared. An element left out of the list may be anywhere, so a
    // row names just those that prove its point.
    std::vector<ExpectedBox> boxes;
};

// Turns a case's sentence into a name GoogleTest accepts, which may hold only letters, digits and
// underscores. Characters are replaced one for one: "1fr 2fr gives" becomes "1fr_2fr_gives", and
// "repeat(3, 1fr)" becomes "repeat_3__1fr_". Two sentences that differ only in punctuation would
// thus give the same name, which GoogleTest rejects, and an empty text would give an empty name,
// which is not valid either.
std::string case_name(const char* text) {
    std::string name;
    for (const char* s = text; *s; ++s) {
        // The cast matters where char is signed: isalnum is undefined for negative values other
        // than EOF, which is what a non-ASCII byte in a name would become.
        name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
    }
    return name;
}

// Lays the case out from scratch and checks its boxes one after the other. It returns void because
// the ASSERT macros need that, and a failed ASSERT leaves only this function, not the test that
// called it. Nothing here reads the case's name, so a caller may leave it empty.
void expect_boxes(const Case& c) {
    // The 1000 is what the tables rely on for containers that set no width: such a row is expected
    // to be 1000 wide. With the body margin at zero, the outer container starts at 0, 0, so the
    // expected numbers need no offset.
    const testing::TestPage p =
        page("<html><body>" + c.markup + "</body></html>", "body{margin:0} " + c.css, 1000, 600);
    const std::expected<Scene, Error> scene = lay_out(p);
    // The message is streamed only when the check fails, so error() is never called on a scene
    // that holds a value. Stopping here also keeps the loop below from dereferencing an empty
    // result.
    ASSERT_TRUE(scene) << to_string(scene.error());
    for (const ExpectedBox& expected : c.boxes) {
        const BoxNode* box = box_of(*scene, p.by_id(expected.id));
        // A missing box ends the case, since the next line reads through the pointer.
        ASSERT_NE(box, nullptr) << expected.id;
        // A wrong rectangle does not end the loop, so one run reports each listed box that is off,
        // along with a dump of the whole scene to compare against.
        EXPECT_EQ(box->rect, expected.rect) << expected.id << "\n" << dump(*scene);
    }
}

// A container f with three empty items and no white space between the tags. Most rows use it where
// spacing or wrapping needs a middle item. Example of shrinking: three 100 px items in a 150 px
// row need 300, so each is scaled by 150 / 300 to 50 and they start at 0, 50 and 100.
const char* const three =
    R"(<div id="f"><div id="a"></div><div id="b"></div><div id="c"></div></div>)";
// Two items are enough to show a ratio. Bases of 300 and 100 in a 200 px row are both scaled by
// 200 / 400, giving 150 and 50. With bases of 200 each in 300 px the scale is 0.75, so both would
// be 150; a min-width of 250 on a holds it at 250, b still gets 150, and the row runs to 400.
const char* const two = R"(<div id="f"><div id="a"></div><div id="b"></div></div>)";
// Three 50 px items in a 300 px row, justified by the value appended.
const std::string justified =
    "#f{display:flex;width:300px} #f>div{width:50px;height:10px} #f{justify-content:";
// Items 20 and 40 high in a 100 px high single-line row, aligned by the value appended.
const std::string aligned =
    "#f{display:flex;width:300px;height:100px} #f>div{width:50px} #a{height:20px} #b{height:40px}"
    " #f{align-items:";

// The strings that rows append to must stay defined above this array, because globals in one file
// are initialized in order. In the justify-content rows the items use 150 of 300, leaving 150
// free: center starts at 75, space-between adds 75 between items, space-around gives each item 50
// with half of it, 25, before the first, and space-evenly makes four parts of 37.5. When items
// grow, margins and gaps come off first: 300 - 10 - 20 leaves 270, so each is 135 wide, a starts
// at its margin, 5, and b at 5 + 135 + 5 + 10 + 5 = 160.
const Case flex_cases[] = {
    {"items sit side by side at their widths",
     three,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px}",
     {{"a", {0, 0, 50, 10}},
      {"b", {50, 0, 50, 10}},
      {"c", {100, 0, 50, 10}},
      {"f", {0, 0, 300, 10}}}},
    {"without wrap an overfull line shrinks every item",
     three,
     "#f{display:flex;width:150px} #f>div{width:100px;height:10px}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}, {"c", {100, 0, 50, 10}}}},
    {"with wrap an item past the edge starts a new line",
     three,
     "#f{display:flex;flex-wrap:wrap;width:300px} #f>div{width:120px;height:10px}",
     {{"a", {0, 0, 120, 10}},
      {"b", {120, 0, 120, 10}},
      {"c", {0, 10, 120, 10}},
      {"f", {0, 0, 300, 20}}}},
    {"an item that exactly fills the line does not wrap",
     three,
     "#f{display:flex;flex-wrap:wrap;width:300px} #f>div{width:100px;height:10px}",
     {{"c", {200, 0, 100, 10}}, {"f", {0, 0, 300, 10}}}},
    {"the gap counts when wrapping",
     three,
     "#f{display:flex;flex-wrap:wrap;gap:10px;width:300px} #f>div{width:100px;height:10px}",
     {{"b", {110, 0, 100, 10}}, {"c", {0, 20, 100, 10}}, {"f", {0, 0, 300, 30}}}},
    {"row-gap separates the lines",
     three,
     "#f{display:flex;flex-wrap:wrap;gap:10px;row-gap:5px;width:300px} "
     "#f>div{width:140px;height:10px}",
     {{"a", {0, 0, 140, 10}},
      {"b", {150, 0, 140, 10}},
      {"c", {0, 15, 140, 10}},
      {"f", {0, 0, 300, 25}}}},
    {"a negative row-gap is none",
     three,
     "#f{display:flex;flex-wrap:wrap;gap:10px;row-gap:-5px;width:300px} "
     "#f>div{width:140px;height:10px}",
     {{"c", {0, 10, 140, 10}}}},

    {"justify-content start",
     three,
     justified + "start}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}, {"c", {100, 0, 50, 10}}}},
    {"justify-content flex-start is the start",
     three,
     justified + "flex-start}",
     {{"a", {0, 0, 50, 10}}, {"c", {100, 0, 50, 10}}}},
    {"justify-content end",
     three,
     justified + "end}",
     {{"a", {150, 0, 50, 10}}, {"b", {200, 0, 50, 10}}, {"c", {250, 0, 50, 10}}}},
    {"justify-content flex-end",
     three,
     justified + "flex-end}",
     {{"a", {150, 0, 50, 10}}, {"c", {250, 0, 50, 10}}}},
    {"justify-content center",
     three,
     justified + "center}",
     {{"a", {75, 0, 50, 10}}, {"b", {125, 0, 50, 10}}, {"c", {175, 0, 50, 10}}}},
    {"justify-content space-between",
     three,
     justified + "space-between}",
     {{"a", {0, 0, 50, 10}}, {"b", {125, 0, 50, 10}}, {"c", {250, 0, 50, 10}}}},
    {"justify-content space-between adds the gap",
     three,
     justified + "space-between;gap:10px}",
     // Spacing 10 + 65.
     {{"a", {0, 0, 50, 10}}, {"b", {125, 0, 50, 10}}, {"c", {250, 0, 50, 10}}}},
    {"justify-content space-between with one item keeps it at the start",
     R"(<div id="f"><div id="a"></div></div>)",
     justified + "space-between}",
     {{"a", {0, 0, 50, 10}}}},
    {"justify-content space-around",
     three,
     justified + "space-around}",
     {{"a", {25, 0, 50, 10}}, {"b", {125, 0, 50, 10}}, {"c", {225, 0, 50, 10}}}},
    {"justify-content space-evenly",
     three,
     justified + "space-evenly}",
     {{"a", {37.5f, 0, 50, 10}}, {"b", {125, 0, 50, 10}}, {"c", {212.5f, 0, 50, 10}}}},
    {"justify-content stretch is the start",
     three,
     justified + "stretch}",
     {{"a", {0, 0, 50, 10}}, {"c", {100, 0, 50, 10}}}},
    {"justify-content center has no effect once an item grows",
     three,
     justified + "center} #a{flex-grow:1}",
     {{"a", {0, 0, 200, 10}}, {"b", {200, 0, 50, 10}}, {"c", {250, 0, 50, 10}}}},
    {"justify-content end with margins and gap",
     two,
     justified + "end;gap:10px} #f>div{margin:0 5px}",
     // avail 300 - 10 - 20, free 170: the first margin box starts at 170.
     {{"a", {175, 0, 50, 10}}, {"b", {245, 0, 50, 10}}}},

    {"align-items start", two, aligned + "start}", {{"a", {0, 0, 50, 20}}, {"b", {50, 0, 50, 40}}}},
    {"align-items end uses a single line's definite height",
     two,
     aligned + "end}",
     {{"a", {0, 80, 50, 20}}, {"b", {50, 60, 50, 40}}, {"f", {0, 0, 300, 100}}}},
    {"align-items flex-end",
     two,
     aligned + "flex-end}",
     {{"a", {0, 80, 50, 20}}, {"b", {50, 60, 50, 40}}}},
    {"align-items center",
     two,
     aligned + "center}",
     {{"a", {0, 40, 50, 20}}, {"b", {50, 30, 50, 40}}}},
    {"align-items stretch has no effect",
     two,
     aligned + "stretch}",
     {{"a", {0, 0, 50, 20}}, {"b", {50, 0, 50, 40}}}},
    {"align-items baseline has no effect", two, aligned + "baseline}", {{"a", {0, 0, 50, 20}}}},
    {"without a height the line's tallest child is the cross size",
     two,
     "#f{display:flex;align-items:end} #f>div{width:50px} #a{height:20px} #b{height:40px}",
     {{"a", {0, 20, 50, 20}}, {"b", {50, 0, 50, 40}}, {"f", {0, 0, 1000, 40}}}},
    {"with two lines each line centres within its tallest child",
     three,
     "#f{display:flex;flex-wrap:wrap;width:100px;height:100px;align-items:center}"
     " #f>div{width:40px} #a{height:20px} #b{height:40px} #c{height:10px}",
     {{"a", {0, 10, 40, 20}},
      {"b", {40, 0, 40, 40}},
      {"c", {0, 40, 40, 10}},
      {"f", {0, 0, 100, 100}}}},
    {"align-items moves an item's whole subtree",
     R"(<div id="f"><div id="a"><div id="in"></div></div><div id="b"></div></div>)",
     aligned + "center} #in{height:20px;margin-left:5px}",
     {{"a", {0, 40, 50, 20}}, {"in", {5, 40, 45, 20}}, {"b", {50, 30, 50, 40}}}},

    {"two bases of 200 in 300 shrink to 150 each",
     two,
     "#f{display:flex;width:300px} #f>div{flex-basis:200px;height:10px}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"two bases of 200 in 300 with wrap take two lines",
     two,
     "#f{display:flex;flex-wrap:wrap;width:300px} #f>div{flex-basis:200px;height:10px}",
     {{"a", {0, 0, 200, 10}}, {"b", {0, 10, 200, 10}}}},
    {"items shrink in proportion to their basis",
     two,
     "#f{display:flex;width:200px} #f>div{height:10px} #a{flex-basis:300px} #b{flex-basis:100px}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 50, 10}}}},
    {"flex-shrink is not read",
     two,
     "#f{display:flex;width:200px} #f>div{height:10px;flex-shrink:0} #a{flex-basis:300px} "
     "#b{flex-basis:100px}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 50, 10}}}},
    {"a min-width above the item's share keeps it and the row overflows",
     two,
     "#f{display:flex;width:300px} #f>div{flex-basis:200px;height:10px} #a{min-width:250px}",
     {{"a", {0, 0, 250, 10}}, {"b", {250, 0, 150, 10}}}},
    {"the basis of a content-box item includes its padding and border",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px;padding:0 5px;border-width:2px}",
     {{"a", {0, 0, 64, 14}}, {"b", {64, 0, 64, 14}}}},
    {"the basis of a border-box item is its width",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px;padding:0 "
     "5px;box-sizing:border-box}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}}},
    {"a border-box item never shrinks below its padding",
     two,
     "#f{display:flex;width:10px} #f>div{width:50px;height:10px;padding:0 "
     "20px;box-sizing:border-box}",
     {{"a", {0, 0, 40, 10}}, {"b", {40, 0, 40, 10}}}},
    {"a percentage basis resolves against the row's width",
     two,
     "#f{display:flex;width:400px} #f>div{height:10px} #a{flex-basis:25%} #b{width:50%}",
     {{"a", {0, 0, 100, 10}}, {"b", {100, 0, 200, 10}}}},

    {"flex 1 1 0 shares the whole line by grow",
     two,
     "#f{display:flex;width:300px} #f>div{height:10px} #a{flex:1 1 0} #b{flex:2 1 0px}",
     {{"a", {0, 0, 100, 10}}, {"b", {100, 0, 200, 10}}}},
    {"grow shares the free space beyond the bases",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px;flex-grow:1}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"flex auto grows and flex none does not",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px} #a{flex:auto} #b{flex:none}",
     {{"a", {0, 0, 250, 10}}, {"b", {250, 0, 50, 10}}}},
    {"flex-grow is read before flex",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px} #a{flex:1;flex-grow:0} "
     "#b{flex:1}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 250, 10}}}},
    {"negative and unparsable grow factors are zero",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px} #a{flex-grow:-1} #b{flex:grow}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}}},
    {"flex-basis is read before the flex basis and the width",
     two,
     "#f{display:flex;width:300px} #f>div{height:10px} #a{flex:0 0 80px;flex-basis:40px;width:10px}"
     " #b{flex:0 0 80px;width:10px}",
     {{"a", {0, 0, 40, 10}}, {"b", {40, 0, 80, 10}}}},
    {"grow shares what margins and the gap leave",
     two,
     "#f{display:flex;width:300px;gap:10px} #f>div{height:10px;flex:1 1 0;margin:0 5px}",
     {{"a", {5, 0, 135, 10}}, {"b", {160, 0, 135, 10}}}},
    {"margins take space between items",
     two,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px;margin:0 10px}",
     {{"a", {10, 0, 50, 10}}, {"b", {80, 0, 50, 10}}}},

    {"wrap-reverse puts the last line on top",
     two,
     "#f{display:flex;flex-wrap:wrap-reverse;width:300px} #f>div{width:200px} #a{height:10px}"
     " #b{height:20px}",
     {{"b", {0, 0, 200, 20}}, {"a", {0, 20, 200, 10}}, {"f", {0, 0, 300, 30}}}},
    {"wrap-reverse keeps the order inside a line",
     R"(<div id="f"><div id="a"></div><div id="b"></div><div id="c"></div></div>)",
     "#f{display:flex;flex-wrap:wrap-reverse;width:300px} #f>div{width:100px;height:10px} "
     "#f>#c{width:250px}",
     {{"c", {0, 0, 250, 10}}, {"a", {0, 10, 100, 10}}, {"b", {100, 10, 100, 10}}}},
    {"flex-direction row-reverse is a row in document order",
     two,
     "#f{display:flex;flex-direction:row-reverse;width:300px} #f>div{width:50px;height:10px}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}}},
    {"inline-flex is a row too",
     R"(<div><span id="f"><div id="a"></div><div id="b"></div></span></div>)",
     "#f{display:inline-flex} #f>div{width:50px;height:10px}",
     {{"f", {0, 0, 100, 10}}, {"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}}},
    {"inline-flex with column direction is normal flow with inline children",
     R"(<div id="f"><span id="a"></span><span id="b"></span></div>)",
     "#f{display:inline-flex;flex-direction:column;gap:10px} "
     "#f>span{display:inline-block;width:50px;height:10px}",
     {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}}},
    {"flex with column direction stacks its children with the gap",
     R"(<div id="f"><span id="a"></span><span id="b"></span></div>)",
     "#f{display:flex;flex-direction:column;gap:10px;width:300px} "
     "#f>span{display:inline-block;width:50px;height:10px}",
     {{"a", {0, 0, 50, 10}}, {"b", {0, 20, 50, 10}}, {"f", {0, 0, 300, 40}}}},
    {"hidden and positioned children are no items",
     R"(<div id="f"><div id="a"></div><div hidden></div><div style="display:none"></div>)"
     R"(<div id="p"></div><!-- note --><div id="b"></div></div>)",
     "#f{display:flex;width:300px;justify-content:space-between} #f>div{width:50px;height:10px}"
     " #p{position:absolute;top:50px}",
     {{"a", {0, 0, 50, 10}}, {"b", {250, 0, 50, 10}}, {"p", {0, 50, 50, 10}}}},
    {"a visibility hidden item keeps its place",
     three,
     "#f{display:flex;width:300px} #f>div{width:50px;height:10px} #b{visibility:hidden}",
     {{"a", {0, 0, 50, 10}}, {"c", {100, 0, 50, 10}}}},

    {"an empty flex row is as high as its padding, whatever its gap",
     R"(<div id="f"> </div>)",
     "#f{display:flex;flex-wrap:wrap;gap:10px;justify-content:space-around;padding:5px;align-items:"
     "center}",
     {{"f", {0, 0, 1000, 10}}}},
    {"an empty grid is as high as its padding",
     R"(<div id="f"><!-- nothing --></div>)",
     "#f{display:grid;grid-template-columns:repeat(3,1fr);gap:10px;padding:5px;align-items:center}",
     {{"f", {0, 0, 1000, 10}}}},
    {"an empty centred grid is its min-height",
     R"(<div id="f"></div>)",
     "#f{display:grid;min-height:50px;padding:5px;align-items:center}",
     {{"f", {0, 0, 1000, 60}}}},

    {"a flex row inside a grid cell",
     R"(<div id="g"><div id="f"><div id="a"></div><div id="b"></div></div><div id="z"></div></div>)",
     "#g{display:grid;grid-template-columns:1fr 1fr;width:400px} "
     "#f{display:flex;justify-content:end}"
     " #f>div{width:50px;height:10px}",
     {{"f", {0, 0, 200, 10}},
      {"a", {100, 0, 50, 10}},
      {"b", {150, 0, 50, 10}},
      {"z", {200, 0, 200, 0}}}},
    {"a grid as a flex item",
     R"(<div id="f"><div id="g"><div id="p"></div><div id="q"></div></div><div id="a"></div></div>)",
     "#f{display:flex;width:400px} #g{display:grid;grid-template-columns:1fr 1fr;flex:1 1 0}"
     " #g>div{height:10px} #a{width:100px;height:5px}",
     {{"g", {0, 0, 300, 10}},
      {"p", {0, 0, 150, 10}},
      {"q", {150, 0, 150, 10}},
      {"a", {300, 0, 100, 5}}}},
};

// The leading :: is needed because tavnor::layout has a testing namespace of its own, which would
// be found first. Tests made from the table run in the suite Cases/FlexRow, while the plain
// TEST(FlexRow, ...) tests below belong to FlexRow. The two therefore do not mix fixture classes,
// but a filter on "FlexRow.*" misses the table. A plain test here cannot be called Boxes, since
// both macros would generate the same class name.
class FlexRow : public ::testing::TestWithParam<Case> {};
TEST_P(FlexRow, Boxes) {
    expect_boxes(GetParam());
}
// Each array element becomes a separate test, so a failure in one row does not stop the next.
// Without the naming function the rows would be numbered, and inserting one would rename those
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, FlexRow, ::testing::ValuesIn(flex_cases),
                         [](const auto& info) { return case_name(info.param.name); });

// Five items in a container g, enough to fill more than one row with two or three columns. With
// two columns the items pair up as a b, c d and e, so e is alone in the third row; with three, d
// opens the second row.
const char* const five = R"(<div id="g"><div id="a"></div><div id="b"></div><div id="c"></div>)"
                         R"(<div id="d"></div><div id="e"></div></div>)";
// A 300 px grid of 10 px high items with the template appended.
const std::string columns =
    "#g{display:grid;width:300px} #g>div{height:10px} #g{grid-template-columns:";

// Positive fr lists divide the width by weight: 1fr 2fr in 300 gives 100 and 200. Gaps come off
// first: 1fr 1fr with a 20 px gap leaves 280, so tracks are 140 wide and b starts at 160. The
// second row starts at 10 + 20 = 30, and three rows with two gaps make the grid 70 high. The rows
// with 100px 1fr, 25% 75%, -1fr 2fr and 0fr 0fr expect 150 and 150 instead. A repeat count that
// cannot be used shows as one 300 px column, with b below a at y 10.
const Case grid_cases[] = {
    {"one column by default",
     five,
     "#g{display:grid;width:300px} #g>div{height:10px}",
     {{"a", {0, 0, 300, 10}}, {"b", {0, 10, 300, 10}}, {"g", {0, 0, 300, 50}}}},
    {"repeat(3, 1fr) gives three equal tracks",
     five,
     columns + "repeat(3, 1fr)}",
     {{"a", {0, 0, 100, 10}},
      {"b", {100, 0, 100, 10}},
      {"c", {200, 0, 100, 10}},
      {"d", {0, 10, 100, 10}}}},
    {"1fr 2fr gives tracks in ratio 1 to 2",
     five,
     columns + "1fr 2fr}",
     {{"a", {0, 0, 100, 10}}, {"b", {100, 0, 200, 10}}, {"c", {0, 10, 100, 10}}}},
    {"a fixed track and an fr track are equal",
     five,
     columns + "100px 1fr}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"percentage tracks are equal",
     five,
     columns + "25% 75%}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"fr tracks share what the gaps leave",
     five,
     columns + "1fr 1fr;gap:20px}",
     {{"a", {0, 0, 140, 10}},
      {"b", {160, 0, 140, 10}},
      {"c", {0, 30, 140, 10}},
      {"g", {0, 0, 300, 70}}}},
    {"the fifth item of a two-column grid starts row three",
     five,
     columns + "repeat(2, 1fr)}",
     {{"e", {0, 20, 150, 10}}, {"g", {0, 0, 300, 30}}}},
    {"a row is as tall as its tallest item",
     five,
     columns + "1fr 1fr} #g>#b{height:30px}",
     {{"c", {0, 30, 150, 10}}, {"g", {0, 0, 300, 50}}}},
    {"negative fr values give equal tracks",
     five,
     columns + "-1fr 2fr}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"zero fr values give equal tracks",
     five,
     columns + "0fr 0fr}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"a repeat count that is no number gives one column",
     five,
     columns + "repeat(auto-fill, 100px)}",
     {{"b", {0, 10, 300, 10}}}},
    {"a repeat count of zero gives one column",
     five,
     columns + "repeat(0, 1fr)}",
     {{"b", {0, 10, 300, 10}}}},
    {"a repeat count past the integers gives one column",
     five,
     columns + "repeat(99999999999999999999999, 1fr)}",
     {{"b", {0, 10, 300, 10}}}},
    {"a fr template shorter than the count gives equal tracks",
     five,
     columns + "repeat(2, 1fr 3fr)}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"grid items take the track width whatever their own",
     five,
     columns + "1fr 1fr} #a{width:20px}",
     {{"a", {0, 0, 150, 10}}}},
    {"grid items are never placed by grid-column",
     five,
     columns + "1fr 1fr} #a{grid-column:2}",
     {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 150, 10}}}},
    {"a grid with align-items center and a min-height centres its items",
     R"(<div id="g"><div id="a"></div><div id="b"></div></div>)",
     "#g{display:grid;grid-template-columns:1fr 1fr;width:300px;min-height:100px;padding:10px;"
     "align-items:center} #a{height:20px} #b{height:40px}",
     {{"a", {10, 40, 150, 20}}, {"b", {160, 30, 150, 40}}, {"g", {0, 0, 320, 120}}}},
    {"a centred grid centres every row by the last row's height",
     five,
     columns + "1fr 1fr;align-items:center} #g>#a{height:40px} #g>#b{height:20px}",
     {{"a", {0, -15, 150, 40}},
      {"b", {150, -5, 150, 20}},
      {"c", {0, 40, 150, 10}},
      {"e", {0, 50, 150, 10}},
      {"g", {0, 0, 300, 60}}}},
    {"align-items end has no effect in a grid",
     five,
     columns + "1fr 1fr;align-items:end} #g>#a{height:40px}",
     {{"b", {150, 0, 150, 10}}}},
};

// Shares its name with the plain Grid test below in the same way as FlexRow does: the table runs
// as Cases/Grid and the single test as Grid.
class Grid : public ::testing::TestWithParam<Case> {};
TEST_P(Grid, Boxes) {
    expect_boxes(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Cases, Grid, ::testing::ValuesIn(grid_cases),
                         [](const auto& info) { return case_name(info.param.name); });

// Checks the upper limit on columns by arithmetic: 640 px over 64 tracks is 10 px each, so i63
// ends the first row at x 630 and i64 opens the second. If all 100 tracks were kept, an item would
// be 6.4 px wide and all 66 would fit in one row.
TEST(Grid, RepeatOfAHundredGivesSixtyFourColumns) {
    std::string items;
    // Two items more than one full row, with ids i0 to i65, so that the wrap to the second row can
    // be seen.
    for (int i = 0; i < 66; ++i) items += "<div id=\"i" + std::to_string(i) + "\"></div>";
    // The case is built in place because its markup is generated. The first field stays empty, as
    // case_name is not used for it.
    expect_boxes({"",
                  "<div id=\"g\">" + items + "</div>",
                  "#g{display:grid;width:640px;grid-template-columns:repeat(100, 1fr)}"
                  " #g>div{height:10px}",
                  {{"i0", {0, 0, 10, 10}}, {"i63", {630, 0, 10, 10}}, {"i64", {0, 10, 10, 10}}}});
}

// Items without a width have their natural width as basis: text, inline boxes.
TEST(FlexRow, SingleNumberFlexSharesTheFreeSpaceBeyondNaturalWidths) {
    // The spans touch, with no white space between them, so no text other than the three words
    // takes up width in the row.
    const testing::TestPage p =
        page(R"(<html><body><div id="f"><span id="a">one</span><span id="b">three</span>)"
             R"(<span id="c">x</span></div></body></html>)",
             "body{margin:0} #f{display:flex;width:300px} #f>span{flex:1}");
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_TRUE(scene);
    // What is left of the 300 px after the three natural widths, divided equally because each item
    // has the same grow factor. This is what separates a lone "flex:1" from "flex:1 1 0" in the
    // table: with a zero basis all three items would be 100 px wide whatever their text. The sum
    // is a float, so dividing by 3 does not truncate.
    const float share = (300 - advance("one") - advance("three") - advance("x")) / 3;
    const BoxNode* a = box_of(*scene, p.by_id("a"));
    const BoxNode* b = box_of(*scene, p.by_id("b"));
    const BoxNode* c = box_of(*scene, p.by_id("c"));
    EXPECT_FLOAT_EQ(a->rect.width, advance("one") + share);
    // The second item starts exactly where the first ends, since there is neither a gap nor a
    // margin.
    EXPECT_FLOAT_EQ(b->rect.x, a->rect.width);
    EXPECT_FLOAT_EQ(b->rect.width, advance("three") + share);
    EXPECT_FLOAT_EQ(c->rect.width, advance("x") + share);
    // The three items together must use up the row. The end of the last one is a sum of several
    // rounded floats, so it gets a tolerance of 0.001 rather than the few units in the last place
    // that EXPECT_FLOAT_EQ allows.
    EXPECT_NEAR(c->rect.x + c->rect.width, 300, 1e-3);
}

TEST(FlexRow, TextChildrenAreItemsAndShrinkToTheirLongestWord) {
    // Two text items and a wide box in a narrow row: the texts keep their longest
    // word (min_inline) and wrap inside their items; each next item starts where
    // the previous item's box ends.
    const testing::TestPage p = page(
        R"(<html><body><div id="f">alpha beta<div id="w"></div>gamma delta</div></body></html>)",
        "body{margin:0} #f{display:flex;width:200px} #w{width:1000px;height:5px}");
    const std::expected<Scene, Error> scene = lay_out(p);
    ASSERT_TRUE(scene);
    // Text has no element id to look up, so the pieces are read from the draw commands. The checks
    // below rely on those coming in document order: the two lines of the first text, then the two
    // of the second.
    std::vector<render::Command::Text> texts;
    for (const render::Command& command : scene->commands) {
        // A command holds one of several operations; get_if gives null for the others, which skips
        // them.
        if (const auto* t = std::get_if<render::Command::Text>(&command.op)) texts.push_back(*t);
    }
    // Four pieces mean that both texts broke once. This has to be an ASSERT, since the lines below
    // index into the vector.
    ASSERT_EQ(texts.size(), 4u) << dump(*scene);
    // A line broken by text() keeps the space that ended its last piece.
    EXPECT_EQ(texts[0].text, "alpha ");
    EXPECT_EQ(texts[1].text, "beta");
    EXPECT_FLOAT_EQ(texts[0].x, 0);
    // Only the order is checked, that the second word is lower than the first, not the height of a
    // line.
    EXPECT_GT(texts[1].y, texts[0].y);
    const BoxNode* w = box_of(*scene, p.by_id("w"));
    ASSERT_NE(w, nullptr);
    // The first item is as wide as "alpha " with its space, not just the word, so the box starts
    // after that space.
    EXPECT_FLOAT_EQ(w->rect.x, advance("alpha "));
    // The box shrank by the same scale, far below its basis and the row.
    EXPECT_LT(w->rect.width, 200);
    EXPECT_EQ(texts[2].text, "gamma ");
    // The second text follows the box directly. Its x is derived from the measured box rather than
    // written as a number, because the box's shrunk width depends on the font's advances.
    EXPECT_FLOAT_EQ(texts[2].x, w->rect.x + w->rect.width);
}

}  // namespace
}  // namespace tavnor::layout
