// The built-in user-agent style sheet, as text. The page pipeline and tavnor-dump
// parse it with sheet_limits as the first sheet of every page.
#pragma once

#include <string_view>

namespace tavnor::css {

std::string_view user_agent_sheet();

}  // namespace tavnor::css
