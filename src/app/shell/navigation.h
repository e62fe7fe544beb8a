// A tab's navigation in progress and the tab operations of the address bar, history
// and tab strip. A navigation runs on a runtime worker; the window loop polls the
// active tab's result once a pass, never blocking.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/navigate.h"

namespace tavnor::shell {

struct Browser;
struct Tab;

inline constexpr const char* loading_message = "Загрузка…";
inline constexpr const char* interrupted_message = "Загрузка прервана";

// The receiving end of one navigation's result. Dropping it abandons the navigation:
// a result sent later is discarded with its page.
class Pending {
  public:
    struct Channel;
    using Result = std::expected<app::Navigation, std::string>;

    // Starts navigate(address) on the current runtime (inline when there is none).
    static std::unique_ptr<Pending> start(std::string address);
    ~Pending();

    // Nothing yet; the result; or nothing ever (the task ended without sending), as
    // the interrupted message.
    std::optional<Result> poll();

  private:
    explicit Pending(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
    std::shared_ptr<Channel> channel_;
};

// Tab::navigate: drops the running navigation, records the history entry when `add`,
// shows `address` and starts loading it (the start page for an empty address).
void navigate_tab(Tab& tab, std::string address, bool add);

// Applies a finished navigation of the active tab; true when one was applied.
bool complete_navigation(Tab& tab);

void go_back(Tab& tab);
void go_forward(Tab& tab);
void reload(Tab& tab);

void new_tab(Browser& browser);
void close_tab(Browser& browser, std::size_t index);
void select_tab(Browser& browser, std::size_t index);

}  // namespace tavnor::shell
