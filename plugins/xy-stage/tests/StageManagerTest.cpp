#include "CUserDataFormatXYStageStrategy.h"
#include "StageManagerFixture.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using manager_test::Host;
using quorvex_test::FailureOf;
using stage_test::OtherStage;
using stage_test::StageManagerTest;

namespace {

// Builds a stored settings record by hand: a leading 1 in bytes 0 to 1, the stage's id from byte
// 2, the flags from byte 6 and the working area from byte 8. All numbers are big-endian, and the
// area goes top, left, bottom, right, so y comes before x, unlike in XYStagePoint.
std::vector<UInt8> Settings(UInt32 id, UInt16 flags, SInt32 top, SInt32 left, SInt32 bottom, SInt32 right)
{
    std::vector<UInt8> bytes(XYStageSettings::kRecordSize, 0);
    toolbox::StoreBE16(bytes.data(), 1);
    toolbox::StoreBE32(bytes.data() + 2, id);
    toolbox::StoreBE16(bytes.data() + 6, flags);
    // The four sides land at bytes 8, 12, 16 and 20. Negative sides keep their bit pattern through
    // the cast to UInt32.
    for (int n = 0; n < 4; ++n)
        toolbox::StoreBE32(bytes.data() + 8 + 4 * n, UInt32(std::vector<SInt32> { top, left, bottom, right }[n]));
    return bytes;
}

bool Same(XYStagePoint a, XYStagePoint b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

TEST_F(StageManagerTest, RegisterAllListsEveryStageLogsThemAndMakesTheFirstCurrent)
{
    Start();
    CPtrArray<CStageDevice>* stages = module->GetStageList();
    ASSERT_EQ(stages->GetNumItems(), 2);
    EXPECT_EQ(stages->NthItem(1), other.get());
    EXPECT_EQ(stages->NthItem(2), Simulated());
    EXPECT_TRUE(Host::Logged("Found 2 XY stage(s).")) << testing::PrintToString(Host::LogLines());
    // Start must ask for stages exactly once; a second request would have the drivers offer their
    // stages again.
    EXPECT_EQ(std::count(host->modules->heard.begin(), host->modules->heard.end(), kStageMsgRegisterAll), 1);

    // No stored settings: the first stage, its travel, and the default working area inside it.
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 1);
    XYStagePoint low, high, topLeft, bottomRight;
    module->GetStageLimits(&low, &high);
    EXPECT_TRUE(Same(low, { -5000, -5000 }) && Same(high, { 20000, 20000 }));
    module->GetWorkingArea(&topLeft, &bottomRight);
    EXPECT_TRUE(Same(topLeft, { 0, 0 }) && Same(bottomRight, { 10000, 10000 }));
    EXPECT_DOUBLE_EQ(module->GetCoordinateUnits(), 1.0);

    // A null stage comes back to its driver as 11703; one listed already is not listed twice.
    EXPECT_EQ(module->DispatchPlugMessage(kStageMsgRegister, nullptr), CXYStageAutoModule::kErrStageDevice);
    EXPECT_EQ(module->DispatchPlugMessage(kStageMsgRegister, Simulated()), 0);
    EXPECT_EQ(stages->GetNumItems(), 2);

    // A stage registered later is listed at the next idle time, logged, and not made current.
    OtherStage late(events);
    EXPECT_EQ(late.RegisterXYStage(), 0);
    module->Idle();
    EXPECT_EQ(stages->GetNumItems(), 3);
    EXPECT_TRUE(Host::Logged("Found 3 XY stage(s)."));
    EXPECT_EQ(module->GetCurrentDevice(), other.get());
    // The late stage is a local that dies at the end of this body, while the manager lives on
    // until the fixture is torn down. The close empties the list first, so the manager keeps no
    // pointer to a destroyed stage.
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
}

TEST_F(StageManagerTest, WithoutStagesTheLogSaysSoAndNothingMoves)
{
    other.reset();
    delete host->hardware;
    host->hardware = nullptr;
    Start();
    EXPECT_TRUE(Host::Logged("No XY stage was found."));
    EXPECT_EQ(module->GetCurrentDevice(), nullptr);
    XYStagePoint far = { 500, 500 };
    module->SetAbsoluteLocation(&far, 0);
    module->MoveDelta(&far, 0);
    module->SetCalibratedLocation(10, 10, 1);
    EXPECT_TRUE(Same(Location(), { 0, 0 }));
    // Without a current stage the manager answers 0.1 rather than zero, so callers can still scale
    // by it.
    EXPECT_DOUBLE_EQ(module->GetCoordinateUnits(), 0.1);
}

TEST_F(StageManagerTest, DeleteAllLeavesNoWayToTheDeletedStages)
{
    Start();
    module->SelectDevice(2);
    ASSERT_EQ(module->GetCurrentDevice(), Simulated());
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
    EXPECT_EQ(Simulated(), nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(module->GetStageList()->GetNumItems(), 0);
    EXPECT_EQ(module->GetCurrentDevice(), nullptr);
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 0);
    // Idle time, moves, calibration and a capture after the close reach no stage (the sanitizer build checks it).
    module->Idle();
    XYStagePoint to = { 10, 10 };
    module->SetAbsoluteLocation(&to, 0);
    module->MoveDelta(&to, 0);
    module->SetStageVelocity(1, 1, 0);
    module->Calibrate();
    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, 8, 6, nullptr);
    auto* layer = new CLayer(document.GetLayerManager(), kImageLayer, 8);
    document.GetLayerManager()->AddLayer(layer);
    module->DispatchPlugMessage(CXYStageAutoModule::kCaptureMsgFrameCaptured, layer);
    EXPECT_EQ(layer->GetUserDataByName("Stage X"), nullptr);
}

