// The layout's entry point: a parsed document and its computed styles become a Scene
// for one viewport. Page frames call it anew for every frame; the Scene depends on
// the arguments alone (a thread's working buffers keep their capacity from one call
// to the next, nothing else is kept).
#pragma once

#include <expected>
#include <memory>
#include <unordered_map>

#include "css/cascade/cascade.h"
#include "dom/document.h"
#include "dom/node_id.h"
#include "layout/error.h"
#include "layout/scene.h"
#include "render/frame.h"
#include "render/renderer.h"

namespace tavnor::layout {

// Computed styles by node; a node without an entry has no properties.
using StyleMap = std::unordered_map<dom::NodeId, css::ComputedStyle>;
// The decoded pictures of the page's img elements, shared with the page.
using ImageMap = std::unordered_map<dom::NodeId, std::shared_ptr<const render::Frame>>;

// The largest viewport side accepted, in px.
inline constexpr float max_viewport_side = 8192.0f;

// Lays the document out at the viewport size and measures its text with the
// renderer. Viewport when a side is not a positive normal number up to 8192; Limit,
// Dom or Render when the walk fails (the partial output is dropped).
std::expected<Scene, Error> layout_with_images(const dom::Document& document,
                                               const StyleMap& styles,
                                               const render::Renderer& renderer,
                                               float viewport_width, float viewport_height,
                                               const ImageMap& images);

}  // namespace tavnor::layout
