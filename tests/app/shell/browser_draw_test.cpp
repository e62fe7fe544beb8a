// Browser::draw geometry and pixels: the rail, the narrow toolbar, the tab strip's
// limits, hover highlights, menus and the icons they cover, in both languages. The
// browser is the real one (fonts, artwork) with no settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/shell/palette.h"
#include "app/shell/startup.h"

namespace tavnor::shell {
namespace {

using render::Color;
using render::Frame;
using render::Rect;

// Starting a browser loads fonts and artwork, so the suite does it once and keeps the result as a
// prototype; each test then builds its own Browser around the prototype's renderer. A test changes
// the state of browser_, calls draw, and reads the pixels or the action rectangles. rect_of,
// count_of and hit look at the rectangles left by the latest draw, so they must come after it.
class BrowserDraw : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto started = start_browser(Tab{}, std::nullopt);
        ASSERT_TRUE(started.has_value()) << started.error().debug();
        prototype_ = new Browser(std::move(*started));
    }
    static void TearDownTestSuite() {
        delete prototype_;
        prototype_ = nullptr;
    }
    // A fresh start-up state for each test (the renderer is shared, not copied).
    void SetUp() override {
        // The renderer is moved out, so the prototype must not draw until TearDown has given it
        // back. Default preferences keep one test's language or open menu from reaching the next.
        browser_.emplace(std::move(prototype_->renderer), prototype_->icons, prototype_->backdrop,
                         Preferences{});
    }
    // Without this the next SetUp would take a renderer that has already been moved from.
    void TearDown() override { prototype_->renderer = std::move(browser_->renderer); }

    Frame draw(std::uint32_t width, std::uint32_t height) {
        // The time is the same for every frame of a test, so two frames differ by the state the
        // test changed and not by the moment they were drawn.
        auto frame = browser_->draw(width, height, now_);
        EXPECT_TRUE(frame.has_value()) << frame.error().debug();
        // On an error the failure is already recorded; the empty frame only lets the helper
        // return.
        return frame ? std::move(*frame) : Frame{};
    }

    std::optional<Rect> rect_of(const Action& action) const {
        // Compares the payload too, so Open with one address does not match Open with another. If
        // an action was drawn more than once, the earliest rectangle is returned.
        for (const ActionRect& r : browser_->action_rects) {
            if (r.action == action) return r.rect;
        }
        return std::nullopt;
    }
    // Counts by kind of action and ignores the payload. Callers get the index from a default-made
    // action, as in Action(action::SelectTab{}).index().
    std::size_t count_of(std::size_t variant_index) const {
        return static_cast<std::size_t>(
            std::count_if(browser_->action_rects.begin(), browser_->action_rects.end(),
                          [&](const ActionRect& r) { return r.action.index() == variant_index; }));
    }
    // The last rectangle drawn under the point wins, as the window's hit test does.
    std::optional<Action> hit(float x, float y) const {
        for (auto it = browser_->action_rects.rbegin(); it != browser_->action_rects.rend(); ++it) {
            // Left and top edges count as inside, right and bottom do not, so a point on the
            // border of two touching rectangles belongs to just one of them.
            if (x >= it->rect.x && x < it->rect.right() && y >= it->rect.y && y < it->rect.bottom())
                return it->action;
        }
        return std::nullopt;
    }

