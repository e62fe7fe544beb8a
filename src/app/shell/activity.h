// The hover state of the chrome: which control is under the pointer, which one was
// before, and since when, so that highlights fade in and out instead of jumping.
// Canvas::control asks it for each control's strength; the window loop updates it.
#pragma once

#include <chrono>
#include <optional>

#include "app/shell/action.h"

namespace tavnor::shell {

class Activity {
  public:
    using Clock = std::chrono::steady_clock;

    // How long a highlight takes to reach its target.
    static constexpr float transition_seconds = 0.28f;
    static constexpr float hover_strength = 0.62f;
    static constexpr float pressed_strength = 1.0f;

    // Highlight strength of `action` at `now`, from 0 (none) to 1.
    float strength(const Action& action, bool animations, Clock::time_point now) const;
    float strength(const Action& action, bool animations) const {
        return strength(action, animations, Clock::now());
    }

    // The pointer now hovers `hovered` (or nothing) with the left button `pressed`.
    // A control that was fading out resumes from its present strength.
    void update(std::optional<Action> hovered, bool pressed, bool animations,
                Clock::time_point now);

    // True while a transition started by update() is still running.
    bool animating(bool animations, Clock::time_point now) const;

    const std::optional<Action>& current() const { return current_; }

  private:
    float progress(bool animations, Clock::time_point now) const;

    std::optional<Action> current_;
    std::optional<Action> previous_;
    std::optional<Clock::time_point> since_;
    bool pressed_ = false;
    float current_start_ = 0;
    float previous_start_ = 0;
};

}  // namespace tavnor::shell