TEST_F(StageManagerTest, ClosingOnAFullDiskStillLetsTheStagesGo)
{
    Start();
    EXPECT_EQ(CloseOnFullDisk(kStageMsgDeleteAll, XYStageSettings::kRecordType,
                  [&] {
                      // Gives 0 when both stages are gone, the list is empty and no stage is
                      // current. One condition missed gives 10, so a failed save of the settings
                      // must not cut the release short.
                      const bool released = !Simulated() && !other && module->GetStageList()->GetNumItems() == 0
                          && !module->GetCurrentDevice();
                      return released ? 0 : 10;
                  }),
        0);
}

// Clamping works on each axis by itself, so a target outside on one axis keeps its value on the
// other: { -100, 4000 } becomes { 0, 4000 }.
TEST_F(StageManagerTest, MovesAreClampedToTheTravelAndWhenRestrictedToTheWorkingArea)
{
    StartWithOther();
    struct Case {
        bool restrict;
        XYStagePoint to;
        XYStagePoint expected;
    };
    // Unrestricted targets are held to OtherStage's travel, -5000 to 20000, and restricted ones to
    // the default working area, 0 to 10000. The last case takes the ends of the 32-bit range,
    // where careless arithmetic would wrap; the minimum is written as a subtraction because
    // 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        { false, { 30000, -9000 }, { 20000, -5000 } },
        { false, { 15000, 12000 }, { 15000, 12000 } },
        { true, { 15000, 12000 }, { 10000, 10000 } },
        { true, { -100, 4000 }, { 0, 4000 } },
        { true, { 2147483647, -2147483647 - 1 }, { 10000, 0 } },
    };
    for (const Case& c : cases) {
        module->SetRestrict(c.restrict);
        XYStagePoint to = c.to;
        module->SetAbsoluteLocation(&to, 0);
        EXPECT_TRUE(Same(Location(), c.expected)) << c.to.x << "," << c.to.y;
        EXPECT_TRUE(Same(other->position, c.expected)) << c.to.x << "," << c.to.y;
        EXPECT_TRUE(Same(to, c.to)) << "the caller's point stays";
    }

    // Relative moves: clamped alike, and handed to the stage as the distance actually to go.
    module->SetRestrict(false);
    XYStagePoint start = { 19000, 0 };
    module->SetAbsoluteLocation(&start, 0);
    events.clear();
    XYStagePoint step = { 5000, -2147483647 };
    // From { 19000, 0 } the raw sum is { 24000, -2147483647 }, which clamps to { 20000, -5000 }.
    // The stage is thus sent a distance of { 1000, -5000 }, and OtherStage notes the resulting
    // absolute target.
    module->MoveDelta(&step, 0);
    EXPECT_TRUE(Same(Location(), { 20000, -5000 }));
    EXPECT_EQ(events, std::vector<std::string> { "move 20000,-5000 wait 0" });

    // A target that clamps to where the stage is sends nothing.
    events.clear();
    XYStagePoint beyond = { 25000, -6000 };
    module->SetAbsoluteLocation(&beyond, 0);
    // The stage is now at y = -5000, so adding -2147483647 gives -2147488647, below the 32-bit
    // minimum. The sum must not wrap to a large positive y, which would clamp to the far end and
    // send a move.
    module->MoveDelta(&step, 0);
    module->SetCalibratedLocation(20000.9, -5000.7, 1);
    EXPECT_TRUE(events.empty()) << testing::PrintToString(events);

    // Micrometres are truncated toward zero into stage units; numbers beyond a stage unit's reach are refused.
    module->SetCalibratedLocation(1234.9, -77.9, 1);
    EXPECT_TRUE(Same(Location(), { 1234, -77 }));
    // Not-a-number and 1e300 fail with paramErr instead of being clamped, since neither converts
    // to a stage unit. The check comes before the move, so the location stays at { 1234, -77 }.
    EXPECT_EQ(FailureOf([&] { module->SetCalibratedLocation(std::nan(""), 0, 1); }), paramErr);
    EXPECT_EQ(FailureOf([&] { module->SetCalibratedLocation(0, 1e300, 1); }), paramErr);
    EXPECT_TRUE(Same(Location(), { 1234, -77 }));
}

