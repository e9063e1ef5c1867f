#include "foundation/CTimer.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

namespace {

class CTimerTest : public testing::Test {
protected:
  void SetUp() override { toolbox::UseVirtualClock(true); }
  void TearDown() override { toolbox::UseVirtualClock(false); }
  static void AdvanceMs(UInt64 ms) { toolbox::AdvanceClock(ms * 1000); }
};

TEST_F(CTimerTest, CountsDownPastTheDeadline) {
  CTimer timer(100);
  AdvanceMs(40);
  EXPECT_EQ(40, timer.GetElapsedTime());
  EXPECT_EQ(60, timer.GetTimeRemaining());
  AdvanceMs(70);
  EXPECT_EQ(-10, timer.GetTimeRemaining());
  AdvanceMs(5);
  EXPECT_EQ(-15, timer.GetTimeRemaining());
}

TEST_F(CTimerTest, SetTimerRestartsTheChronometer) {
  CTimer timer(0);
  AdvanceMs(25);
  timer.SetTimer(50);
  EXPECT_EQ(0, timer.GetElapsedTime());
  EXPECT_EQ(50, timer.GetTimeRemaining());
  AdvanceMs(10);
  EXPECT_EQ(timer.StartChrono(), SInt64(toolbox::UpTimeMicroseconds() / 1000));
  EXPECT_EQ(0, timer.GetElapsedTime());
  EXPECT_EQ(40, timer.GetTimeRemaining()); // the deadline stays
}

} // namespace
