/*
 * Keeps the list of focus drives that plug-ins announce by message, tracks which one is current,
 * and mirrors that choice to a palette. Startup builds the palette, asks the modules to register
 * their drives, then restores the stored drive, limits and step size by looking the drive up in
 * that list. While running, messages enter through DispatchPlugMessage, which moves the current
 * drive, hands it out, or tags captured frames with its position. Closing saves the settings first
 * and only then drops the pointers and has the drives deleted. The palette and the current drive
 * may both be absent, so code tests them before use.
 */
#include "CConix.h"

#include "CConixFDrive.h"
#include "CConixPalette.h"
#include "CFDrive.h"

#include "CUserDataFormatFocusStrategy.h"
#include "FocusDriveSettings.h"
#include "app/CSessionLog.h"
#include "controls/CPaletteDock.h"
#include "controls/CValidatedText.h"
#include "foundation/CClassRegistry.h"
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
#include "toolbox/events/Threads.h"

#include <memory>

CConix* gModule = nullptr;

namespace {

enum : short { kNoDriveText = 1, kInitFailedText = 2, kRegisteredText = 3 };
enum : short { kInfoLevel = 1024 };
enum : short { kCallbackGetFreePaletteDock = 12 };

} // namespace

CConix::CConix(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , itsDrives(new CPtrArray<CFocusDrive>(3))
    , itsRegistry(std::make_unique<CClassRegistry>())
{
    gModule = this;
    ForceClassReferences();
}

CConix::~CConix()
{
    // Has to run before the list is deleted, because it walks itsDrives to take the internal drive
    // out.
    DeleteInternalDevices();
    delete itsDrives;
    // The palette belongs to its dock and may outlive the module; its pane must not reach a deleted drive.
    if (itsDrivePane)
        itsDrivePane->SetFocusDrive(nullptr);
    // A later instance may have put itself in gModule, and its pointer must survive this
    // destructor.
    if (gModule == this)
        gModule = nullptr;
}

CBetterString CConix::Text(short list, short index)
{
    CPlugLoader own(this);
    try {
        // A string that fails to load with a CException becomes empty text, so registering a drive
        // or logging a failure carries on without its wording.
        return CBetterString(list, index);
    } catch (const CException&) {
        return CBetterString();
    }
}

void CConix::AppStartingUp()
{
    // The order matters: the palette must exist before the list is handed to it, and drives must
    // have registered before ReadPrefs searches for the stored ID.
    MakePalette();
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kFocusMsgRegisterAll, nullptr);
    if (itsPalette)
        itsPalette->SetDriveList(itsDrives);
    ReadPrefs();
    SetFocusDrive(itsCurrentDrive);
    RegisterUserDataStrategies();
}

void CConix::MakePalette()
{
    long dock = 0;
    // With no dock the module runs on without a palette, leaving itsPalette and itsDrivePane as
    // they were.
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr || !dock)
        return;
    auto* palette = new CConixPalette(reinterpret_cast<CPaletteDock*>(dock), this);
    itsPalette = palette;
    palette->IConixPalette();
    reinterpret_cast<CPaletteDock*>(dock)->AddPalette(palette);
    palette->MakeAvailableToUser(true);
    itsDrivePane = palette->GetDrivePane();
}

void CConix::SetFocusDrive(CFocusDrive* drive)
{
    // Null is valid and means no drive. Change the current drive through here, since a direct
    // assignment would leave the palette on the old one.
    itsCurrentDrive = drive;
    if (itsPalette)
        itsPalette->SetFocusDrive(drive);
}

SInt32 CConix::GetStepSize() const
{
    // The pane's value wins while there is a pane; itsStepSize is the fallback. WritePrefs saves
    // whatever this returns.
    return itsDrivePane ? SInt32(itsDrivePane->GetStepSize()) : itsStepSize;
}

void CConix::SetStepSize(SInt32 step)
{
    itsStepSize = step;
    if (itsDrivePane)
        itsDrivePane->SetStepSize(step);
}

CFocusDrive* CConix::GetFocusDrive()
{
    return itsCurrentDrive;
}

