/*
 * Drives one current stage out of a list that the device plug-ins fill, and keeps the last known
 * position, the travel and the working area that moves are checked against. At start-up the
 * modules are asked to register, then the views are made and the preferences choose a stage; one
 * registered later is picked up in Idle. Moves to a point or by a step go through ClampedTarget
 * first, and stage reports come back through ProviderChanged into the same stored position.
 * Closing saves the settings while a stage is still current, and then empties the list.
 */
#include "CXYStageAutoModule.h"

#include "CUserDataFormatXYStageStrategy.h"
#include "CXYStagePalette.h"
#include "CXYStageWindowDirector.h"
#include "XYPointListRecord.h"
#include "XYStageSettings.h"
#include "app/CSessionLog.h"
#include "controls/CPaletteDock.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CArray.h"
#include "foundation/CException.h"
#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/FinishAfter.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/entry/TaskTexts.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

CXYStageAutoModule* gStageModule = nullptr;

namespace {

enum : short { kNoStageText = 1, kFoundText = 2, kStagesText = 3, kPaletteTitleText = 4, kRefusedParkText = 8 };
enum : short { kWarningLevel = 512, kInfoLevel = 1024 };
enum : short { kCallbackGetFreePaletteDock = 12 };
enum : short { kAbandonItem = 1 };
enum : SInt32 { kDefaultAreaSide = 10000 };

// The value comes in as long long so that a sum of two 32-bit numbers can be limited before it is
// narrowed. Limited(10500, 0, 10000) gives 10000. The lower bound is applied last, so it wins if
// low is above high.
SInt32 Limited(long long value, SInt32 low, SInt32 high)
{
    return SInt32(std::max<long long>(low, std::min<long long>(value, high)));
}

// A calibrated coordinate in stage units, truncated toward zero; one beyond a long's reach is refused.
long StageUnits(double micrometres, double perUnit)
{
    const double units = std::trunc(micrometres / perUnit);
    // The test is negated so that NaN, for which the comparison is false, is refused along with
    // values that are too large. At 0.1 micrometres per unit, 12.39 gives 123.9 and is cut to 123;
    // -12.39 gives -123.
    if (!(std::fabs(units) <= double(std::numeric_limits<SInt32>::max())))
        Failure(paramErr, 0);
    return long(units);
}

} // namespace

CXYStageAutoModule::CXYStageAutoModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , itsStages(new CPtrArray<CStageDevice>(3))
{
    gStageModule = this;
}

CXYStageAutoModule::~CXYStageAutoModule()
{
    // The list must outlive ForgetStages, which walks it to cancel the dependencies. After a
    // normal close the director is already null and the list empty, so both calls then have
    // nothing left to do.
    DeleteWindowDirector();
    ForgetStages();
    delete itsStages;
    // A module built later may have taken over the global, and its pointer must survive this
    // destructor.
    if (gStageModule == this)
        gStageModule = nullptr;
}

CBetterString CXYStageAutoModule::Text(short list, short index)
{
    // Text lists are numbered from the module's resource base, so callers pass an offset such as
    // kTexts and a 1-based item.
    return CBetterString(ModuleText(this, short(GetResBase() + list), index).c_str());
}

void CXYStageAutoModule::AppStartingUp()
{
    InitialiseXYStageDevices();
    // Each stage added during registration has set this flag. Left set, it would make
    // InitInterfaces treat the start as a refresh and skip RestoreFromPrefs.
    itsRefresh = false;
    InitInterfaces();
    // The answer is stored, and SafeMovesApply reads the stored flag on each move instead of
    // looking for the plug-in again.
    itsFocusPresent = CheckForFocusDrive();
    RegisterUserDataStrategies();
}

void CXYStageAutoModule::InitialiseXYStageDevices()
{
    CPlugLoader own(this);
    // Device plug-ins answer with kStageMsgRegister, which DispatchPlugMessage hands to AddDevice,
    // so the list is filled by way of this broadcast.
    BroadcastToModules(kStageMsgRegisterAll);
}

