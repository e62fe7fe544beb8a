// Rectangles in frame pixels (x to the right, y downwards, origin at the top-left
// corner), used by drawing commands, clips and the layout's boxes.
#pragma once

namespace tavnor::render {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float right() const { return x + width; }
    float bottom() const { return y + height; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tavnor::render
