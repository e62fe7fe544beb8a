// Page: one loaded document with its style sheets and pictures, owned by a tab.
// Page::load builds it from an address and HTML text; Page::frame turns it into the
// picture of the page area with its click targets; Page::click delivers a click.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/error.h"
#include "css/syntax.h"
#include "dom/document.h"
#include "layout/layout.h"
#include "render/frame.h"
#include "render/rect.h"
#include "render/renderer.h"
#include "url/url.h"

namespace tavnor::app {

struct ClickTarget {
    render::Rect rect;  // frame coordinates, after scrolling
    dom::NodeId node;
    std::optional<std::string> href;  // the raw href of a link
};

struct PageView {
    render::Frame frame;  // the page area, already scrolled
    float scroll = 0;     // the offset used, after clamping
    std::vector<ClickTarget> targets;  // in the order of the scene's boxes
};

class Page {
public:
    // The page at `address` (an absolute URL) with `html` as its text. Fails on an
    // unparsable address, a parser error or an error in the built-in sheet.
    static std::expected<std::unique_ptr<Page>, Error> load(const std::string& address,
                                                            const std::string& html);

    // The page area of width × height at the requested scroll offset.
    std::expected<PageView, Error> frame(const render::Renderer& renderer, std::uint32_t width,
                                         std::uint32_t height, float scroll) const;

    // Delivers a click on `node`; true when the page changed and needs a new frame.
    bool click(dom::NodeId node);

    const std::string& address() const { return address_; }
    const dom::Document& document() const { return document_; }
    const std::vector<css::Stylesheet>& styles() const { return styles_; }
    // The decoded pictures of the img elements, shared by elements with one address.
    const layout::ImageMap& images() const { return images_; }
    // The text of the first title element, white space collapsed; empty without one.
    std::string title() const;

private:
    Page(std::string address, url::Url base, dom::Document document)
        : address_(std::move(address)), base_(std::move(base)), document_(std::move(document)) {}

    std::string address_;
    url::Url base_;
    dom::Document document_;
    std::vector<css::Stylesheet> styles_;  // the user-agent sheet first
    layout::ImageMap images_;
};

}  // namespace tavnor::app