void CXYStageAutoModule::BroadcastToModules(short message)
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(message, nullptr);
}

// Runs at start-up and again from Idle when a stage has been added. The window and the palette are
// made if they do not exist yet, so a second run mainly renews the log line and the palette's
// device list.
void CXYStageAutoModule::InitInterfaces()
{
    MakeXYStageWindow();
    MakeXYStagePalette();
    // On a refresh the preferences are left alone: reading them again would append the stored
    // points a second time and undo the user's choice of stage and area.
    if (!itsRefresh) {
        // A first stage that cannot be read (its line not assigned, its stand silent) is still listed, and so are
        // the others: the user picks one that answers.
        try {
            RestoreFromPrefs();
        } catch (const CException&) {
        }
    }
    ReportToLog();
    if (itsPalette)
        itsPalette->SetDeviceList(itsStages);
    itsRefresh = false;
}

void CXYStageAutoModule::MakeXYStagePalette()
{
    if (itsPalette)
        return;
    // A host without a free dock gets no palette; the manager, its window and its tasks work on.
    CPaletteDock* dock = GetNewPaletteDock();
    if (!dock)
        return;
    CPlugLoader own(this);
    // The unique_ptr owns the palette through the set-up calls, any of which may throw. It is
    // released just before the dock, which deletes its palettes, takes it over.
    auto palette = std::make_unique<CXYStagePalette>(dock, this);
    Str255 title;
    Text(kTexts, kPaletteTitleText).GetPStr(title);
    palette->SetPaletteTitle(title);
    palette->SetSignature(GetPlugIn()->GetSignature());
    itsPalette = palette.release();
    dock->AddPalette(itsPalette);
    itsPalette->MakeAvailableToUser(true);
}

