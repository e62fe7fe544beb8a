#include "app/shell/page_frame.h"

namespace tavnor::shell {

std::expected<PageFrame, app::Error> draw_page(const std::shared_ptr<app::Page>& page,
                                               const render::Renderer& renderer, std::uint32_t width,
                                               std::uint32_t height, float scroll,
                                               const PageScene* last) {
    PageScene source;
    if (last != nullptr && last->made_for(page, width, height)) {
        source = *last;
    } else {
        auto scene = page->scene(renderer, width, height);
        if (!scene) return std::unexpected(scene.error());
        source = PageScene{page, width, height,
                           std::make_shared<const layout::Scene>(std::move(*scene))};
    }
    // The view moves its own copy of the commands by the scroll offset.
    auto view = page->view(*source.scene, renderer, width, height, scroll);
    if (!view) return std::unexpected(view.error());
    return PageFrame{std::make_shared<const render::Frame>(std::move(view->frame)), view->scroll,
                     std::move(view->targets), std::move(source)};
}

}  // namespace tavnor::shell
