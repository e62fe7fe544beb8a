// Who the browser says it is: its home page (a start-page tile) and the user agent its
// requests carry, which names that page.
#pragma once

#include <string_view>

namespace tavnor::app {

inline constexpr std::string_view home_page = "https://tavnor.org/";
inline constexpr const char* user_agent = "tavnor/0.1 (+https://tavnor.org/)";

}  // namespace tavnor::app