TEST_F(StageManagerTest, TheWorkingAreaStaysInsideTheTravel)
{
    StartWithOther();
    XYStagePoint topLeft = { -9000, 100 }, bottomRight = { 30000, 200 };
    module->SetWorkingArea(&topLeft, &bottomRight);
    XYStagePoint a, b;
    module->GetWorkingArea(&a, &b);
    EXPECT_TRUE(Same(a, { -5000, 100 }) && Same(b, { 20000, 200 }));

    // Swapped corners on either axis change nothing.
    for (auto [tl, br] :
        { std::pair<XYStagePoint, XYStagePoint> { { 10, 10 }, { 5, 20 } }, { { 10, 10 }, { 20, 5 } } }) {
        // The first pair is swapped in x (10 to 5), the second in y (10 to 5). The whole call is
        // turned down, including the axis that was in order.
        module->SetWorkingArea(&tl, &br);
        module->GetWorkingArea(&a, &b);
        EXPECT_TRUE(Same(a, { -5000, 100 }) && Same(b, { 20000, 200 }));
    }

    // Selecting a stage of smaller travel clamps the area into it.
    module->SelectDevice(2);
    // The area is held in stage units and is not rescaled for the new stage: 20000 stays 20000
    // although the simulated stage has 0.5 µm a unit. Only the left side, -5000, lies outside the
    // new travel and moves to 0.
    module->GetWorkingArea(&a, &b);
    EXPECT_TRUE(Same(a, { 0, 100 }) && Same(b, { 20000, 200 }));
    module->GetStageLimits(&a, &b);
    EXPECT_TRUE(Same(a, { 0, 0 }) && Same(b, { CDummyXYStage::kReach, CDummyXYStage::kReach }));

    // An index beyond the list selects no stage.
    module->SelectDevice(7);
    // The index is kept as given, so it alone does not prove that a stage is selected; callers
    // have to test the device for null.
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 7);
    EXPECT_EQ(module->GetCurrentDevice(), nullptr);
}

