/*
 * Folds one raw header line at a time into the caller's field list and reports its kind; that list
 * is the only state carried between calls.
 */
#include "app/net/header_lines.h"

namespace tavnor::app::net {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

HeaderLine add_header_line(std::vector<Header>& fields, std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        fields.clear();
        return HeaderLine::Status;
    }
    // Must come before the front() call below, which needs a non-empty line.
    if (line.empty()) return HeaderLine::End;
    if ((line.front() == ' ' || line.front() == '\t') && !fields.empty()) {
        // An obsolete folded line continues the previous field, joined by one space.
        std::string_view more = trim(line);
        std::string& value = fields.back().value;
        if (!more.empty()) {
            if (!value.empty()) value += ' ';
            value += more;
        }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon only, so "Host: a:80" keeps the value "a:80".
        fields.push_back(
            {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
    }
    // Lines ignored for lacking a colon also report Field.
    return HeaderLine::Field;
}

}  // namespace tavnor::app::net
