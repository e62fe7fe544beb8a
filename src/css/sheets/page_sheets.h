// The sheets of a parsed page as the page pipeline collects them from the markup
// alone: the user-agent sheet first, then every <style> element's sheet with its
// media attribute attached. Used by tavnor-dump and tests; the page loader, which
// also has downloaded sheets, does the same per element.
#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "css/error.h"
#include "css/syntax/syntax.h"
#include "dom/document.h"

namespace tavnor::css {

// Sheets per page, the user-agent sheet included.
inline constexpr std::size_t max_page_sheets = 64;
// Text of all the page's sheets together.
inline constexpr std::size_t max_page_sheet_bytes = 4194304;

// An error only when the built-in sheet fails to parse; <style> elements whose text
// fails, or does not fit the budget or the sheet count, are skipped.
std::expected<std::vector<Stylesheet>, Error> page_sheets(const dom::Document& document);

}  // namespace tavnor::css
