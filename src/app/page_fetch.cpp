#include "app/page_fetch.h"

#include <boost/asio/use_awaitable.hpp>
#include <cctype>
#include <string_view>

#include "app/document_file.h"
#include "url/url.h"

namespace tavnor::app {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool is_html_type(std::optional<std::string_view> content_type) {
    if (!content_type) return false;
    std::string_view type = trim(content_type->substr(0, content_type->find(';')));
    constexpr std::string_view html = "text/html";
    if (type.size() != html.size()) return false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(type[i])) != html[i]) return false;
    }
    return true;
}

}  // namespace

net::Task<std::expected<FetchedPage, std::string>> fetch_page(std::string url) {
    net::Request request;
    request.url = url;
    request.headers = {"Accept: text/html"};
    request.timeout_ms = page_fetch_timeout_ms;
    request.follow_redirects = page_fetch_max_redirects;
    // A pool of its own: the page's connections are never reused for its sub-resources,
    // which are made under the page's address policy.
    request.pool = net::Pool::create();
    net::Transfer transfer = net::Transfer::start(std::move(request));

    auto failed = [&url](const net::TransferError& error) {
        return std::unexpected("error sending request for " + url + ": " + error.message);
    };
    auto head = co_await transfer.response();
    if (!head) co_return failed(head.error());
    std::string address = head->url;
    if (auto parsed = url::parse(address)) address = parsed->href();
    // Status and type decide before any of the body is read, so a large reply of the
    // wrong kind is refused as what it is, not as too large.
    if (head->status >= 400)
        co_return std::unexpected("HTTP status " + std::to_string(head->status) + " for " +
                                  address);
    if (!is_html_type(head->value("Content-Type")))
        co_return std::unexpected(std::string(not_html));

    std::string body;
    while (true) {
        auto chunk = co_await transfer.read();
        if (!chunk) co_return failed(chunk.error());
        if (!*chunk) break;
        if ((*chunk)->size() > max_document_bytes - body.size())
            co_return std::unexpected(std::string(html_too_large));
        body += **chunk;
    }
    if (auto bad = utf8_error(body)) co_return std::unexpected(*bad);
    co_return FetchedPage{std::move(address), std::move(body)};
}

}  // namespace tavnor::app
