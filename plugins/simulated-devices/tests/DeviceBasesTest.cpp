/*
 * Checks the device base classes and the simulated devices without any hardware. Small subclasses
 * take the place of real drivers, counting calls and opening protected fields to the tests, and a
 * virtual clock makes behaviour that depends on ticks exact. Where arithmetic matters, a Python
 * script works out the expected text, so python3 with numpy is needed. Both monochromator tests
 * use the same preference record and therefore start by removing it.
 */
#include "CDummyFDrive.h"
#include "CDummyMicrofocus.h"
#include "CDummyShutter.h"
#include "CDummyXYStage.h"
#include "MFilterStateStrategy.h"
#include "foundation/Preferences.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CFocusDrive.h"
#include "shared/devices/CMicrofocus.h"
#include "shared/devices/CMicroscope.h"
#include "shared/devices/CPolychromDevice.h"
#include "shared/devices/CStageDevice.h"
#include "shared/devices/MGenericFilterwheel.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// A queue that only answers how many commands it holds.
class CountingQueue : public CSerialQueue {
public:
    void PauseQueue() override { }
    void RestartQueue() override { }
    SInt32 GetQueueSize() override { return size; }
    bool GetQueueBusy() override { return size > 0; }
    SInt32 GetQueueSizeByID(SInt32) override { return 0; }
    SInt32 GetQueueSizeByPriority(SInt32) override { return 0; }
    void Post(CSerialCommand*) override { }
    void FlushQueue() override { }
    void AttachToPort(CSerialPort*) override { }
    void SetDefaultConfig(const CSerialPortConfig&) override { }
    void SetPortConfig(const CSerialPortConfig&) override { }
    void Do() override { }
    void LogCommsError() override { }
    void LogCommand(CSerialCommand*) override { }
    bool IsAttached() const override { return attached; }
    bool IsSilent() const override { return silent; }
    // Set by the tests: the focus drive's polling depends on this number, and the presence cases
    // on the two flags below.
    SInt32 size = 0;
    bool attached = true;
    bool silent = false;
};

// A light-path device of a serial line: it asks the serial server for its line, which no server answers here,
// and then takes the queue the test hands it, as the server would.
class LineDevice : public CFilterwheel {
public:
    explicit LineDevice(FWDeviceType type)
        : CFilterwheel(type)
    {
        // Registration has to fail, yet the device has now asked for a line. That is why it counts
        // as absent without a queue, unlike a simulated shutter, which never asks.
        EXPECT_EQ(FailureOf([&] { RegisterWithServer('Test', CBetterString("Line"), 0, CSerialPortConfig()); }),
            kErrNoSerialServer);
    }
    // The queue belongs to the test, so the pointer is cleared before the base's destructor runs.
    ~LineDevice() override { itsQueue = nullptr; }
    LineDevice(const LineDevice&) = delete;
    LineDevice& operator=(const LineDevice&) = delete;
    // Takes a borrowed queue; null puts the device back to having no line.
    void UseQueue(CSerialQueue* queue) { itsQueue = queue; }
    short GetFilterPosition() override { return position; }
    short position = 0;
};

// A drive whose position is set by the test; it counts moves and reads.
class Drive : public CFocusDrive {
public:
    void MoveToZPos(long position, unsigned char) override
    {
        // Only absolute moves are counted, and the position is reached before the call returns.
        ++moves;
        itsZPosition = SInt32(position);
    }
    void MoveByZPos(long distance, unsigned char) override { itsZPosition = SInt32(itsZPosition + distance); }
    // Counts the poll and leaves the position alone, so a test can tell polling from moving.
    void UpdateZPosition(unsigned char) override { ++reads; }
    void UseQueue(CSerialQueue* queue) { itsQueue = queue; }
    // Changes the position without counting a move, as if the drive had been turned by hand.
    void Put(long position) { itsZPosition = SInt32(position); }
    int moves = 0;
    int reads = 0;
};