CPaletteDock* CXYStageAutoModule::GetNewPaletteDock()
{
    // The host hands the dock back through a long; any result but noErr counts as having no free
    // dock.
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CXYStageAutoModule::MakeXYStageWindow()
{
    if (!itsWindowDirector)
        AdoptWindowDirector(new CXYStageWindowDirector(gApplication));
}

void CXYStageAutoModule::AdoptWindowDirector(CXYStageWindowDirector* director)
{
    // The pointer and the dependency are in place before the window is built, so a change the
    // director announces while building already reaches ProviderChanged.
    itsWindowDirector = director;
    DependUpon(director);
    director->MakeXYStageWindow(GetResBase());
}

void CXYStageAutoModule::ShowXYWindow()
{
    if (itsWindowDirector)
        itsWindowDirector->ShowWindow();
}

CArray* CXYStageAutoModule::GetPointsList()
{
    return itsWindowDirector ? itsWindowDirector->GetPointList() : nullptr;
}

// The palette and the points window follow the position once they exist.
void CXYStageAutoModule::UpdatePositionViews()
{
    if (itsWindowDirector)
        itsWindowDirector->UpdateXYPosition();
    if (itsPalette)
        itsPalette->UpdateXYPosition();
}

void CXYStageAutoModule::AddPointHere()
{
    if (itsWindowDirector)
        itsWindowDirector->AddPoint(false);
}

// The list does not own the stage. It is watched from here on, so that its position and
// calibration reports arrive in ProviderChanged.
void CXYStageAutoModule::AddDevice(CStageDevice* stage)
{
    if (!stage)
        Failure(kErrStageDevice, 0);
    // A plug-in may answer more than one invitation. Ignoring the repeat keeps the stage from
    // being listed twice and its index unambiguous.
    if (itsStages->Includes(stage))
        return;
    stage->SetDeviceRefCon(0);
    itsStages->Add(stage);
    DependUpon(stage);
    // The views are not touched here; Idle sees the flag and lets InitInterfaces renew them, once
    // for several stages added together.
    itsRefresh = true;
}

void CXYStageAutoModule::ReportToLog()
{
    if (!gSessionLog)
        return;
    const long count = itsStages->GetNumItems();
    if (count == 0) {
        gSessionLog->AddMessage(Text(kTexts, kNoStageText), kWarningLevel);
        return;
    }
    CBetterString line = Text(kTexts, kFoundText);
    line += count;
    line += Text(kTexts, kStagesText);
    gSessionLog->AddMessage(line, kInfoLevel);
}

bool CXYStageAutoModule::CheckForFocusDrive()
{
    return ApplicationPlugIn(kFocusDriveManager) != nullptr;
}

void CXYStageAutoModule::Idle()
{
    // The current stage gets its time first, and then stages that registered since the last pass
    // are shown.
    if (CStageDevice* stage = GetCurrentDevice())
        stage->Idle();
    if (itsRefresh)
        InitInterfaces();
}

short CXYStageAutoModule::GetCurrentDeviceIndex()
{
    return itsCurrentIndex;
}

CStageDevice* CXYStageAutoModule::GetCurrentDevice()
{
    // Indexes are 1-based, and 0 stands for no stage. Checking the range on each call lets callers
    // rely on null alone, also after the list has been emptied.
    if (itsCurrentIndex < 1 || itsCurrentIndex > itsStages->GetNumItems())
        return nullptr;
    return itsStages->NthItem(itsCurrentIndex);
}

CStageDevice* CXYStageAutoModule::FindStageDevice(unsigned long id, short* index)
{
    for (long n = 1; n <= itsStages->GetNumItems(); ++n) {
        if (itsStages->NthItem(n)->GetID() == id) {
            if (index)
                *index = short(n);
            return itsStages->NthItem(n);
        }
    }
    // A failed search overwrites the caller's index as well, so a default placed there beforehand
    // does not survive.
    if (index)
        *index = 0;
    return nullptr;
}

void CXYStageAutoModule::ReadStageLimits(CStageDevice& stage)
{
    stage.GetMinStageCoordinates(&itsStageMin);
    stage.GetMaxStageCoordinates(&itsStageMax);
}

// This can only narrow the area. With a travel of 0 to 8000, an area of 0 to 10000 becomes 0 to
// 8000, and a later, wider travel does not bring the 10000 back.
void CXYStageAutoModule::ClampWorkingAreaToLimits()
{
    itsLeft = std::max(itsLeft, itsStageMin.x);
    itsTop = std::max(itsTop, itsStageMin.y);
    itsRight = std::min(itsRight, itsStageMax.x);
    itsBottom = std::min(itsBottom, itsStageMax.y);
}

void CXYStageAutoModule::SelectDevice(short index)
{
    if (index == itsCurrentIndex)
        return;
    // The index changes first because GetCurrentDevice, used in the next line and by whoever hears
    // the broadcasts, looks the stage up through it.
    itsCurrentIndex = index;
    if (CStageDevice* stage = GetCurrentDevice()) {
        CPlugLoader own(this);
        // The travel must be known before the area is cut to it, and the position is read last, so
        // the views below show values that all belong to the new stage.
        ReadStageLimits(*stage);
        BroadcastChange(kStageLimitsChanged, nullptr);
        ClampWorkingAreaToLimits();
        BroadcastChange(kWorkingAreaChanged, nullptr);
        ReadAbsoluteLocation();
    }
    // The views are renewed also when the index selects no stage; the location, travel and area
    // then keep their former values.
    UpdatePositionViews();
}

void CXYStageAutoModule::GetAbsoluteLocation(XYStagePoint* point)
{
    *point = itsLocation;
}

// The travel is applied first and the area second. With a travel of 0 to 20000 and an area of 0 to
// 10000, x = 25000 becomes 20000, and then 10000 if moves are restricted.
XYStagePoint CXYStageAutoModule::ClampedTarget(long long x, long long y) const
{
    XYStagePoint target = { Limited(x, itsStageMin.x, itsStageMax.x), Limited(y, itsStageMin.y, itsStageMax.y) };
    if (itsRestrict) {
        target.x = Limited(target.x, itsLeft, itsRight);
        target.y = Limited(target.y, itsTop, itsBottom);
    }
    return target;
}

void CXYStageAutoModule::SetAbsoluteLocation(XYStagePoint* point, long wait)
{
    const XYStagePoint target = ClampedTarget(point->x, point->y);
    // The comparison uses the stored location, not a fresh reading, so no command is sent and the
    // focus drive is not parked for a move that changes nothing.
    if (target.x == itsLocation.x && target.y == itsLocation.y)
        return;
    const bool park = SafeMovesApply();
    if (park) {
        SetWatchCursor();
        // If the drive refuses and the user abandons the move, this call throws. It therefore
        // comes before itsLocation changes, which leaves the stored position as it was.
        RequestFocusDriveMove(kFocusToSafePosition);
        // Whatever the caller asked for, a parked move waits; otherwise the focus drive would be
        // sent back while the stage is still travelling.
        wait = 1;
    }
    // MoveToAbsoluteLocation takes its target from this field, so it must be set before the call.
    itsLocation = target;
    MoveToAbsoluteLocation(wait);
    if (park)
        RequestFocusDriveMove(kFocusFromSafePosition);
}

void CXYStageAutoModule::MoveToAbsoluteLocation(long wait)
{
    // The stage may clamp the point it is given; the manager's location is what it reports afterwards.
    XYStagePoint target = itsLocation;
    if (CStageDevice* stage = GetCurrentDevice())
        stage->MoveStageTo(&target, wait);
}

void CXYStageAutoModule::ReadAbsoluteLocation()
{
    if (CStageDevice* stage = GetCurrentDevice())
        stage->GetStagePosition(&itsLocation);
}

void CXYStageAutoModule::GetCalibratedLocation(double* x, double* y)
{
    CStageDevice* stage = GetCurrentDevice();
    // Without a stage there is no scale, and both coordinates come out as 0.
    const double perUnit = stage ? stage->GetMicronsPerUnit() : 0.0;
    *x = itsLocation.x * perUnit;
    *y = itsLocation.y * perUnit;
}

void CXYStageAutoModule::SetCalibratedLocation(double x, double y, long wait)
{
    CStageDevice* stage = GetCurrentDevice();
    if (!stage)
        return;
    const double perUnit = stage->GetMicronsPerUnit();
    // StageUnits divides by this value, so zero, a negative scale and NaN are all caught before
    // the division.
    if (!(perUnit > 0.0))
        quorvex_assertion_failed("sd->GetMicronsPerUnit() > 0.0", "CXYStageAutoModule", __LINE__);
    // Both coordinates are converted before anything moves, so one that is out of reach stops the
    // whole request.
    XYStagePoint point = { SInt32(StageUnits(x, perUnit)), SInt32(StageUnits(y, perUnit)) };
    SetAbsoluteLocation(&point, wait);
}

void CXYStageAutoModule::MoveDelta(XYStagePoint* delta, long wait)
{
    CPlugLoader own(this);
    const XYStagePoint previous = itsLocation;
    // The sum is formed in long long because a position near the 32-bit limit plus a large step
    // would overflow before it could be clamped.
    const XYStagePoint target
        = ClampedTarget(static_cast<long long>(previous.x) + delta->x, static_cast<long long>(previous.y) + delta->y);
    CStageDevice* stage = GetCurrentDevice();
    if ((target.x == previous.x && target.y == previous.y) || !stage)
        return;
    const bool park = SafeMovesApply();
    if (park)
        RequestFocusDriveMove(kFocusToSafePosition);
    itsLocation = target;
    // The stage gets the step that is left after clamping. At x = 900 with a travel that ends at
    // 1000, a delta of 300 gives a target of 1000 and a step of 100.
    XYStagePoint step = { target.x - previous.x, target.y - previous.y };
    stage->MoveStageRel(&step, wait);
    if (park)
        RequestFocusDriveMove(kFocusFromSafePosition);
}

void CXYStageAutoModule::SetStageVelocity(long x, long y, long z)
{
    CPlugLoader own(this);
    if (CStageDevice* stage = GetCurrentDevice())
        stage->SetVelocity(x, y, z);
    // A velocity has no target that could be clamped. With the restriction on, this arms a check
    // instead, and the next report from the current stage brings it back if it has left the area.
    itsPullBack = itsRestrict;
}

double CXYStageAutoModule::GetCoordinateUnits()
{
    CPlugLoader own(this);
    CStageDevice* stage = GetCurrentDevice();
    // The fallback for no stage is not zero, because BuildMenuOfAvailablePositions divides by the
    // result.
    return stage ? stage->GetMicronsPerUnit() : 0.1;
}

void CXYStageAutoModule::Calibrate()
{
    CPlugLoader own(this);
    if (CStageDevice* stage = GetCurrentDevice()) {
        stage->CalibrateStage();
        // Calibration can change the travel and the coordinate the stage reports, so everything
        // stored about it is read again before the area is clamped and the listeners are told.
        ReadStageLimits(*stage);
        stage->GetStagePosition(&itsLocation);
        ClampWorkingAreaToLimits();
        BroadcastChange(kWorkingAreaChanged, nullptr);
    }
    BroadcastChange(kStageLimitsChanged, nullptr);
    UpdatePositionViews();
}

bool CXYStageAutoModule::StageInWorkingArea()
{
    return itsLeft <= itsLocation.x && itsLocation.x <= itsRight && itsTop <= itsLocation.y
        && itsLocation.y <= itsBottom;
}

bool CXYStageAutoModule::MoveStageWithinWorkingArea()
{
    if (StageInWorkingArea())
        return false;
    // An axis that is already inside keeps its value. With an area of 0 to 10000 on both axes,
    // (10500, 300) goes to (10000, 300).
    XYStagePoint inside = { Limited(itsLocation.x, itsLeft, itsRight), Limited(itsLocation.y, itsTop, itsBottom) };
    SetAbsoluteLocation(&inside, 0);
    return true;
}

void CXYStageAutoModule::SetWorkingArea(XYStagePoint* topLeft, XYStagePoint* bottomRight)
{
    // Corners in the wrong order are ignored, and the former area stays with no broadcast. Equal
    // corners are accepted and give an area of a single point.
    if (bottomRight->x < topLeft->x || bottomRight->y < topLeft->y)
        return;
    // The area is cut to the travel, so what GetWorkingArea returns may be smaller than what was
    // passed in.
    itsLeft = std::max(itsStageMin.x, topLeft->x);
    itsTop = std::max(itsStageMin.y, topLeft->y);
    itsRight = std::min(bottomRight->x, itsStageMax.x);
    itsBottom = std::min(bottomRight->y, itsStageMax.y);
    BroadcastChange(kWorkingAreaChanged, nullptr);
}

void CXYStageAutoModule::GetWorkingArea(XYStagePoint* topLeft, XYStagePoint* bottomRight) const
{
    *topLeft = { itsLeft, itsTop };
    *bottomRight = { itsRight, itsBottom };
}

void CXYStageAutoModule::GetStageLimits(XYStagePoint* minimum, XYStagePoint* maximum) const
{
    *minimum = itsStageMin;
    *maximum = itsStageMax;
}

// Parks the focus drive before a move or brings it back afterwards. Without a focus plug-in it
// does nothing and the move goes on.
void CXYStageAutoModule::RequestFocusDriveMove(FDriveRequest request)
{
    CPlugIn* focus = ApplicationPlugIn(kFocusDriveManager);
    if (!focus)
        return;
    // The result is ignored on the way back: the stage has already been told to move, so there is
    // nothing left to abandon.
    if (request == kFocusFromSafePosition) {
        focus->CallPlugInQuietly(kFocusMsgMoveFromSafePos, nullptr);
        return;
    }
    if (focus->CallPlugInQuietly(kFocusMsgMoveToSafePos, nullptr) == noErr)
        return;
    short answer = 0;
    {
        CPlugLoader own(this);
        answer = ShowAlert(short(GetResBase() + kSafeMoveAlert), short(GetResBase() + kTexts), kRefusedParkText);
    }
    // The exception leaves through the calling move method before it has sent anything to the
    // stage. Any other answer carries on with the move although the drive is not parked.
    if (answer == kAbandonItem)
        Failure(kSilentFailure, 0);
}

// A stage that is not current may still report (a joystick of its own, a driver's poll): only the current
// stage's position is the manager's.
void CXYStageAutoModule::PositionReported(CStageDevice* stage, const XYStagePoint& point)
{
    if (!stage || stage != GetCurrentDevice())
        return;
    itsLocation = point;
    if (itsPullBack) {
        // The flag is cleared before the move, so a position report that arrives during it does
        // not start another pull-back.
        itsPullBack = false;
        const bool safeMoves = itsSafeMoves;
        // Safe moves are off for this one correction, so SetAbsoluteLocation neither parks the
        // focus drive nor raises the alert from within a stage report. The user's setting is put
        // back on both ways out.
        itsSafeMoves = false;
        bool moved = false;
        try {
            moved = MoveStageWithinWorkingArea();
        } catch (...) {
            itsSafeMoves = safeMoves;
            throw;
        }
        itsSafeMoves = safeMoves;
        if (moved)
            return;
    }
    UpdatePositionViews();
}

void CXYStageAutoModule::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    CPlugLoader own(this);
    switch (reason) {
    case kStagePositionChanged:
        // The info pointer carries the new position. A provider that is not a stage casts to null,
        // which PositionReported ignores.
        if (info)
            PositionReported(dynamic_cast<CStageDevice*>(provider), *static_cast<XYStagePoint*>(info));
        break;
    case kStageCalibrationStarting:
        BroadcastToModules(kStageMsgCalibrationStarting);
        break;
    case kStageCalibrationFinished:
        BroadcastToModules(kStageMsgCalibrationFinished);
        break;
    case CXYStageWindowDirector::kDirectorGoing:
        // The director is on its way out by itself, so the pointer is dropped and not deleted.
        itsWindowDirector = nullptr;
        break;
    case kPointListChanged:
        if (itsPalette)
            itsPalette->RefreshView();
        break;
    default:
        CAutoModule::ProviderChanged(provider, reason, info);
        break;
    }
}

