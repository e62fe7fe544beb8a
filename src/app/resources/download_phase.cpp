#include "app/resources/download_phase.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <exception>
#include <memory>

#include "app/resources/download.h"

namespace tavnor::app::resources {

namespace asio = boost::asio;

namespace {

// What the download tasks hand back to the phase. The tasks run on the phase's own
// executor (the load's strand), so none of this needs a lock.
struct Collector {
    explicit Collector(const net::Executor& executor) : wake(executor) {}
    asio::steady_timer wake;  // the phase sleeps on it; a finished task cancels it
    std::deque<std::optional<Downloaded>> finished;
};

struct Running {
    asio::cancellation_signal signal;
    bool done = false;
};

// Stops the tasks still running when the phase ends, however it ends: at its
// deadline, or because the load itself was dropped.
struct StopUnfinished {
    std::vector<std::shared_ptr<Running>> tasks;
    ~StopUnfinished() {
        for (auto& task : tasks) {
            if (!task->done) task->signal.emit(asio::cancellation_type::terminal);
        }
    }
};

}  // namespace

net::Task<Stored> download_all(net::Transport transport, url::Url page, std::vector<Resolved> list,
                               DownloadLimits limits) {
    Stored stored;
    if (list.empty()) co_return stored;
    net::Executor executor = co_await asio::this_coro::executor;
    auto collector = std::make_shared<Collector>(executor);
    StopUnfinished running;
    const auto deadline = std::chrono::steady_clock::now() + limits.deadline;
    std::size_t next = 0, in_flight = 0, budget = limits.budget;

    while (true) {
        while (next < list.size() && in_flight < limits.in_flight) {
            auto task = std::make_shared<Running>();
            running.tasks.push_back(task);
            auto done = [collector, task](std::exception_ptr, std::optional<Downloaded> result) {
                task->done = true;
                collector->finished.push_back(std::move(result));
                collector->wake.cancel();
            };
            asio::co_spawn(executor, download(transport, page, std::move(list[next])),
                           asio::bind_cancellation_slot(task->signal.slot(), std::move(done)));
            ++next;
            ++in_flight;
        }
        while (!collector->finished.empty()) {
            std::optional<Downloaded> result = std::move(collector->finished.front());
            collector->finished.pop_front();
            --in_flight;
            if (!result || result->bytes.size() > budget) continue;
            budget -= result->bytes.size();
            stored.put(result->resource.key(), std::move(result->bytes));
        }
        if (in_flight == 0 && next == list.size()) break;
        if (next < list.size() && in_flight < limits.in_flight) continue;
        if (std::chrono::steady_clock::now() >= deadline) break;
        collector->wake.expires_at(deadline);
        co_await collector->wake.async_wait(asio::as_tuple(asio::use_awaitable));
        auto state = co_await asio::this_coro::cancellation_state;
        if (state.cancelled() != asio::cancellation_type::none) co_return Stored{};
    }
    co_return stored;
}

}  // namespace tavnor::app::resources
