// Scene: what one layout pass produces for a page frame. The boxes serve hit testing
// (click targets), the commands go to the rasteriser, the height bounds scrolling.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "dom/node_id.h"
#include "render/command.h"
#include "render/rect.h"

namespace tavnor::layout {

// One laid-out node: its border box, its content box, and the node it belongs to.
// A text run's two rectangles are equal.
struct BoxNode {
    render::Rect rect;
    render::Rect content;
    dom::NodeId node;
};

struct Scene {
    std::vector<BoxNode> boxes;  // pre-order: a parent before its children
    // Paint order. A page with more commands than the rasteriser accepts gets one
    // command past that limit and no more (the rasteriser refuses the list whole).
    std::vector<render::Command> commands;
    float height = 0;  // the root's outer height
};

// Moves a drawing command by (dx, dy): its rectangle, or a text's origin; a clip pop
// has no position. move_vertically leaves the horizontal position untouched (not
// even adding 0 to it), for callers that move along one axis.
void move(render::Command& command, float dx, float dy);
void move_vertically(render::Command& command, float dy);

// The stable text form of a scene: "height H", one "box ..." line per box, then one
// line per command ("rect", "text", "image", "clip", "pop"); numbers with at most
// two decimals. Used by tavnor-dump and the golden tests.
std::string dump(const Scene& scene);
// The same text written to `out` as it is made, for tavnor-dump.
void write_dump(std::ostream& out, const Scene& scene);

}  // namespace tavnor::layout
