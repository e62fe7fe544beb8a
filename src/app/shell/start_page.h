// The shortcut tiles of the start page: what they show and where they lead.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/product.h"
#include "app/shell/browser.h"
#include "app/shell/texts.h"

namespace tavnor::shell {

// The project's home page, opened by the last tile.
inline constexpr std::string_view project_home_page = app::home_page;

struct Shortcut {
    Texts label;  // the same text in both languages except the mail tile
    std::size_t icon;
    std::string_view address;
};

inline constexpr std::array<Shortcut, 5> shortcuts = {{
    {{"GitHub", "GitHub"}, icon_code, "https://github.com/"},
    {{"YouTube", "YouTube"}, icon_play, "https://www.youtube.com/"},
    {text::mail, icon_mail, "https://mail.google.com/"},
    {{"Wikipedia", "Wikipedia"}, icon_globe, "https://ru.wikipedia.org/"},
    {{"tavnor", "tavnor"}, icon_brand, project_home_page},
}};

}  // namespace tavnor::shell