TEST_F(StageManagerTest, SafeMovesParkTheFocusAroundEveryMoveThatHappens)
{
    StartWithOther();
    module->SetSafeMoves(true);
    XYStagePoint to = { 300, 400 };
    module->SetAbsoluteLocation(&to, 0);
    // 9003 asks the focus manager to park and 9004 to come back. The caller passed a wait of 0,
    // but the stage gets 1: the focus may return only once the stage has arrived.
    EXPECT_EQ(events, (std::vector<std::string> { "9003", "move 300,400 wait 1", "9004" }));
    events.clear();
    module->SetAbsoluteLocation(&to, 0);
    XYStagePoint none = { 0, 0 };
    module->MoveDelta(&none, 0);
    EXPECT_TRUE(events.empty()) << "nothing for an unchanged target";

    XYStagePoint step = { 10, -10 };
    module->MoveDelta(&step, 0);
    EXPECT_EQ(events, (std::vector<std::string> { "9003", "move 310,390 wait 0", "9004" }));

    // The focus manager cannot park (no safe position: 9050): the user abandons the move, or lets it go ahead.
    focusAnswer = 9050;
    events.clear();
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    XYStagePoint next = { 1000, 1000 };
    // Answer 1 abandons the move by failing with code 1. Nothing was parked, so neither a move nor
    // a 9004 may follow the 9003, and the location stays where it was.
    EXPECT_EQ(FailureOf([&] { module->SetAbsoluteLocation(&next, 0); }), 1);
    EXPECT_EQ(toolbox::LastAlert().alertID, 11700);
    EXPECT_NE(testing::PrintToString(toolbox::LastAlert().itemTexts).find("could not be moved to its safe position"),
        std::string::npos);
    EXPECT_EQ(events, std::vector<std::string> { "9003" });
    EXPECT_TRUE(Same(Location(), { 310, 390 }));
    toolbox::AnswerNextAlert(2);
    module->SetAbsoluteLocation(&next, 0);
    // The first 9003 is left from the abandoned attempt. After answer 2 the move goes ahead and is
    // still followed by 9004, even though parking failed.
    EXPECT_EQ(events, (std::vector<std::string> { "9003", "9003", "move 1000,1000 wait 1", "9004" }));

    // Without a focus manager the setting does nothing.
    host->modules->plugIns.erase(kFocusDriveManager);
    events.clear();
    delete module;
    module = nullptr;
    StartWithOther();
    module->SetSafeMoves(true);
    module->SetAbsoluteLocation(&to, 0);
    EXPECT_EQ(events, std::vector<std::string> { "move 300,400 wait 0" });
}

TEST_F(StageManagerTest, OnlyTheCurrentStageReportsAndAVelocityMoveIsPulledBackOnce)
{
    StartWithOther();
    module->SetRestrict(true);
    XYStagePoint elsewhere = { 7000, 7000 };
    Simulated()->MoveStageTo(&elsewhere, 0);
    EXPECT_TRUE(Same(Location(), { 0, 0 })) << "a stage that is not current is not heard";
    other->Report({ 500, 600 });
    EXPECT_TRUE(Same(Location(), { 500, 600 }));

    // A joystick run out of the area comes back with one move, made without parking the focus.
    module->SetSafeMoves(true);
    module->SetStageVelocity(100, 0, 0);
    events.clear();
    // The report of x = 12000 lies beyond the area's right side at 10000, so the manager answers
    // with a move to 10000. OtherStage reports that move while the first report is still being
    // handled, and this nested report must not set off another move. No 9003 or 9004 appears
    // although safe moves are on, and the setting must read as on afterwards.
    other->Report({ 12000, 600 });
    EXPECT_EQ(events, std::vector<std::string> { "move 10000,600 wait 0" });
    EXPECT_TRUE(module->GetSafeMoves());
    events.clear();
    other->Report({ 13000, 600 });
    EXPECT_TRUE(events.empty()) << "only the first report after the velocity call";
    EXPECT_TRUE(Same(Location(), { 13000, 600 }));
    EXPECT_FALSE(module->StageInWorkingArea());
}

TEST_F(StageManagerTest, CalibrationIsToldToEveryModule)
{
    StartWithOther();
    // Drops the messages of start-up, so that the list compared below holds just the calibration's
    // two, in order.
    host->modules->heard.clear();
    other->Calibrate();
    EXPECT_EQ(
        host->modules->heard, (std::vector<short> { kStageMsgCalibrationStarting, kStageMsgCalibrationFinished }));
}

