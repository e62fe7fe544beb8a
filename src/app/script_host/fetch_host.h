// The application side of the script engine's fetch() and import(): one FetchHost per
// page drains the requests the page's scripts recorded, performs them as tasks on the
// runtime through the page's transport, and hands each result back on the page's own
// thread (poll, settle), draining the job queue after each. Dropping the host stops
// every task it started; their results are never delivered.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/net/transport.h"
#include "app/script_host/engine_calls.h"
#include "app/script_host/module_graph.h"
#include "dom/document.h"
#include "js/engine.h"
#include "url/url.h"

namespace tavnor::app::script_host {

inline constexpr std::size_t max_graph_loads = 8;  // distinct module URLs loading at once
inline constexpr std::chrono::milliseconds settle_time_limit{10'000};

inline constexpr const char* import_concurrency_limit = "import concurrency limit";
// The failure given to work whose task ended without a result (it threw), so that the
// script's promise and the host's bookkeeping do not wait for it for ever.
inline constexpr const char* task_failed = "script host task failed";

// The result of one task.
struct Completion {
    struct Fetch {
        std::uint32_t id = 0;
        js::FetchResult result;
    };
    struct Graph {
        std::string url;
        BundleResult result;
    };
    struct Import {
        std::uint32_t id = 0;
        js::ImportResult result;
    };
    std::variant<Fetch, Graph, Import> value;
};

class FetchHost {
  public:
    // An empty host for the page at `page_url`, sharing the page's transport. Its tasks
    // run on the current runtime; without one, on a context of its own that poll and
    // settle run on the calling thread.
    FetchHost(url::Url page_url, net::Transport transport);
    ~FetchHost();
    FetchHost(const FetchHost&) = delete;
    FetchHost& operator=(const FetchHost&) = delete;

    // Starts the work of every request the engine holds; delivers every finished
    // result without waiting. True when at least one result was delivered.
    bool poll(js::Engine& engine, dom::Document& document);
    // Takes the engine's pending fetch and import requests and starts their work.
    void enqueue(js::Engine& engine);
    // Delivers one result, then drains the job queue.
    void complete(js::Engine& engine, dom::Document& document, Completion completion);
    // Blocks until no task is left or `limit` has passed, delivering results as they
    // come; then stops whatever still runs (its promises stay pending).
    void settle(js::Engine& engine, dom::Document& document,
                std::chrono::milliseconds limit = settle_time_limit);

    // Loads and evaluates a module graph for the page's module scripts, never past
    // `deadline`: its entry's id or an error text. Runs where the page is used.
    net::Task<std::expected<std::string, std::string>> load_module(
        js::Engine& engine, dom::Document& document, ModuleInput input,
        std::chrono::steady_clock::time_point deadline =
            std::chrono::steady_clock::time_point::max());

    // Tasks started and not yet delivered or stopped.
    std::size_t running() const { return tasks_.size(); }
    const url::Url& page_url() const { return page_url_; }
    const PageModules& modules() const { return modules_; }

    struct Task;
    struct Inbox;

  private:
    void spawn_fetch(js::FetchRequest request);
    void spawn_graph(const url::Url& module);
    // Runs `work` as `task` on the host's executor; its result arrives in the inbox.
    void launch(std::shared_ptr<Task> task, net::Task<std::optional<Completion>> work);
    void answer_import(std::uint32_t id, js::ImportResult result);
    void stop_all();
    // Delivers what has arrived; true when anything was.
    bool deliver_arrived(js::Engine& engine, dom::Document& document);
    void finish(js::Engine& engine, dom::Document& document, const std::shared_ptr<Task>& task,
                std::optional<Completion> completion);

    url::Url page_url_;
    net::Transport transport_;
    struct Executor;
    std::unique_ptr<Executor> executor_;
    std::shared_ptr<Inbox> inbox_;
    std::vector<std::shared_ptr<Task>> tasks_;
    // Module URL being loaded -> the import ids waiting for it, in the order queued.
    std::map<std::string, std::vector<std::uint32_t>> pending_imports_;
    PageModules modules_;  // the registry, and what evaluated or failed on this page
};

}  // namespace tavnor::app::script_host
