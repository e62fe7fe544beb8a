// The transport and sub-resource downloads against a real server on 127.0.0.1:
// redirects, the cross-origin rules, the address policy, media types, size limits,
// the request time limit and hostile answers.
#include <gtest/gtest.h>

#include "app/block_on.h"
#include "app/net/transport.h"
#include "app/resources/download.h"
#include "support/server.h"

namespace tavnor::app::net {
namespace {

using resources::Kind;

url::Url address(const std::string& text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return *parsed;
}

class TransportNet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        http_global_init();
        server_ = new testing::ChildServer(TAVNOR_FIXTURES_DIR "/net/resource_server.py");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(server_->port(), 0) << "the test server did not start"; }

    static std::string at(const std::string& path) { return server_->url(path); }
    static std::string on_localhost(const std::string& path) {
        return "http://localhost:" + std::to_string(server_->port()) + path;
    }

    // GET `target` for `page`, the body read within `limit`: "status body", or the error.
    static std::string get(const std::string& page, const std::string& target,
                           Cors cors = Cors::Exempt, Redirects redirects = Redirects::SameOrigin,
                           std::size_t limit = 1 << 20) {
        auto transport = Transport::create(address(page));
        auto task = [](Transport transport, url::Url page, url::Url target, Cors cors,
                       Redirects redirects, std::size_t limit) -> Task<std::string> {
            auto reply = co_await transport.get(page, target, cors, redirects);
            if (!reply) co_return reply.error();
            auto body = co_await resources::read_bounded(*reply, limit);
            if (!body) co_return std::to_string(reply->head.status) + " (body failed)";
            co_return std::to_string(reply->head.status) + " " + *body;
        };
        return block_on(task(*transport, address(page), address(target), cors, redirects, limit))
            .value_or("threw");
    }

    // download() of `target` as `kind` for a page on the server: the bytes, or "dropped".
    static std::string download(Kind kind, const std::string& target) {
        url::Url page = address(at("/page"));
        auto transport = Transport::create(page);
        resources::Resolved resolved{kind, address(target)};
        auto result = block_on(resources::download(*transport, page, resolved));
        if (!result || !*result) return "dropped";
        return (*result)->bytes;
    }

    static testing::ChildServer* server_;
};
testing::ChildServer* TransportNet::server_ = nullptr;

