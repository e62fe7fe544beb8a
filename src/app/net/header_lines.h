// Reading a response's header section line by line, as the HTTP client hands the lines
// over: a status line starts a new response (an interim one or the next of a redirect
// chain), a blank line ends the section, anything else is a field or its continuation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavnor::app::net {

struct Header {
    std::string name;   // as sent
    std::string value;  // surrounding spaces and tabs removed
};

enum class HeaderLine { Status, End, Field };

// Adds `line` (its line break may still be on it) to `fields`, clearing them at a
// status line; lines without a colon are ignored as fields.
HeaderLine add_header_line(std::vector<Header>& fields, std::string_view line);

}  // namespace tavnor::app::net