class Stand : public CMicroscope {
public:
    // Counts how often Idle decides to poll.
    void UpdateStatus() override { ++polls; }
    int polls = 0;
};

class Listener : public CCollaborator {
public:
    // Keeps the bare info pointer, not the value behind it, so a test may follow it only while the
    // sender's value lives.
    void ProviderChanged(CCollaborator*, long reason, void* info) override { heard.emplace_back(reason, info); }
    std::vector<std::pair<long, void*>> heard;
};

// A monochromator over 300-800 nm whose record is type 'TMno'.
class Monochromator : public CPolychromDevice {
public:
    Monochromator()
    {
        // Type, id and range are set here, but LoadPrefs is left to the test, which can prepare or
        // remove the stored record first.
        itsPrefsType = 'TMno';
        SetPrefsID(128);
        itsLowerWavelength = 300;
        itsUpperWavelength = 800;
    }
    void GetDeviceName(CBetterString& name) override { name = "Test"; }
    void SetWavelength(double) override { }
};

// Switches the toolbox to the virtual clock for the life of the object. The destructor switches
// back even when an ASSERT leaves the test early.
class VirtualClock {
public:
    VirtualClock() { toolbox::UseVirtualClock(true); }
    ~VirtualClock() { toolbox::UseVirtualClock(false); }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
    // With the virtual clock on, Delay moves the tick count forward instead of waiting.
    static void Ticks(UInt32 ticks) { Delay(ticks, nullptr); }
};

// Runs the script and returns what it prints, including the newline that print adds, so callers
// compare against text that ends in one.
std::string Python(const std::string& script)
{
    const std::string file = quorvex_test::TestHome().MakeFolder("python") + "/script.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(file) << script;
    return quorvex_test::CommandOutput("/usr/bin/python3 '" + file + "'");
}

} // namespace

TEST(FocusDriveTest, TheSafeWindowAndTheWorkPosition)
{
    Drive drive;
    EXPECT_EQ(drive.GetZUpperLimit(), 99999);
    EXPECT_EQ(drive.GetZLowerLimit(), -99999);
    EXPECT_FALSE(drive.HasUpperLimit() || drive.HasLowerLimit() || drive.HasSafePosition());
    EXPECT_EQ(drive.GetZMax(), 9999999);
    EXPECT_EQ(drive.GetZMin(), -9999999);
    drive.SetSafePosition(1000);
    // The window reaches 4 units to either side of 1000, both ends included.
    const std::pair<long, bool> window[] = { { 995, false }, { 996, true }, { 1000, true }, { 1004, true },
        { 1005, false } };
    for (auto [position, inside] : window) {
        drive.Put(position);
        EXPECT_EQ(drive.IsInSafePosition(), inside) << position;
    }

    drive.Put(250);
    drive.MoveToSafePosition(1);
    // The drive is already in the window, so this call must neither move it nor replace the
    // remembered 250 with 1000.
    drive.MoveToSafePosition(1);
    EXPECT_EQ(drive.moves, 1) << "parked once";
    EXPECT_TRUE(drive.HasWorkPosition());
    drive.MoveToWorkPosition(1);
    EXPECT_EQ(drive.GetZPosition(), 250);
    // Going back uses the work position up.
    EXPECT_FALSE(drive.HasWorkPosition());

    drive.MoveToSafePosition(1);
    drive.Put(1010);
    EXPECT_FALSE(drive.HasWorkPosition()) << "left the window: forgotten";
    // With no work position remembered the call leaves the drive where it is.
    drive.MoveToWorkPosition(1);
    EXPECT_EQ(drive.GetZPosition(), 1010);
}

