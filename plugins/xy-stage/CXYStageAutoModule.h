#pragma once

// The stage manager ('nxys'): it lists every motorised XY stage that the device plug-ins register when it invites
// them at start-up; one of them is the current stage. It keeps the last known stage position, clamps every move to
// the stage's travel and, when asked, to a working area, parks the focus drive around moves, keeps its settings
// and the stored points as preference records, tells the other modules when a stage calibrates, writes the stage
// position into each captured layer and runs the stage tasks. The stages belong to their plug-ins.

#include "automation/CAutoModule.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CStageDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/ui/Menus.h"

#include <string>

class CArray;
class CLayer;
class CXYStageWindowDirector;
class CPaletteDock;
class CXYStagePalette;

enum FDriveRequest : short { kFocusToSafePosition = 0, kFocusFromSafePosition = 1 };

class CXYStageAutoModule : public CAutoModule {
public:
    enum : short { kFocusMsgMoveToSafePos = 9003, kFocusMsgMoveFromSafePos = 9004, kCaptureMsgFrameCaptured = 10918 };
    enum : short {
        kErrStageDevice = 11703,
        kErrNoStoredPoints = 11705,
        kErrPointOutOfRange = 11706,
        kErrNoPointNamed = 11708,
        kErrNotStageTask = 11709
    };
    enum : long { kWorkingAreaChanged = 'wach', kStageLimitsChanged = 'sach', kPointListChanged = 'plup' };
    enum : long { kMoveTask = 20, kGetPositionTask = 21 };
    enum : short { kTexts = 0, kUserDataNames = 3, kUserDataIcon = 5, kSafeMoveAlert = 0 };
    enum : short { kUserDataGroup = 7 };

    explicit CXYStageAutoModule(CPlugIn* plugIn);
    ~CXYStageAutoModule() override;

    void AppStartingUp() override;
    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    // Makes stage index current (0 or beyond the list: none); nothing when it is current already.
    virtual void SelectDevice(short index);
    virtual short GetCurrentDeviceIndex();
    virtual CStageDevice* GetCurrentDevice();
    // The first stage with that id and its 1-based index; null and 0 when none has it.
    virtual CStageDevice* FindStageDevice(unsigned long id, short* index);
    virtual void GetAbsoluteLocation(XYStagePoint* point);
    // Moves the current stage to the point clamped to its travel (and the working area when restricted); nothing
    // is sent when that is where the stage is. The caller's point stays as it was.
    virtual void SetAbsoluteLocation(XYStagePoint* point, long wait);
    virtual void GetCalibratedLocation(double* x, double* y);
    virtual void SetCalibratedLocation(double x, double y, long wait);
    virtual void MoveDelta(XYStagePoint* delta, long wait);
    virtual void SetStageVelocity(long x, long y, long z);
    virtual double GetCoordinateUnits();
    virtual void Calibrate();
    // Brings the stage back into the working area: true when it had to move.
    virtual bool MoveStageWithinWorkingArea();
    virtual bool StageInWorkingArea();
    virtual void ShowXYWindow();
    virtual void BuildMenuOfAvailablePositions(MenuRef menu, bool mark);
    virtual void GoToNthListedPosition(short n, long wait);
    virtual short FindPointIndexByName(ConstStr255Param name);
    virtual void SaveToPrefs(bool settingsOnly);
    // The stored points (a CArray of XYPointInfoRec), which the points window keeps; null without it.
    virtual CArray* GetPointsList();
    virtual void SetWorkingArea(XYStagePoint* topLeft, XYStagePoint* bottomRight);
    // The stage palette and the points window give the user the stage by hand; until they exist there is none.
    virtual void MakeXYStagePalette();
    virtual void MakeXYStageWindow();
    virtual void InitialiseXYStageDevices();
    virtual void MoveToAbsoluteLocation(long wait);
    virtual void ReadAbsoluteLocation();
    // Lists a stage (a null one raises 11703); one listed already is ignored.
    virtual void AddDevice(CStageDevice* stage);
    virtual void ReportToLog();
    // The host's free palette dock; null when it has none.
    virtual CPaletteDock* GetNewPaletteDock();
    virtual void RestoreFromPrefs();
    virtual void InitInterfaces();
    virtual bool CheckForFocusDrive();
    virtual void RequestFocusDriveMove(FDriveRequest request);
    virtual void SetupTaskDialogForMode(DialogRef dialog, short mode, taskSetupRec* setup);
    virtual void AutoDoMove(taskExecuteRec* task);
    virtual void AutoDoGetPosition(taskExecuteRec* task);
    virtual void RegisterUserDataStrategies();
    virtual void AddStagePositionUserData(CLayer& layer);

    CPtrArray<CStageDevice>* GetStageList() const { return itsStages; }
    void GetWorkingArea(XYStagePoint* topLeft, XYStagePoint* bottomRight) const;
    void GetStageLimits(XYStagePoint* minimum, XYStagePoint* maximum) const;
    bool GetFocusPresent() const { return itsFocusPresent; }
    bool GetSafeMoves() const { return itsSafeMoves; }
    void SetSafeMoves(bool on) { itsSafeMoves = on; }
    bool GetRestrict() const { return itsRestrict; }
    void SetRestrict(bool on) { itsRestrict = on; }
    // Where a move to (x, y) would go: inside the travel and, when moves are restricted, the working area.
    XYStagePoint ClampedTarget(long long x, long long y) const;
    CXYStagePalette* GetPalette() const { return itsPalette; }
    // The palette's dock deletes it; it tells the module first.
    void ForgetPalette() { itsPalette = nullptr; }
    // The stage position becomes a stored point, without asking, when the points window exists.
    void AddPointHere();

protected:
    // Takes the points window's director: builds its window and follows its changes.
    void AdoptWindowDirector(CXYStageWindowDirector* director);

private:
    CBetterString Text(short list, short index);
    void Closing();
    void DeleteWindowDirector();
    void ForgetStages();
    void ClampWorkingAreaToLimits();
    void ReadStageLimits(CStageDevice& stage);
    bool SafeMovesApply() const { return itsFocusPresent && itsSafeMoves; }
    void PositionReported(CStageDevice* stage, const XYStagePoint& point);
    void UpdatePositionViews();
    void BroadcastToModules(short message);
    std::string MoveDescription(const taskSetupRec* setup);

    CPtrArray<CStageDevice>* itsStages;
    CXYStageWindowDirector* itsWindowDirector = nullptr;
    CXYStagePalette* itsPalette = nullptr;
    XYStagePoint itsLocation = { 0, 0 };
    XYStagePoint itsStageMax = { 0, 0 };
    XYStagePoint itsStageMin = { 0, 0 };
    SInt32 itsLeft = 0;
    SInt32 itsTop = 0;
    SInt32 itsRight = 0;
    SInt32 itsBottom = 0;
    short itsCurrentIndex = 0;
    bool itsRefresh = false;
    bool itsFocusPresent = false;
    bool itsSafeMoves = false;
    bool itsRestrict = false;
    bool itsPullBack = false;
};

extern CXYStageAutoModule* gStageModule;
