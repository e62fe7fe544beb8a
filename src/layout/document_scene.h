// The scene of a parsed page from its markup alone: the page's own sheets (the
// user-agent sheet and its <style> elements) cascaded at the viewport in the page
// pipeline's media environment (dark scheme, screen), then laid out with the pictures
// given (none unless the caller decoded some).
// Used by tavnor-dump and the golden tests, which have no page loader.
#pragma once

#include <expected>
#include <string>

#include "dom/document.h"
#include "layout/layout.h"
#include "layout/scene.h"
#include "render/renderer.h"

namespace tavnor::layout {

// The scene, or the display text of what failed (a style or layout error).
std::expected<Scene, std::string> document_scene(const dom::Document& document,
                                                 const render::Renderer& renderer, float width,
                                                 float height, const ImageMap& images = {});

}  // namespace tavnor::layout
