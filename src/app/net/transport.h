// A page's HTTP client for everything the page pulls in (sheets, scripts, pictures,
// module sources, script fetches) with its network policy: which URLs may be loaded,
// which addresses reached, which cross-origin answers accepted, and the redirect loop
// the transport runs itself. One per page load, shared by that load's tasks.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/address_policy.h"
#include "app/net/http_driver.h"
#include "url/url.h"

namespace tavnor::app::net {

// The error texts of Transport::get, as callers see them.
inline constexpr const char* url_blocked = "resource URL blocked";
inline constexpr const char* network_error = "resource network error";
inline constexpr const char* cors_blocked = "CORS response blocked";
inline constexpr const char* invalid_redirect = "invalid redirect";
inline constexpr const char* redirect_blocked = "resource redirect blocked";
inline constexpr const char* redirect_limit = "resource redirect limit";

inline constexpr long request_time_limit_ms = 5'000;
inline constexpr int max_requests_per_get = 5;  // the first and four redirects

// Scheme exactly "http" or "https", a host, no user name and no password.
bool valid_http(const url::Url& url);
// Both pass valid_http, and an https page loads only https targets.
bool can_load(const url::Url& page, const url::Url& target);
// Exactly one Access-Control-Allow-Origin field, visible ASCII and tabs, equal after
// trimming to `page_origin` (case-sensitive) or to "*".
bool cors_allowed(const Response& response, std::string_view page_origin);
// Visible ASCII as header values count it (space to tilde) and tabs only.
bool visible_ascii(std::string_view text);

// Whether a cross-origin request sends Origin and needs a matching answer.
enum class Cors { Exempt, Checked };
// Whether a redirect may leave the origin of the first address.
enum class Redirects { SameOrigin, AnyOrigin };

// A response whose status and fields have arrived; its body is read from `body`.
struct Reply {
    Response head;
    Transfer body;
};

class Transport {
  public:
    // The transport of the page at `page`: loopback_page when its host is "localhost",
    // in 127.0.0.0/8 or ::1. Fails only when the client cannot be built.
    static std::expected<Transport, std::string> create(const url::Url& page);

    // The same with fixed name-resolver answers ("host:port:address"), so that a test
    // can give a name an address; the answers still pass the address policy.
    static std::expected<Transport, std::string> create_with_names(const url::Url& page,
                                                                   std::vector<std::string> names);

    // GET `target` for `page` under the policy, following redirects itself; the final
    // response (any status), or one of the texts above.
    Task<std::expected<Reply, std::string>> get(url::Url page, url::Url target, Cors cors,
                                                Redirects redirects) const;

    bool loopback_page() const { return dns_.loopback_page(); }

  private:
    Transport(std::shared_ptr<Pool> pool, bool loopback_page)
        : pool_(std::move(pool)), dns_(loopback_page) {}

    std::shared_ptr<Pool> pool_;  // connections reused among this page's requests only
    ResourceDns dns_;
    std::vector<std::string> names_;
};

}  // namespace tavnor::app::net
