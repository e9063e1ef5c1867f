/*
 * Checks what a filter device answers by itself, and what it answers through a generic slot that
 * may stand for another device. The small driver classes override just the calls a test needs, so
 * other answers come from the base class. The devices are built as locals and called directly.
 */
#include "foundation/Failure.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/MGenericFilterwheel.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// Byte 0 is the length and the characters start at byte 1 without a terminator, so the length has
// to be passed on.
std::string Text(const unsigned char* name)
{
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

std::string NameOf(CFilterwheel& device)
{
    Str255 name;
    device.GetName(name);
    return Text(name);
}

std::string UserNameOf(CFilterwheel& device)
{
    Str255 name;
    device.GetUserName(name);
    return Text(name);
}

// A driver that keeps its position and notes the moves it is asked for.
class Wheel : public CFilterwheel {
public:
    explicit Wheel(short positions = 6, FWDeviceType type = kFilterWheelDevice)
        : CFilterwheel(type)
    {
        itsElementCount = positions;
        SetID('whl1');
    }
    void SetFilterPosition(short position, long mode) override
    {
        moves.emplace_back(position, mode);
        itsPosition = position;
    }
    short GetFilterPosition() override { return itsPosition; }
    short itsPosition = 1;
    std::vector<std::pair<short, long>> moves;
};

class Iris : public CFilterwheel {
public:
    Iris()
        : CFilterwheel(kApertureDevice)
    {
        // The base class derives the largest aperture from this count, so 100 gives a range of 100
        // and a reading of 35 shows as "35%".
        itsElementCount = 100;
    }
    short GetAperture() override { return 35; }
};

// Overrides nothing, so what it answers is the base class's own.
class Bare : public CFilterwheel {
public:
    Bare()
        : CFilterwheel(kShutterDevice)
    {
    }
};

} // namespace

TEST(FilterDeviceTest, AFreshDeviceAnswersTheBaseValues)
{
    Bare device;
    // The id a device has until SetID is called. The manager's default assignment record holds the
    // same value in its five slots.
    EXPECT_EQ(device.GetID(), 0x3F3F3F3Fu);
    EXPECT_EQ(device.GetDeviceType(), kShutterDevice);
    EXPECT_EQ(device.GetElementCount(), 1);
    EXPECT_EQ(device.GetDeviceRefCon(), 0);
    EXPECT_EQ(NameOf(device), "");
    EXPECT_EQ(UserNameOf(device), "");
    EXPECT_EQ(device.GetFilterPosition(), 0);
    EXPECT_EQ(device.GetShutterState(), kShutterOpen);
    EXPECT_EQ(device.GetAperture(), 0);
    EXPECT_EQ(device.GetMinAperture(), 0);
    EXPECT_EQ(device.GetMaxAperture(), 1);
    EXPECT_EQ(device.GetApertureRange(), 1);
    EXPECT_FALSE(device.GetDeviceBusy());
    EXPECT_FALSE(device.itsSyncWithCapture);
    CBetterString display;
    device.GetApertureDisplayValue(display);
    EXPECT_EQ(display, "0%");
    // No filter-wheel manager is loaded: registering is no failure.
    EXPECT_EQ(device.RegisterFilterWheel(), 0);
}

TEST(FilterDeviceTest, NamesIdsAndApertures)
{
    Iris iris;
    EXPECT_EQ(iris.GetMaxAperture(), 100);
    EXPECT_EQ(iris.GetApertureRange(), 100);
    CBetterString display;
    iris.GetApertureDisplayValue(display);
    EXPECT_EQ(display, "35%");

    const unsigned char name[] = "\x05Wheel";
    const unsigned char user[] = "\x04Mine";
    iris.SetName(name);
    // The user name is kept apart from the device name and stays empty until it is set.
    EXPECT_EQ(UserNameOf(iris), "");
    iris.SetUserName(user);
    EXPECT_EQ(NameOf(iris), "Wheel");
    EXPECT_EQ(UserNameOf(iris), "Mine");
    iris.SetID('ap01');
    iris.SetDeviceRefCon(-7);
    EXPECT_EQ(iris.GetID(), UInt32('ap01'));
    EXPECT_EQ(iris.GetDeviceRefCon(), -7);
}

