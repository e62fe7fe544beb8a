// Module specifiers: which forms are accepted, what they resolve against, and which
// resolved addresses a page may load as modules.
#include "app/script_host/module_graph.h"

#include <gtest/gtest.h>

namespace tavnor::app::script_host {
namespace {

TEST(ResolveModule, SpecifierForms) {
    struct Case {
        const char* page;
        const char* base;
        std::string specifier;
        const char* expected;  // the URL, or the error text
    };
    const std::vector<Case> cases = {
        {"http://a.test/p.html", "http://a.test/dir/m.js", "./x.js", "http://a.test/dir/x.js"},
        {"http://a.test/p.html", "http://a.test/dir/m.js", "../x.js", "http://a.test/x.js"},
        {"http://a.test/p.html", "http://a.test/dir/m.js", "/x.js?q=1", "http://a.test/x.js?q=1"},
        {"http://a.test/p.html", "http://a.test/dir/m.js", "https://b.test/y.js#part",
         "https://b.test/y.js"},
        {"http://a.test/p.html", "http://a.test/dir/m.js", "//b.test/y.js", "http://b.test/y.js"},
        // Only the five prefixes, exactly as written.
        {"http://a.test/p.html", "http://a.test/m.js", "lodash", "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "x.js", "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", " ./x.js", "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", ".x.js", "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "HTTP://a.test/x.js",
         "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "data:text/javascript,export let a = 1",
         "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "file:///etc/passwd",
         "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "javascript:1",
         "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "", "unsupported module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "http://", "invalid module specifier"},
        {"http://a.test/p.html", "http://a.test/m.js", "http://[::1/x.js",
         "invalid module specifier"},
        // What the page may load.
        {"http://a.test/p.html", "http://a.test/m.js", "http://u:secret@a.test/x.js",
         "module URL blocked"},
        {"https://a.test/p.html", "https://a.test/m.js", "http://a.test/x.js",
         "module URL blocked"},
        {"https://a.test/p.html", "https://a.test/m.js", "https://b.test/x.js",
         "https://b.test/x.js"},
        {"file:///site/p.html", "file:///site/lib/m.js", "./x.js", "file:///site/lib/x.js"},
        {"file:///site/p.html", "file:///site/p.html", "http://a.test/x.js", "module URL blocked"},
    };
    for (const Case& c : cases) {
        auto page = url::parse(c.page);
        auto base = url::parse(c.base);
        ASSERT_TRUE(page && base) << c.page << " " << c.base;
        auto resolved = resolve_module(*page, *base, c.specifier);
        EXPECT_EQ(resolved ? resolved->href() : resolved.error(), c.expected) << c.specifier;
    }
}

}  // namespace
}  // namespace tavnor::app::script_host
