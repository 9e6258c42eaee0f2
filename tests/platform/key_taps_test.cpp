#include "platform/key_taps.h"

#include <gtest/gtest.h>

namespace mapedit {
namespace {

constexpr TInputStates Z = StateBit(isButton1);
constexpr TInputStates Right = StateBit(isRight);

TEST(KeyTaps, ATapBetweenTwoTicksActsOnceOnTheNext) {
    TKeyTaps taps;
    EXPECT_EQ(taps.Take(0, 100), 0u);
    taps.Press(Z, 120); // down and up again before the tick at 150
    EXPECT_EQ(taps.Take(0, 150), Z);
    EXPECT_EQ(taps.Take(0, 200), 0u) << "one tap acts once";
}

TEST(KeyTaps, AHeldKeyIsNotCountedTwice) {
    TKeyTaps taps;
    taps.Press(Right, 120);
    EXPECT_EQ(taps.Take(Right, 150), Right);
    EXPECT_EQ(taps.Take(Right, 200), Right);
    EXPECT_EQ(taps.Take(0, 250), 0u);
}

// A press the tick's own look at the keyboard already saw (its event handled only after that
// look) is not counted again on the next tick.
TEST(KeyTaps, APressSeenByTheLastPollIsNotRepeated) {
    TKeyTaps taps;
    EXPECT_EQ(taps.Take(Z, 150), Z);
    taps.Press(Z, 149);
    EXPECT_EQ(taps.Take(0, 200), 0u);
    taps.Press(Z, 180); // a second tap
    EXPECT_EQ(taps.Take(0, 250), Z);
}

TEST(KeyTaps, ClearForgetsTapsMadeBeforeFocusWasLost) {
    TKeyTaps taps;
    taps.Press(Z | Right, 10);
    taps.Clear();
    EXPECT_EQ(taps.Take(0, 50), 0u);
}

} // namespace
} // namespace mapedit
