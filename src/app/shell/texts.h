// The interface's texts come in pairs, Russian first; the language setting picks one.
#pragma once

#include <string_view>

#include "app/shell/preferences.h"

namespace tavnor::shell {

// Holds views, not copies. The pairs below point at string literals, which live as long as the
// program; a pair built from a temporary string would dangle.
struct Texts {
    std::string_view russian;
    std::string_view english;

    std::string_view in(Language language) const {
        // Any value other than English yields Russian, so a further language would show Russian
        // until it is handled here.
        return language == Language::English ? english : russian;
    }
};

namespace text {
// Both members have the same type, so a pair written in the wrong order still compiles and shows
// the wrong language.
inline constexpr Texts page{"Страница", "Page"};
inline constexpr Texts new_tab{"Новая вкладка", "New tab"};
inline constexpr Texts placeholder{"Поиск или адрес сайта", "Search or enter an address"};
inline constexpr Texts short_placeholder{"Поиск / URL", "Search / URL"};
inline constexpr Texts bookmarks_title{"Закладки сеанса", "Session bookmarks"};
inline constexpr Texts history_title{"История вкладки", "Tab history"};
inline constexpr Texts nothing_yet{"Пока пусто", "Nothing here yet"};
inline constexpr Texts settings_title{"Настройки", "Settings"};
inline constexpr Texts engine_title{"Поиск", "Search engine"};
inline constexpr Texts engine_note{"Поисковая система", "Default search engine"};
inline constexpr Texts animations_on{"Анимации включены", "Animations on"};
inline constexpr Texts animations_off{"Анимации выключены", "Animations off"};
// Each text names its own language, so choosing by the current setting also displays that setting.
inline constexpr Texts language_row{"Язык   Русский", "Language   English"};
inline constexpr Texts save_failed{"Не удалось сохранить настройки", "Could not save settings"};
inline constexpr Texts mail{"Почта", "Mail"};
}  // namespace text

}  // namespace tavnor::shell
