/*
 * Brings addresses from URL hosts, socket structures and text into one IpAddress form, then
 * decides which of them a page may reach. IPv4 is a host-order integer and IPv6 eight 16-bit
 * pieces, so the public test is a masked comparison against constant block tables.
 * ResourceDns::resolve passes each system answer through of_sockaddr and then allows, the same
 * check a caller can make on a single address.
 */
#include "app/net/address_policy.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <memory>

namespace tavnor::app::net {

namespace {

struct V4Block {
    std::uint32_t base;
    int prefix;
};

constexpr std::uint32_t v4(unsigned a, unsigned b, unsigned c, unsigned d) {
    return a << 24 | b << 16 | c << 8 | d;
}

// RFC 6890 and its updates: the IPv4 blocks that are not the public internet.
constexpr V4Block non_public_v4[] = {
    {v4(0, 0, 0, 0), 8},        // this network
    {v4(10, 0, 0, 0), 8},       // private
    {v4(172, 16, 0, 0), 12},    // private
    {v4(192, 168, 0, 0), 16},   // private
    {v4(100, 64, 0, 0), 10},    // shared address space
    {v4(127, 0, 0, 0), 8},      // loopback
    {v4(169, 254, 0, 0), 16},   // link local
    {v4(192, 0, 0, 0), 24},     // protocol assignments
    {v4(192, 0, 2, 0), 24},     // documentation
    {v4(198, 51, 100, 0), 24},  // documentation
    {v4(203, 0, 113, 0), 24},   // documentation
    {v4(198, 18, 0, 0), 15},    // benchmarking
    {v4(224, 0, 0, 0), 3},      // multicast, reserved, broadcast
};

bool in_v4(std::uint32_t address, const V4Block& block) {
    std::uint32_t mask = block.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - block.prefix);
    // The base is not masked, so a table entry with bits set beyond its prefix would never match.
    return (address & mask) == block.base;
}

struct V6Block {
    std::array<std::uint16_t, 8> base;
    int prefix;
};

bool in_v6(const std::array<std::uint16_t, 8>& address, const V6Block& block) {
    int bits = block.prefix;
    // Compares piece by piece until the prefix is used up: a /23 takes 16 bits of the first piece
    // and 7 of the second (mask 0xfe00), so 2001:1ff:: is inside 2001::/23 and 2001:200:: is not.
    for (int i = 0; i < 8 && bits > 0; ++i, bits -= 16) {
        int take = bits >= 16 ? 16 : bits;
        auto mask = static_cast<std::uint16_t>(0xffffu << (16 - take));
        if ((address[i] & mask) != (block.base[i] & mask)) return false;
    }
    return true;
}

constexpr V6Block global_unicast{{0x2000}, 3};
// Inside global unicast but not public: IETF protocol assignments, documentation,
// 6to4 and the newer documentation block.
constexpr V6Block non_public_v6[] = {
    {{0x2001, 0x0000}, 23},
    {{0x2001, 0x0db8}, 32},
    {{0x2002}, 16},
    {{0x3fff}, 16},
};

}  // namespace

std::optional<IpAddress> IpAddress::of_host(const url::Host& host) {
    if (host.kind == url::HostKind::Ipv4) return ipv4(host.ipv4);
    if (host.kind == url::HostKind::Ipv6) return ipv6(host.ipv6);
    return std::nullopt;
}

std::optional<IpAddress> IpAddress::of_sockaddr(const void* sockaddr) {
    if (sockaddr == nullptr) return std::nullopt;
    decltype(sockaddr::sa_family) family;
    // Copied out because the untyped pointer promises no alignment. The copies below read a whole
    // sockaddr_in or sockaddr_in6, so the caller's buffer must be that large for its family.
    std::memcpy(&family, static_cast<const char*>(sockaddr) + offsetof(struct sockaddr, sa_family),
                sizeof family);
    if (family == AF_INET) {
        sockaddr_in in;
        std::memcpy(&in, sockaddr, sizeof in);
        return ipv4(ntohl(in.sin_addr.s_addr));
    }
    if (family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, sockaddr, sizeof in6);
        std::array<std::uint16_t, 8> pieces{};
        for (int i = 0; i < 8; ++i) {
            // The bytes are in network order, high byte first: 0x20, 0x01 becomes 0x2001.
            pieces[i] = static_cast<std::uint16_t>(in6.sin6_addr.s6_addr[2 * i] << 8 |
                                                   in6.sin6_addr.s6_addr[2 * i + 1]);
        }
        return ipv6(pieces);
    }
    return std::nullopt;
}

std::string IpAddress::text() const {
    return family == Family::V4 ? url::serialize_ipv4(v4) : url::serialize_ipv6(v6);
}

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    if (text.find(':') != std::string_view::npos) {
        auto pieces = url::parse_ipv6(text);
        if (!pieces) return std::nullopt;
        return ipv6(*pieces);
    }
    // Only the strict dotted-quad form; the URL parser's shorthand forms are not text
    // a resolver hands back.
    in_addr in{};
    // inet_pton needs a terminated string, which a string_view does not guarantee.
    std::string copy(text);
    if (inet_pton(AF_INET, copy.c_str(), &in) != 1) return std::nullopt;
    return ipv4(ntohl(in.s_addr));
}

bool public_address(const IpAddress& address) {
    if (address.family == IpAddress::Family::V4) {
        for (const V4Block& block : non_public_v4) {
            if (in_v4(address.v4, block)) return false;
        }
        return true;
    }
    if (!in_v6(address.v6, global_unicast)) return false;
    for (const V6Block& block : non_public_v6) {
        if (in_v6(address.v6, block)) return false;
    }
    return true;
}

bool loopback_address(const IpAddress& address) {
    if (address.family == IpAddress::Family::V4) return address.v4 >> 24 == 127;
    constexpr std::array<std::uint16_t, 8> one{0, 0, 0, 0, 0, 0, 0, 1};
    return address.v6 == one;
}

bool is_localhost_name(std::string_view host) {
    while (host.ends_with('.')) host.remove_suffix(1);
    return host == "localhost";
}

bool ResourceDns::allows(std::string_view host, const IpAddress& address) const {
    if (loopback_page_ && is_localhost_name(host)) return loopback_address(address);
    return public_address(address);
}

std::expected<std::vector<IpAddress>, std::string> ResourceDns::resolve(
    const std::string& host) const {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int failed = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (failed != 0 || found == nullptr)
        return std::unexpected(std::string(gai_strerror(failed ? failed : EAI_NONAME)));
    // Frees the list on each return below; the kept addresses are copies and outlive it.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, freeaddrinfo);
    std::vector<IpAddress> kept;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        auto address = IpAddress::of_sockaddr(entry->ai_addr);
        if (address && allows(host, *address)) kept.push_back(*address);
    }
    // The lookup worked but the filter refused every answer. With mixed answers, the allowed ones
    // are returned in resolver order.
    if (kept.empty()) return std::unexpected(std::string(address_blocked));
    return kept;
}

}  // namespace tavnor::app::net
