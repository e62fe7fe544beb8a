/*
 * Takes a test's markup and CSS through the HTML parser, the cascade and the layout. page() parses
 * and then calls restyle(), which fills in the styles; lay_out() reads document and styles
 * together with the shared renderer. The styles are a snapshot, so a test that adds nodes calls
 * restyle() before laying out. Bad markup, bad CSS or an unknown id records a test failure and
 * goes on with a fallback value.
 */
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "css/sheets/user_agent_sheet.h"
#include "css/syntax/syntax.h"
#include "html/parser.h"
#include "render/embedded_fonts.h"

namespace tavnor::layout::testing {

namespace {

// Roomier than a page's limits so that tests can build trees past the layout's own
// depth and box limits.
constexpr html::ParseOptions test_options{
    .max_nodes = 200'000,
    .max_depth = 100'000,
    .max_bytes = 64 << 20,
    .max_attributes = 64,
    .max_input_bytes = 8 << 20,
    .max_token_bytes = 4 << 20,
    .max_errors = 16,
};

}  // namespace

// Created on the first call and then shared, so widths from advance() and widths in a scene come
// from the same font.
const render::Renderer& renderer() {
    static const render::Renderer instance = *render::Renderer::create(
        std::span<const std::uint8_t>(assets::dejavu_sans, assets::dejavu_sans_size));
    return instance;
}

float advance(std::string_view text, float size) {
    return *renderer().measure(text, size);
}

// Searches in document order, so the first of several equal ids wins. With no match it returns the
// root, which keeps the caller's handle usable after the failure is recorded.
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
    std::expected<html::ParseResult, html::Error> parsed = html::parse(markup, test_options);
    EXPECT_TRUE(parsed) << "test markup does not parse";
    TestPage page{
        parsed ? std::move(parsed->document) : *dom::Document::make(test_options.limits()),
        {},
        width,
        height};
    restyle(page, sheet_text);
    return page;
}

void restyle(TestPage& page, std::string_view sheet_text) {
    std::vector<css::Stylesheet> sheets;
    sheets.push_back(*css::parse(css::user_agent_sheet(), css::sheet_limits));
    const std::expected<css::Stylesheet, css::Error> author =
        css::parse(sheet_text, css::sheet_limits);
    EXPECT_TRUE(author) << "test CSS does not parse";
    if (author) sheets.push_back(*author);
    const std::vector<css::CascadeSheet> origins = css::page_origins(sheets);
    // The media environment gets the same width and height that lay_out() uses as the viewport.
    const css::Prepared prepared(origins,
                                 css::MediaEnv{page.width, page.height, true, false, false});
    page.styles = css::compute_styles(prepared, page.document, css::Interaction{});
}

std::expected<Scene, Error> lay_out(const TestPage& page) {
    static const ImageMap no_images;
    return layout_with_images(page.document, page.styles, renderer(), page.width, page.height,
                              no_images);
}

// The pointer leads into the scene, so the scene must outlive it.
const BoxNode* box_of(const Scene& scene, dom::NodeId node) {
    for (const BoxNode& box : scene.boxes) {
        if (box.node == node) return &box;
    }
    return nullptr;
}

}  // namespace tavnor::layout::testing
