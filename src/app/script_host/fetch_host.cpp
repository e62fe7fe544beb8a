#include "app/script_host/fetch_host.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "app/runtime.h"
#include "app/script_host/fetch_send.h"

namespace tavnor::app::script_host {

namespace asio = boost::asio;

// Where the tasks run: a strand of the runtime, or a context of the host's own that
// the page's thread runs inside poll and settle (tests and tools without a runtime).
struct FetchHost::Executor {
    std::unique_ptr<asio::io_context> own;
    net::Executor executor;
};

// One running task: what it works for, and its stop switch.
struct FetchHost::Task {
    asio::cancellation_signal signal;  // emitted only where the task runs
    std::atomic<bool> stopped{false};  // set before the signal: a late result is dropped
    std::variant<std::uint32_t, std::string> work;  // a fetch id, or a module URL
};

// Results crossing from the tasks to the page's thread.
struct FetchHost::Inbox {
    struct Arrival {
        std::shared_ptr<Task> task;            // null for an answer given without a task
        std::optional<Completion> completion;  // empty: the task threw
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Arrival> arrivals;
    bool closed = false;   // the host is gone: results are dropped
    std::size_t live = 0;  // tasks not yet ended, delivered or not
};

namespace {

net::Task<std::optional<Completion>> fetch_work(url::Url page, net::Transport transport,
                                                js::FetchRequest request) {
    auto result =
        co_await send_within(std::move(page), std::move(transport), std::move(request.url));
    co_return Completion{Completion::Fetch{request.id, std::move(result)}};
}

net::Task<std::optional<Completion>> graph_work(std::string url, net::Task<BundleResult> load) {
    auto result = co_await std::move(load);
    co_return Completion{Completion::Graph{std::move(url), std::move(result)}};
}

}  // namespace

FetchHost::FetchHost(url::Url page_url, net::Transport transport)
    : page_url_(std::move(page_url)),
      transport_(std::move(transport)),
      executor_(std::make_unique<Executor>()),
      inbox_(std::make_shared<Inbox>()) {
    if (Runtime* runtime = Runtime::current()) {
        executor_->executor = asio::make_strand(runtime->context());
    } else {
        executor_->own = std::make_unique<asio::io_context>(1);
        executor_->executor = executor_->own->get_executor();
    }
}

FetchHost::~FetchHost() {
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->closed = true;
        inbox_->arrivals.clear();
    }
    stop_all();
    if (executor_->own) {
        // The stopped tasks unwind on this thread; their transfers end with them.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        executor_->own->restart();
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(inbox_->mutex);
                if (inbox_->live == 0) break;
            }
            executor_->own->run_one_until(end);
        }
    }
}

void FetchHost::enqueue(js::Engine& engine) {
    for (js::FetchRequest& request : take_fetches(engine)) spawn_fetch(std::move(request));

    for (js::ImportRequest& request : take_imports(engine)) {
        // A referrer that is not an absolute URL counts as none: the page's URL is the base.
        std::optional<url::Url> referrer;
        if (request.referrer) {
            if (auto parsed = url::parse(*request.referrer)) referrer = std::move(*parsed);
        }
        auto module =
            resolve_module(page_url_, referrer ? *referrer : page_url_, request.specifier);
        if (!module) {
            answer_import(request.id, std::unexpected(std::move(module.error())));
            continue;
        }
        std::string key = module->href();
        if (auto waiting = pending_imports_.find(key); waiting != pending_imports_.end()) {
            waiting->second.push_back(request.id);
        } else if (pending_imports_.size() >= max_graph_loads) {
            answer_import(request.id, std::unexpected(std::string(import_concurrency_limit)));
        } else {
            pending_imports_.emplace(key, std::vector<std::uint32_t>{request.id});
            spawn_graph(*module);
        }
    }
}

void FetchHost::spawn_fetch(js::FetchRequest request) {
    auto task = std::make_shared<Task>();
    task->work = request.id;
    launch(std::move(task), fetch_work(page_url_, transport_, std::move(request)));
}

void FetchHost::spawn_graph(const url::Url& module) {
    auto task = std::make_shared<Task>();
    std::string url = module.href();
    task->work = url;
    // The task copies what it needs of the page's module state now (a recorded failure
    // answers at once, without fetching); evaluation waits for the page's thread.
    auto load = import_graph(modules_, transport_, page_url_, module);
    launch(std::move(task), graph_work(std::move(url), std::move(load)));
}

void FetchHost::launch(std::shared_ptr<Task> task, net::Task<std::optional<Completion>> work) {
    tasks_.push_back(task);
    {
        std::lock_guard lock(inbox_->mutex);
        ++inbox_->live;
    }
    auto done = [inbox = inbox_, task](std::exception_ptr error,
                                       std::optional<Completion> completion) {
        std::lock_guard lock(inbox->mutex);
        --inbox->live;
        if (inbox->closed) return;
        inbox->arrivals.push_back({task, error ? std::nullopt : std::move(completion)});
        inbox->arrived.notify_all();
    };
    asio::co_spawn(executor_->executor, std::move(work),
                   asio::bind_cancellation_slot(task->signal.slot(), std::move(done)));
}

