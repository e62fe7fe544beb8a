// The commands of the browser chrome and the keyboard. The chrome ties one to every
// clickable rectangle it draws; the window loop hit-tests those rectangles and applies
// the action it finds. Also the key of the hover highlight (activity.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace tavnor::shell {

namespace action {
struct SelectTab {
    std::size_t tab;
    bool operator==(const SelectTab&) const = default;
};
struct CloseTab {
    std::size_t tab;
    bool operator==(const CloseTab&) const = default;
};
struct NewTab {
    bool operator==(const NewTab&) const = default;
};
struct Back {
    bool operator==(const Back&) const = default;
};
struct Forward {
    bool operator==(const Forward&) const = default;
};
struct Reload {
    bool operator==(const Reload&) const = default;
};
struct Home {
    bool operator==(const Home&) const = default;
};
struct AddressBar {
    bool operator==(const AddressBar&) const = default;
};
struct StartSearch {
    bool operator==(const StartSearch&) const = default;
};
struct FocusAddress {
    bool operator==(const FocusAddress&) const = default;
};
struct ToggleMenu {
    std::uint8_t menu;
    bool operator==(const ToggleMenu&) const = default;
};
struct CloseMenu {
    bool operator==(const CloseMenu&) const = default;
};
struct MenuPanel {
    bool operator==(const MenuPanel&) const = default;
};
struct SetSearchEngine {
    std::uint8_t engine;
    bool operator==(const SetSearchEngine&) const = default;
};
struct ToggleAnimations {
    bool operator==(const ToggleAnimations&) const = default;
};
struct ToggleLanguage {
    bool operator==(const ToggleLanguage&) const = default;
};
struct Open {
    std::string address;
    bool operator==(const Open&) const = default;
};
struct ToggleBookmark {
    bool operator==(const ToggleBookmark&) const = default;
};
struct ShowBookmarks {
    bool operator==(const ShowBookmarks&) const = default;
};
struct ShowHistory {
    bool operator==(const ShowHistory&) const = default;
};
}  // namespace action

// In declared order: the variant index is the action's number. Two actions are equal
// when their variants and payloads are equal (std::variant's operator==).
using Action =
    std::variant<action::SelectTab, action::CloseTab, action::NewTab, action::Back, action::Forward,
                 action::Reload, action::Home, action::AddressBar, action::StartSearch,
                 action::FocusAddress, action::ToggleMenu, action::CloseMenu, action::MenuPanel,
                 action::SetSearchEngine, action::ToggleAnimations, action::ToggleLanguage,
                 action::Open, action::ToggleBookmark, action::ShowBookmarks, action::ShowHistory>;

// Menu numbers of ToggleMenu and of the browser's open menu.
enum class Menu : std::uint8_t { Bookmarks = 0, History = 1, SearchEngine = 2, Settings = 3 };

}  // namespace tavnor::shell