TEST_F(TransportNet, Redirects) {
    const std::string page = at("/page");
    struct Case {
        std::string target;
        Redirects redirects;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {at("/redirect?to=/css"), Redirects::SameOrigin, "200 p{color:red}"},
        {at("/redirect?to=css%3Fbody=relative"), Redirects::SameOrigin, "200 relative"},
        {at("/redirect?code=307&to=/css"), Redirects::SameOrigin, "200 p{color:red}"},
        {at("/redirect?to=") + on_localhost("/css"), Redirects::SameOrigin, redirect_blocked},
        {at("/redirect?to=") + on_localhost("/css"), Redirects::AnyOrigin, "200 p{color:red}"},
        {at("/loop"), Redirects::SameOrigin, redirect_limit},
        {at("/chain/4"), Redirects::SameOrigin, "200 p{}"},
        {at("/chain/5"), Redirects::SameOrigin, redirect_limit},
        {at("/redirect?to=http://10.0.0.1/x"), Redirects::AnyOrigin, address_blocked},
        {at("/redirect?to=http://10.0.0.1/x"), Redirects::SameOrigin, redirect_blocked},
        {at("/redirect?to=file:///etc/passwd"), Redirects::AnyOrigin, url_blocked},
        {at("/redirect?to=javascript:alert(1)"), Redirects::AnyOrigin, url_blocked},
        {at("/redirect?to=%C3%A9"), Redirects::SameOrigin, invalid_redirect},
        {at("/redirect?to=http://[::1"), Redirects::SameOrigin, invalid_redirect},
        {at("/redirect"), Redirects::SameOrigin, "302 "},  // no Location: the response itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(page, c.target, Cors::Exempt, c.redirects), c.expected) << c.target;
}

TEST_F(TransportNet, CrossOriginScriptsNeedAMatchingAllowOrigin) {
    // The page is on localhost, the scripts on 127.0.0.1: another origin on this machine.
    const std::string page = on_localhost("/page");
    const std::string origin = "http://localhost:" + std::to_string(server_->port());
    EXPECT_EQ(get(page, at("/js?acao=*"), Cors::Checked), "200 var x = 1;");
    EXPECT_EQ(get(page, at("/js?acao=") + origin, Cors::Checked), "200 var x = 1;");
    EXPECT_EQ(get(page, at("/js"), Cors::Checked), cors_blocked);
    EXPECT_EQ(get(page, at("/js?acao=*&acao=*"), Cors::Checked), cors_blocked);
    EXPECT_EQ(get(page, at("/js?acao=HTTP://LOCALHOST:") + std::to_string(server_->port()),
                  Cors::Checked),
              cors_blocked);
    EXPECT_EQ(get(page, at("/js"), Cors::Exempt), "200 var x = 1;")
        << "sheets and pictures need no field";
    // The Origin field is sent on cross-origin checked requests only.
    EXPECT_EQ(get(page, at("/origin"), Cors::Checked), "200 origin=" + origin);
    EXPECT_EQ(get(page, at("/origin"), Cors::Exempt), "200 origin=");
    EXPECT_EQ(get(at("/page"), at("/origin"), Cors::Checked), "200 origin=");
}

TEST_F(TransportNet, ARedirectThatLeavesTheOriginMakesTheRestCrossOrigin) {
    // A same-origin module that redirects to another origin: the next request carries
    // Origin and its answer needs the field; a redirect response itself is checked too.
    const std::string page = at("/page");
    const std::string origin = "http://127.0.0.1:" + std::to_string(server_->port());
    EXPECT_EQ(get(page, at("/redirect?to=") + on_localhost("/origin"), Cors::Checked,
                  Redirects::AnyOrigin),
              "200 origin=" + origin);
    EXPECT_EQ(
        get(page, at("/redirect?to=") + on_localhost("/js"), Cors::Checked, Redirects::AnyOrigin),
        cors_blocked);
}

TEST_F(TransportNet, AddressPolicy) {
    // From a public page, loopback is out of reach, by literal and by name.
    EXPECT_EQ(get("http://example.com/", at("/css")), address_blocked);
    EXPECT_EQ(get("http://example.com/", on_localhost("/css")), network_error);
    // From a page on this machine, both are allowed.
    EXPECT_EQ(get(at("/page"), on_localhost("/css")), "200 p{color:red}");
    EXPECT_EQ(get(on_localhost("/page"), at("/css")), "200 p{color:red}");
    // A literal that is the page's own origin is allowed whatever its range.
    std::string port = std::to_string(server_->port());
    EXPECT_EQ(get("http://127.0.0.1:" + port + "/", at("/css")), "200 p{color:red}");
    EXPECT_EQ(get("https://127.0.0.1/", at("/css")), url_blocked);
    EXPECT_EQ(get(at("/page"), "http://user@127.0.0.1:" + port + "/css"), url_blocked);
}

TEST_F(TransportNet, NamedHostsAreFilteredEvenWhenSameOrigin) {
    // "intranet.test" is made to resolve to this machine: from its own page (which is
    // not a loopback page by name) the address is not public and the request fails,
    // while the same address by the name "localhost" from a loopback page is fine.
    const std::string port = std::to_string(server_->port());
    const std::string page = "http://intranet.test:" + port + "/page";
    auto task = [](Transport transport, url::Url page, url::Url target) -> Task<std::string> {
        auto reply = co_await transport.get(page, target, Cors::Exempt, Redirects::SameOrigin);
        co_return reply ? std::to_string(reply->head.status) : reply.error();
    };
    auto named =
        Transport::create_with_names(address(page), {"intranet.test:" + port + ":127.0.0.1"});
    ASSERT_TRUE(named.has_value());
    EXPECT_FALSE(named->loopback_page());
    EXPECT_EQ(
        block_on(task(*named, address(page), address("http://intranet.test:" + port + "/css"))),
        network_error);
    auto local = Transport::create_with_names(address(on_localhost("/page")),
                                              {"intranet.test:" + port + ":127.0.0.1"});
    EXPECT_EQ(block_on(task(*local, address(on_localhost("/page")), address(on_localhost("/css")))),
              "200");
    EXPECT_EQ(block_on(task(*local, address(on_localhost("/page")),
                            address("http://intranet.test:" + port + "/css"))),
              network_error)
        << "only the name localhost may reach loopback";
    // A resolver answer outside loopback for "localhost" itself is refused as well.
    auto pinned = Transport::create_with_names(address(on_localhost("/page")),
                                               {"localhost:" + port + ":10.0.0.1"});
    EXPECT_EQ(
        block_on(task(*pinned, address(on_localhost("/page")), address(on_localhost("/css")))),
        network_error);
}

TEST_F(TransportNet, MediaTypesStatusesAndLimits) {
    struct Case {
        Kind kind;
        std::string target;
        std::string expected;
    };
    const std::string mib2 = "2097152", over2 = "2097153";
    const std::vector<Case> cases = {
        {Kind::StyleSheet, at("/css"), "p{color:red}"},
        {Kind::StyleSheet, at("/css?type=TEXT/CSS;%20charset=utf-8"), "p{color:red}"},
        {Kind::StyleSheet, at("/css?type=text/plain"), "dropped"},
        {Kind::Picture, at("/css?type=image/png"), "p{color:red}"},
        {Kind::Picture, at("/css?type=text/css"), "dropped"},
        {Kind::ClassicScript, at("/css?type=application/ecmascript"), "p{color:red}"},
        {Kind::ClassicScript, at("/css?type=text/css"), "dropped"},
        {Kind::StyleSheet, at("/status?code=404"), "dropped"},
        {Kind::StyleSheet, at("/status?code=204"), ""},
        {Kind::StyleSheet, at("/bytes?n=" + mib2), std::string(2097152, 'a')},
        {Kind::StyleSheet, at("/bytes?n=" + over2), "dropped"},
        {Kind::StyleSheet, at("/bytes?length=0&n=" + over2), "dropped"},
        {Kind::ClassicScript, at("/bytes?type=text/javascript&length=0&n=614400"), "dropped"},
        {Kind::Picture, at("/bytes?type=image/png&length=0&n=7340032"), "dropped"},
        {Kind::StyleSheet, at("/gzip-bomb"), "dropped"},
        {Kind::StyleSheet, at("/lying-length"), "dropped"},
        {Kind::StyleSheet, at("/reset"), "dropped"},
        {Kind::StyleSheet, at("/garbage"), "dropped"},
        {Kind::StyleSheet, at("/huge-headers"), "dropped"},
        {Kind::StyleSheet, at("/no-header-end"), "dropped"},
    };
    for (const Case& c : cases) {
        std::string got = download(c.kind, c.target);
        EXPECT_TRUE(got == c.expected) << c.target << " gave " << got.substr(0, 60);
    }
}

TEST_F(TransportNet, HostileAnswersAreNetworkErrors) {
    for (const char* path : {"/garbage", "/huge-headers", "/no-header-end"}) {
        EXPECT_EQ(get(at("/page"), at(path)), network_error) << path;
    }
}

// Each of these runs into the five-second request limit; they are separate tests so
// that they run side by side.
TEST_F(TransportNet, HeadersThatTrickleEndAtTheTimeLimit) {
    EXPECT_EQ(get(at("/page"), at("/slow-headers")), network_error);
}

TEST_F(TransportNet, AServerThatNeverAnswersEndsAtTheTimeLimit) {
    EXPECT_EQ(get(at("/page"), at("/silent")), network_error);
}

TEST_F(TransportNet, ABodyThatNeverEndsFailsTheRead) {
    EXPECT_EQ(get(at("/page"), at("/endless")), "200 (body failed)");
    EXPECT_EQ(download(Kind::StyleSheet, at("/endless")), "dropped");
}

}  // namespace
}  // namespace tavnor::app::net
