#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "css/syntax.h"
#include "css/user_agent_sheet.h"
#include "render/embedded_fonts.h"

namespace tavnor::layout::testing {

namespace {

// Roomier than a page's limits so that tests can build trees past the layout's own
// depth and box limits.
constexpr dom::Limits test_limits{
    .max_nodes = 200'000, .max_depth = 100'000, .max_bytes = 64 << 20, .max_attributes = 64};

bool is_void(std::string_view name) {
    return name == "br" || name == "img" || name == "input" || name == "hr";
}

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

void build(dom::Document& document, std::string_view markup) {
    std::vector<dom::NodeId> open{document.root()};
    std::size_t i = 0;
    const auto skip_space = [&] {
        while (i < markup.size() && (markup[i] == ' ' || markup[i] == '\n')) ++i;
    };
    while (i < markup.size()) {
        if (markup[i] != '<') {
            const std::size_t end = std::min(markup.find('<', i), markup.size());
            const dom::NodeId text =
                *document.create(dom::NodeKind::Text{std::string(markup.substr(i, end - i))});
            ASSERT_TRUE(document.append(open.back(), text));
            i = end;
            continue;
        }
        if (markup.substr(i, 2) == "</") {
            i = markup.find('>', i) + 1;
            ASSERT_GT(open.size(), 1u) << "unbalanced end tag";
            open.pop_back();
            continue;
        }
        ++i;
        std::size_t start = i;
        while (i < markup.size() && name_char(markup[i])) ++i;
        dom::NodeKind::Element element{std::string(markup.substr(start, i - start)), {}};
        bool self_closed = false;
        for (;;) {
            skip_space();
            ASSERT_LT(i, markup.size()) << "unterminated tag";
            if (markup[i] == '>') break;
            if (markup[i] == '/') {
                self_closed = true;
                ++i;
                continue;
            }
            start = i;
            while (i < markup.size() && name_char(markup[i])) ++i;
            std::string name(markup.substr(start, i - start));
            std::string value;
            if (markup[i] == '=') {
                const char quote = markup[i + 1];
                const std::size_t close = markup.find(quote, i + 2);
                value = std::string(markup.substr(i + 2, close - i - 2));
                i = close + 1;
            }
            element.attributes.set(std::move(name), std::move(value));
        }
        ++i;
        const bool leaf = self_closed || is_void(element.name);
        const dom::NodeId id = *document.create(std::move(element));
        ASSERT_TRUE(document.append(open.back(), id));
        if (!leaf) open.push_back(id);
    }
}

}  // namespace

const render::Renderer& renderer() {
    static const render::Renderer instance = *render::Renderer::create(
        std::span<const std::uint8_t>(assets::dejavu_sans, assets::dejavu_sans_size));
    return instance;
}

float advance(std::string_view text, float size) { return *renderer().measure(text, size); }

dom::NodeId TestPage::by_id(std::string_view id) const {
    const std::vector<dom::NodeId> all = *document.preorder(document.root());
    for (const dom::NodeId node : all) {
        const std::string* value = document.attribute(node, "id");
        if (value && *value == id) return node;
    }
    ADD_FAILURE() << "no element with id " << id;
    return document.root();
}

TestPage page(std::string_view markup, std::string_view sheet_text, float width, float height) {
    TestPage page{*dom::Document::make(test_limits), {}, width, height};
    build(page.document, markup);
    restyle(page, sheet_text);
    return page;
}

void restyle(TestPage& page, std::string_view sheet_text) {
    std::vector<css::Stylesheet> sheets;
    sheets.push_back(*css::parse(css::user_agent_sheet(), css::sheet_limits));
    const std::expected<css::Stylesheet, css::Error> author = css::parse(sheet_text, css::sheet_limits);
    EXPECT_TRUE(author) << "test CSS does not parse";
    if (author) sheets.push_back(*author);
    const std::vector<css::CascadeSheet> origins = css::page_origins(sheets);
    const css::Prepared prepared(origins, css::MediaEnv{page.width, page.height, true, false, false});
    page.styles = css::compute_styles(prepared, page.document, css::Interaction{});
}

std::expected<Scene, Error> lay_out(const TestPage& page) {
    static const ImageMap no_images;
    return layout_with_images(page.document, page.styles, renderer(), page.width, page.height,
                              no_images);
}

const BoxNode* box_of(const Scene& scene, dom::NodeId node) {
    for (const BoxNode& box : scene.boxes) {
        if (box.node == node) return &box;
    }
    return nullptr;
}

}  // namespace tavnor::layout::testing