TEST_F(StageManagerTest, SettingsAndPointsAreReadFromOutsideAndRestoredAtStartUp)
{
    quorvex_test::InstalledPrefRecordFlippers flippers;
    Start();
    module->SelectDevice(2);
    module->SetSafeMoves(true);
    module->SetRestrict(true);
    XYStagePoint topLeft = { 100, 200 }, bottomRight = { 3000, 4000 };
    module->SetWorkingArea(&topLeft, &bottomRight);
    module->AddPoint(12.5, -3.25, "First");
    module->AddPoint(1e6, 2e6, "Second point");
    XYPointInfoRec styled = module->Point(2);
    styled.style = 5;
    styled.flags = XYPointInfoRec::kHiddenFlag;
    styled.pathOrder = -2;
    styled.colour = { 0xFFFF, 0x8000, 0x0001 };
    module->points.SetArrayItem(&styled, 2);
    module->SaveToPrefs(false);
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);

    // 49152 is 0xC000: 0x8000 stands for safe moves, which leaves 0x4000 for the restriction. The
    // area follows as top 200, left 100, bottom 4000, right 3000.
    const std::string file = quorvex_test::PrefFilePath(false);
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(file, "XYPR 11700 HIHiiii32x"),
        "1 " + std::to_string(UInt32('Dxy0')) + " 49152 200 100 4000 3000\n");
    // A header of four 16-bit numbers ends with the count, 2. Each point then takes 58 bytes: two
    // doubles (16), style and flags (2), path order (2), colour (6) and a 32-byte name field that
    // starts with its length.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(file, "XYPL 11700 HHHHddBBhHHH32pddBBhHHH32p58x"),
        "1 0 0 2 12.5 -3.25 0 0 0 0 0 0 b'First' 1000000.0 2000000.0 5 2 -2 65535 32768 1 b'Second point'\n");

    delete module;
    module = nullptr;
    other = std::make_unique<OtherStage>(events);
    Start();
    // The stage is found again by its stored id, not by position: OtherStage is listed first and
    // would be current if the record were ignored.
    EXPECT_EQ(module->GetCurrentDevice(), Simulated());
    EXPECT_TRUE(module->GetSafeMoves());
    EXPECT_TRUE(module->GetRestrict());
    XYStagePoint a, b;
    module->GetWorkingArea(&a, &b);
    EXPECT_TRUE(Same(a, topLeft) && Same(b, bottomRight));
    ASSERT_EQ(module->points.GetNumItems(), 2);
    const XYPointInfoRec first = module->Point(1), second = module->Point(2);
    EXPECT_EQ(first.x, 12.5);
    EXPECT_EQ(first.y, -3.25);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.name + 1), first.name[0]), "First");
    EXPECT_EQ(second.style, 5);
    EXPECT_EQ(second.flags, XYPointInfoRec::kHiddenFlag);
    EXPECT_EQ(second.pathOrder, -2);
    EXPECT_EQ(second.colour.green, 0x8000);
}

