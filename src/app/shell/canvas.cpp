/*
 * Records one draw of the chrome as drawing commands, hit rectangles and icons, each list in call
 * order. Icons stay apart from the commands and are filtered by visible_icons once drawing is
 * done, because a menu drawn later may cover them. A menu must therefore call cover_icons after
 * the icons it hides and before adding its own.
 */
#include "app/shell/canvas.h"

#include <algorithm>

#include "app/shell/palette.h"

namespace tavnor::shell {
namespace {

// The comparisons are strict: an icon ending at x = 100 does not overlap a panel starting at 100.
bool overlaps(const render::Rect& a, const render::Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

void Canvas::rect(render::Rect rect, render::Color color, float radius) {
    commands_.push_back(render::Command::Rect{rect, color, radius});
}

void Canvas::label(float x, float y, float size, std::string_view text, render::Color color) {
    commands_.push_back(render::Command::Text{std::string(text), x, y, size, color});
}

std::uint8_t Canvas::highlight_alpha(float strength) {
    // Both bounds are applied before the cast, since converting a float outside 0 to 255 to
    // uint8_t is undefined.
    const float alpha = std::min(255.0f, strength * palette::highlight_alpha_scale);
    return static_cast<std::uint8_t>(std::max(0.0f, alpha));
}

void Canvas::control(render::Rect rect, float radius, Action action) {
    const float strength = activity_.strength(action, animations_, now_);
    if (strength > 0) {
        render::Color color = palette::highlight;
        color.a = highlight_alpha(strength);
        commands_.push_back(render::Command::Rect{rect, color, radius});
    }
    // Recorded even at zero strength, because a control at rest must still be found by the
    // pointer.
    actions_.push_back({rect, std::move(action)});
}

void Canvas::region(render::Rect rect, Action action) {
    actions_.push_back({rect, std::move(action)});
}

void Canvas::icon(std::size_t icon, float x, float y, float size) {
    icons_.push_back({icon, x, y, size});
}

void Canvas::image(std::shared_ptr<const render::Frame> image, render::Rect rect) {
    commands_.push_back(render::Command::Image{std::move(image), rect});
}

void Canvas::push_clip(render::Rect rect) {
    commands_.push_back(render::Command::PushClip{rect});
}

void Canvas::pop_clip() {
    commands_.push_back(render::Command::PopClip{});
}

void Canvas::cover_icons(render::Rect panel) {
    // The icon count is the boundary: lower indexes can be hidden, icons added later cannot.
    // Another call replaces this panel.
    cover_ = {icons_.size(), panel};
}

std::vector<IconPlacement> Canvas::visible_icons() const {
    std::vector<IconPlacement> visible;
    visible.reserve(icons_.size());
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        const IconPlacement& icon = icons_[i];
        const bool covered = cover_ && i < cover_->first &&
                             overlaps({icon.x, icon.y, icon.size, icon.size}, cover_->second);
        if (!covered) visible.push_back(icon);
    }
    return visible;
}

}  // namespace tavnor::shell
