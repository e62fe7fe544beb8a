// The open-element stack counts its open tables instead of searching for one; the
// count must agree with a search after every kind of change to the stack.
#include "html/open_elements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavnor::html {
namespace {

TEST(OpenElements, TableCountAgreesWithASearchAfterEveryChange) {
    constexpr std::string_view names[] = {"table", "tr", "td", "div", "table", "p"};
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(state >> 33);
    };
    OpenElements open;
    for (int step = 0; step < 5000; ++step) {
        const dom::NodeId id{1, static_cast<std::size_t>(step), 0};
        const std::string_view name = names[next() % std::size(names)];
        switch (next() % 8) {
            case 0:
            case 1:
                open.push(id, name);
                break;
            case 2:
                open.push(id, std::string(name), element_id(name));
                break;
            case 3:
                open.insert(open.empty() ? 0 : next() % open.size(), id, name);
                break;
            case 4:
                if (!open.empty()) open.pop();
                break;
            case 5:
                open.truncate(open.empty() ? 0 : next() % (open.size() + 2));
                break;
            case 6:
                if (!open.empty()) open.erase(next() % open.size());
                break;
            case 7:
                if (next() % 50 == 0) open.clear();
                break;
        }
        ASSERT_EQ(open.has_table(), open.topmost_with(kTable).has_value()) << "step " << step;
    }
}

// A name pushed from a string is copied by its whole in-place buffer; the entry
// must hold the same name as one pushed from a view, at every length around that
// buffer's size, and from a string with room left over from a longer value.
TEST(OpenElements, NamesPushedFromStringsEqualNamesPushedFromViews) {
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string name(length, static_cast<char>('a' + length % 26));
        std::string shrunk(64, 'x');
        shrunk.assign(name);
        OpenElements open;
        open.push(dom::NodeId{}, std::string_view(name), element_id(name));
        open.push(dom::NodeId{}, name, element_id(name));
        open.push(dom::NodeId{}, shrunk, element_id(name));
        for (std::size_t i = 0; i < open.size(); ++i) {
            EXPECT_EQ(open[i].name, name) << length << " " << i;
            EXPECT_EQ(open[i].name.size(), length);
        }
    }
}

}  // namespace
}  // namespace tavnor::html