void CXYStageAutoModule::RestoreFromPrefs()
{
    if (CArray* points = GetPointsList()) {
        ManagerRecord stored(GetPrefResource(XYPointListRecord::kRecordType, GetResBase(), kUserPrefLevel));
        XYPointListRecord::AppendTo(stored.Get(), *points);
    }
    // The defaults apply when no settings record can be decoded: the first stage and an area from
    // 0 to 10000 on both axes, later cut to the travel.
    short index = 1;
    XYStagePoint topLeft = { 0, 0 };
    XYStagePoint bottomRight = { kDefaultAreaSide, kDefaultAreaSide };
    ManagerRecord stored(GetPrefResource(XYStageSettings::kRecordType, GetResBase(), kUserPrefLevel));
    XYStageSettings settings;
    if (settings.Decode(stored.Get())) {
        itsSafeMoves = settings.safeMoves;
        itsRestrict = settings.restrict;
        topLeft = { settings.left, settings.top };
        bottomRight = { settings.right, settings.bottom };
        // The area is stored before SelectDevice, which may throw for a stage that does not
        // answer. The user's area is then still in the fields when the settings are next saved.
        itsLeft = settings.left;
        itsTop = settings.top;
        itsRight = settings.right;
        itsBottom = settings.bottom;
        // If no listed stage has the stored id, index becomes 0 and SelectDevice leaves no stage
        // current.
        FindStageDevice(settings.stageID, &index);
    }
    SelectDevice(index);
    // The area is set from the stored corners once more after the selection, now that the travel
    // of the chosen stage is known.
    SetWorkingArea(&topLeft, &bottomRight);
    if (itsWindowDirector)
        itsWindowDirector->RestoreWindowState();
}

