// tavnor-dump's --loaded mode: the page as the whole page pipeline leaves it (its
// scripts run), read from a local file or fetched from an http(s) address, for the
// tree, style and layout dumps.
#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "app/page.h"

namespace tavnor::dump {

// The loaded page, or the exit status after "#failed MESSAGE" was printed.
std::expected<std::unique_ptr<app::Page>, int> load_page(std::string_view command,
                                                         std::string_view target);

int loaded_tree(std::span<const std::string_view> args);
int loaded_style(std::span<const std::string_view> args);
int loaded_layout(std::span<const std::string_view> args);

}  // namespace tavnor::dump
