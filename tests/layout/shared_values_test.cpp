// Values that many elements share (the text of one rule) are parsed once per pass
// and remembered by where their text is, and word widths are summed from advance
// tables: each element must still get its own context's answer, and a pass after
// the page changed must not see the previous one's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/engine.h"
#include "layout/scene.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::advance;
using testing::box_of;
using testing::lay_out;
using testing::page;

// More distinct contexts than are remembered, met twice, out of order.
const std::vector<int> sizes = {10, 20, 12, 30, 14, 40, 16, 50, 18, 60, 22, 10, 60, 20, 50};

// Built by append: GCC 12 warns falsely about "e" + to_string(i).
std::string element_id(std::size_t i) {
    return std::string("e").append(std::to_string(i));
}

// A failed layout is recorded as a failure but does not stop the test: the caller goes on with an
// empty Scene, so it must check for a box before using it. ASSERT_TRUE would not compile here,
// since it returns void. The message is built only on failure, so error() is never read while a
// value is present.
Scene scene_of(const testing::TestPage& p) {
    std::expected<Scene, Error> scene = lay_out(p);
    EXPECT_TRUE(scene) << to_string(scene.error());
    return scene ? std::move(*scene) : Scene{};
}

TEST(SharedValues, ResolveInEachElementsOwnContext) {
    struct Case {
        const char* name;
        const char* css;  // one rule all the measured elements share
        // The container's style for size s, and what the measured box should show.
        std::string (*container)(int s);
        // Lambdas without captures convert to plain function pointers, which lets one table hold
        // them.
        float (*measured)(const BoxNode& box);
        float (*expected)(int s);
    };
    // In four cases the container decides the answer: size 10 makes a 100px column, so a 10%
    // margin is 10px, while size 60 makes it 60px. The 7px margin is the counterpart, where every
    // column must give the same answer.
    const Case cases[] = {
        {"percent margin in columns of different widths", ".x{margin:0 0 0 10%}",
         [](int s) { return "width:" + std::to_string(s * 10) + "px"; },
         [](const BoxNode& b) { return b.rect.x; }, [](int s) { return s * 10 * 0.1f; }},
        {"em padding at different font sizes", ".x{margin:0;padding:0 0 0 1em}",
         [](int s) { return "font-size:" + std::to_string(s) + "px"; },
         [](const BoxNode& b) { return b.content.x - b.rect.x; }, [](int s) { return float(s); }},
        {"px margin in columns of different widths", ".x{margin:0 0 0 7px}",
         [](int s) { return "width:" + std::to_string(s * 10) + "px"; },
         [](const BoxNode& b) { return b.rect.x; }, [](int) { return 7.0f; }},
        {"line-height factor at different font sizes", ".x{margin:0;line-height:1.5}",
         [](int s) { return "font-size:" + std::to_string(s) + "px"; },
         [](const BoxNode& b) { return b.rect.height; }, [](int s) { return 1.5f * float(s); }},
        {"word widths at different font sizes", ".x{margin:0;display:inline-block}",
         [](int s) { return "font-size:" + std::to_string(s) + "px"; },
         [](const BoxNode& b) { return b.rect.width; },
         [](int s) { return advance("same words", float(s)); }},
    };
    // One page holds every container, so a single pass meets all the contexts with the same rule.
    for (const Case& c : cases) {
        std::string markup = "<html><body>";
        // Ids come from the index, not the size, because 10, 20, 50 and 60 occur twice and each
        // element is looked up on its own.
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            markup += "<div style=\"" + c.container(sizes[i]) + "\"><div class=\"x\" id=\"" +
                      element_id(i) + "\">same words</div></div>";
        }
        markup += "</body></html>";
        // With the body's margin gone, rect.x of a measured box is its own left margin and nothing
        // else.
        const testing::TestPage p = page(markup, std::string("body{margin:0} ") + c.css);
        const Scene scene = scene_of(p);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const BoxNode* box = box_of(scene, p.by_id(element_id(i)));
            ASSERT_NE(box, nullptr) << c.name;
            // Compared within a few float steps, as the expected products may round differently
            // from the layout's own sums.
            EXPECT_FLOAT_EQ(c.measured(*box), c.expected(sizes[i]))
                << c.name << ", size " << sizes[i];
        }
    }
}

