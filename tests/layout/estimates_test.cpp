// The width estimates: intrinsic (natural one-line width) and min_inline (the
// narrowest width the words allow), asked of the engine directly.
#include <gtest/gtest.h>

#include <string>

#include "layout/engine.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::advance;

struct Estimates {
    testing::TestPage page;
    ImageMap images;
    Engine engine;

    Estimates(const std::string& markup, const std::string& css)
        : page(testing::page("<html><body>" + markup + "</body></html>", css)),
          engine(page.document, page.styles, testing::renderer(), page.width, page.height, images) {
    }

    float intrinsic(const char* id) { return *engine.intrinsic(page.by_id(id), 16, 3); }
    float min_inline(const char* id, float available = 1000) {
        return *engine.min_inline(page.by_id(id), available, 3);
    }
};

TEST(Intrinsic, NaturalWidthOnOneLine) {
    Estimates e(
        R"(<span id="plain">hello   world</span><span id="padded">hi</span>)"
        R"(<span id="sized">long text here</span><div id="row"><span>a</span><span style="display:none">x</span>)"
        R"(<span>b</span><span style="position:absolute">zzz</span></div>)"
        R"(<select id="s"><option>first option</option><option selected>B</option></select>)"
        R"(<span id="long">)" +
            std::string(400, 'w') + "</span>",
        "#padded{padding:0 10px} #sized{width:50px} #row{gap:5px}"
        " option{display:block} select{padding:0}");
    EXPECT_FLOAT_EQ(e.intrinsic("plain"), advance("hello world"));  // white space collapses
    EXPECT_FLOAT_EQ(e.intrinsic("padded"), advance("hi") + 20);
    EXPECT_FLOAT_EQ(e.intrinsic("sized"), 50);
    // Hidden and positioned children do not count, nor do they take a gap.
    EXPECT_FLOAT_EQ(e.intrinsic("row"), advance("a") + advance("b") + 5);
    EXPECT_FLOAT_EQ(e.intrinsic("s"), advance("B"));  // only the option shown
    EXPECT_FLOAT_EQ(e.intrinsic("long"), 800);        // never wider than the viewport
}

TEST(MinInline, NarrowestWidthWithoutBreakingWords) {
    Estimates e(
        R"(<span id="words">a wonderful day</span><span id="nowrap">a wonderful day</span>)"
        R"(<div id="row"><span>aa</span><span>bbbb</span></div>)"
        R"(<div id="column"><span>aa</span><span>bbbb</span></div>)"
        R"(<div id="wrapping"><span>aa</span><span>bbbb</span></div>)",
        "#nowrap{white-space:nowrap} #row{display:flex;padding:0 3px}"
        " #column{display:flex;flex-direction:column} #wrapping{display:flex;flex-wrap:wrap}");
    EXPECT_FLOAT_EQ(e.min_inline("words"), advance("wonderful"));
    EXPECT_FLOAT_EQ(e.min_inline("nowrap"), advance("a wonderful day"));
    // A single-line flex row needs all its items side by side, plus its padding.
    EXPECT_FLOAT_EQ(e.min_inline("row"), advance("aa") + advance("bbbb") + 6);
    EXPECT_FLOAT_EQ(e.min_inline("row", 10), 10 + 6);  // capped before the padding
    EXPECT_FLOAT_EQ(e.min_inline("column"), advance("bbbb"));
    EXPECT_FLOAT_EQ(e.min_inline("wrapping"), advance("bbbb"));
}

TEST(Estimates, DepthLimitAndStaleHandles) {
    Estimates e(R"(<span id="s">x</span>)", "");
    EXPECT_EQ(to_string(e.engine.intrinsic(e.page.by_id("s"), 16, 129).error()), "Limit");
    EXPECT_EQ(to_string(e.engine.min_inline(e.page.by_id("s"), 100, 129).error()), "Limit");
    const dom::NodeId stale{e.page.document.identity(), 999'999, 0};
    EXPECT_EQ(to_string(e.engine.intrinsic(stale, 16, 0).error()), "Dom(InvalidId)");
    EXPECT_EQ(to_string(e.engine.min_inline(stale, 100, 0).error()), "Dom(InvalidId)");
}

}  // namespace
}  // namespace tavnor::layout
