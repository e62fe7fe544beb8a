// The point where the browser view asks a loaded page for its picture: the page is
// laid out and rasterised for the page area at a scroll offset. Browser::draw caches
// the result per page-area size and scroll.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "app/page.h"

#include "app/error.h"
#include "render/frame.h"
#include "render/renderer.h"

namespace tavnor::app {
class Page;
}

namespace tavnor::shell {

struct PageFrame {
    std::shared_ptr<const render::Frame> frame;
    float scroll = 0;  // the offset the page clamped the requested one to
    std::vector<app::ClickTarget> targets;  // page-area coordinates
};

// The frame of `page` for a page area of width × height at `scroll`.
std::expected<PageFrame, app::Error> draw_page(app::Page& page, const render::Renderer& renderer,
                                               std::uint32_t width, std::uint32_t height, float scroll);

}  // namespace tavnor::shell
