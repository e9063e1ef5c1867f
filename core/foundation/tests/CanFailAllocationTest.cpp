#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr long kReserve = 10'000;
constexpr long kFloor = 6'000;
constexpr long kCriticalFloor = 3'000;

// An application with a reserve, in a heap whose budget is used up to the last byte by a filler block, so that
// every new byte must come out of the reserve.
class CanFailAllocationTest : public testing::Test {
protected:
    void SetUp() override
    {
        application = std::make_unique<CApplication>(0, kReserve, kFloor, kCriticalFloor);
        toolbox::SetMemoryBudget(toolbox::MemoryInUse() + kFillerSize);
        filler = NewHandle(kFillerSize);
        ASSERT_TRUE(filler);
    }

    void TearDown() override
    {
        toolbox::SetMemoryBudget(0);
        DisposeHandle(filler);
        application.reset();
    }

    Size ReserveSize() const { return GetHandleSize(application->GetReserve()); }

    static constexpr Size kFillerSize = 4096;
    std::unique_ptr<CApplication> application;
    Handle filler = nullptr;
};

TEST(CanFailAllocationWithoutApplication, AllocatesDirectlyAndKeepsNoFlag)
{
    ASSERT_EQ(gApplication, nullptr);
    EXPECT_TRUE(SetAllocation(false));
    EXPECT_TRUE(SetAllocation(true));
    SetCriticalOperation(true);
    Handle h = NewHandleCanFail(100);
    ASSERT_TRUE(h);
    ResizeHandleCanFail(h, 200);
    EXPECT_EQ(GetHandleSize(h), 200);
    DisposeHandle(h);
    EXPECT_EQ(GrowZoneFunc(100), 0);
}

TEST_F(CanFailAllocationTest, RefusesToTakeTheReserveBelowItsFloor)
{
    EXPECT_EQ(NewHandleCanFail(kReserve - kFloor + 1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(ReserveSize(), kReserve);
    EXPECT_FALSE(application->IsMemoryShort());
    EXPECT_FALSE(application->IsRequestingMemory()); // the flag is back as it was

    application->RequestMemory(true);
    EXPECT_EQ(NewHandleCanFail(kReserve), nullptr);
    EXPECT_TRUE(application->IsRequestingMemory());
}

TEST_F(CanFailAllocationTest, MayDrawTheReserveDownToItsFloor)
{
    Handle h = NewHandleCanFail(kReserve - kFloor);
    ASSERT_TRUE(h);
    EXPECT_EQ(ReserveSize(), kFloor);
    EXPECT_TRUE(application->IsMemoryShort());
    EXPECT_EQ(NewHandleCanFail(1), nullptr);
    DisposeHandle(h);
}

TEST_F(CanFailAllocationTest, OrdinaryAllocationsMayUseTheWholeReserve)
{
    Handle h = NewHandle(kReserve - 100);
    ASSERT_TRUE(h);
    EXPECT_EQ(ReserveSize(), 100);
    EXPECT_EQ(NewHandle(101), nullptr); // more than all of it
    DisposeHandle(h);
}

TEST_F(CanFailAllocationTest, CriticalOperationsLowerTheFloor)
{
    SetCriticalOperation(true);
    Handle h = NewHandleCanFail(kReserve - kCriticalFloor);
    SetCriticalOperation(false);
    ASSERT_TRUE(h);
    EXPECT_EQ(ReserveSize(), kCriticalFloor);
    DisposeHandle(h);
}

TEST_F(CanFailAllocationTest, FailedResizeLeavesTheHandleAsItWas)
{
    DisposeHandle(filler);
    filler = NewHandle(kFillerSize - 10);
    Handle h = NewHandle(10);
    ASSERT_TRUE(h);
    ResizeHandleCanFail(h, 10 + kReserve - kFloor + 1);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 10);
    EXPECT_EQ(ReserveSize(), kReserve);
    DisposeHandle(h);
}

TEST_F(CanFailAllocationTest, TheProtectedHandleIsLockedOnlyWhileTheReserveIsDrawn)
{
    DisposeHandle(filler);
    filler = NewHandle(kFillerSize - 10);
    Handle h = NewHandle(10);
    ASSERT_TRUE(h);
    SetHandleSize(h, 2000); // h is the handle that must not move while the grow zone runs
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(ReserveSize(), kReserve - 1990);
    EXPECT_FALSE(HGetState(h) & kHandleLockedMask);
    DisposeHandle(h);
}

TEST(CApplicationMemory, DestroyingTheApplicationRemovesTheGrowZone)
{
    {
        CApplication application(0, 1000, 500, 200);
        EXPECT_EQ(gApplication, &application);
    }
    EXPECT_EQ(gApplication, nullptr);
    toolbox::SetMemoryBudget(toolbox::MemoryInUse() + 10);
    EXPECT_EQ(NewHandle(100), nullptr);
    toolbox::SetMemoryBudget(0);
}

TEST(CApplicationMemory, AReserveThatCannotBeMadeFails)
{
    toolbox::SetMemoryBudget(toolbox::MemoryInUse() + 10);
    EXPECT_THROW(CApplication(0, 1000, 500, 200), CException);
    toolbox::SetMemoryBudget(0);
    EXPECT_EQ(gLastError, -108);
}

} // namespace
