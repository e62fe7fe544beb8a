// The URL record beyond its serialization: null versus empty query and fragment, path
// segments, opaque paths, default ports and fragment replacement.
#include <gtest/gtest.h>

#include "url/url.h"

namespace tavnor::url {
namespace {

// The optional getters tell a missing component from an empty one, while search() and hash()
// return "" for an empty one too. The bare "?#" must survive in href, or reparsing would lose the
// difference.
TEST(UrlRecord, NullAndEmptyComponents) {
    const auto plain = parse("https://h/p");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->query());
    EXPECT_FALSE(plain->fragment());

    const auto empty = parse("https://h/p?#");
    ASSERT_TRUE(empty);
    // An empty optional never equals "", so this also proves that the query is present.
    EXPECT_EQ(empty->query(), "");
    EXPECT_EQ(empty->fragment(), "");
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");
    EXPECT_EQ(empty->href(), "https://h/p?#");
}

TEST(UrlRecord, PathSegmentsAndOpaquePaths) {
    const struct {
        const char* href;
        bool opaque;
        std::vector<std::string_view> segments;
    } cases[] = {
        {"https://h", false, {""}},
        {"https://h/a/b/", false, {"a", "b", ""}},
        {"https://h//a", false, {"", "a"}},
        {"sc://h", false, {}},
        {"web+demo:/.//not-a-host/", false, {"", "not-a-host", ""}},
        {"mailto:someone@example.com", true, {}},
        {"data:text/plain,a/b", true, {}},
    };
    for (const auto& c : cases) {
        const auto url = parse(c.href);
        ASSERT_TRUE(url) << c.href;
        EXPECT_EQ(url->has_opaque_path(), c.opaque) << c.href;
        EXPECT_EQ(url->path_segments(), c.segments) << c.href;
    }
    // Dereferenced unchecked because the last row above has already asserted that this input
    // parses.
    EXPECT_EQ(parse("data:text/plain,a/b")->opaque_path(), "text/plain,a/b");
}

// A default port is not stored, so 443 on https reads as null and port_or_default() supplies it.
// An unknown scheme has no default to fall back on.
TEST(UrlRecord, PortsAndCredentials) {
    const auto url = parse("https://u:p@h:443/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->port_number(), std::nullopt);
    EXPECT_EQ(url->port_or_default(), 443);
    EXPECT_TRUE(url->has_credentials());
    EXPECT_EQ(parse("http://h:8080/")->port_or_default(), 8080);
    EXPECT_EQ(parse("sc://h/")->port_or_default(), std::nullopt);
    EXPECT_FALSE(parse("http://h/")->has_credentials());
}

TEST(UrlRecord, SetFragment) {
    auto url = parse("https://h/p?q#old");
    ASSERT_TRUE(url);
    url->set_fragment(std::nullopt);
    EXPECT_EQ(url->href(), "https://h/p?q");
    url->set_fragment("a b<c>");
    EXPECT_EQ(url->href(), "https://h/p?q#a%20b%3Cc%3E");
    // Holds only if the parser leaves %20 as it is; escaping its percent sign again would give
    // %2520.
    EXPECT_EQ(parse(url->href())->href(), url->href());
}

TEST(UrlRecord, ErrorsHaveDisplayTexts) {
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {"no scheme", "relative URL without a base"},
        {"https://", "URL has no host"},
        {"https://exa mple.com/", "invalid host name"},
        {"https://[::1/", "invalid IPv6 address"},
        {"https://256.256.256.256/", "invalid IPv4 address"},
        {"https://h:99999/", "invalid port number"},
        {"https://xn--a.\xC3\xA4/", "invalid international domain name"},
    };
    for (const auto& c : cases) {
        const auto url = parse(c.input);
        // Must stop here on success, since error() may be read only from a failed result.
        ASSERT_FALSE(url) << c.input;
        EXPECT_EQ(message(url.error()), c.message) << c.input;
    }
}

}  // namespace
}  // namespace tavnor::url
