#include "app/script_host/fetch_send.h"

#include <algorithm>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "text/utf8.h"

namespace tavnor::app::script_host {

namespace asio = boost::asio;

namespace {

js::FetchResult failure(const char* text) {
    return std::unexpected(std::string(text));
}

}  // namespace

net::Task<js::FetchResult> send(url::Url page, net::Transport transport, std::string text) {
    auto target = url::parse(text, page);
    if (!target) co_return failure(invalid_fetch_url);
    if (!net::can_load(page, *target)) co_return failure(fetch_url_blocked);

    auto reply =
        co_await transport.get(page, *target, net::Cors::Checked, net::Redirects::SameOrigin);
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    // The status is passed on unjudged: a 404 is a fetch that worked.
    js::FetchResponse response;
    response.url = reply->head.url;
    response.status = static_cast<std::uint16_t>(std::clamp(reply->head.status, 0L, 65'535L));
    if (reply->head.content_length && *reply->head.content_length > fetch_body_limit)
        co_return failure(fetch_body_too_long);

    std::string body;
    while (true) {
        auto chunk = co_await reply->body.read();
        if (!chunk) co_return failure(fetch_network_error);
        if (!*chunk) break;
        if ((*chunk)->size() > fetch_body_limit - body.size())
            co_return failure(fetch_body_too_long);
        body += **chunk;
    }
    // Invalid sequences become U+FFFD. That can make the text longer than the bytes
    // read; the engine's own response limit then rejects it.
    response.body = text::is_valid(body) ? std::move(body) : text::repaired(body);
    co_return response;
}

net::Task<js::FetchResult> send_within(url::Url page, net::Transport transport, std::string text,
                                       std::chrono::milliseconds limit) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, limit);
    // Whichever ends first wins; the other is cancelled and awaited, so a late
    // response is stopped, never delivered.
    auto request = send(std::move(page), std::move(transport), std::move(text));
    auto first = co_await (std::move(request) || timer.async_wait(asio::use_awaitable));
    if (first.index() == 1) co_return failure(fetch_timeout);
    co_return std::move(std::get<0>(first));
}

}  // namespace tavnor::app::script_host