TEST(FocusDriveTest, ResettingReBasesTheStoredPositionsAndLimitsStayWhenDeleted)
{
    Drive drive;
    Listener listener;
    listener.DependUpon(&drive);
    drive.SetSafePosition(500);
    drive.SetZUpperLimit(1000);
    drive.SetZLowerLimit(-1000);
    drive.Put(200);
    // The current 200 becomes the new zero, so 200 is taken off each stored position: 500 becomes
    // 300, 1000 becomes 800 and -1000 becomes -1200.
    drive.ResetZPos(0);
    EXPECT_EQ(drive.GetSafePosition(), 300);
    EXPECT_EQ(drive.GetZUpperLimit(), 800);
    EXPECT_EQ(drive.GetZLowerLimit(), -1200);
    // Deleting the limit clears only the flag behind HasUpperLimit; the value stays readable, and
    // the broadcast carries no info.
    drive.DeleteZUpperLimit();
    EXPECT_FALSE(drive.HasUpperLimit());
    EXPECT_EQ(drive.GetZUpperLimit(), 800);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back(), (std::pair<long, void*>(kZUpperLimitChanged, nullptr)));
}

TEST(FocusDriveTest, IdlePollsOnlyAfterThirtyTicksAndNotThroughACrowdedQueue)
{
    VirtualClock clock;
    Drive drive;
    CountingQueue queue;
    drive.UseQueue(&queue);
    // One tick more than the wait of thirty, so from here only the queue can hold the poll back.
    VirtualClock::Ticks(31);
    queue.size = 16;
    drive.Idle();
    EXPECT_EQ(drive.reads, 0) << "16 queued";
    // No tick passes between the two calls, so the read below shows that the refused one did not
    // start the wait again.
    queue.size = 15;
    drive.Idle();
    EXPECT_EQ(drive.reads, 1) << "15 queued: the next call tries again and reads";
    // The wait runs from the last read: 30 ticks are too few and the 31st is enough.
    VirtualClock::Ticks(30);
    drive.Idle();
    EXPECT_EQ(drive.reads, 1);
    VirtualClock::Ticks(1);
    drive.Idle();
    EXPECT_EQ(drive.reads, 2);
    // The queue was declared after the drive and is destroyed before it, so the drive must let go
    // of it here.
    drive.UseQueue(nullptr);
}

TEST(MicroscopeTest, DefaultsBroadcastsAndPolling)
{
    VirtualClock clock;
    Stand stand;
    EXPECT_EQ(stand.GetID(), UInt32('NONE'));
    EXPECT_EQ(stand.GetName(), CBetterString("Untitled"));
    EXPECT_EQ(stand.GetLampVolts(), 0.0);
    EXPECT_EQ(stand.GetLampMaxVolts(), 12.0);
    EXPECT_EQ(stand.GetPhotoVolts(), 10.5);
    EXPECT_EQ(stand.GetObjPosition(), 1);
    EXPECT_EQ(stand.GetObjCount(), 6);
    EXPECT_EQ(stand.GetLightPath(), 1);
    EXPECT_TRUE(stand.ManualControlsEnabled() && stand.AutoLoweringEnabled());
    EXPECT_EQ(stand.GetCapabilities(), 0xFFFFFFFFu);
    // Places 0 and 13 lie just outside the table and answer 0; setting place 13 below is ignored
    // rather than stored.
    const std::pair<long, long> types[] = { { 1, 8020 }, { 11, 8010 }, { 12, 8021 }, { 0, 0 }, { 13, 0 } };
    for (auto [place, type] : types)
        EXPECT_EQ(stand.GetObjectiveType(place), type) << place;
    stand.SetObjectiveType(13, 8015);
    EXPECT_EQ(stand.GetObjectiveType(13), 0);

    Listener listener;
    // Attached only now, so that exactly the two changes below are heard.
    listener.DependUpon(&stand);
    stand.SetObjPosition(3, 0);
    stand.SetLampVolts(6.5, 0);
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0].first, kObjectiveChanged);
    // The type behind info depends on the reason: an SInt32 for the objective, a double for the
    // lamp.
    EXPECT_EQ(*static_cast<SInt32*>(listener.heard[0].second), 3);
    EXPECT_EQ(listener.heard[1].first, kLampChanged);
    EXPECT_EQ(*static_cast<double*>(listener.heard[1].second), 6.5);

    // A poll needs more than 120 ticks since the one before: 121 are enough, the next 120 are not,
    // and one more makes it 121 again.
    VirtualClock::Ticks(121);
    stand.Idle();
    EXPECT_EQ(stand.polls, 1);
    VirtualClock::Ticks(120);
    stand.Idle();
    EXPECT_EQ(stand.polls, 1) << "120 ticks later";
    VirtualClock::Ticks(1);
    stand.Idle();
    EXPECT_EQ(stand.polls, 2) << "121 ticks later";
}

