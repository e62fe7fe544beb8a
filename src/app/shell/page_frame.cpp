/*
 * Produces a page's frame in two stages, a layout kept in the caller's PageScene and a view drawn
 * from it at the scroll offset, so that scrolling repeats just the second.
 */
#include "app/shell/page_frame.h"

namespace tavnor::shell {

std::expected<PageFrame, app::Error> draw_page(const std::shared_ptr<app::Page>& page,
                                               const render::Renderer& renderer,
                                               std::uint32_t width, std::uint32_t height,
                                               float scroll, PageScene& scene) {
    if (!scene.made_for(page, width, height)) {
        // Cleared first, so a failed layout leaves a scene that matches nothing and the next call
        // lays out again. A null page also ends up here and is dereferenced, so callers must pass
        // a real one.
        scene = PageScene{};
        auto laid_out = page->scene(renderer, width, height);
        if (!laid_out) return std::unexpected(laid_out.error());
        scene = PageScene{page, width, height,
                          std::make_shared<const layout::Scene>(std::move(*laid_out))};
    }
    // The view moves its own copy of the commands by the scroll offset.
    auto view = page->view(*scene.scene, renderer, width, height, scroll);
    if (!view) return std::unexpected(view.error());
    return PageFrame{std::make_shared<const render::Frame>(std::move(view->frame)), view->scroll,
                     std::move(view->targets)};
}

}  // namespace tavnor::shell
