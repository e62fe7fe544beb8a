/*
 * Decides which addresses a page may load from and runs its GET requests, including the redirect
 * loop. The loopback status of the page is settled once, when the transport is created, and kept
 * in the resolver filter. Each round of get then vets the current URL, sends one request with an
 * address check attached, screens the answer and either returns it or moves on to the redirect
 * target. Because the loop handles redirects itself, every hop passes the same checks as the first
 * address.
 */
#include "app/net/transport.h"

#include <boost/asio/use_awaitable.hpp>

#include "url/origin.h"

namespace tavnor::app::net {

namespace {

bool loopback_host(const url::Url& url) {
    const auto& host = url.host_record();
    if (!host) return false;
    if (host->kind == url::HostKind::Domain) return is_localhost_name(host->serialized);
    auto address = IpAddress::of_host(*host);
    return address && loopback_address(*address);
}

// The check applied to every address a connection to `url`'s host is about to use. IP
// literals have been vetted before the request (or are the page's own origin); named
// hosts go through the resolver filter whether same-origin or not.
AddressCheck address_check_for(const url::Url& url, const ResourceDns& dns) {
    const auto& host = url.host_record();
    if (!host || host->kind != url::HostKind::Domain) return {};
    // The filter and the host name are captured by copy, so the check does not depend on the URL
    // object, which get overwrites on a redirect.
    return [dns, name = host->serialized](const IpAddress& address) {
        return dns.allows(name, address);
    };
}

}  // namespace

bool valid_http(const url::Url& url) {
    return (url.scheme() == "http" || url.scheme() == "https") && url.host_record().has_value() &&
           url.host_record()->kind != url::HostKind::Empty && url.username().empty() &&
           url.password().empty();
}

bool can_load(const url::Url& page, const url::Url& target) {
    if (!valid_http(page) || !valid_http(target)) return false;
    return page.scheme() != "https" || target.scheme() == "https";
}

bool visible_ascii(std::string_view text) {
    for (char c : text) {
        // As unsigned, a byte such as 0xC3 is 195 and fails the upper bound whether or not char is
        // signed. Empty text passes.
        auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return false;
    }
    return true;
}

bool cors_allowed(const Response& response, std::string_view page_origin) {
    auto values = response.values("Access-Control-Allow-Origin");
    // Two fields are refused even when they are identical; the test also guarantees that front()
    // has an element.
    if (values.size() != 1) return false;
    std::string_view value = values.front();
    if (!visible_ascii(value)) return false;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value == page_origin || value == "*";
}

std::expected<Transport, std::string> Transport::create(const url::Url& page) {
    auto pool = Pool::create();
    if (!pool) return std::unexpected(std::string("could not build the HTTP client"));
    return Transport(std::move(pool), loopback_host(page));
}

std::expected<Transport, std::string> Transport::create_with_names(const url::Url& page,
                                                                   std::vector<std::string> names) {
    auto transport = create(page);
    // The names are set only on success; a failure from create is passed on unchanged.
    if (transport) transport->names_ = std::move(names);
    return transport;
}

// Both URLs are taken by value so that they live in the coroutine across its suspensions. The
// transport itself is read again in each round, so it must outlive the task.
Task<std::expected<Reply, std::string>> Transport::get(url::Url page, url::Url target, Cors cors,
                                                       Redirects redirects) const {
    const url::Origin page_origin = page.origin();
    const url::Origin starting_origin = target.origin();
    bool cross_origin = page_origin != starting_origin;
    const std::string page_origin_text = page_origin.serialize();
    url::Url current = std::move(target);

    for (int attempts = 1;; ++attempts) {
        if (!can_load(page, current)) co_return std::unexpected(std::string(url_blocked));
        if (cross_origin) {
            // can_load has just established that a host exists, so it can be dereferenced here.
            if (auto literal = IpAddress::of_host(*current.host_record())) {
                bool allowed =
                    public_address(*literal) || (loopback_page() && loopback_address(*literal));
                if (!allowed) co_return std::unexpected(std::string(address_blocked));
            }
        }
        current.set_fragment(std::nullopt);
        Request request;
        request.url = current.href();
        request.timeout_ms = request_time_limit_ms;
        request.pool = pool_;
        request.address_check = address_check_for(current, dns_);
        request.resolve = names_;
        // Worked out anew in each round, since a redirect may have turned a same-origin request
        // into a cross-origin one.
        bool checked = cross_origin && cors == Cors::Checked;
        if (checked) request.headers.push_back("Origin: " + page_origin_text);

        Transfer transfer = Transfer::start(std::move(request));
        auto head = co_await transfer.response();
        if (!head) co_return std::unexpected(std::string(network_error));
        // Runs before the status is looked at, so a redirect answer must pass it too before its
        // Location is followed.
        if (checked && !cors_allowed(*head, page_origin_text))
            co_return std::unexpected(std::string(cors_blocked));

        long status = head->status;
        bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        auto location = head->value("Location");
        // A redirect status without a Location counts as the final answer, as does a status
        // outside the five, such as 304.
        if (!redirect || !location) co_return Reply{std::move(*head), std::move(transfer)};

        if (!visible_ascii(*location)) co_return std::unexpected(std::string(invalid_redirect));
        auto next = url::parse(*location, current);
        if (!next) co_return std::unexpected(std::string(invalid_redirect));
        current = std::move(*next);
        // Compared with the origin of the first target, not that of the page.
        if (redirects == Redirects::SameOrigin && current.origin() != starting_origin) {
            co_return std::unexpected(std::string(redirect_blocked));
        }
        // Never reset: after going from the page's origin to another and back, the request is
        // still treated as cross-origin.
        if (page_origin != current.origin()) cross_origin = true;
        // With a limit of 5, a redirect in the fifth answer ends here, while an ordinary fifth
        // answer has already been returned. A malformed fifth Location is reported as invalid
        // instead.
        if (attempts >= max_requests_per_get)
            co_return std::unexpected(std::string(redirect_limit));
        // The redirect's own body is not wanted: dropping its transfer ends it.
    }
}

}  // namespace tavnor::app::net