TEST(StageTest, TheBaseAndTheSimulatedStageClampAndStepLikeTheReference)
{
    CDummyXYStage stage(1);
    XYStagePoint min;
    stage.GetMinStageCoordinates(&min);
    EXPECT_EQ(min.x, 0);
    EXPECT_EQ(min.y, 0);
    EXPECT_FALSE(stage.StageCalibrated() || stage.StageInMotion());
    EXPECT_TRUE(stage.SupportsLinearMotion());
    EXPECT_EQ(stage.GetMicronsPerUnit(), 0.5);
    // One value below and one above the reach. The clamped result must show in the caller's point
    // as well as in the stage's own position.
    XYStagePoint wanted = { -5, 200000 };
    stage.MoveStageTo(&wanted, 0);
    EXPECT_EQ(wanted.x, 0);
    EXPECT_EQ(wanted.y, 100000);
    XYStagePoint at;
    stage.GetStagePosition(&at);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 100000);
    XYStagePoint start = { 100, 100 }, by = { -10, 25 };
    stage.MoveStageTo(&start, 0);
    stage.MoveStageRel(&by, 0);
    stage.GetStagePosition(&at);
    EXPECT_EQ(at.x, 90);
    EXPECT_EQ(at.y, 125);

    // Speeds of 1 and 45 units a second, idle calls at irregular ticks; the reference steps the same rule.
    VirtualClock clock;
    XYStagePoint origin = { 1000, 1000 };
    stage.MoveStageTo(&origin, 0);
    stage.SetVelocity(1, 45, 0);
    // After 1 tick y has only 45/60 of a unit and waits; 7 more make 8 ticks and a step of 6. The
    // axis x moves only at the gaps of 61 and 120, by 1 and by 2, because each step of y starts
    // the count again for both.
    const std::vector<int> gaps = { 1, 7, 13, 59, 2, 61, 30, 30, 5, 120 };
    std::string positions;
    // Notes the starting time only; without this call the first gap would be spent on that.
    stage.Idle();
    for (int gap : gaps) {
        VirtualClock::Ticks(UInt32(gap));
        stage.Idle();
        stage.GetStagePosition(&at);
        positions += std::to_string(at.x) + "," + std::to_string(at.y) + " ";
    }
    // np.trunc cuts towards zero like integer division in C++, and elapsed is cleared only when an
    // axis has moved, as in the stage's Idle.
    const std::string reference = Python(R"(import numpy as np
gaps = np.array([1, 7, 13, 59, 2, 61, 30, 30, 5, 120])
v = np.array([1, 45])
pos = np.array([1000, 1000])
elapsed = 0
out = []
for g in gaps:
    elapsed += g
    step = np.trunc(elapsed * v / 60).astype(int)
    if step.any():
        pos = pos + step
        elapsed = 0
    out.append('%d,%d' % tuple(pos))
print(' '.join(out) + ' ')
)");
    EXPECT_EQ(positions + "\n", reference);
}

