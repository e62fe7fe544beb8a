// What typed text opens: an address as typed, a host name, or a search.
#include "app/shell/destination.h"

#include <gtest/gtest.h>

namespace tavnor::shell {
namespace {

TEST(Destination, TypedTextBecomesAnAddress) {
    struct Case {
        std::string typed;
        std::uint8_t engine;
        std::string address;
    };
    // Spaces around the text are dropped, including the ideographic and no-break ones. A space
    // inside a bare host makes it a search, while a file address keeps its space. In a query an
    // ordinary space becomes a plus and other characters become their UTF-8 bytes in percent form.
    // The engine number matters only for searches.
    const Case cases[] = {
        {"weather", 0, "https://duckduckgo.com/?q=weather"},
        {"  example.org  ", 0, "https://example.org"},
        {"localhost:8080/x", 0, "https://localhost:8080/x"},
        {"file:///tmp/a b.html", 0, "file:///tmp/a b.html"},
        {"see example.org now", 1, "https://www.google.com/search?q=see+example.org+now"},
        {"a&b=c/ü", 2, "https://www.bing.com/search?q=a%26b%3Dc%2F%C3%BC"},
        {"\u3000брейв поиск\u00a0", 3,
         "https://search.brave.com/"
         "search?q=%D0%B1%D1%80%D0%B5%D0%B9%D0%B2+%D0%BF%D0%BE%D0%B8%D1%81%D0%BA"},
        {"no\u2003space.dot", 0, "https://duckduckgo.com/?q=no%E2%80%83space.dot"},
    };
    for (const Case& c : cases) EXPECT_EQ(destination(c.typed, c.engine), c.address) << c.typed;
}

}  // namespace
}  // namespace tavnor::shell