TEST(SharedValues, TextAndBackgroundColoursFollowEachRule) {
    std::string markup = "<html><body>";
    std::string css = "body{margin:0}";
    for (int i = 0; i < 12; ++i) {
        // Twelve paragraphs use ten classes: the last two take c0 and c1 again, so rules already
        // met must give their colours a second time.
        markup += "<p class=\"c" + std::to_string(i % 10) + "\">word</p>";
        // The two decimal digits are read as hex, which agrees only below 10: "09" is 9 but "10"
        // would be 16. Rules c10 and c11 match no paragraph, so this does not show.
        const std::string blue = std::string(i < 10 ? "0" : "") + std::to_string(i);
        css += " .c" + std::to_string(i) + "{color:#0000" + blue + ";background-color:#00" + blue +
               "00}";
    }
    const testing::TestPage p = page(markup + "</body></html>", css);
    const Scene scene = scene_of(p);
    std::vector<int> texts, backgrounds;
    // Text is read by its blue part and backgrounds by their green part. A rule sets only one of
    // the two in each colour, so taking one property's value for the other would give 0.
    for (const render::Command& command : scene.commands) {
        if (const auto* t = std::get_if<render::Command::Text>(&command.op)) {
            texts.push_back(t->color.b);
        } else if (const auto* r = std::get_if<render::Command::Rect>(&command.op)) {
            if (r->color.a != 0) backgrounds.push_back(r->color.g);  // the page's own are clear
        }
    }
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(backgrounds, expected);
}

TEST(SharedValues, ASecondPassSeesTheChangedText) {
    const std::string markup = R"(<html><body><p id="p">short words here</p></body></html>)";
    testing::TestPage p = page(markup, "body{margin:0} p{margin:0;width:90px}");
    const Scene first = scene_of(p);
    // The paragraph's only child is its text node. Its id is taken now, and the node is edited in
    // place, so the second pass works on the same document.
    const dom::NodeId text = p.document.find(p.by_id("p"))->children.front();
    ASSERT_TRUE(p.document.set_text(text, "\xc3\xa9l\xc3\xa8ve much longer words than before"));
    // The sheet is the same as before, so the text is the only difference between the passes.
    testing::restyle(p, "body{margin:0} p{margin:0;width:90px}");
    const Scene second = scene_of(p);

    // A page built from the new text has no earlier pass behind it, so its scene is the reference.
    const testing::TestPage fresh = page(
        "<html><body><p id=\"p\">\xc3\xa9l\xc3\xa8ve much longer words than before</p>"
        "</body></html>",
        "body{margin:0} p{margin:0;width:90px}");
    const Scene expected = scene_of(fresh);
    ASSERT_EQ(second.commands.size(), expected.commands.size());
    for (std::size_t i = 0; i < second.commands.size(); ++i) {
        const auto* got = std::get_if<render::Command::Text>(&second.commands[i].op);
        const auto* want = std::get_if<render::Command::Text>(&expected.commands[i].op);
        // Both commands must be text or both something else; otherwise one pointer below could be
        // null.
        ASSERT_EQ(got == nullptr, want == nullptr) << i;
        if (got) {
            EXPECT_EQ(std::tie(got->text, got->x, got->y), std::tie(want->text, want->x, want->y));
        }
    }
    EXPECT_FLOAT_EQ(second.height, expected.height);
    // Shows that the change matters: if both texts gave the same height, a stale layout would be
    // harder to tell from a new one.
    EXPECT_NE(first.height, second.height);
}

// Passes on one thread share working buffers (and the previous pass's sizes);
// an engine alive meanwhile, as the width-estimate tests keep one, has its own.
TEST(SharedValues, PassesOnOneThreadKeepTheirOwnResults) {
    const testing::TestPage small = page(R"(<html><body><p>a few words</p></body></html>)");
    std::string big_markup = "<html><body>";
    for (int i = 0; i < 40; ++i) big_markup += "<div><p>more words <a>here</a> and there</p></div>";
    const testing::TestPage big = page(big_markup + "</body></html>", "p{width:120px}");
    // These first dumps are the reference. The later passes run big after big, small after big and
    // big after small, so leftovers of a larger or a smaller page would show.
    const std::string small_alone = dump(scene_of(small));
    const std::string big_alone = dump(scene_of(big));
    ASSERT_NE(small_alone, big_alone);

    EXPECT_EQ(dump(scene_of(big)), big_alone);
    EXPECT_EQ(dump(scene_of(small)), small_alone);
    {
        // Declared before the engine, so it is destroyed after it.
        const ImageMap images;
        Engine held(big.document, big.styles, testing::renderer(), big.width, big.height, images);
        // Makes the engine do real work on the big page before other passes run beside it.
        EXPECT_TRUE(held.intrinsic(big.document.root(), 16, 0));
        EXPECT_EQ(dump(scene_of(small)), small_alone);
        EXPECT_EQ(dump(scene_of(big)), big_alone);
    }
    // Runs once more after the engine is gone, so its end must leave the next pass unchanged.
    EXPECT_EQ(dump(scene_of(big)), big_alone);
}

}  // namespace
}  // namespace tavnor::layout