void CConix::ForceClassReferences()
{
    itsRegistry->RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
}

void CConix::RegisterFocusDrive(CFocusDrive* drive)
{
    // A null pointer is reported as a failed allocation by the sender.
    if (!drive)
        Failure(memFullErr, 0);
    // Duplicates are not checked, so a drive registered twice is listed twice.
    itsDrives->Add(drive);
    if (!gSessionLog)
        return;
    CBetterString line = Text(short(GetResBase() + kDriveTexts), kRegisteredText);
    line.Replace("^1", *drive->GetName());
    gSessionLog->AddMessage(line, kInfoLevel);
}

void CConix::ReadPrefs()
{
    ManagerRecord stored(GetPrefResource(FocusDriveSettings::kRecordType, GetResBase(), kUserPrefLevel));
    FocusDriveSettings settings;
    // Settings that do not decode leave no drive selected and the step size unchanged.
    if (!settings.Decode(stored.Get())) {
        SetFocusDrive(nullptr);
        return;
    }
    CFocusDrive* found = nullptr;
    // Items count from 1 and the first match ends the search: if the second of three drives has
    // the stored ID, n = 3 is never looked at.
    for (long n = 1; n <= itsDrives->GetNumItems() && !found; ++n) {
        if (itsDrives->NthItem(n)->GetID() == settings.driveID)
            found = itsDrives->NthItem(n);
    }
    SetFocusDrive(found);
    if (found) {
        found->SetZUpperLimit(settings.upperLimit);
        found->SetZLowerLimit(settings.lowerLimit);
        if (settings.hasSafePosition)
            found->SetSafePosition(settings.safePosition);
        // Limits are written above regardless of their flags, so removal must follow; otherwise a
        // number saved for an unset limit would remain in force.
        if (!settings.hasUpperLimit)
            found->DeleteZUpperLimit();
        if (!settings.hasLowerLimit)
            found->DeleteZLowerLimit();
    }
    // Applies even when the stored drive was not found; zero or negative values are ignored.
    if (settings.stepSize > 0)
        SetStepSize(settings.stepSize);
}

void CConix::WritePrefs()
{
    FocusDriveSettings settings;
    // Without a current drive the record keeps its default drive fields, but the step size is
    // still saved.
    if (CFocusDrive* drive = itsCurrentDrive) {
        settings.driveID = drive->GetID();
        settings.upperLimit = SInt32(drive->GetZUpperLimit());
        settings.lowerLimit = SInt32(drive->GetZLowerLimit());
        settings.safePosition = SInt32(drive->GetSafePosition());
        settings.hasSafePosition = drive->HasSafePosition();
        settings.hasUpperLimit = drive->HasUpperLimit();
        settings.hasLowerLimit = drive->HasLowerLimit();
    }
    settings.stepSize = GetStepSize();
    StoreManagerRecord(FocusDriveSettings::kRecordType, GetResBase(), settings.Encode());
}

void CConix::RegisterInternalDevices()
{
    // A repeated request to register must not create a second internal drive.
    if (itsInternalDrive)
        return;
    itsInternalDrive = new CConixFDrive(Text(short(GetResBase() + kControllerTexts), 1));
    itsInternalDrive->RegisterFocusDrive();
    InitialiseInternalDevices();
}

// A controller that cannot be reached stays listed: its commands fail with the line's errors, and a later poll
// finds it once it answers.
void CConix::InitialiseInternalDevices()
{
    if (!itsInternalDrive)
        return;
    try {
        itsInternalDrive->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        // Thread disposal has to go on unwinding and must not be logged as a drive failure.
        // Handlers are tried in order, so this one stands ahead of the general one.
        throw;
    } catch (const CException&) {
        CBetterString text = Text(short(GetResBase() + kDriveTexts), kInitFailedText);
        CBetterString none;
        LogFailure(&text, &none, &none);
    }
}

void CConix::FinishInternalDevices()
{
    // Ends only the serial communication; the drive stays listed and may still be current.
    if (itsInternalDrive)
        itsInternalDrive->FinishSerialComms();
}