TEST(MonochromatorTest, StoresAreCheckedAndTheCalibrationIsTheLineThroughItsPoints)
{
    // A record left by an earlier run would replace the defaults checked below.
    RemovePrefResources('TMno', [](SInt16) { return true; }, kUserPrefLevel);
    Monochromator mono;
    mono.LoadPrefs();
    EXPECT_EQ(mono.GetInitialWavelength(), 550);
    EXPECT_EQ(mono.GetStoreValue(4), 550);
    EXPECT_EQ(mono.GetPreviouslySelectedStore(), 1);
    EXPECT_EQ(mono.GetCurrentSelectedStore(), -1);
    EXPECT_EQ(mono.GetCurrentWavelength(), 550) << "no store selected: the initial wavelength";
    // Stores are numbered 1 to 4; numbers outside fail in the same way for reading and for
    // writing.
    for (short store : { -1, 0, 5 }) {
        EXPECT_EQ(FailureOf([&] { mono.GetStoreValue(store); }), -50) << store;
        EXPECT_EQ(FailureOf([&] { mono.SetStoreValue(store, 400); }), -50) << store;
    }
    EXPECT_EQ(mono.DisplayToDeviceWaveLenConversion(612.5), 612.5) << "no calibration";
    // Conversion to display values ends at the range's limit, so 900 gives 800 even without a
    // calibration.
    EXPECT_EQ(mono.DeviceToDisplayWaveLenConversion(900), 800);

    mono.SetCalibrationValues(500, 505);
    // The refused call must leave the point 500, 505 as it was, since the line below runs through
    // it.
    EXPECT_EQ(FailureOf([&] { mono.SetCalibrationValues(500, 700); }), -50) << "no line through one display value";
    // Two points now fix the line: its slope is 105 / 100 = 1.05 and its cut 505 - 525 = -20, so
    // 550 becomes 557.5 and 557.5 turns back into 550.
    mono.SetCalibrationValues(600, 610);
    const std::string line = Python(R"(import numpy as np
slope, cut = np.polyfit([500.0, 600.0], [505.0, 610.0], 1)
print('%.9f %.9f' % (slope * 550 + cut, (557.5 - cut) / slope))
)");
    std::ostringstream ours;
    ours.precision(9);
    ours << std::fixed << mono.DisplayToDeviceWaveLenConversion(550) << " "
         << mono.DeviceToDisplayWaveLenConversion(557.5) << "\n";
    EXPECT_EQ(ours.str(), line);
    EXPECT_EQ(mono.DeviceToDisplayWaveLenConversion(900), 800);
    mono.SetCalibrationValues(590, 600);
    EXPECT_EQ(mono.DisplayToDeviceWaveLenConversion(500), 505) << "the point at 600 was replaced";
}

