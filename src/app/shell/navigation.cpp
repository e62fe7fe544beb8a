/*
 * Runs a tab's loading and keeps its history, address and page in step. navigate_tab replaces the
 * running Pending with a new one, and complete_navigation polls it and moves the outcome into the
 * tab. The task's callback and the polling side meet in the Channel, whose mutex guards the result
 * and the flags. Back, forward and reload go through navigate_tab without adding a history entry.
 */
#include "app/shell/navigation.h"

#include <mutex>

#include "app/page.h"
#include "app/runtime.h"
#include "app/shell/browser.h"

namespace tavnor::shell {

// One message, sent once by the task and taken once by the tab.
struct Pending::Channel {
    std::mutex mutex;
    std::optional<Result> result;
    bool sender_done = false;  // the task has ended, with or without sending
    bool receiver_gone = false;
    std::unique_ptr<app::NavigationTask> task;  // dropping it aborts the navigation
};

std::unique_ptr<Pending> Pending::start(std::string address) {
    auto channel = std::make_shared<Channel>();
    std::weak_ptr<Channel> weak = channel;
    auto task =
        app::NavigationTask::start(std::move(address), [weak](std::optional<Result> result) {
            auto channel = weak.lock();
            if (!channel) return;
            std::lock_guard lock(channel->mutex);
            if (!channel->receiver_gone && result) channel->result = std::move(*result);
            channel->sender_done = true;
        });
    channel->task = std::move(task);
    return std::unique_ptr<Pending>(new Pending(std::move(channel)));
}

Pending::~Pending() {
    std::optional<Result> dropped;  // a late page is destroyed outside the lock
    std::unique_ptr<app::NavigationTask> task;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->receiver_gone = true;
        dropped = std::move(channel_->result);
        // Moved out here and dropped after the mutex is released, so a callback still running can
        // take the mutex instead of deadlocking.
        task = std::move(channel_->task);
    }
    task.reset();  // stops the navigation's transfers at once
}

std::optional<Pending::Result> Pending::poll() {
    std::lock_guard lock(channel_->mutex);
    // Checked before sender_done because a task that sent a result sets both; the other order
    // would report a finished load as interrupted.
    if (channel_->result) {
        auto result = std::move(channel_->result);
        channel_->result.reset();
        return result;
    }
    if (channel_->sender_done) return Result(std::unexpected(std::string(interrupted_message)));
    return std::nullopt;
}

void navigate_tab(Tab& tab, std::string address, bool add) {
    tab.pending.reset();
    if (add) {
        // Entries ahead of the current one are discarded: from [a, b, c] at index 0, opening d
        // gives [a, d]. A tab without history first gets an empty entry, so that Back returns to
        // the start page.
        if (tab.history.size() > tab.history_index + 1) tab.history.resize(tab.history_index + 1);
        if (tab.history.empty()) tab.history.emplace_back();
        tab.history.push_back(address);
        tab.history_index = tab.history.size() - 1;
    }
    tab.address = address;
    tab.message.clear();
    tab.scroll = 0;
    tab.page.reset();
    if (tab.address.empty()) return;
    tab.message = loading_message;
    tab.pending = Pending::start(std::move(address));
}

bool complete_navigation(Tab& tab) {
    if (!tab.pending) return false;
    auto result = tab.pending->poll();
    if (!result) return false;
    tab.pending.reset();
    if (*result) {
        tab.address = (*result)->address;
        // The loaded address can differ from the requested one, so the current entry is corrected
        // in place. On failure the address stays, and reload can try it again.
        if (tab.history_index < tab.history.size()) tab.history[tab.history_index] = tab.address;
        tab.page = std::shared_ptr<app::Page>(std::move((*result)->page));
        tab.message.clear();
    } else {
        tab.message = result->error();
    }
    return true;
}

void go_back(Tab& tab) {
    std::size_t index = tab.history_index == 0 ? 0 : tab.history_index - 1;
    if (index >= tab.history.size()) return;
    tab.history_index = index;
    navigate_tab(tab, tab.history[index], false);
}

void go_forward(Tab& tab) {
    std::size_t index = tab.history_index + 1;
    if (index >= tab.history.size()) return;
    tab.history_index = index;
    navigate_tab(tab, tab.history[index], false);
}

void reload(Tab& tab) {
    navigate_tab(tab, tab.address, false);
}

void new_tab(Browser& browser) {
    if (browser.tabs.size() >= max_tabs) return;
    browser.tabs.emplace_back();
    browser.active = browser.tabs.size() - 1;
}

void close_tab(Browser& browser, std::size_t index) {
    if (index >= browser.tabs.size()) return;
    browser.tabs.erase(browser.tabs.begin() + static_cast<std::ptrdiff_t>(index));
    if (browser.tabs.empty()) browser.tabs.emplace_back();
    // Keeps the same tab active when one to its left closes: active 2 becomes 1. Closing the
    // active tab selects its right neighbour or, at the end, the new last tab.
    if (index < browser.active) --browser.active;
    browser.active = std::min(browser.active, browser.tabs.size() - 1);
}

void select_tab(Browser& browser, std::size_t index) {
    if (index < browser.tabs.size()) browser.active = index;
}

}  // namespace tavnor::shell