void CXYStageAutoModule::SaveToPrefs(bool settingsOnly)
{
    if (!settingsOnly) {
        if (CArray* points = GetPointsList()) {
            Handle record = XYPointListRecord::Encode(*points);
            // A list that could not be encoded raises an error here, before the stored record is
            // replaced.
            if (!record)
                Failure(memFullErr, 0);
            StoreManagerRecord(XYPointListRecord::kRecordType, GetResBase(), record);
        }
    }
    XYStageSettings settings;
    // Without a current stage the id keeps the default from XYStageSettings.
    if (CStageDevice* stage = GetCurrentDevice())
        settings.stageID = stage->GetID();
    settings.safeMoves = itsSafeMoves;
    settings.restrict = itsRestrict;
    settings.top = itsTop;
    settings.left = itsLeft;
    settings.bottom = itsBottom;
    settings.right = itsRight;
    StoreManagerRecord(XYStageSettings::kRecordType, GetResBase(), settings.Encode());
}

void CXYStageAutoModule::RegisterUserDataStrategies()
{
    CPlugIn* userData = ApplicationPlugIn(kUserDataSignature);
    // Items 1 and 2 of the names list are the X and Y positions; AddStagePositionUserData uses the
    // same items, so the registered formats and the values share their names.
    for (short item : { short(1), short(2) }) {
        auto strategy = std::make_unique<CUserDataFormatXYStageStrategy>(
            Text(kUserDataNames, item), CBetterString(), CBetterString(), short(GetResBase() + kUserDataIcon));
        strategy->SetGroup(kUserDataGroup);
        if (userData)
            userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
        // A registered strategy is kept by the user data plug-in. One that was refused, or had no
        // plug-in to go to, is deleted with the unique_ptr.
        if (strategy->IsRegistered())
            strategy.release();
    }
}

