// What a Renderer holds: its fonts and the scratch state of text drawing.
// Internal to the render package.
#pragma once

#include "render/font_set.h"
#include "render/renderer.h"
#include "render/shape_cache.h"
#include "render/text_painter.h"

namespace tavnor::render {

struct Renderer::Impl {
    FontSet fonts;
    TextPainter text;
    ShapeCache shapes;
};

}  // namespace tavnor::render
