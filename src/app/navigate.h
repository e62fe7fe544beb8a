// Navigation: turns an address into a loaded page, reading a local file for
// "file:///" addresses and fetching the page over HTTP(S) otherwise. Runs as a task on
// the runtime; the first page of the command line is awaited by the main thread, every
// later one runs as a NavigationTask of its tab.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/net/http_driver.h"

namespace tavnor::app {

class Page;

inline constexpr const char* invalid_path = "Некорректный путь";
inline constexpr const char* http_only = "Введите адрес HTTP или HTTPS";

struct Navigation {
    std::string address;  // the final address, as the URL layer writes it
    std::unique_ptr<Page> page;
};

using NavigationResult = std::expected<Navigation, std::string>;

// The page at `address`, or the message for the user. Must run on a strand.
net::Task<NavigationResult> navigate(std::string address);

// navigate() run to its end on the current runtime (or on the calling thread without
// one), waited for by the caller.
NavigationResult navigate_and_wait(std::string_view address);

// One navigation running on the runtime. `done` receives its result (nothing when the
// task ended without one) on a runtime thread, unless the handle was dropped first;
// dropping the handle aborts the navigation: its transfers stop at once and its
// partial page is discarded.
class NavigationTask {
  public:
    using Done = std::function<void(std::optional<NavigationResult>)>;
    static std::unique_ptr<NavigationTask> start(std::string address, Done done);
    ~NavigationTask();
    NavigationTask(const NavigationTask&) = delete;
    NavigationTask& operator=(const NavigationTask&) = delete;

    struct State;

  private:
    explicit NavigationTask(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace tavnor::app