TEST_F(StageManagerTest, DamagedOrForeignRecordsFallBackToTheDefaults)
{
    // A stage nobody registered: no current stage, though the flags are taken.
    StoreRecord(XYStageSettings::kRecordType, Settings('NONE', 0x8000, 0, 0, 50, 50));
    // Three points announced, two present: none is read.
    std::vector<UInt8> list(XYPointListRecord::kHeaderSize + 2 * XYPointInfoRec::kStoredSize, 0);
    // Bytes 6 to 7 of the header hold the count. It says 3 where the record has room for 2, and
    // the reader must refuse the list rather than read past its end.
    toolbox::StoreBE16(list.data() + 6, 3);
    StoreRecord(XYPointListRecord::kRecordType, list);
    Start();
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 0);
    EXPECT_EQ(module->GetCurrentDevice(), nullptr);
    EXPECT_TRUE(module->GetSafeMoves());
    EXPECT_EQ(module->points.GetNumItems(), 0);

    // A settings record a byte short is ignored whole: the first stage and the default area; a name longer than
    // a stored point holds is cut to 31 characters.
    delete module;
    module = nullptr;
    // The bytes are all 0xFF so that a partial read would show: the flags would turn safe moves
    // on, which the check after Start rules out.
    StoreRecord(XYStageSettings::kRecordType, std::vector<UInt8>(XYStageSettings::kRecordSize - 1, 0xFF));
    toolbox::StoreBE16(list.data() + 6, 1);
    // Byte 26 of a stored point is the name's length. A length of 200 would run past the end of
    // the whole record, so the reader has to limit it to the 31 characters that fit behind the
    // length byte in the 32-byte field.
    list[XYPointListRecord::kHeaderSize + 26] = 200;
    std::fill(list.begin() + XYPointListRecord::kHeaderSize + 27, list.end(), 'a');
    StoreRecord(XYPointListRecord::kRecordType, list);
    Start();
    EXPECT_EQ(module->GetCurrentDevice(), other.get());
    EXPECT_FALSE(module->GetSafeMoves());
    XYStagePoint a, b;
    module->GetWorkingArea(&a, &b);
    EXPECT_TRUE(Same(a, { 0, 0 }) && Same(b, { 10000, 10000 }));
    ASSERT_EQ(module->points.GetNumItems(), 1);
    EXPECT_EQ(module->Point(1).name[0], 31);
}

TEST_F(StageManagerTest, CapturedLayersGetTheStagePositionInMicrometres)
{
    Start();
    ASSERT_EQ(host->userData->formats.size(), 2u);
    for (size_t n = 0; n < 2; ++n) {
        CUserDataFormatStrategy* format = host->userData->formats[n].get();
        EXPECT_EQ(format->GetVariableName(), CBetterString(n == 0 ? "Stage X" : "Stage Y"));
        EXPECT_EQ(format->GetGroup(), 7);
        EXPECT_EQ(format->GetIconID(), 11705);
    }
    // Values below 10000 µm in size stay in micrometres with one decimal, and from 10000 they turn
    // to millimetres. There five digits are kept, so 12345.6 gives 12.346 but -250000 gives
    // -250.00. The sign plays no part in choosing the unit.
    const std::pair<const char*, const char*> shown[] = { { "1234.56", "1234.6 \xB5m" }, { "9999.9", "9999.9 \xB5m" },
        { "10000", "10.000 mm" }, { "12345.6", "12.346 mm" }, { "-250000", "-250.00 mm" }, { "-99999", "-99.999 mm" } };
    for (auto [value, text] : shown)
        EXPECT_EQ(host->userData->formats[0]->GetDisplayString(value), CBetterString(text)) << value;

    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, 8, 6, nullptr);
    auto* layer = new CLayer(document.GetLayerManager(), kImageLayer, 8);
    document.GetLayerManager()->AddLayer(layer);
    module->SelectDevice(2);
    // At 0.5 µm a unit, 1500.25 is 3000.5 units and 20.75 is 41.5, truncated to 3000 and 41. The
    // layer therefore gets 1500.0 and 20.5, where the stage really stands, not what was asked for.
    module->SetCalibratedLocation(1500.25, 20.75, 1);
    // A capture message without a layer is accepted and answered with 0.
    EXPECT_EQ(module->DispatchPlugMessage(CXYStageAutoModule::kCaptureMsgFrameCaptured, nullptr), 0);
    module->DispatchPlugMessage(CXYStageAutoModule::kCaptureMsgFrameCaptured, layer);
    CVariable* x = layer->GetUserDataByName("Stage X");
    CVariable* y = layer->GetUserDataByName("Stage Y");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_DOUBLE_EQ(x->GetAsDouble(), 1500.0) << "3000 units of 0.5 um";
    EXPECT_DOUBLE_EQ(y->GetAsDouble(), 20.5);

    // An index that names no stage attaches nothing.
    auto* second = new CLayer(document.GetLayerManager(), kImageLayer, 8);
    document.GetLayerManager()->AddLayer(second);
    module->SelectDevice(5);
    module->DispatchPlugMessage(CXYStageAutoModule::kCaptureMsgFrameCaptured, second);
    EXPECT_EQ(second->GetUserDataByName("Stage X"), nullptr);
}
