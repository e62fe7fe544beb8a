// Page fetches against a real HTTP server on 127.0.0.1: media types, status errors,
// the size limit, UTF-8, redirects and the request headers.
#include <gtest/gtest.h>

#include "app/block_on.h"
#include "app/navigate.h"
#include "app/page.h"
#include "app/page_fetch.h"
#include "support/server.h"

namespace tavnor::app {
namespace {

class PageFetch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Done once here, ahead of any fetch in the suite.
        http_global_init();
        server_ = new testing::ChildServer(TAVNOR_FIXTURES_DIR "/net/page_server.py");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so a server that did not start is
    // reported as such and not as a string of fetch errors.
    void SetUp() override { ASSERT_NE(server_->port(), 0) << "the test server did not start"; }

    static testing::ChildServer* server_;
};
testing::ChildServer* PageFetch::server_ = nullptr;

TEST_F(PageFetch, AcceptsOnlyHtmlOfAtMostEightMebibytes) {
    struct Case {
        std::string path;
        std::string error;  // empty: loads
    };
    const std::vector<Case> cases = {
        {"/page", ""},
        {"/upper", ""},
        {"/exact", ""},
        {"/xhtml", not_html},
        {"/notype", not_html},
        {"/big", html_too_large},
        {"/latin1", "invalid UTF-8 at byte 6"},
    };
    for (const auto& c : cases) {
        auto result = navigate_and_wait(server_->url(c.path));
        if (c.error.empty()) {
            EXPECT_TRUE(result.has_value()) << c.path << ": " << (result ? "" : result.error());
        } else {
            ASSERT_FALSE(result.has_value()) << c.path;
            EXPECT_EQ(result.error(), c.error) << c.path;
        }
    }
}

TEST_F(PageFetch, StatusErrorsAreTheClientsMessage) {
    auto result = navigate_and_wait(server_->url("/missing"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "HTTP status 404 for " + server_->url("/missing"));
}

TEST_F(PageFetch, RedirectsEndAtTheFinalAddress) {
    auto result = navigate_and_wait(server_->url("/redirect"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->address, server_->url("/page"));
    EXPECT_EQ(result->page->title(), "Hello");
}

TEST_F(PageFetch, SendsAcceptAndUserAgent) {
    auto fetched = *block_on(fetch_page(server_->url("/echo-headers")));
    ASSERT_TRUE(fetched.has_value()) << fetched.error();
    EXPECT_NE(fetched->html.find("Accept: text/html"), std::string::npos);
    EXPECT_NE(fetched->html.find(std::string("User-Agent: ") + user_agent), std::string::npos);
}

TEST_F(PageFetch, UnreachableServerAndTypedAddresses) {
    // A closed port fails at once with the client's message.
    auto refused = navigate_and_wait("http://127.0.0.1:1/");
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("error sending request for http://127.0.0.1:1/"))
        << refused.error();
    EXPECT_EQ(navigate_and_wait("ftp://example.test/").error(), http_only);
}

}  // namespace
}  // namespace tavnor::app