TEST(MonochromatorTest, TheRecordIsTheOneAnOutsideCoderReadsAndWrites)
{
    const std::string file = quorvex_test::TestHome().MakeFolder("mono") + "/record";
    {
        RemovePrefResources('TMno', [](SInt16) { return true; }, kUserPrefLevel);
        Monochromator mono;
        mono.LoadPrefs();
        mono.SetStoreValue(2, 488);
        // Selecting store 2 also makes its 488 the initial wavelength, which is the first number
        // of the saved record.
        mono.SetCurrentSelectedStore(2);
        mono.ResetCalibrationValues();
        mono.SavePrefs();
        // The handle returned is the test's to dispose of.
        Handle saved = GetPrefResource('TMno', 128, kUserPrefLevel);
        ASSERT_NE(saved, nullptr);
        std::ofstream(file, std::ios::binary).write(*saved, GetHandleSize(saved));
        DisposeHandle(saved);
    }
    // The record is big-endian without padding: a double, two shorts, eight skipped bytes, four
    // stores and four calibration values, 8 + 4 + 8 + 32 + 32 = 84 bytes. A reset calibration is
    // stored as NaN, the only value that differs from itself.
    EXPECT_EQ(quorvex_test::CommandOutput("python3 -c \"import struct; d = open('" + file
                  + "', 'rb').read(); v = struct.unpack('>dhh8x4d4d', d); print(len(d), v[:7], [x != x for x in v[7:]])\""),
        "84 (488.0, 2, 0, 550.0, 488.0, 550.0, 550.0) [True, True, True, True]\n");

    // Written outside: store 0 selected, calibration 950 (beyond the margin) and 880 (within it), NaN.
    quorvex_test::CommandOutput("python3 -c \"import struct; open('" + file
        + "', 'wb').write(struct.pack('>dhh8x4d4d', 420.0, 0, 0, 400, 450, 500, 550, 950, 880, float('nan'), 700))\"");
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Handle stored = NewHandle(Size(bytes.size()));
    std::memcpy(*stored, bytes.data(), bytes.size());
    // Once stored, the handle belongs to the preferences and is not disposed of here.
    ASSERT_EQ(UpdateOrAddPrefResource('TMno', 128, stored, kUserPrefLevel), 0);
    Monochromator mono;
    mono.LoadPrefs();
    EXPECT_EQ(mono.GetInitialWavelength(), 420);
    // The stored selection 0 is no store number and is replaced by 1.
    EXPECT_EQ(mono.GetPreviouslySelectedStore(), 1);
    EXPECT_EQ(mono.GetStoreValue(3), 500);
    // Display points (300, 880) after the check; device points (300, 700): the line through them.
    EXPECT_DOUBLE_EQ(mono.DisplayToDeviceWaveLenConversion(880), 700);
    // The refused 950 and the NaN both became 300, so the line's lower end maps to itself.
    EXPECT_DOUBLE_EQ(mono.DisplayToDeviceWaveLenConversion(300), 300);

    // A record of another size is refused whole.
    Handle cut = NewHandle(80);
    // The first 80 bytes still hold a readable initial wavelength of 420; the 550 below shows that
    // none of it was used.
    std::memcpy(*cut, bytes.data(), 80);
    ASSERT_EQ(UpdateOrAddPrefResource('TMno', 128, cut, kUserPrefLevel), 0);
    Monochromator fresh;
    fresh.LoadPrefs();
    EXPECT_EQ(fresh.GetInitialWavelength(), 550);
    EXPECT_EQ(fresh.GetStoreValue(1), 550);
}

