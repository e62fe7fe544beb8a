// Test pages for the layout suites: markup through the HTML parser (with limits roomy
// enough to build trees past the layout's own), the real cascade (user-agent sheet
// plus the test's CSS, dark scheme, as the page pipeline does), and a renderer
// holding only the embedded DejaVu Sans, so text widths are that font's real advances.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "css/cascade/cascade.h"
#include "dom/document.h"
#include "layout/layout.h"
#include "render/renderer.h"

namespace tavnor::layout::testing {

const render::Renderer& renderer();
// The width of text at size px as the layout measures it.
float advance(std::string_view text, float size = 16);

struct TestPage {
    dom::Document document;
    StyleMap styles;
    float width = 800;
    float height = 600;

    // The element whose id attribute is `id`; fails the test when there is none.
    dom::NodeId by_id(std::string_view id) const;
};

// Parses the markup and cascades it for a viewport of width x height.
TestPage page(std::string_view markup, std::string_view sheet_text = "", float width = 800,
              float height = 600);

// Computes the styles again, after the test changed the document.
void restyle(TestPage& page, std::string_view sheet_text = "");

std::expected<Scene, Error> lay_out(const TestPage& page);

// The first box of the node, or null.
const BoxNode* box_of(const Scene& scene, dom::NodeId node);

}  // namespace tavnor::layout::testing
