// The four search engines the user can choose from: their names in the settings file
// and menus, the short name on the toolbar chip, and the address typed searches go to.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavnor::shell {

struct SearchEngine {
    std::string_view name;        // settings file value and menu row
    std::string_view short_name;  // toolbar chip
    std::string_view search_address;
};

// Indexed by the engine number kept in the preferences.
inline constexpr std::array<SearchEngine, 4> search_engines = {{
    {"DuckDuckGo", "DDG", "https://duckduckgo.com/"},
    {"Google", "G", "https://www.google.com/search"},
    {"Bing", "B", "https://www.bing.com/search"},
    {"Brave Search", "BS", "https://search.brave.com/search"},
}};

// The engine for a stored number; anything out of range falls back to the first.
inline const SearchEngine& search_engine_at(std::uint8_t number) {
    return search_engines[number < search_engines.size() ? number : 0];
}

}  // namespace tavnor::shell