    static Color at(const Frame& frame, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = frame.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // True when the two frames hold the same pixels inside `area`.
    static bool same_pixels(const Frame& a, const Frame& b, Rect area) {
        // The casts drop fractions at both ends, so an area from 10.6 to 20.6 compares pixels 10
        // to 19. The area must lie within both frames and have no negative coordinates, which do
        // not convert to unsigned.
        for (auto y = static_cast<std::uint32_t>(area.y);
             y < static_cast<std::uint32_t>(area.bottom()); ++y) {
            for (auto x = static_cast<std::uint32_t>(area.x);
                 x < static_cast<std::uint32_t>(area.right()); ++x) {
                if (!(at(a, x, y) == at(b, x, y))) return false;
            }
        }
        return true;
    }

    static inline Browser* prototype_ = nullptr;
    std::optional<Browser> browser_;
    Activity::Clock::time_point now_ = Activity::Clock::now();
};

::testing::AssertionResult near(Color actual, Color expected) {
    // Blending may round differently from the expected value computed here, so each colour channel
    // may be off by one. Alpha has to match exactly.
    const auto off = [](int a, int b) { return std::abs(a - b) > 1; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        actual.a != expected.a) {
        return ::testing::AssertionFailure()
               << "got " << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
               << int(actual.a) << " expected " << int(expected.r) << "," << int(expected.g) << ","
               << int(expected.b) << "," << int(expected.a);
    }
    return ::testing::AssertionSuccess();
}

Color over(Color top, Color bottom) {
    const auto mix = [&](int t, int b) {
        // Adding 127 before the division rounds to the nearest value instead of down: 200 at alpha
        // 47 over 0 is 9400 / 255 = 36.9, which gives 37 and not 36.
        return static_cast<std::uint8_t>((t * top.a + b * (255 - top.a) + 127) / 255);
    };
    // The result is opaque because the bottom colour is taken to be opaque; its alpha is not used.
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
}

TEST_F(BrowserDraw, StartTabIsOpaqueChromeOverTheBackdrop) {
    const Frame frame = draw(1440, 900);
    ASSERT_EQ(frame.width, 1440u);
    ASSERT_EQ(frame.height, 900u);
    EXPECT_EQ(at(frame, 3, 3), palette::strip);
    EXPECT_EQ(at(frame, 1000, 47), palette::bar);
    EXPECT_EQ(at(frame, 25, 600), palette::strip);  // rail
    // Checks every seventh pixel in both directions, and ASSERT stops at the first bad one instead
    // of reporting thousands.
    for (std::uint32_t y = 0; y < 900; y += 7) {
        for (std::uint32_t x = 0; x < 1440; x += 7)
            ASSERT_EQ(at(frame, x, y).a, 255) << x << "," << y;
    }
    // The start page's search field sits centred in the page area, 0.44 of the way down.
    const auto field = rect_of(action::StartSearch{});
    ASSERT_TRUE(field);
    // The page area starts right of the 50 pixel rail and below 94 pixels of chrome, so it is 1390
    // × 806. The field therefore starts at x = 50 + 780 / 2 = 440 and y = 94 + 354.64 = 448.64.
    EXPECT_EQ(*field, (Rect{50 + (1390 - 610) / 2.0f, 94 + 806 * 0.44f, 610, 60}));
    EXPECT_EQ(count_of(Action(action::Open{}).index()), 5u);  // the shortcut tiles; no go button
}

TEST_F(BrowserDraw, RailFromSevenHundredPixels) {
    // The widths on either side of the limit: the rail is missing at 699 and there at 700.
    for (const std::uint32_t width : {699u, 700u}) {
        const Frame frame = draw(width, 600);
        const bool rail = width >= 700;
        const float left = rail ? 50 : 0;
        EXPECT_EQ(rect_of(action::ShowBookmarks{}).has_value(), rail) << width;
        EXPECT_EQ(rect_of(action::ShowHistory{}).has_value(), rail) << width;
        EXPECT_EQ(at(frame, 25, 500) == palette::strip, rail) << width;
        const auto field = rect_of(action::StartSearch{});
        ASSERT_TRUE(field);
        // The field is centred in what the rail leaves free, not in the window: at 700 its centre
        // is 50 + 650 / 2 = 375, at 699 it is 349.5.
        EXPECT_FLOAT_EQ(field->x + field->width / 2, left + (static_cast<float>(width) - left) / 2)
            << width;
    }
}

TEST_F(BrowserDraw, NarrowWindowHidesHomeAndShortensThePlaceholder) {
    // The address text is drawn where the placeholder is, in the same style, so a
    // frame showing a text as address equals the one showing it as placeholder there.
    const auto placeholder_reads = [&](std::uint32_t width, std::string_view expected) {
        // The address is cleared before the first frame so that the placeholder shows, and again
        // after the second so that the next call starts without typed text.
        browser_->address_text.clear();
        const Frame placeholder = draw(width, 600);
        browser_->address_text = expected;
        const Frame typed = draw(width, 600);
        browser_->address_text.clear();
        // Has to follow the same limit as the toolbar: without Home the address field starts 36
        // pixels further left. The compared strip begins 60 pixels into the field and ends 100
        // before the window edge; at width 470 that is x 182 to 370.
        const float x0 = width < 480 ? 122 : 158;
        return same_pixels(placeholder, typed,
                           {x0 + 60, 51, static_cast<float>(width) - x0 - 160, 36});
    };
    draw(470, 600);
    EXPECT_FALSE(rect_of(action::Home{}));
    EXPECT_EQ(rect_of(action::AddressBar{})->x, 122);
    EXPECT_TRUE(placeholder_reads(470, "Поиск / URL"));
    // Shows that the compared strip can tell the two texts apart; a strip that missed the text
    // would accept anything.
    EXPECT_FALSE(placeholder_reads(470, "Поиск или адрес сайта"));

    draw(480, 600);
    // 480 is the first width with Home. The button ends at 116 + 34 = 150, and the address field
    // follows after a gap of 8.
    EXPECT_EQ(rect_of(action::Home{}), (Rect{116, 52, 34, 34}));
    EXPECT_EQ(rect_of(action::AddressBar{})->x, 158);
    EXPECT_TRUE(placeholder_reads(900, "Поиск или адрес сайта"));

    browser_->preferences.language = Language::English;
    EXPECT_TRUE(placeholder_reads(470, "Search / URL"));
    EXPECT_TRUE(placeholder_reads(900, "Search or enter an address"));
}

TEST_F(BrowserDraw, TabTitlesFollowTheLanguage) {
    // The title of the one (active) tab, compared with the text drawn alone on the
    // same tab background; the region leaves out the brand icon and close button.
    const Rect title_area{84, 10, 166, 30};
    // Only the tab's address is set and no page is loaded, so the title has to come from the
    // address alone.
    const auto title_reads = [&](const std::string& address, const std::string& expected) {
        browser_->tabs[0].address = address;
        const Frame shown = draw(1000, 600);
        // Commands paint in order: strip, then the tab on it, then the text. Position, size and
        // colours must be those the browser uses, or even the right title would differ.
        const std::vector<render::Command> reference_commands = {
            render::Command::Rect{{0, 0, 1000, 44}, palette::strip, 0},
            render::Command::Rect{{50, 6, 236, 38}, palette::bar, 10},
            render::Command::Text{expected, 84, 15, 13, palette::text},
        };
        auto reference = browser_->renderer.render(1000, 600, reference_commands);
        // If the reference cannot be rendered the answer is false, so the positive check fails
        // instead of passing unnoticed.
        return reference && same_pixels(shown, *reference, title_area);
    };
    struct Case {
        Language language;
        std::string address, title;
    };
    // No address gives the new-tab title, an address without a host the general page title.
    // Otherwise the title comes from the host in lower case, without user name or port, and a long
    // host loses its end.
    const Case cases[] = {
        {Language::English, "", "New tab"},
        {Language::English, "file:///tmp/a.html", "Page"},
        {Language::Russian, "", "Новая вкладка"},
        {Language::Russian, "about:blank", "Страница"},
        {Language::Russian, "https://User@Example.ORG:8080/x", "example.org"},
        {Language::English, "https://a-very-long-host-name.example.com/", "a-very-long-host-name"},
    };
    for (const Case& c : cases) {
        browser_->preferences.language = c.language;
        EXPECT_TRUE(title_reads(c.address, c.title)) << c.title;
        // One more letter must be noticed, which proves that the title ends where expected and
        // that the area reaches past its end.
        EXPECT_FALSE(title_reads(c.address, c.title + "x")) << c.title;
    }
}

TEST_F(BrowserDraw, TwelveTabsLeaveNoRoomForANewOne) {
    browser_->tabs.resize(11);
    draw(1440, 900);
    EXPECT_EQ(count_of(Action(action::SelectTab{}).index()), 11u);
    // The tabs share the width left after 95 pixels are set aside, at most 236 each. Eleven tabs
    // get 1345 / 11 = 122.3, so the new-tab button starts at 1345 + 50 = 1395.
    const float w = std::min((1440.0f - 95) / 11, 236.0f);
    EXPECT_EQ(rect_of(action::NewTab{}), (Rect{w * 11 + 50, 7, 34, 34}));

    browser_->tabs.resize(12);
    draw(1440, 900);
    EXPECT_EQ(count_of(Action(action::SelectTab{}).index()), 12u);
    EXPECT_EQ(count_of(Action(action::CloseTab{}).index()), 12u);
    // The twelfth tab takes the button away, but the tabs still share 1345 pixels, so the last one
    // ends at 1395.
    EXPECT_FALSE(rect_of(action::NewTab{}));
    EXPECT_EQ(rect_of(action::SelectTab{11}),
              (Rect{50 + 11 * (1345.0f / 12), 6, 1345.0f / 12, 38}));
}

TEST_F(BrowserDraw, HoverHighlightReachesFortySevenAndSeventySixPressed) {
    EXPECT_EQ(Canvas::highlight_alpha(0.62f), 47);
    EXPECT_EQ(Canvas::highlight_alpha(1.0f), 76);
    // Four times 76 is 304, more than a byte holds, so the value must stop at 255 instead of
    // wrapping round to 48.
    EXPECT_EQ(Canvas::highlight_alpha(4.0f), 255);

    // With animations on, a highlight updated and drawn at the same now_ would still have no
    // strength, since easing starts from zero.
    browser_->preferences.animations = false;
    const Frame rest = draw(1440, 900);
    for (const auto& [pressed, alpha] : {std::pair{false, 47}, std::pair{true, 76}}) {
        browser_->activity.update(action::Back{}, pressed, false, now_);
        const Frame hovered = draw(1440, 900);
        Color highlight = palette::highlight;
        highlight.a = static_cast<std::uint8_t>(alpha);
        EXPECT_TRUE(near(at(hovered, 10, 69), over(highlight, palette::bar))) << alpha;
        EXPECT_TRUE(near(at(hovered, 46, 69), palette::bar)) << "Forward stays dark";
        // Everything right of x = 100 must stay as it was: a hover changes its own control and
        // nothing else there.
        EXPECT_TRUE(same_pixels(rest, hovered, {100, 0, 1340, 900}));
    }
}

TEST_F(BrowserDraw, ListMenusCoverTheIconsDrawnBeforeThem) {
    // At 700 × 500 the start page's brand mark lies under the bookmark menu's panel.
    const Frame plain = draw(700, 500);
    const Color brand = at(plain, 253, 181);
    // Makes sure the sampled pixel really lies on the mark; otherwise finding the panel's colour
    // there later would prove little.
    EXPECT_GT(brand.b, brand.g + 40) << "the violet brand mark";

    for (const Menu menu : {Menu::Bookmarks, Menu::History}) {
        browser_->open_menu = menu;
        const Frame open = draw(700, 500);
        EXPECT_EQ(at(open, 253, 181), palette::bar);
        // The panel has an action of its own, so a click on its empty part does not reach what
        // lies under it.
        EXPECT_EQ(hit(253, 181), Action(action::MenuPanel{}));
        // The panel's own close button is drawn after it, with its icon.
        const auto close = rect_of(action::CloseMenu{});
        ASSERT_TRUE(close);
        // The panel spans x 56 to 400, so the button starts at 360 and leaves 6 pixels to the
        // panel's right edge.
        EXPECT_EQ(*close, (Rect{56 + 344 - 40, 106, 34, 34}));
        EXPECT_FALSE(same_pixels(open, plain, *close));
    }
    browser_->bookmarks = {"https://a.example/", "https://b.example/"};
    browser_->open_menu = Menu::Bookmarks;
    draw(700, 500);
    // Rows are 30 pixels high and 34 apart, starting at 150. The second covers 184 to 214, so y =
    // 189 falls inside it.
    EXPECT_EQ(hit(100, 150 + 34 + 5), Action(action::Open{"https://b.example/"}));
    EXPECT_EQ(rect_of(action::Open{"https://a.example/"}), (Rect{62, 150, 332, 30}));
}

TEST_F(BrowserDraw, PanelMenusHaveOneRowPerChoice) {
    browser_->open_menu = Menu::SearchEngine;
    browser_->preferences.search_engine = 2;
    draw(1440, 900);
    EXPECT_EQ(count_of(Action(action::SetSearchEngine{}).index()), 4u);
    // Rows split the height under the header, at most 39 pixels each.
    EXPECT_EQ(rect_of(action::SetSearchEngine{3}),
              (Rect{158 + 12, 98 + 49 + 3 * 39, 308 - 24, 35}));

    browser_->open_menu = Menu::Settings;
    const Frame saved = draw(1440, 400);  // short window: the panel moves up to y 10
    const auto language = rect_of(action::ToggleLanguage{});
    ASSERT_TRUE(language);
    // The height left would give 286 / 6 = 47.7 per row, which the upper limit cuts to 39. The
    // language row, with five rows above it, then starts at y = 10 + 74 + 195 = 279 and is 35
    // high.
    const float row = std::clamp((400.0f - 10 - 74 - 30) / 6, 24.0f, 39.0f);
    EXPECT_EQ(*language, (Rect{1440 - 308 - 10 + 12, 10 + 74 + 5 * row, 308 - 24, row - 4}));
    EXPECT_TRUE(rect_of(action::ToggleAnimations{}));

    browser_->preferences.save_failed = true;
    const Frame failed = draw(1440, 400);
    // The language row ends at 314, so the note is looked for from 318 to 336.
    const float below = language->bottom() + 4;
    EXPECT_FALSE(same_pixels(saved, failed, {1122, below, 308, 18})) << "the save failure note";
    // Down to y = 314 nothing may change: the note is added below the rows without moving them.
    EXPECT_TRUE(same_pixels(saved, failed, {0, 0, 1440, below - 4}));
}

TEST_F(BrowserDraw, TypedTextOnTheStartPageOffersTheGoButton) {
    browser_->address_text = "example.org";
    browser_->address_focus = false;
    draw(1440, 900);
    // The go button already carries the finished address, so typed text is resolved while drawing:
    // a host name gets https, a plain word becomes a search with the chosen engine.
    EXPECT_TRUE(rect_of(action::Open{"https://example.org"}));
    browser_->address_text = "cats";
    browser_->preferences.search_engine = 1;
    draw(1440, 900);
    EXPECT_TRUE(rect_of(action::Open{"https://www.google.com/search?q=cats"}));
}

TEST_F(BrowserDraw, StatusLineShowsTheTabsMessage) {
    browser_->tabs[0].message = "Загрузка…";
    const Frame frame = draw(1440, 900);
    // The status line lies over the top of the page area, which begins at 94. Its colour still
    // shows at 131 and is gone at 133.
    EXPECT_EQ(at(frame, 1300, 96), palette::bar);
    EXPECT_EQ(at(frame, 1300, 131), palette::bar);
    EXPECT_NE(at(frame, 1300, 133), palette::bar);
}

TEST_F(BrowserDraw, ImpossibleSizesAreTheWindowSizeError) {
    // No width, no height, one side too long, and a frame whose sides are shorter than that but
    // whose 25 million pixels are too many together.
    for (const auto& [w, h] : {std::pair{0u, 900u}, std::pair{1440u, 0u}, std::pair{8193u, 100u},
                               std::pair{5000u, 5000u}}) {
        auto frame = browser_->draw(w, h, now_);
        ASSERT_FALSE(frame.has_value());
        EXPECT_EQ(frame.error().debug(), "\"window size\"");
    }
    // Tiny but valid sizes still draw.
    EXPECT_EQ(draw(1, 1).width, 1u);
    // Only 40 pixels high, less than the 94 the chrome takes, so the page area has no height left
    // and drawing must cope with that.
    EXPECT_EQ(draw(120, 40).height, 40u);
}

}  // namespace
}  // namespace tavnor::shell
