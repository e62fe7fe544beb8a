// The address policy as a table: every non-public block with its first and last
// address and one address on each side, and the loopback and localhost rules.
#include "app/net/address_policy.h"

#include <gtest/gtest.h>

namespace tavnor::app::net {
namespace {

// Turns a literal into an address for the tests below. A literal that fails to parse is reported
// with its text but does not stop the test, because the helper must return a value and ASSERT
// macros only work in functions returning void.
IpAddress ip(const char* text) {
    auto parsed = IpAddress::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    // After a failed parse the caller goes on with a default-constructed address, so any later
    // mismatch on that row may only be a consequence of the bad literal.
    return parsed.value_or(IpAddress{});
}

TEST(PublicAddress, EveryBlockWithItsEdgesAndNeighbours) {
    struct Case {
        const char* address;
        bool is_public;
    };
    const Case cases[] = {
        // 0.0.0.0/8 this network
        {"0.0.0.0", false},
        {"0.255.255.255", false},
        {"1.0.0.0", true},
        // 10.0.0.0/8 private
        {"9.255.255.255", true},
        {"10.0.0.0", false},
        {"10.255.255.255", false},
        {"11.0.0.0", true},
        // 100.64.0.0/10 shared address space
        {"100.63.255.255", true},
        {"100.64.0.0", false},
        {"100.127.255.255", false},
        {"100.128.0.0", true},
        // 127.0.0.0/8 loopback
        {"126.255.255.255", true},
        {"127.0.0.0", false},
        {"127.255.255.255", false},
        {"128.0.0.0", true},
        // 169.254.0.0/16 link local
        {"169.253.255.255", true},
        {"169.254.0.0", false},
        {"169.254.255.255", false},
        {"169.255.0.0", true},
        // 172.16.0.0/12 private
        {"172.15.255.255", true},
        {"172.16.0.0", false},
        {"172.31.255.255", false},
        {"172.32.0.0", true},
        // 192.0.0.0/24 protocol assignments, 192.0.2.0/24 documentation
        {"191.255.255.255", true},
        {"192.0.0.0", false},
        {"192.0.0.255", false},
        {"192.0.1.0", true},
        {"192.0.1.255", true},
        {"192.0.2.0", false},
        {"192.0.2.255", false},
        {"192.0.3.0", true},
        // 192.168.0.0/16 private
        {"192.167.255.255", true},
        {"192.168.0.0", false},
        {"192.168.255.255", false},
        {"192.169.0.0", true},
        // 198.18.0.0/15 benchmarking
        {"198.17.255.255", true},
        {"198.18.0.0", false},
        {"198.19.255.255", false},
        {"198.20.0.0", true},
        // 198.51.100.0/24 documentation
        {"198.51.99.255", true},
        {"198.51.100.0", false},
        {"198.51.100.255", false},
        {"198.51.101.0", true},
        // 203.0.113.0/24 documentation
        {"203.0.112.255", true},
        {"203.0.113.0", false},
        {"203.0.113.255", false},
        {"203.0.114.0", true},
        // 224.0.0.0 and above
        {"223.255.255.255", true},
        {"224.0.0.0", false},
        {"239.255.255.255", false},
        {"240.0.0.0", false},
        {"255.255.255.255", false},
        {"8.8.8.8", true},
        // IPv6: only 2000::/3 can be public
        {"1fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
        {"2000::", true},
        {"3fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
        {"4000::", false},
        {"3ffe:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
        // 2001::/23
        {"2000:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
        {"2001::", false},
        {"2001:1ff:ffff:ffff:ffff:ffff:ffff:ffff", false},
        {"2001:200::", true},
        // 2001:db8::/32
        {"2001:db7:ffff:ffff:ffff:ffff:ffff:ffff", true},
        {"2001:db8::", false},
        {"2001:db8::1", false},
        {"2001:db8:ffff:ffff:ffff:ffff:ffff:ffff", false},
        {"2001:db9::", true},
        // 2002::/16
        {"2001:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
        {"2002::", false},
        {"2002:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
        {"2003::", true},
        // 3fff::/16
        {"3fff::", false},
        {"3fff:ffff::1", false},
        // outside 2000::/3
        {"::", false},
        {"::1", false},
        {"fe80::1", false},
        {"fc00::1", false},
        {"fd00::1", false},
        {"ff02::1", false},
        {"::ffff:8.8.8.8", false},
        {"64:ff9b::8.8.8.8", false},
        {"2606:4700::1", true},
    };
    // EXPECT keeps the loop going after a mismatch, so one run lists all wrong rows, each named by
    // its address.
    for (const Case& c : cases) {
        EXPECT_EQ(public_address(ip(c.address)), c.is_public) << c.address;
    }
}

TEST(PublicAddress, LoopbackAndLocalhost) {
    EXPECT_TRUE(loopback_address(ip("127.0.0.1")));
    EXPECT_TRUE(loopback_address(ip("127.255.0.9")));
    EXPECT_TRUE(loopback_address(ip("::1")));
    EXPECT_FALSE(loopback_address(ip("128.0.0.1")));
    EXPECT_FALSE(loopback_address(ip("::2")));
    EXPECT_FALSE(loopback_address(ip("::ffff:127.0.0.1")));
    EXPECT_TRUE(is_localhost_name("localhost"));
    // Trailing dots are ignored, even more than one.
    EXPECT_TRUE(is_localhost_name("localhost.."));
    // The name has to match as a whole; neither a "localhost." prefix nor a "localhost" suffix is
    // enough.
    EXPECT_FALSE(is_localhost_name("localhost.example"));
    EXPECT_FALSE(is_localhost_name("xlocalhost"));

    // The flag decides whether localhost names may reach loopback addresses.
    ResourceDns from_loopback(true), from_public(false);
    EXPECT_TRUE(from_loopback.allows("localhost", ip("127.0.0.1")));
    EXPECT_TRUE(from_loopback.allows("localhost.", ip("::1")));
    EXPECT_FALSE(from_loopback.allows("localhost", ip("8.8.8.8")))
        << "localhost must stay on this machine";
    EXPECT_FALSE(from_loopback.allows("example.test", ip("127.0.0.1")));
    EXPECT_TRUE(from_loopback.allows("example.test", ip("8.8.8.8")));
    // Same name and address as the first check; only the flag differs, and it turns the answer to
    // no.
    EXPECT_FALSE(from_public.allows("localhost", ip("127.0.0.1")));
    EXPECT_FALSE(from_public.allows("intranet.test", ip("192.168.1.5")));
}

TEST(ResourceDns, ResolvesThroughTheFilter) {
    auto loopback = ResourceDns(true).resolve("localhost");
    // ASSERT ends the test here on failure, since the loop below dereferences the result.
    ASSERT_TRUE(loopback.has_value()) << loopback.error();
    for (const IpAddress& address : *loopback)
        EXPECT_TRUE(loopback_address(address)) << address.text();
    auto refused = ResourceDns(false).resolve("localhost");
    ASSERT_FALSE(refused.has_value());
    // The text is compared exactly, so rewording the message in the resolver means changing it
    // here as well.
    EXPECT_EQ(refused.error(), "cross-origin address blocked");
}

}  // namespace
}  // namespace tavnor::app::net
