// Tests for the frame timer: when ticks are due, their lag counts, the measured
// tick rate, and how long the event loop may wait.
#include "app/frame_timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// One poll of the timer: the time and the state it is polled in, and what it
// must answer.
struct TPoll {
    std::uint64_t Now;
    int Lag;                 // 0: no tick
    int TicksPerSecond = -1; // after the poll; -1: not checked
    bool Enabled = true;
    bool Active = true;
};

struct TTimerCase {
    const char* Title;
    bool ActiveOnly;
    std::vector<TPoll> Polls;
};

void PrintTo(const TTimerCase& c, std::ostream* os) {
    *os << c.Title;
}

class FrameTimerTest : public ::testing::TestWithParam<TTimerCase> {};

TEST_P(FrameTimerTest, TicksAsDue) {
    TDXTimer timer;
    timer.ActiveOnly = GetParam().ActiveOnly;
    for (const TPoll& poll : GetParam().Polls) {
        timer.SetEnabled(poll.Enabled);
        EXPECT_EQ(timer.Poll(poll.Now, poll.Active), poll.Lag) << "at " << poll.Now << " ms";
        if (poll.TicksPerSecond >= 0) {
            EXPECT_EQ(timer.TicksPerSecond, poll.TicksPerSecond) << "at " << poll.Now << " ms";
        }
    }
}

// Steady ticks every 50 ms from `from` to `to`, both included.
std::vector<TPoll> Steady(std::uint64_t from, std::uint64_t to) {
    std::vector<TPoll> polls;
    for (std::uint64_t now = from; now <= to; now += 50) {
        polls.push_back({now, 1});
    }
    return polls;
}

std::vector<TPoll> operator+(std::vector<TPoll> a, const std::vector<TPoll>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const TTimerCase TimerCases[] = {
    {"FirstTickAtOnceThenFiftyMsAfterThePrevious",
     true,
     {{1000, 1}, {1000, 0}, {1049, 0}, {1050, 1}, {1120, 1}, {1169, 0}, {1170, 1}}},
    {"LagCountsTheWholeIntervalsSinceThePreviousTick",
     true,
     {{0, 1}, {50, 1}, {200, 3}, {349, 2}, {450, 2}, {1450, 20}}},
    {"NothingWhileDisabled",
     true,
     {{0, 0, -1, false},
      {500, 0, -1, false},
      {600, 1},
      {650, 0, -1, false},
      {700, 0, -1, false},
      {760, 3}}},
    {"NothingWhileInactive",
     true,
     {{0, 0, -1, true, false}, {100, 1}, {150, 0, -1, true, false}, {230, 2}}},
    {"InactiveTicksWithoutActiveOnly", false, {{0, 1, -1, true, false}, {50, 1, -1, true, false}}},
    {"NoRateInTheFirstSecondThenTheTicksOfTheSecond", true,
     // The tick at 0 opens the measurement; 50, ..., 1000 are 20 ticks in 1000 ms.
     Steady(0, 950) + std::vector<TPoll>{{999, 0, 0}, {1000, 1, 20}, {1050, 1, 20}} +
         Steady(1100, 1950) + std::vector<TPoll>{{2000, 1, 20}}},
    {"RateRoundsToTheNearest",
     true,
     // After the opening tick, 2 ticks in 1100 ms: 1.82 rounds to 2; then 2 in
     // 1200 ms: 1.67 rounds to 2; then 2 in 1400 ms: 1.43 rounds to 1.
     {{0, 1, 0},
      {600, 12, 0},
      {1100, 10, 2},
      {1700, 12, 2},
      {2300, 12, 2},
      {2900, 12, 2},
      {3700, 16, 1}}},
    {"MeasurementRestartsWhenResumed", true,
     // Paused from 960 to 5000: the rate is measured afresh from 5000, not over
     // the pause.
     Steady(0, 950) + std::vector<TPoll>{{960, 0, 0, false}, {5000, 81, 0}} + Steady(5050, 5950) +
         std::vector<TPoll>{{6000, 1, 20}}},
    {"MeasurementRestartsWhenActivatedAgain", true,
     Steady(0, 950) + std::vector<TPoll>{{960, 0, 0, true, false}, {3000, 41, 0}} +
         Steady(3050, 3950) + std::vector<TPoll>{{4000, 1, 20}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FrameTimerTest, ::testing::ValuesIn(TimerCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(FrameTimerWaitTest, TellsHowLongTheLoopMayWait) {
    TDXTimer timer;
    EXPECT_EQ(timer.MsUntilDue(0, true), -1) << "disabled";
    timer.SetEnabled(true);
    EXPECT_EQ(timer.MsUntilDue(0, false), -1) << "inactive";
    EXPECT_EQ(timer.MsUntilDue(0, true), 0) << "the first tick is due at once";

    ASSERT_EQ(timer.Poll(1000, true), 1);
    struct TWait {
        std::uint64_t Now;
        bool Active;
        int Ms;
    };
    const TWait waits[] = {
        {1000, true, 50}, {1010, true, 40}, {1049, true, 1},
        {1050, true, 0},  {1200, true, 0},  {1010, false, -1},
    };
    for (const TWait& wait : waits) {
        EXPECT_EQ(timer.MsUntilDue(wait.Now, wait.Active), wait.Ms)
            << "at " << wait.Now << (wait.Active ? "" : " inactive");
    }

    timer.ActiveOnly = false;
    EXPECT_EQ(timer.MsUntilDue(1010, false), 40) << "focus does not matter without ActiveOnly";
    timer.SetEnabled(false);
    EXPECT_EQ(timer.MsUntilDue(1010, true), -1);
}

} // namespace
} // namespace mapedit::testing
