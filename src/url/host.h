// Hosts as the URL standard defines them: domains, IPv4 and IPv6 addresses, opaque hosts
// of non-special URLs, and the empty host. Used by the parser, by origins and by the
// transport's address policy (which reads the numeric addresses).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url/error.h"

namespace tavnor::url {

enum class HostKind : std::uint8_t { Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
    HostKind kind = HostKind::Empty;
    // The host serializer's output: the ASCII domain, dotted IPv4, "[compressed IPv6]",
    // the percent-encoded opaque host, or "" for the empty host.
    std::string serialized;
    std::uint32_t ipv4 = 0;               // meaningful for Ipv4
    std::array<std::uint16_t, 8> ipv6{};  // meaningful for Ipv6, pieces in order

    friend bool operator==(const Host&, const Host&) = default;
};

enum class HostStyle { Special, Opaque };

// The standard's host parser (§3.5 "Host parsing"). `input` is the raw host text from
// the URL (possibly bracketed, possibly percent-encoded); Opaque is used for
// non-special schemes.
std::expected<Host, Error> parse_host(std::string_view input, HostStyle style);

// The IPv4 and IPv6 parsers on their own (IPv6 text without brackets).
std::expected<std::uint32_t, Error> parse_ipv4(std::string_view input);
std::expected<std::array<std::uint16_t, 8>, Error> parse_ipv6(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);
// Without brackets; the longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces);

}  // namespace tavnor::url
