// Images in layout: the size of an img from its picture, its width and height
// attributes and its styles, the Image command that draws the shared picture, and the
// alternative text that stands in for a missing one.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

using testing::box_of;
using testing::page;

// Every byte of the frame is 255, four bytes to a pixel. The size is widened to std::size_t before
// multiplying, so the product is not cut to 32 bits. Layout receives the result as a shared
// pointer to const, which lets a test check that the very same frame comes back in the draw
// command.
std::shared_ptr<const render::Frame> picture(std::uint32_t width, std::uint32_t height) {
    auto frame = std::make_shared<render::Frame>();
    frame->width = width;
    frame->height = height;
    frame->pixels.assign(std::size_t{width} * height * 4, 255);
    return frame;
}

// The raw pointers lead into the scene held beside them. They are good only while that scene lives
// and its lists stay as they are, and a copy of a Laid would still point into the original's
// scene.
struct Laid {
    Scene scene;
    const BoxNode* box = nullptr;  // the img's
    std::vector<const render::Command::Image*> images;
    std::vector<const render::Command::Text*> texts;
};

// Lays out the page with the picture (when given) entered for the element "i".
Laid lay_out(const testing::TestPage& p, const ImageMap& images) {
    // Goes to layout_with_images directly, because the support library's lay_out() passes an empty
    // image map.
    std::expected<Scene, Error> scene =
        layout_with_images(p.document, p.styles, testing::renderer(), p.width, p.height, images);
    EXPECT_TRUE(scene) << "layout failed";
    // A failed layout leaves an empty scene, so the box is null and both lists are empty; the
    // tests check the box before they read it. The scene is moved in before any pointer is taken,
    // so the pointers below refer to its final home.
    Laid laid{scene ? std::move(*scene) : Scene{}, nullptr, {}, {}};
    laid.box = box_of(laid.scene, p.by_id("i"));
    // Commands are gathered in scene order, so texts.back() is the last text drawn.
    for (const render::Command& c : laid.scene.commands) {
        if (const auto* image = std::get_if<render::Command::Image>(&c.op))
            laid.images.push_back(image);
        if (const auto* text = std::get_if<render::Command::Text>(&c.op))
            laid.texts.push_back(text);
    }
    return laid;
}

// One row of the table: the inputs, then the content box they must give. Rows that say nothing
// about the container get 600, wide enough that the default max-width does not narrow a 400 wide
// picture.
struct SizeCase {
    const char* name;
    const char* img;  // the img element's attributes after id="i"
    const char* css;
    std::uint32_t picture_width, picture_height;
    float width, height;  // the content box laid out
    float container = 600;
};

// Most rows start from a 400 x 200 picture, a ratio of 2:1. In a 300 wide container the default
// cap gives 300, and 300 / 2 = 150. With width=10 height=20 the ratio becomes 1:2, so a CSS width
// of 200 gives a height of 400. A lone max-height does not narrow the image: it stays 400 wide and
// is cut to 50 high. Where height='100px' is not a plain number it is dropped, and width=100 takes
// its height of 50 from the picture.
const SizeCase size_cases[] = {
    {"natural size", "", "", 400, 200, 400, 200},
    {"the default max-width is the container", "", "", 400, 200, 300, 150, 300},
    {"max-width lets it overflow", "", "#i{max-width:1000px}", 400, 200, 400, 200, 300},
    {"max-width narrows it", "", "#i{max-width:100px}", 400, 200, 100, 50},
    {"width attribute keeps the ratio", "width=100", "", 400, 200, 100, 50},
    {"both attributes define the ratio", "width=100 height=100", "", 400, 200, 100, 100},
    {"height attribute alone", "height=50", "", 400, 200, 100, 50},
    {"percent width attribute", "width='50%'", "", 400, 200, 300, 150},
    {"attributes that are not plain numbers leave the natural ratio", "width=100 height='100px'",
     "", 400, 200, 100, 50},
    {"CSS width auto is no width", "height=50", "#i{width:auto}", 400, 200, 100, 50},
    {"CSS width percent", "", "#i{width:50%}", 400, 200, 300, 150},
    {"CSS width beats the width attribute", "width=50", "#i{width:200px}", 400, 200, 200, 100},
    {"CSS width ignores the height attribute", "height=30", "#i{width:200px}", 400, 200, 200, 100},
    {"CSS width with the attributes' ratio", "width=10 height=20", "#i{width:200px}", 400, 200, 200,
     400},
    {"CSS height alone", "", "#i{height:40px}", 400, 200, 80, 40},
    {"CSS height beats the height attribute", "height=10", "#i{height:40px}", 400, 200, 80, 40},
    {"CSS width and height", "", "#i{width:50px;height:70px}", 400, 200, 50, 70},
    {"max-height", "", "#i{max-height:50px}", 400, 200, 400, 50},
    {"a tall picture", "width=30", "", 10, 40, 30, 120},
};

class ImageSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizes, LaidOut) {
    const SizeCase& c = GetParam();
    // The div sets the width that percentages and the default max-width work from: 50% of 600 is
    // 300. The row's attributes go straight into the tag, so they carry their own quotes where
    // needed.
    const std::string markup =
        "<body><div style='width:" + std::to_string(static_cast<int>(c.container)) +
        "px'><img id=i " + c.img + "></div></body>";
    const testing::TestPage p = page(markup, std::string("body{margin:0}") + c.css, 800, 600);
    // The map must stay alive and unchanged until the pointer comparison below, which reads its
    // single entry again as the expected frame.
    ImageMap images{{p.by_id("i"), picture(c.picture_width, c.picture_height)}};
    const Laid laid = lay_out(p, images);
    ASSERT_NE(laid.box, nullptr);
    EXPECT_FLOAT_EQ(laid.box->content.width, c.width);
    EXPECT_FLOAT_EQ(laid.box->content.height, c.height);
    ASSERT_EQ(laid.images.size(), 1u);
    // The command draws the page's own pixmap, not a copy, into the content box.
    EXPECT_EQ(laid.images[0]->image.get(), images.begin()->second.get());
    EXPECT_EQ(laid.images[0]->rect, laid.box->content);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageSizes, ::testing::ValuesIn(size_cases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so spaces and punctuation are dropped: "max-width narrows
                             // it" becomes "maxwidthnarrowsit". Rows must therefore still differ
                             // once only letters and digits are left.
                             std::string name;
                             for (const char* s = info.param.name; *s; ++s) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // values other than EOF, which a plain char can hold.
                                 if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                             }
                             return name;
                         });

TEST(ImageLayout, InlinePlacementKeepsTheRatio) {
    const testing::TestPage p =
        page("<body><p>before <img id=i> after</p></body>", "body{margin:0}", 800, 600);
    const Laid laid = lay_out(p, {{p.by_id("i"), picture(120, 60)}});
    ASSERT_NE(laid.box, nullptr);
    // With no body margin the line starts at 0, so a positive x can only come from the text before
    // the image.
    EXPECT_GT(laid.box->content.x, 0.0f);  // after the first word
    EXPECT_FLOAT_EQ(laid.box->content.width, 120);
    EXPECT_FLOAT_EQ(laid.box->content.height, 60);
    ASSERT_EQ(laid.images.size(), 1u);
    EXPECT_FLOAT_EQ(laid.images[0]->rect.height, 60);
}

TEST(ImageLayout, ChildrenOfAnImgAreNeverLaidOut) {
    testing::TestPage p = page("<body><img id=i></body>", "body{margin:0}", 800, 600);
    // The parser never nests in an img; a script could.
    const dom::NodeId img = p.by_id("i");
    ASSERT_TRUE(p.document.append_new_text(img, "hidden words"));
    // The styles were computed before the text node existed, so they are computed again for the
    // changed tree.
    testing::restyle(p, "body{margin:0}");
    const Laid laid = lay_out(p, {{img, picture(10, 10)}});
    // The text must leave no Text command behind, while the picture is still drawn once.
    EXPECT_TRUE(laid.texts.empty());
    EXPECT_EQ(laid.images.size(), 1u);
}

