// Turns what the user typed into the address bar or the start page's search field
// into the address to open: an address as typed, a host name, or a search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavnor::shell {

// `engine` is the preferences' search engine number (search_engines.h).
std::string destination(std::string_view typed, std::uint8_t engine);

}  // namespace tavnor::shell
