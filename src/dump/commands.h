// The subcommands of tavnor-dump. Each takes the arguments after its name and
// returns the process exit status; output goes to standard output.
#pragma once

#include <span>
#include <string_view>

namespace tavnor::dump {

int tree(std::span<const std::string_view> args);
int style(std::span<const std::string_view> args);
int layout(std::span<const std::string_view> args);
int script(std::span<const std::string_view> args);
int module(std::span<const std::string_view> args);

}  // namespace tavnor::dump