TEST(AltText, StandsInForAMissingPicture) {
    const testing::TestPage p = page("<body><img id=i alt='picture here'></body>",
                                     "body{margin:0;font-size:20px}", 800, 600);
    const Laid laid = lay_out(p, {});
    ASSERT_NE(laid.box, nullptr);
    // With no width from attributes or styles, the box is exactly as wide as its text at the
    // styled 20px.
    EXPECT_FLOAT_EQ(laid.box->content.width, testing::advance("picture here", 20));
    EXPECT_FLOAT_EQ(laid.box->content.height, 26);  // 1.3 x the font size
    ASSERT_EQ(laid.texts.size(), 1u);
    EXPECT_EQ(laid.texts[0]->text, "picture here");
    EXPECT_FLOAT_EQ(laid.texts[0]->x, laid.box->content.x);
    EXPECT_TRUE(laid.images.empty());
}

// Covers no alt, an empty alt and a zero width attribute. The img still gets a box, so lookups by
// node work, but the box is 0 x 0 and draws nothing.
TEST(AltText, WithoutItAMissingPictureTakesNoSpace) {
    for (const char* img : {"<img id=i>", "<img id=i alt=''>", "<img id=i width=0>"}) {
        const testing::TestPage p =
            page(std::string("<body>") + img + "</body>", "body{margin:0}", 800, 600);
        const Laid laid = lay_out(p, {});
        ASSERT_NE(laid.box, nullptr) << img;
        EXPECT_FLOAT_EQ(laid.box->rect.width, 0) << img;
        EXPECT_FLOAT_EQ(laid.box->rect.height, 0) << img;
        EXPECT_TRUE(laid.texts.empty()) << img;
    }
}

TEST(AltText, WrapsInsideTheImageWidth) {
    const testing::TestPage p =
        page("<body><img id=i alt='a rather long description of a picture'></body>",
             "body{margin:0} #i{width:100px;display:block}", 800, 600);
    const Laid laid = lay_out(p, {});
    ASSERT_NE(laid.box, nullptr);
    EXPECT_FLOAT_EQ(laid.box->content.width, 100);
    // Fewer than three runs would mean the text had hardly wrapped, and the width check below
    // would prove little.
    ASSERT_GE(laid.texts.size(), 3u);
    for (const render::Command::Text* t : laid.texts) {
        // A run may keep the space at which its line broke. That space may hang past the edge, so
        // it is trimmed before the words are measured at the default 16px.
        std::string line = t->text;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        EXPECT_LE(testing::advance(line, 16), 100.0f) << line;
    }
    // The height is not set, so it must grow with the lines: the box has to reach at least one
    // font size, 16px, below the y of the last run.
    EXPECT_GE(laid.box->content.height, laid.texts.back()->y + 16 - laid.box->content.y);
}

TEST(AltText, TheAttributesSizeAMissingPicture) {
    // The attributes give the box its size; the text is drawn inside it.
    const testing::TestPage p =
        page("<body><img id=i alt='x' width=80 height=40></body>", "body{margin:0}", 800, 600);
    const Laid laid = lay_out(p, {});
    ASSERT_NE(laid.box, nullptr);
    // A single x at 16px is narrower than 80 and its line is lower than 40, so these numbers
    // cannot come from the text.
    EXPECT_FLOAT_EQ(laid.box->content.width, 80);
    EXPECT_FLOAT_EQ(laid.box->content.height, 40);
    EXPECT_EQ(laid.texts.size(), 1u);
}

}  // namespace
}  // namespace tavnor::layout
