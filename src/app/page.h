// Page: one loaded document with its style sheets and pictures, owned by a tab.
// Page::load builds it from an address and HTML text, downloading what the page links
// to; Page::frame turns it into the picture of the page area with its click targets;
// Page::click delivers a click.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/error.h"
#include "app/net/http_driver.h"
#include "app/resources/kind.h"
#include "app/script_host/fetch_host.h"
#include "css/syntax/syntax.h"
#include "dom/document.h"
#include "js/engine.h"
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
    render::Frame frame;               // the page area, already scrolled
    float scroll = 0;                  // the offset used, after clamping
    std::vector<ClickTarget> targets;  // in the order of the scene's boxes
};

class Page {
  public:
    // The page at `address` (an absolute URL) with `html` as its text, with the
    // sub-resources it links to. Fails on an unparsable address, a parser error, a
    // traversal error, a transport that cannot be built or an error in the built-in
    // sheet; failed sub-resources are left out silently. Must run on a strand (or a
    // single-threaded executor); dropping the task stops every download it started.
    static net::Task<std::expected<std::unique_ptr<Page>, Error>> load(std::string address,
                                                                       std::string html);

    // The page area of width × height at the requested scroll offset: scene() and view().
    std::expected<PageView, Error> frame(const render::Renderer& renderer, std::uint32_t width,
                                         std::uint32_t height, float scroll) const;
    // The page cascaded and laid out for a page area of width × height. It depends on
    // the document, the sheets, the pictures and the size alone, so the frames of one
    // unchanged page at one size can all be drawn from it (the shell does, for scrolling).
    std::expected<layout::Scene, Error> scene(const render::Renderer& renderer, std::uint32_t width,
                                              std::uint32_t height) const;
    // The frame of a scene this page laid out at width × height, at the requested
    // scroll offset: the scene's commands are moved up by the offset used and drawn.
    std::expected<PageView, Error> view(layout::Scene scene, const render::Renderer& renderer,
                                        std::uint32_t width, std::uint32_t height,
                                        float scroll) const;

    // Delivers a click on `node`; true when the page changed and needs a new frame.
    bool click(dom::NodeId node);

    const std::string& address() const { return address_; }
    const dom::Document& document() const { return document_; }
    const std::vector<css::Stylesheet>& styles() const { return styles_; }
    // The decoded pictures of the img elements, shared by elements with one address.
    const layout::ImageMap& images() const { return images_; }
    // The page's script state: its scripts ran at load; clicks run its handlers.
    const js::Engine& engine() const { return engine_; }

    // Delivers the results of the page's fetches and module loads that have arrived,
    // never waiting; true when any was delivered (the document may have changed).
    bool poll_host();
    // Waits until the page's fetches and module loads are done, or `limit` is up; what
    // still runs then is stopped.
    void settle_host(std::chrono::milliseconds limit = script_host::settle_time_limit);
    // The page's script host; null only for a page whose load ended before creating it.
    const script_host::FetchHost* host() const { return host_.get(); }

    // What the load downloaded and kept, by (kind, URL), with each body's size. The
    // bodies themselves are released once the load has used them.
    const std::map<resources::ResourceKey, std::size_t>& downloaded() const { return downloaded_; }
    // The text of the first title element, white space collapsed; empty without one.
    std::string title() const;

  private:
    Page(std::string address, url::Url base, dom::Document document)
        : address_(std::move(address)), base_(std::move(base)), document_(std::move(document)) {}

    // A summary's click opens or closes its details parent; true when it did.
    bool toggle_details(dom::NodeId node);

    std::string address_;
    url::Url base_;
    dom::Document document_;
    std::vector<css::Stylesheet> styles_;  // the user-agent sheet first
    std::map<resources::ResourceKey, std::size_t> downloaded_;
    layout::ImageMap images_;
    js::Engine engine_;
    // Declared last, so that it goes first: its tasks stop before the rest is dropped.
    std::unique_ptr<script_host::FetchHost> host_;
};

}  // namespace tavnor::app