TEST(FilterDeviceTest, HomingMovesToTheFirstPositionWithoutWaiting)
{
    Wheel wheel;
    wheel.HomeFilterPosition();
    // Homing goes through SetFilterPosition, so the driver sees an ordinary move to position 1
    // with mode 0.
    EXPECT_EQ(wheel.moves, (std::vector<std::pair<short, long>> { { 1, 0 } }));
}

TEST(GenericFilterDeviceTest, UnassignedSlotsAnswerFixedValues)
{
    MGenericFilterwheel wheel(kFilterWheelDevice, 2, "Generic wheel 1");
    MGenericFilterwheel shutter(kShutterDevice, 0, "Generic shutter 1");
    // The second constructor argument ends up as the last character of the id: 2 gives 'Gfw2', 0
    // gives 'Gfw0'.
    EXPECT_EQ(wheel.GetID(), UInt32('Gfw2'));
    EXPECT_EQ(shutter.GetID(), UInt32('Gfw0'));
    EXPECT_EQ(NameOf(wheel), "Generic wheel 1");
    EXPECT_EQ(wheel.GetFilterPosition(), 1);
    EXPECT_EQ(wheel.GetElementCount(), 1);
    EXPECT_FALSE(wheel.GetDeviceBusy());
    EXPECT_EQ(wheel.GetMaxAperture(), 1);
    EXPECT_EQ(wheel.GetApertureRange(), 1);
    // Moving or homing an empty slot is quietly ignored; FailureOf answers 0 when nothing was
    // raised.
    EXPECT_EQ(FailureOf([&] { wheel.SetFilterPosition(3, 1); }), 0);
    EXPECT_EQ(FailureOf([&] { wheel.HomeFilterPosition(); }), 0);
    EXPECT_EQ(shutter.GetShutterState(), kShutterClosed) << "unlike a bare device, which reads open";
    // Filled beforehand, so that a string left alone can be told from one set to empty.
    CBetterString display("kept");
    shutter.GetApertureDisplayValue(display);
    EXPECT_EQ(display, "kept");
}

TEST(GenericFilterDeviceTest, AnAssignedSlotForwardsAndKeepsItsOwnSettings)
{
    MGenericFilterwheel slot(kFilterWheelDevice, 2, "Generic wheel 1");
    // The literal is split because the F of Filter would otherwise be read as another digit of the
    // hex escape.
    const unsigned char user[] = "\x06" "Filter";
    slot.SetUserName(user);
    // Set before the assignment, to show that taking on a wheel does not replace the slot's own
    // user name and capture setting.
    slot.itsSyncWithCapture = true;
    Wheel wheel(6);
    wheel.itsPosition = 4;
    slot.SetAssignedFW(&wheel);
    EXPECT_EQ(slot.GetAssignedFW(), &wheel);
    EXPECT_EQ(slot.GetElementCount(), 6);
    EXPECT_EQ(slot.GetFilterPosition(), 4);
    slot.SetFilterPosition(2, 1);
    EXPECT_EQ(wheel.moves, (std::vector<std::pair<short, long>> { { 2, 1 } }));
    EXPECT_EQ(UserNameOf(slot), "Filter");
    EXPECT_TRUE(slot.itsSyncWithCapture);
    EXPECT_EQ(slot.GetID(), UInt32('Gfw2'));

    // Clearing the assignment brings the fixed answers back, so nothing read from the wheel is
    // kept: 4 becomes 1 and 6 becomes 1.
    slot.SetAssignedFW(nullptr);
    EXPECT_EQ(slot.GetFilterPosition(), 1);
    EXPECT_EQ(slot.GetElementCount(), 1);
}

TEST(GenericFilterDeviceTest, ADeviceOfAnotherKindIsNeverLeftAssigned)
{
    MGenericFilterwheel slot(kFilterWheelDevice, 2, "Generic wheel 1");
    Wheel wheel;
    slot.SetAssignedFW(&wheel);
    Bare shutter;
    EXPECT_EQ(FailureOf([&] { slot.SetAssignedFW(&shutter); }), kAssertionFailure);
    // The refused shutter must leave the earlier wheel in place, not an empty slot.
    EXPECT_EQ(slot.GetAssignedFW(), &wheel);
}
