#pragma once

// The stage manager under test with a point list of its own (the points window keeps it in the program), the
// simulated instrument's stage, a stage of another plug-in that notes every move, and a focus manager stand-in that
// notes the requests to park and answers as told.

#include "CDummyXYStage.h"
#include "CXYStageAutoModule.h"
#include "XYPointInfoRec.h"
#include "XYPointListRecord.h"
#include "XYStageSettings.h"
#include "foundation/CArray.h"
#include "shared/devices/tests/DeviceManagerHarness.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace stage_test {

class StageManager : public CXYStageAutoModule {
public:
    explicit StageManager(CPlugIn* plugIn)
        : CXYStageAutoModule(plugIn)
        , points(sizeof(XYPointInfoRec))
    {
    }
    CArray* GetPointsList() override { return withPoints ? &points : nullptr; }
    void AddPoint(double x, double y, const char* name)
    {
        XYPointInfoRec point;
        point.x = x;
        point.y = y;
        point.name[0] = UInt8(std::strlen(name));
        std::memcpy(point.name + 1, name, point.name[0]);
        points.Add(&point);
    }
    XYPointInfoRec Point(long n) const
    {
        XYPointInfoRec point;
        points.GetArrayItem(&point, n);
        return point;
    }
    CArray points;
    bool withPoints = true;
};

// A stage of another plug-in: 1 µm a unit, -5000 to 20000 on both axes; moves at once, notes each move in the
// shared event list and reports its position as drivers do.
class OtherStage : public CStageDevice {
public:
    explicit OtherStage(std::vector<std::string>& events)
        : CStageDevice('OTHR')
        , events(events)
    {
        const unsigned char name[] = { 11, 'O', 't', 'h', 'e', 'r', ' ', 'S', 't', 'a', 'g', 'e' };
        SetName(name);
    }
    void GetMaxStageCoordinates(XYStagePoint* point) override { *point = { 20000, 20000 }; }
    void GetMinStageCoordinates(XYStagePoint* point) override { *point = { -5000, -5000 }; }
    double GetMicronsPerUnit() override { return 1.0; }
    void MoveStageTo(XYStagePoint* point, long wait) override
    {
        events.push_back(
            "move " + std::to_string(point->x) + "," + std::to_string(point->y) + " wait " + std::to_string(wait));
        position = *point;
        BroadcastChange(kStagePositionChanged, &position);
    }
    void GetStagePosition(XYStagePoint* point) override { *point = position; }
    void Report(XYStagePoint point)
    {
        position = point;
        BroadcastChange(kStagePositionChanged, &position);
    }
    void Calibrate()
    {
        BroadcastChange(kStageCalibrationStarting, nullptr);
        BroadcastChange(kStageCalibrationFinished, nullptr);
    }
    XYStagePoint position = { 0, 0 };
    std::vector<std::string>& events;
};

class StageManagerTest : public manager_test::ManagerFixture<StageManager> {
protected:
    StageManagerTest()
        : ManagerFixture(kXYStageManager, 11700,
            { XYStageSettings::kRecordType, XYPointListRecord::kRecordType, CDummyHardware::kSettingsType })
    {
    }
    static void SetUpTestSuite()
    {
        resources.Open("stage-resources", QUORVEX_XY_STAGE_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        StartHost(resources);
        host->AddStandIn('othr', [this](short message, void*) {
            if (message == kStageMsgRegisterAll && other)
                other->RegisterXYStage();
            if (message == kStageMsgDeleteAll)
                other.reset();
            return short(0);
        });
        host->AddStandIn(kFocusDriveManager, [this](short message, void*) {
            if (message == CXYStageAutoModule::kFocusMsgMoveToSafePos
                || message == CXYStageAutoModule::kFocusMsgMoveFromSafePos) {
                events.push_back(std::to_string(message));
                return message == CXYStageAutoModule::kFocusMsgMoveToSafePos ? focusAnswer : short(0);
            }
            return short(0);
        });
        host->StartSimulatedDevices();
    }
    CDummyXYStage* Simulated() const { return host->hardware->GetStage(); }
    // Starts the manager with the other stage current (the first registered, chosen without stored settings).
    void StartWithOther()
    {
        Start();
        ASSERT_EQ(module->GetCurrentDevice(), other.get());
        events.clear();
    }
    XYStagePoint Location() const
    {
        XYStagePoint point;
        module->GetAbsoluteLocation(&point);
        return point;
    }

    static inline manager_test::SuiteResources resources;
    std::vector<std::string> events;
    std::unique_ptr<OtherStage> other = std::make_unique<OtherStage>(events);
    short focusAnswer = 0;
};

} // namespace stage_test
