// The point where the browser view asks a loaded page for its picture: the page is
// laid out and rasterised for the page area at a scroll offset. Browser::draw caches
// the result per page-area size and scroll, and keeps the scene it was drawn from, so
// that a scroll of the same page at the same size is only drawn again.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "app/error.h"
#include "app/page.h"
#include "layout/scene.h"
#include "render/frame.h"
#include "render/renderer.h"

namespace tavnor::shell {

// The laid-out scene of one page at one page-area size. The cascade and the layout
// read nothing else (no scroll offset, no pointer: the page's styles see no hovered
// element), so every frame of that page at that size can be drawn from it until the
// page changes; the browser then drops the page cache that holds it.
struct PageScene {
    std::weak_ptr<const app::Page> page;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::shared_ptr<const layout::Scene> scene;

    bool made_for(const std::shared_ptr<app::Page>& other, std::uint32_t w, std::uint32_t h) const {
        return scene && width == w && height == h && other && page.lock() == other;
    }
};

struct PageFrame {
    std::shared_ptr<const render::Frame> frame;
    float scroll = 0;                       // the offset the page clamped the requested one to
    std::vector<app::ClickTarget> targets;  // page-area coordinates
};

// The frame of `page` for a page area of width × height at `scroll`. When `scene` was
// made for this page at this size the frame is drawn from it, pixel for pixel what
// cascading and laying the page out again would give; otherwise the page is cascaded
// and laid out anew and `scene` holds the result afterwards, even when drawing it
// fails (a rasteriser's error may depend on the scroll offset, a layout's never does).
std::expected<PageFrame, app::Error> draw_page(const std::shared_ptr<app::Page>& page,
                                               const render::Renderer& renderer,
                                               std::uint32_t width, std::uint32_t height,
                                               float scroll, PageScene& scene);

}  // namespace tavnor::shell
