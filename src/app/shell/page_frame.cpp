#include "app/shell/page_frame.h"

namespace tavnor::shell {

// Pages cannot be loaded into a tab yet, so no tab reaches this; once they can, the
// page's own frame function answers here.
std::expected<PageFrame, app::Error> draw_page(app::Page&, const render::Renderer&, std::uint32_t,
                                               std::uint32_t, float) {
    return std::unexpected(app::Error::message("no page renderer"));
}

}  // namespace tavnor::shell
