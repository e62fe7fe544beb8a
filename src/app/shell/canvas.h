// What one draw of the browser chrome builds up: the drawing commands, the clickable
// rectangles with their actions (for hit testing), and the icons to blit once the
// commands are rasterised. Every clickable element goes through control() so that it
// gets both its hover highlight and its hit rectangle.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/action.h"
#include "app/shell/activity.h"
#include "render/command.h"

namespace tavnor::shell {

struct ActionRect {
    render::Rect rect;
    Action action;
};

// An icon to blit after rasterising: which of the browser's icons, where, how large.
struct IconPlacement {
    std::size_t icon;
    float x, y, size;
};

class Canvas {
  public:
    Canvas(const Activity& activity, bool animations, Activity::Clock::time_point now)
        : activity_(activity), animations_(animations), now_(now) {}

    void rect(render::Rect rect, render::Color color, float radius);
    void label(float x, float y, float size, std::string_view text, render::Color color);
    // A hover highlight whose alpha follows the action's strength (nothing at rest),
    // then the hit rectangle.
    void control(render::Rect rect, float radius, Action action);
    // A hit rectangle without highlight (the body of a menu).
    void region(render::Rect rect, Action action);
    void icon(std::size_t icon, float x, float y, float size);
    void image(std::shared_ptr<const render::Frame> image, render::Rect rect);
    void push_clip(render::Rect rect);
    void pop_clip();

    // Icons recorded so far that lie under `panel` are not blitted: the bookmark and
    // history menus cover what was drawn before them.
    void cover_icons(render::Rect panel);

    // The alpha of the highlight at a given strength, as control() draws it.
    static std::uint8_t highlight_alpha(float strength);

    std::vector<render::Command>& commands() { return commands_; }
    std::vector<ActionRect>& actions() { return actions_; }
    // The icons to blit, without those covered by a list menu.
    std::vector<IconPlacement> visible_icons() const;

  private:
    const Activity& activity_;
    bool animations_;
    Activity::Clock::time_point now_;
    std::vector<render::Command> commands_;
    std::vector<ActionRect> actions_;
    std::vector<IconPlacement> icons_;
    std::optional<std::pair<std::size_t, render::Rect>> cover_;  // icons before index, under rect
};

}  // namespace tavnor::shell
