#include "foundation/CSimpleTimer.h"
#include "foundation/CTMTimer.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TimerClassesTest : public testing::Test {
protected:
  void SetUp() override { toolbox::UseVirtualClock(true); }
  void TearDown() override { toolbox::UseVirtualClock(false); }
  static void AdvanceUs(UInt64 us) { toolbox::AdvanceClock(us); }
};

TEST_F(TimerClassesTest, SimpleTimerCutsDoubleDelaysToWholeUnits) {
  CSimpleTimer ms(nullptr, 1), us(nullptr, 0);
  ms.SetTimer(1.9);
  us.SetTimer(1.9);
  EXPECT_EQ(1, ms.GetTimeRemaining());
  EXPECT_EQ(1, us.GetTimeRemaining());
  AdvanceUs(1);
  EXPECT_EQ(0, us.GetTimeRemaining());
  EXPECT_EQ(0, ms.GetTimeRemaining()); // 999 µs
  AdvanceUs(2000);
  EXPECT_EQ(-2000, us.GetTimeRemaining());
  EXPECT_EQ(-1, ms.GetTimeRemaining());
}

TEST_F(TimerClassesTest, SimpleTimerKeepsRunningAfterStopChrono) {
  CSimpleTimer ms(nullptr, 1);
  ms.StartChrono();
  AdvanceUs(2500);
  EXPECT_EQ(0, ms.StopChrono());
  EXPECT_EQ(2, ms.ElapsedTime());
  AdvanceUs(1000);
  EXPECT_EQ(3, ms.ElapsedTimeLongLong());
  EXPECT_DOUBLE_EQ(3.0, ms.ElapsedTimeDouble());
}

TEST_F(TimerClassesTest, TimeManagerTimerMeasuresInEitherUnit) {
  CTMTimer unstarted(nullptr, 1);
  EXPECT_EQ(-1, unstarted.StopChrono());

  CTMTimer ms(nullptr, 1), us(nullptr, 0);
  ASSERT_EQ(noErr, ms.StartChrono());
  ASSERT_EQ(noErr, us.StartChrono());
  AdvanceUs(1234567);
  EXPECT_EQ(0, ms.StopChrono());
  EXPECT_EQ(0, us.StopChrono());
  EXPECT_EQ(1234, ms.GetElapsed());
  EXPECT_EQ(1234567, us.GetElapsed());
  EXPECT_EQ(-1, ms.StopChrono()); // the task is gone

  // A count-down left running is removed and freed with its timer.
  auto countDown = std::make_unique<CTMTimer>(nullptr, 0);
  ASSERT_EQ(noErr, countDown->SetTimer(5000));
  EXPECT_NE(toolbox::kNoTimerDue, toolbox::NextTimerDue());
  countDown.reset();
  EXPECT_EQ(toolbox::kNoTimerDue, toolbox::NextTimerDue());
}

} // namespace