void FetchHost::answer_import(std::uint32_t id, js::ImportResult result) {
    std::lock_guard lock(inbox_->mutex);
    inbox_->arrivals.push_back({nullptr, Completion{Completion::Import{id, std::move(result)}}});
}

void FetchHost::stop_all() {
    for (const auto& task : tasks_) {
        task->stopped = true;
        if (executor_->own) {
            task->signal.emit(asio::cancellation_type::terminal);
        } else {
            // The signal is not thread-safe: it is emitted where the task runs.
            asio::post(executor_->executor,
                       [task] { task->signal.emit(asio::cancellation_type::terminal); });
        }
        // A stopped load no longer holds its place; its waiting imports stay pending.
        if (auto* url = std::get_if<std::string>(&task->work)) pending_imports_.erase(*url);
    }
    tasks_.clear();
}

bool FetchHost::deliver_arrived(js::Engine& engine, dom::Document& document) {
    std::deque<Inbox::Arrival> arrivals;
    {
        std::lock_guard lock(inbox_->mutex);
        arrivals.swap(inbox_->arrivals);
    }
    bool delivered = false;
    for (Inbox::Arrival& arrival : arrivals) {
        if (arrival.task) {
            auto found = std::find(tasks_.begin(), tasks_.end(), arrival.task);
            if (found == tasks_.end() || arrival.task->stopped)
                continue;  // stopped: never delivered
            tasks_.erase(found);
        }
        finish(engine, document, arrival.task, std::move(arrival.completion));
        delivered = true;
    }
    return delivered;
}

void FetchHost::finish(js::Engine& engine, dom::Document& document,
                       const std::shared_ptr<Task>& task, std::optional<Completion> completion) {
    if (!completion) {
        // The task threw. Its promise (or every import waiting on its module) would
        // otherwise wait for ever and keep its place taken: it fails instead.
        if (auto* id = std::get_if<std::uint32_t>(&task->work)) {
            completion =
                Completion{Completion::Fetch{*id, std::unexpected(std::string(task_failed))}};
        } else {
            completion = Completion{Completion::Graph{std::get<std::string>(task->work),
                                                      std::unexpected(std::string(task_failed))}};
        }
    }
    complete(engine, document, std::move(*completion));
}

void FetchHost::complete(js::Engine& engine, dom::Document& document, Completion completion) {
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Completion::Fetch>) {
                deliver_fetch(engine, c.id, std::move(c.result));
            } else if constexpr (std::is_same_v<T, Completion::Import>) {
                deliver_import(modules_.registry, engine, c.id, std::move(c.result));
            } else {
                std::vector<std::uint32_t> waiting;
                if (auto found = pending_imports_.find(c.url); found != pending_imports_.end()) {
                    waiting = std::move(found->second);
                    pending_imports_.erase(found);
                }
                // One evaluation of the bundle; every waiting import gets its result.
                js::ImportResult result = c.result
                                              ? evaluate(modules_, engine, document, *c.result)
                                              : js::ImportResult(std::unexpected(c.result.error()));
                for (std::uint32_t id : waiting)
                    deliver_import(modules_.registry, engine, id, result);
            }
        },
        completion.value);
    run_jobs(engine, document);
}

bool FetchHost::poll(js::Engine& engine, dom::Document& document) {
    enqueue(engine);
    if (executor_->own) {
        executor_->own->restart();
        executor_->own->poll();
    }
    if (!deliver_arrived(engine, document)) return false;
    enqueue(engine);
    return true;
}

void FetchHost::settle(js::Engine& engine, dom::Document& document,
                       std::chrono::milliseconds limit) {
    enqueue(engine);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        bool ready = false;
        {
            std::unique_lock lock(inbox_->mutex);
            if (tasks_.empty() && inbox_->arrivals.empty()) break;
            if (!executor_->own) {
                ready = inbox_->arrived.wait_until(lock, deadline,
                                                   [&] { return !inbox_->arrivals.empty(); });
            }
        }
        if (executor_->own) {
            executor_->own->restart();
            while (std::chrono::steady_clock::now() < deadline) {
                {
                    std::lock_guard lock(inbox_->mutex);
                    if (!inbox_->arrivals.empty()) break;
                }
                if (executor_->own->run_one_until(deadline) == 0) executor_->own->restart();
            }
            std::lock_guard lock(inbox_->mutex);
            ready = !inbox_->arrivals.empty();
        }
        if (!ready) break;
        deliver_arrived(engine, document);
        enqueue(engine);
    }
    stop_all();
}

net::Task<std::expected<std::string, std::string>> FetchHost::load_module(
    js::Engine& engine, dom::Document& document, ModuleInput input,
    std::chrono::steady_clock::time_point deadline) {
    return script_host::load_module(modules_, engine, document, transport_, page_url_,
                                    std::move(input), deadline);
}

}  // namespace tavnor::app::script_host
