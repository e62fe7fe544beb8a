/*
 * Collects the sheets, cascades them and lays the document out, each step feeding the next; a
 * failure in the first or last step ends the run and its typed error becomes text.
 */
#include "layout/document_scene.h"

#include <vector>

#include "css/cascade/cascade.h"
#include "css/sheets/page_sheets.h"
#include "layout/layout.h"

namespace tavnor::layout {

std::expected<Scene, std::string> document_scene(const dom::Document& document,
                                                 const render::Renderer& renderer, float width,
                                                 float height, const ImageMap& images) {
    const std::expected<std::vector<css::Stylesheet>, css::Error> sheets =
        css::page_sheets(document);
    if (!sheets) return std::unexpected(std::string(css::to_string(sheets.error())));
    const std::vector<css::CascadeSheet> origins = css::page_origins(*sheets);
    const css::MediaEnv env{
        .width = width, .height = height, .dark = true, .print = false, .reduced_motion = false};
    const css::Prepared prepared(origins, env);
    const StyleMap styles = css::compute_styles(prepared, document, css::Interaction{});
    // The viewport sides are range-checked only in this call, after the cascade has already used
    // them: a width of 0 gives a Viewport error here.
    std::expected<Scene, Error> scene =
        layout_with_images(document, styles, renderer, width, height, images);
    if (!scene) return std::unexpected(to_string(scene.error()));
    // The local's error type differs from the result's, so the scene is moved out by hand, which
    // spares copying its box and command lists.
    return std::move(*scene);
}

}  // namespace tavnor::layout
