/*
 * Adapts the page's own drawing result to the shell's form, moving the picture into shared,
 * read-only storage and passing an error through unchanged.
 */
#include "app/shell/page_frame.h"

namespace tavnor::shell {

std::expected<PageFrame, app::Error> draw_page(app::Page& page, const render::Renderer& renderer,
                                               std::uint32_t width, std::uint32_t height, float scroll) {
    auto view = page.frame(renderer, width, height, scroll);
    if (!view) return std::unexpected(view.error());
    return PageFrame{std::make_shared<const render::Frame>(std::move(view->frame)), view->scroll,
                     std::move(view->targets)};
}

}  // namespace tavnor::shell
