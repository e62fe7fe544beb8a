// Hover strength: where it rests, how fast it gets there, and how a control fades out
// and back in from where it was.
#include "app/shell/activity.h"

#include <gtest/gtest.h>

namespace tavnor::shell {
namespace {

using namespace std::chrono_literals;
using Clock = Activity::Clock;

const Action back = action::Back{};
const Action reload = action::Reload{};

TEST(Activity, NothingHoveredHasNoStrength) {
    Activity activity;
    EXPECT_EQ(activity.strength(back, true), 0.0f);
}

TEST(Activity, WithoutAnimationsTheHighlightJumps) {
    Activity activity;
    const auto t0 = Clock::now();
    activity.update(back, false, false, t0);
    EXPECT_FLOAT_EQ(activity.strength(back, false, t0), 0.62f);
    EXPECT_EQ(activity.strength(reload, false, t0), 0.0f);
    activity.update(back, true, false, t0);
    EXPECT_FLOAT_EQ(activity.strength(back, false, t0), 1.0f);
    activity.update(reload, false, false, t0);
    EXPECT_EQ(activity.strength(back, false, t0), 0.0f);  // previous, fully faded
}

TEST(Activity, EasesOutOverTwentyEightHundredths) {
    Activity activity;
    const auto t0 = Clock::now();
    activity.update(back, false, true, t0);
    struct Point {
        std::chrono::milliseconds after;
        float strength;
    };
    const Point curve[] = {
        {0ms, 0.0f},
        {140ms, 0.62f * (1 - 0.125f)},  // half the time: 1 − (1 − ½)³ of the way
        {280ms, 0.62f},
        {1000ms, 0.62f},
    };
    for (const Point& point : curve) {
        EXPECT_NEAR(activity.strength(back, true, t0 + point.after), point.strength, 1e-4)
            << point.after.count() << " ms";
    }
    EXPECT_TRUE(activity.animating(true, t0 + 100ms));
    EXPECT_FALSE(activity.animating(true, t0 + 300ms));
    EXPECT_FALSE(activity.animating(false, t0 + 100ms));

    // Pressing at rest climbs from 0.62 to 1.0 along the same curve.
    const auto t1 = t0 + 1s;
    activity.update(back, true, true, t1);
    EXPECT_NEAR(activity.strength(back, true, t1), 0.62f, 1e-4);
    EXPECT_NEAR(activity.strength(back, true, t1 + 280ms), 1.0f, 1e-4);
}

TEST(Activity, FadesOutFromWhereItWasAndResumesFromThere) {
    Activity activity;
    const auto t0 = Clock::now();
    activity.update(back, false, true, t0);
    const auto t1 = t0 + 1s;  // back at rest, 0.62
    activity.update(reload, false, true, t1);
    EXPECT_NEAR(activity.strength(back, true, t1), 0.62f, 1e-4);
    const auto t2 = t1 + 140ms;
    const float fading = activity.strength(back, true, t2);
    EXPECT_NEAR(fading, 0.125f * 0.62f, 1e-4);

    // Back under the pointer while fading: it starts from its present strength.
    activity.update(back, false, true, t2);
    EXPECT_NEAR(activity.strength(back, true, t2), fading, 1e-4);
    EXPECT_NEAR(activity.strength(back, true, t2 + 280ms), 0.62f, 1e-4);
    // ...and reload now fades from its own half-way strength.
    EXPECT_NEAR(activity.strength(reload, true, t2), 0.62f * 0.875f, 1e-4);
    EXPECT_NEAR(activity.strength(reload, true, t2 + 280ms), 0.0f, 1e-4);
}

TEST(Activity, PayloadsTellActionsApart) {
    Activity activity;
    const auto t0 = Clock::now();
    activity.update(action::Open{"https://a.example/"}, false, false, t0);
    EXPECT_FLOAT_EQ(activity.strength(action::Open{"https://a.example/"}, false, t0), 0.62f);
    EXPECT_EQ(activity.strength(action::Open{"https://b.example/"}, false, t0), 0.0f);
    EXPECT_EQ(activity.strength(action::SelectTab{0}, false, t0), 0.0f);
}

}  // namespace
}  // namespace tavnor::shell
