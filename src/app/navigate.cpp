/*
 * Loads the page behind an address in a coroutine, and runs that coroutine either to its end for a
 * waiting caller or in the background under a handle. navigate() takes a local or a web branch,
 * and both end in load(), which builds the page. A NavigationTask shares its State with the
 * completion handler, so either may go first; the mutex guards the callback, and the cancellation
 * signal is emitted on the strand.
 */
#include "app/navigate.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cctype>
#include <mutex>

#include "app/block_on.h"
#include "app/document_file.h"
#include "app/page.h"
#include "app/page_fetch.h"
#include "app/runtime.h"
#include "url/file_path.h"
#include "url/url.h"

namespace tavnor::app {

namespace asio = boost::asio;

namespace {

// The casts matter: isspace is undefined for negative values, which the bytes of non-ASCII text
// can be as plain char.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

net::Task<NavigationResult> load(std::string address, std::string html) {
    auto page = co_await Page::load(address, std::move(html));
    if (!page) co_return std::unexpected(page.error().text());
    co_return Navigation{std::move(address), std::move(*page)};
}

}  // namespace

net::Task<NavigationResult> navigate(std::string address) {
    // A file address is recognised on the raw text: a leading space makes it a typed
    // address like any other, which then fails the scheme check below.
    if (address.starts_with("file:///")) {
        auto parsed = url::parse(address);
        if (!parsed) co_return std::unexpected(std::string(url::message(parsed.error())));
        auto path = url::file_url_to_path(*parsed);
        if (!path) co_return std::unexpected(std::string(invalid_path));
        auto text = document(*path);
        if (!text) co_return std::unexpected(text.error().text());
        co_return co_await load(parsed->href(), std::move(*text));
    }

    std::string typed(trim(address));
    if (typed.find("://") == std::string::npos) typed = "https://" + typed;
    auto parsed = url::parse(typed);
    if (!parsed) co_return std::unexpected(std::string(url::message(parsed.error())));
    bool web = parsed->scheme() == "http" || parsed->scheme() == "https";
    if (!web || !parsed->host_record()) co_return std::unexpected(std::string(http_only));

    auto fetched = co_await fetch_page(parsed->href());
    if (!fetched) co_return std::unexpected(fetched.error());
    co_return co_await load(std::move(fetched->address), std::move(fetched->html));
}

NavigationResult navigate_and_wait(std::string_view address) {
    auto result = block_on(navigate(std::string(address)));
    // An empty result means the task threw; a failure that navigate() returns itself is passed on
    // with its own message.
    if (!result) return std::unexpected(std::string("navigation failed"));
    return std::move(*result);
}

struct NavigationTask::State {
    std::mutex mutex;
    Done done;  // cleared once called or once the handle is dropped
    asio::cancellation_signal signal;
    std::optional<asio::strand<asio::io_context::executor_type>> strand;
};

std::unique_ptr<NavigationTask> NavigationTask::start(std::string address, Done done) {
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    // Moves the callback out under the lock and calls it after the unlock: a callback that drops
    // the handle runs the destructor, which takes the same mutex. A moved-from std::function has
    // no specified content, hence the explicit nullptr.
    auto finish = [state](std::exception_ptr error, NavigationResult result) {
        Done done;
        {
            std::lock_guard lock(state->mutex);
            done = std::move(state->done);
            state->done = nullptr;
        }
        if (done) done(error ? std::nullopt : std::optional<NavigationResult>(std::move(result)));
    };
    Runtime* runtime = Runtime::current();
    if (runtime == nullptr) {
        // Without a runtime the whole navigation runs here and done is called before start()
        // returns, when the caller does not hold the handle yet.
        auto result = navigate_and_wait(address);
        finish(nullptr, std::move(result));
        return std::unique_ptr<NavigationTask>(new NavigationTask(std::move(state)));
    }
    state->strand.emplace(asio::make_strand(runtime->context()));
    asio::co_spawn(*state->strand, navigate(std::move(address)),
                   asio::bind_cancellation_slot(state->signal.slot(), std::move(finish)));
    return std::unique_ptr<NavigationTask>(new NavigationTask(std::move(state)));
}

NavigationTask::~NavigationTask() {
    {
        std::lock_guard lock(state_->mutex);
        // Cleared before the abort, so the completion that the abort causes finds no callback. A
        // callback already taken out by finish may still run; nothing here waits for it.
        state_->done = nullptr;
    }
    // The signal belongs to the task's strand; the emit goes there.
    if (state_->strand) {
        // The captured copy of state_ keeps the signal alive until the emit, after the handle is
        // gone.
        asio::post(*state_->strand,
                   [state = state_] { state->signal.emit(asio::cancellation_type::terminal); });
    }
}

}  // namespace tavnor::app