void CConix::DeleteInternalDevices()
{
    if (!itsInternalDrive)
        return;
    if (itsCurrentDrive == itsInternalDrive)
        SetFocusDrive(nullptr);
    // Runs backwards because a deletion shifts later items down: removing item 2 of 3 moves item 3
    // to place 2, and place 3 has already been checked.
    for (long n = itsDrives->GetNumItems(); n >= 1; --n) {
        if (itsDrives->NthItem(n) == itsInternalDrive)
            itsDrives->DeleteItem(n);
    }
    delete itsInternalDrive;
    // Makes a second call return early, as when the destructor follows a delete message.
    itsInternalDrive = nullptr;
}

short CConix::MoveToSafePos()
{
    if (!itsCurrentDrive || !itsCurrentDrive->HasSafePosition())
        return kErrNoSafePosition;
    itsCurrentDrive->MoveToSafePosition(0);
    return noErr;
}

short CConix::MoveFromSafePos()
{
    // Tests the safe position, not whether a move to it came first.
    if (!itsCurrentDrive || !itsCurrentDrive->HasSafePosition())
        return kErrNoWorkPosition;
    itsCurrentDrive->MoveToWorkPosition(0);
    return noErr;
}

void CConix::RegisterUserDataStrategies()
{
    auto strategy = std::make_unique<CUserDataFormatFocusStrategy>(
        Text(kUserDataNames, 1), CBetterString(), CBetterString(), kUserDataIcon);
    strategy->SetGroup(kUserDataGroup);
    if (CPlugIn* userData = ApplicationPlugIn(kUserDataSignature))
        userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
    // Ownership passes on only once the strategy is registered; otherwise the unique_ptr frees it
    // here.
    if (strategy->IsRegistered())
        strategy.release();
}

void CConix::AddFocusPositionUserData(CLayer& layer)
{
    if (!itsCurrentDrive)
        return;
    // In micrometres, as the z-stack's own ZPosition.
    auto position = std::make_unique<CFloatVariable>(
        Text(kUserDataNames, 1), short(1), double(itsCurrentDrive->GetZPosition()) / 10.0);
    // Released only after attaching, so an exception in between still frees the variable.
    layer.AttachUserData(position.get());
    position.release();
}

void CConix::Idle()
{
    if (itsPalette)
        itsPalette->Idle();
    if (itsCurrentDrive)
        itsCurrentDrive->Idle();
}

// The drives go with their plug-ins, also when the settings cannot be saved: nothing may reach them through the
// list or the current drive from the moment the plug-ins are told to delete them.
void CConix::Closing()
{
    // Saving must come first: once the current drive is cleared, WritePrefs would record no drive.
    FinishAfter([this] { WritePrefs(); },
        [this] {
            SetFocusDrive(nullptr);
            itsDrives->Empty();
            if (CPlugInManager* manager = ApplicationPlugInManager())
                manager->SendToEachModule(kFocusMsgDeleteAll, nullptr);
        });
}

short CConix::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kPlugMsgAboutToClose:
        Closing();
        return noErr;
    case kFocusMsgRegisterAll:
        RegisterInternalDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteInternalDevices();
        return noErr;
    case kFocusMsgRegister:
        RegisterFocusDrive(static_cast<CFocusDrive*>(data));
        return noErr;
    // Stage calibration shares the safe position moves, so its sender also gets an error when
    // there is no drive or no safe position.
    case kFocusMsgMoveToSafePos:
    case kStageMsgCalibrationStarting:
        return MoveToSafePos();
    case kFocusMsgMoveFromSafePos:
    case kStageMsgCalibrationFinished:
        return MoveFromSafePos();
    case kFocusMsgGetDrive:
        // The caller supplies the place for the pointer, and may find null there when no drive is
        // current.
        if (!data)
            Failure(memFullErr, 0);
        *static_cast<CFocusDrive**>(data) = itsCurrentDrive;
        return noErr;
    case kCaptureMsgFrameCaptured:
        if (data)
            AddFocusPositionUserData(*static_cast<CLayer*>(data));
        return noErr;
    case kSerialMsgServerStopping:
        FinishInternalDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}
