// Origins: tuple origins and their ASCII serialization, opaque origins, the blob rule and
// same-origin comparison.
#include "url/origin.h"

#include <gtest/gtest.h>

#include "url/url.h"

namespace tavnor::url {
namespace {

// A parse failure is recorded here with the offending text, and a default Url goes back so the
// calling test runs on. ASSERT_TRUE cannot be used, as it returns no value and this function must
// return a Url.
Url must_parse(std::string_view text) {
    auto url = parse(text);
    EXPECT_TRUE(url) << text;
    return url ? *url : Url{};
}

// A port is dropped only when it is the default of its own scheme: 443 vanishes from https but
// stays on http. A blob URL takes the origin of the URL in its path only if that one is http or
// https, so ftp, a nested blob and a bare uuid all give "null".
TEST(Origin, Serialization) {
    const struct {
        const char* href;
        const char* origin;
    } cases[] = {
        {"http://example.com/a?b#c", "http://example.com"},
        {"http://example.com:80/", "http://example.com"},
        {"http://example.com:443/", "http://example.com:443"},
        {"https://example.com:443/", "https://example.com"},
        {"https://example.com:8443/", "https://example.com:8443"},
        {"ws://h:80/", "ws://h"},
        {"wss://h:443/", "wss://h"},
        {"wss://h:80/", "wss://h:80"},
        {"ftp://h:21/", "ftp://h"},
        {"ftp://h:2121/", "ftp://h:2121"},
        {"HTTPS://User:Pw@EXAMPLE.com:0443/", "https://example.com"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://127.1/", "http://127.0.0.1"},
        {"https://xn--mnchen-3ya.de/", "https://xn--mnchen-3ya.de"},
        {"https://M\xC3\xBCnchen.de/", "https://xn--mnchen-3ya.de"},
        {"file:///tmp/a.html", "null"},
        {"data:text/plain,x", "null"},
        {"about:blank", "null"},
        {"sc://host/", "null"},
        {"blob:https://example.com:443/uuid", "https://example.com"},
        {"blob:http://h:8000/uuid", "http://h:8000"},
        {"blob:ftp://h/uuid", "null"},
        {"blob:blob:https://h/", "null"},
        {"blob:uuid", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(must_parse(c.href).origin().serialize(), c.origin) << c.href;
}

TEST(Origin, SameOrigin) {
    const auto a = must_parse("https://example.com/a").origin();
    EXPECT_TRUE(same_origin(a, must_parse("https://example.com:443/b?c").origin()));
    EXPECT_TRUE(same_origin(a, must_parse("blob:https://example.com/x").origin()));
    // From here each URL differs from the first in one written part: scheme, then port, then host.
    // Paths and queries play no role.
    EXPECT_FALSE(same_origin(a, must_parse("http://example.com/a").origin()));
    EXPECT_FALSE(same_origin(a, must_parse("https://example.com:444/a").origin()));
    EXPECT_FALSE(same_origin(a, must_parse("https://www.example.com/a").origin()));

    // Each opaque origin equals only itself and its copies, never another opaque origin,
    // even one from the same URL.
    const Url file = must_parse("file:///tmp/a.html");
    // The origin is kept in a variable because a second call to origin() yields a different opaque
    // one; only copying preserves the identity.
    const Origin opaque = file.origin();
    const Origin copy = opaque;
    EXPECT_TRUE(opaque.is_opaque());
    EXPECT_TRUE(same_origin(opaque, copy));
    EXPECT_FALSE(same_origin(opaque, file.origin()));
    EXPECT_FALSE(same_origin(opaque, a));
}

TEST(Origin, TupleParts) {
    const auto origin = must_parse("http://10.0.0.1:8080/").origin();
    // Stops the test for an opaque origin, which has no tuple parts to read.
    ASSERT_FALSE(origin.is_opaque());
    EXPECT_EQ(origin.scheme(), "http");
    EXPECT_EQ(origin.host().kind, HostKind::Ipv4);
    // The first octet lands in the highest byte: 10 becomes 0x0A000000, and the final 1 is added
    // at the bottom.
    EXPECT_EQ(origin.host().ipv4, 0x0A000001u);
    EXPECT_EQ(origin.port(), 8080);
}

}  // namespace
}  // namespace tavnor::url
