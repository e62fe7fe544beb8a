// Tabs, history and the address field through the actions the chrome and keyboard
// produce. Navigations run inline here (no runtime), so each finishes at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/input.h"
#include "app/shell/navigation.h"
#include "app/shell/startup.h"

namespace tavnor::shell {
namespace {

namespace fs = std::filesystem;

// Each test starts with one empty tab and three small pages on disk. The tests send actions and
// then look directly at the browser's fields.
class Tabs : public ::testing::Test {
  protected:
    void SetUp() override {
        // The name holds only the process id, so tests in one process reuse it in turn; TearDown
        // empties it between them.
        dir_ = fs::temp_directory_path() / ("tavnor-tabs-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Settings saved by menu actions land here, never in the user's own folder.
        setenv("APPDATA", dir_.c_str(), 1);
        for (const char* name : {"a", "b", "c"}) {
            // The title equals the file name, which lets a test tell from the loaded page which
            // file was shown.
            std::ofstream(dir_ / (std::string(name) + ".html")) << "<title>" << name << "</title>";
        }
        auto started = start_browser(Tab{}, std::nullopt);
        ASSERT_TRUE(started.has_value());
        // The browser is made here and not with the fixture, so browser() and tab() may be used
        // only once SetUp has succeeded.
        browser_.emplace(std::move(*started));
    }
    void TearDown() override {
        unsetenv("APPDATA");
        fs::remove_all(dir_);
    }

    std::string address(const char* name) const {
        return "file://" + (dir_ / (std::string(name) + ".html")).string();
    }
    Browser& browser() { return *browser_; }
    // Looks up the active tab at each call, because actions can add, close or switch tabs between
    // two uses.
    Tab& tab() { return browser_->active_tab(); }
    // Open only starts the navigation; complete_navigation brings its result into the tab. Checks
    // on the page need both steps.
    void open(const char* name) {
        apply_action(browser(), action::Open{address(name)});
        complete_navigation(tab());
    }

    fs::path dir_;
    std::optional<Browser> browser_;
};

TEST_F(Tabs, HistoryFromTheStartPage) {
    open("a");
    EXPECT_EQ(tab().history, (std::vector<std::string>{"", address("a")}));
    EXPECT_EQ(tab().history_index, 1u);
    EXPECT_TRUE(tab().page);
    EXPECT_EQ(browser().address_text, address("a"));
    EXPECT_FALSE(browser().address_focus);

    open("b");
    apply_action(browser(), action::Back{});
    complete_navigation(tab());
    EXPECT_EQ(tab().address, address("a"));
    // Back left the index at 1 in {"", a, b}, so opening c drops b and takes its place at index 2.
    open("c");  // cuts the forward entry
    EXPECT_EQ(tab().history, (std::vector<std::string>{"", address("a"), address("c")}));

    apply_action(browser(), action::Forward{});  // at the last entry: nothing
    EXPECT_EQ(tab().history_index, 2u);
    // The index goes 2, 1, 0 and then stays at 0. No completion follows, yet the start page is
    // already in place when the checks run.
    for (int i = 0; i < 3; ++i) apply_action(browser(), action::Back{});
    EXPECT_EQ(tab().history_index, 0u);  // Back on the first entry reloads it
    EXPECT_EQ(tab().address, "");
    EXPECT_FALSE(tab().page);
    EXPECT_TRUE(browser().address_focus);
}

TEST_F(Tabs, FailuresAndSupersededNavigations) {
    apply_action(browser(), action::Open{"file://" + (dir_ / "missing.html").string()});
    complete_navigation(tab());
    EXPECT_EQ(tab().message, "Ожидается обычный файл");
    EXPECT_FALSE(tab().page);

    // Only the second of two navigations is ever shown.
    navigate_tab(tab(), address("a"), true);
    // Starting b before a is completed replaces the pending navigation. One completion then shows
    // b, and the next returns false because a was dropped, not queued.
    navigate_tab(tab(), address("b"), true);
    complete_navigation(tab());
    EXPECT_EQ(tab().address, address("b"));
    EXPECT_EQ(tab().page->title(), "b");
    EXPECT_FALSE(complete_navigation(tab()));
}

TEST_F(Tabs, NewAndClosedTabs) {
    // With the tab from SetUp this asks for 21 tabs; requests beyond max_tabs add nothing and
    // leave the last tab active.
    for (int i = 0; i < 20; ++i) apply_action(browser(), action::NewTab{});
    EXPECT_EQ(browser().tabs.size(), max_tabs);
    EXPECT_EQ(browser().active, max_tabs - 1);

    apply_action(browser(), action::CloseTab{max_tabs - 1});  // the active last tab
    EXPECT_EQ(browser().active, max_tabs - 2);
    apply_action(browser(), action::SelectTab{5});
    // Removing tab 2 shifts the later ones left by one, so the active index must go from 5 to 4 to
    // stay on the same tab.
    apply_action(browser(), action::CloseTab{2});  // before the active one
    EXPECT_EQ(browser().active, 4u);
    while (browser().tabs.size() > 1) apply_action(browser(), action::CloseTab{0});
    open("a");
    apply_action(browser(), action::CloseTab{0});  // the only tab: a fresh one replaces it
    ASSERT_EQ(browser().tabs.size(), 1u);
    EXPECT_EQ(tab().address, "");
    // The history is truly empty here; the "" entry for the start page is seen only after a page
    // has been opened from it.
    EXPECT_TRUE(tab().history.empty());
}

TEST_F(Tabs, AddressFieldTyping) {
    browser().address_focus = false;
    type_character(browser(), U'x');
    EXPECT_EQ(browser().address_text, "");  // not focused: nothing

    apply_action(browser(), action::FocusAddress{});
    // The newline, U+007F and U+0085 are control characters and are dropped; the other three are
    // stored as UTF-8.
    for (char32_t c : {U'a', U'\n', U'\x7f', U'\x85', U'ж', U'😀'}) type_character(browser(), c);
    EXPECT_EQ(browser().address_text, "aж😀");
    // Erasing takes a whole character, not a byte: four bytes for the emoji here, then two for the
    // Cyrillic letter.
    erase_character(browser());
    EXPECT_EQ(browser().address_text, "aж");
    erase_character(browser());
    EXPECT_EQ(browser().address_text, "a");

    // The limit counts bytes. With one byte left, the two-byte letter is refused whole, and the
    // one-byte z still fits.
    browser().address_text = std::string(max_address_bytes - 1, 'q');
    type_character(browser(), U'ж');  // two bytes would pass the limit
    type_character(browser(), U'z');
    EXPECT_EQ(browser().address_text.size(), max_address_bytes);
    EXPECT_EQ(browser().address_text.back(), 'z');
}

TEST_F(Tabs, MenusAndBookmarks) {
    apply_action(browser(), action::ToggleMenu{2});
    EXPECT_EQ(browser().open_menu, Menu::SearchEngine);
    // Choosing an entry also closes the menu it came from.
    apply_action(browser(), action::SetSearchEngine{1});
    EXPECT_EQ(browser().preferences.search_engine, 1);
    EXPECT_FALSE(browser().open_menu.has_value());

    // Even when nothing can be added, the action opens the bookmarks menu.
    apply_action(browser(), action::ToggleBookmark{});  // the start page is not bookmarked
    EXPECT_TRUE(browser().bookmarks.empty());
    EXPECT_EQ(browser().open_menu, Menu::Bookmarks);
    open("a");
    apply_action(browser(), action::ToggleBookmark{});
    EXPECT_EQ(browser().bookmarks, (std::vector<std::string>{address("a")}));
    apply_action(browser(), action::ToggleBookmark{});
    EXPECT_TRUE(browser().bookmarks.empty());

    apply_action(browser(), action::ToggleMenu{3});
    // The same number a second time closes the menu that the first toggle opened.
    apply_action(browser(), action::ToggleMenu{3});
    EXPECT_FALSE(browser().open_menu.has_value());
}

}  // namespace
}  // namespace tavnor::shell
