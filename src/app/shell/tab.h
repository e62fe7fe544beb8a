// One browsing context: the address it shows, its own history, the page it holds and
// the status message above it. A tab without a page shows the start page.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/navigation.h"

namespace tavnor::app {
class Page;
}

namespace tavnor::shell {

struct Tab {
    std::unique_ptr<Pending> pending;  // the navigation in progress, if any
    std::string address;               // empty for the start page
    std::vector<std::string> history;  // oldest first; "" stands for the start page
    std::size_t history_index = 0;
    std::string message;              // status or error text; empty when there is none
    std::shared_ptr<app::Page> page;  // the loaded page, if any
    float scroll = 0;
};

}  // namespace tavnor::shell