TEST(MicrofocusTest, StartsCentredAndAutofocusFollowsTheMinimalStandardGenerator)
{
    CMicrofocus base(7);
    EXPECT_EQ(base.MFGetPosition(), 0.0);
    EXPECT_EQ(base.MFGetMinimumTravelLimit(), -1.0);
    EXPECT_EQ(base.MFGetMaximumTravelLimit(), 1.0);
    // The base takes 5 although its upper travel limit is 1.
    base.MFGoToPosition(5.0, 0);
    EXPECT_EQ(base.MFGetPosition(), 5.0) << "no limit check";

    // Makes the 20-tick wait inside each autofocus pass at once.
    VirtualClock clock;
    CDummyMicrofocus focus(1);
    // The seed is static, so autofocus runs in other tests may have moved it on; the sequence has
    // to start from a known value.
    CDummyMicrofocus::sSeed = 42;
    std::ostringstream ours;
    ours.precision(17);
    double before = 0;
    for (int n = 0; n < 6; ++n) {
        focus.MFAutoFocus();
        // Multiplying the shift by ten million brings back the generator's whole number, and
        // rounding removes the floating-point error. The first is 16807 * 42 = 705894, a shift of
        // 0.0705894.
        ours << std::llround((focus.MFGetPosition() - before) * 10000000.0) << " ";
        before = focus.MFGetPosition();
    }
    EXPECT_EQ(ours.str() + "\n", Python(R"(x = 42
out = []
for _ in range(6):
    x = 16807 * x % (2**31 - 1)
    assert 1 <= x <= 2**31 - 2
    out.append(str(x))
print(' '.join(out) + ' ')
)"));
}

TEST(SimulatedZDriveTest, VelocityMovesInWholeStepsAndZeroForgetsTheStepTime)
{
    VirtualClock clock;
    CDummyFDrive drive;
    drive.MoveWithVelocity(30, 1);
    // Starts the timing; the steps are counted from here.
    drive.Idle();
    for (int n = 0; n < 5; ++n) {
        VirtualClock::Ticks(2);
        drive.Idle();
    }
    EXPECT_EQ(drive.GetZPosition(), 5) << "1 unit every 2 ticks";
    VirtualClock::Ticks(1);
    drive.Idle();
    EXPECT_EQ(drive.GetZPosition(), 5) << "half a unit waits";
    drive.MoveWithVelocity(0, 1);
    drive.Idle();
    // If the step time outlived the stop, these 600 ticks would count at 30 units a second and
    // move the drive by about 300 units.
    VirtualClock::Ticks(600);
    drive.MoveWithVelocity(30, 1);
    drive.Idle();
    EXPECT_EQ(drive.GetZPosition(), 5) << "the stop forgot the step time";
    CBetterString version;
    drive.GetFirmwareVersion(version);
    EXPECT_EQ(version, CBetterString("1.0"));
}

// Saved states offer a device while it is present: one that needs no line always; one that asked for a line while
// the line has a port and answers; a wheel once it also knows its position; a generic slot while its device is.
TEST(DevicePresenceTest, ADeviceIsPresentWhileItsLineHasAPortThatAnswers)
{
    // It never registered with the serial server, so having no queue does not make it absent.
    CDummyShutter simulated(1);
    EXPECT_TRUE(simulated.IsPresent()) << "needs no line";
    CountingQueue queue;
    LineDevice shutter(kShutterDevice), wheel(kFilterWheelDevice);
    // The line, the wheel's position, and whether the shutter and the wheel are present then.
    struct Case {
        const char* line;
        short position;
        bool queued, attached, silent, shutter, wheel;
    };
    // The shutter and the wheel part only in the last row: position 0 makes the wheel absent,
    // while a shutter needs no position.
    const Case cases[] = {
        { "no queue from the server", 2, false, true, false, false, false },
        { "a line without a port", 2, true, false, false, false, false },
        { "a port that answers", 2, true, true, false, true, true },
        { "a port fallen silent", 2, true, true, true, false, false },
        { "a port, the wheel knowing no position", 0, true, true, false, true, false },
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.line);
        queue.attached = c.attached;
        queue.silent = c.silent;
        // Both devices get the same queue and position, so a different answer can come only from
        // their type.
        for (LineDevice* device : { &shutter, &wheel }) {
            device->UseQueue(c.queued ? &queue : nullptr);
            device->position = c.position;
        }
        EXPECT_EQ(shutter.IsPresent(), c.shutter);
        EXPECT_EQ(wheel.IsPresent(), c.wheel);
    }
    // The state dialog offers what is present, so Tick All ticks no missing shutter.
    queue.attached = false;
    EXPECT_TRUE(MFilterStateStrategy(&simulated).IsStateValidInContext());
    EXPECT_FALSE(MFilterStateStrategy(&shutter).IsStateValidInContext()) << "a shutter whose line has no port";
    // The shutter still holds the queue from the last row and silent is still false there, so
    // attaching the port is enough.
    queue.attached = true;
    EXPECT_TRUE(MFilterStateStrategy(&shutter).IsStateValidInContext());
    MGenericFilterwheel slot(kShutterDevice, 0, CBetterString("Generic Shutter 1"));
    EXPECT_FALSE(slot.IsPresent()) << "unassigned";
    shutter.UseQueue(nullptr);
    slot.SetAssignedFW(&shutter);
    EXPECT_FALSE(slot.IsPresent()) << "its shutter has no line";
    // Nothing is assigned anew here: the slot has to ask its shutter at each call to notice that
    // the line is back.
    shutter.UseQueue(&queue);
    EXPECT_TRUE(slot.IsPresent());
    slot.SetAssignedFW(nullptr);
}
