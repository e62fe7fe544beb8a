/*
 * Computes highlight strengths on demand from the last change and its time. update() freezes both
 * controls' strengths as starting points, and strength() blends from them using progress().
 */
#include "app/shell/activity.h"

#include <algorithm>

namespace tavnor::shell {

float Activity::progress(bool animations, Clock::time_point now) const {
    if (!animations || !since_) return 1;
    const float seconds = std::chrono::duration<float>(now - *since_).count();
    const float t = std::clamp(seconds / transition_seconds, 0.0f, 1.0f);
    const float rest = 1 - t;
    // Halfway through, t = 0.5 gives 1 - 0.125 = 0.875.
    return 1 - rest * rest * rest;  // ease-out cubic
}

float Activity::strength(const Action& action, bool animations, Clock::time_point now) const {
    const float p = progress(animations, now);
    // Tested before previous_, since both hold the same action after a press on a hovered control.
    if (current_ && *current_ == action) {
        const float target = pressed_ ? pressed_strength : hover_strength;
        return current_start_ + (target - current_start_) * p;
    }
    if (previous_ && *previous_ == action) return (1 - p) * previous_start_;
    return 0;
}

void Activity::update(std::optional<Action> hovered, bool pressed, bool animations,
                      Clock::time_point now) {
    // Both strengths must be read before the fields below change, as strength() depends on them.
    const float old_current = current_ ? strength(*current_, animations, now) : 0;
    const float new_current = hovered ? strength(*hovered, animations, now) : 0;
    previous_ = std::move(current_);
    previous_start_ = old_current;
    current_ = std::move(hovered);
    current_start_ = new_current;
    pressed_ = pressed;
    // Each call restarts the transition, even for an unchanged control.
    since_ = now;
}

bool Activity::animating(bool animations, Clock::time_point now) const {
    return animations && since_ &&
           std::chrono::duration<float>(now - *since_).count() < transition_seconds;
}

}  // namespace tavnor::shell
