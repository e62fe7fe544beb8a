// Which addresses a page's requests may reach: public internet addresses only, except
// that a page served from this machine may reach this machine as "localhost" or a
// loopback address. The transport applies it to IP literals before a request and to
// every address a connection is really made to.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"

namespace tavnor::app::net {

struct IpAddress {
    enum class Family : std::uint8_t { V4, V6 };
    Family family = Family::V4;
    std::uint32_t v4 = 0;               // host order
    std::array<std::uint16_t, 8> v6{};  // pieces in order

    static IpAddress ipv4(std::uint32_t address) { return {Family::V4, address, {}}; }
    static IpAddress ipv6(const std::array<std::uint16_t, 8>& pieces) {
        return {Family::V6, 0, pieces};
    }
    // The address of a URL host that is an IP literal; nothing for names.
    static std::optional<IpAddress> of_host(const url::Host& host);
    // The address of a struct sockaddr (AF_INET or AF_INET6); nothing for others.
    static std::optional<IpAddress> of_sockaddr(const void* sockaddr);
    // Dotted IPv4 or compressed IPv6 text, for messages and tests.
    std::string text() const;
    // Parses dotted IPv4 or (unbracketed) IPv6 text.
    static std::optional<IpAddress> parse(std::string_view text);
};

// False for every block of the special-purpose registries a page must not reach:
// this network, private, shared, loopback, link-local, protocol assignments,
// documentation, benchmarking and 224.0.0.0 upwards for IPv4; everything outside
// 2000::/3, and 2001::/23, 2001:db8::/32, 2002::/16 and 3fff::/16 inside it, for IPv6.
bool public_address(const IpAddress& address);

// 127.0.0.0/8 and ::1.
bool loopback_address(const IpAddress& address);

// The domain "localhost" with any trailing dots removed (the URL layer has already
// folded the case).
bool is_localhost_name(std::string_view host);

inline constexpr const char* address_blocked = "cross-origin address blocked";

// The name-resolution filter of a page's requests. Every connection to a named host
// is checked against it on the address actually connected to, so that a name cannot
// be re-resolved around the check.
class ResourceDns {
  public:
    explicit ResourceDns(bool loopback_page) : loopback_page_(loopback_page) {}

    // Whether a connection to `host` (a domain) may use `address`: loopback only for
    // "localhost" from a loopback page, public addresses otherwise.
    bool allows(std::string_view host, const IpAddress& address) const;

    // The operating system's addresses for `host` that pass allows(); blocks the
    // calling thread. "cross-origin address blocked" when none remains.
    std::expected<std::vector<IpAddress>, std::string> resolve(const std::string& host) const;

    bool loopback_page() const { return loopback_page_; }

  private:
    bool loopback_page_;
};

}  // namespace tavnor::app::net
