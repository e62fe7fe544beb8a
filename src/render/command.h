// Drawing commands: the flat list the layout and the browser chrome produce and
// the rasteriser paints in order, each over what is already there.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "render/color.h"
#include "render/frame.h"
#include "render/rect.h"

namespace tavnor::render {

struct Command {
    // Draws the whole image scaled into rect (bilinear, edges padded).
    struct Image {
        std::shared_ptr<const Frame> image;
        render::Rect rect;
    };
    // Fills rect with color, corners rounded with radius.
    struct Rect {
        render::Rect rect;
        Color color;
        float radius = 0;
    };
    // One run of text whose line box has its top-left corner at (x, y); size in pixels.
    struct Text {
        std::string text;
        float x = 0;
        float y = 0;
        float size = 16;
        Color color;
    };
    // Intersects the current clip with rect and pushes the result.
    struct PushClip {
        render::Rect rect;
    };
    // Drops the top clip.
    struct PopClip {};

    using Variant = std::variant<Image, Rect, Text, PushClip, PopClip>;
    Variant op;

    // Implicit, so that `commands.push_back(Command::Rect{...})` works.
    Command(Image c) : op(std::move(c)) {}
    Command(Rect c) : op(std::move(c)) {}
    Command(Text c) : op(std::move(c)) {}
    Command(PushClip c) : op(c) {}
    Command(PopClip c) : op(c) {}

    // Out of line: GCC 12 warns falsely (-Wrestrict) wherever the inlined move of
    // a Text's string meets a vector of commands growing.
    Command(const Command&);
    Command(Command&&) noexcept;
    Command& operator=(const Command&);
    Command& operator=(Command&&) noexcept;
    ~Command();
};

}  // namespace tavnor::render