void CXYStageAutoModule::AddStagePositionUserData(CLayer& layer)
{
    if (!GetCurrentDevice())
        return;
    double x = 0;
    double y = 0;
    GetCalibratedLocation(&x, &y);
    for (auto [item, value] : { std::pair { short(1), x }, std::pair { short(2), y } }) {
        auto variable = std::make_unique<CFloatVariable>(Text(kUserDataNames, item), short(1), value);
        // The variable is released only after it has been attached, so an exception from the layer
        // does not leak it.
        layer.AttachUserData(variable.get());
        variable.release();
    }
}

// Nothing may reach the stages through the list or the current index from the moment their plug-ins are told
// to delete them.
void CXYStageAutoModule::ForgetStages()
{
    // The dependencies are cancelled while the list still holds the pointers, so this loop has to
    // come before Empty.
    for (long n = 1; n <= itsStages->GetNumItems(); ++n)
        CancelDependency(itsStages->NthItem(n));
    itsStages->Empty();
    itsCurrentIndex = 0;
}

// The stages go with their plug-ins also when the settings cannot be saved.
void CXYStageAutoModule::Closing()
{
    // Saving comes first because the record takes its stage id from the current device, which
    // ForgetStages removes. The argument true leaves the stored points out.
    FinishAfter([this] { SaveToPrefs(true); },
        [this] {
            // The list is emptied before the plug-ins delete their stages, so nothing that runs
            // during the broadcast can find one of them here.
            ForgetStages();
            BroadcastToModules(kStageMsgDeleteAll);
            DeleteWindowDirector();
        });
}

void CXYStageAutoModule::DeleteWindowDirector()
{
    CXYStageWindowDirector* director = itsWindowDirector;
    // The member is cleared before the delete, so a notice sent while the director is being
    // destroyed finds no director to call.
    itsWindowDirector = nullptr;
    delete director;
}

short CXYStageAutoModule::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kPlugMsgAboutToClose:
        Closing();
        return noErr;
    case kStageMsgRegister:
        try {
            AddDevice(static_cast<CStageDevice*>(data));
        } catch (const CException& failure) {
            // The error goes back as the message result, so a plug-in that registers a null stage
            // receives 11703 and not an exception.
            return failure.error;
        }
        return noErr;
    case kCaptureMsgFrameCaptured:
        if (data)
            AddStagePositionUserData(*static_cast<CLayer*>(data));
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}
