/*
 * Owns the Sutter shutters, filter wheels and DG-4, and ties their lives to plug-in messages. One
 * message creates and registers the devices and then applies the preferences, another deletes
 * them, and a third ends their serial work while the objects stay. Preferences live in a
 * big-endian record of two sizes, the shorter holding only the two speeds. The same reading and
 * writing code serves the stored record and the dialog.
 */
#include "CSutterModule.h"

#include "CSutterDG4Filterwheel.h"
#include "CSutterFilterwheel.h"
#include "CSutterShutter.h"
#include "SutterLine.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/entry/DescribedPrefs.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <cstring>

using device_slots::DeleteSlot;

// Points to the module constructed last; the destructor clears it only if it still points to the
// module being destroyed.
CSutterModule* gModule = nullptr;
short gRB = 0;

namespace {

// Offsets added to the first item number that the dialog methods are given.
enum : short { kSpeedAItem = 1, kSpeedBItem = 2, kPrefixItem = 3 };
enum : short { kFailureTexts = 1 };

bool Whole(Handle record)
{
    return record && GetHandleSize(record) == CSutterModule::kPrefsSize;
}

} // namespace

CSutterModule::CSutterModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
}

CSutterModule::~CSutterModule()
{
    DeleteFilterShutterDevices();
    if (gModule == this)
        gModule = nullptr;
}

short CSutterModule::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case 12700:
        RegisterShutterDevices();
        RegisterFilterDevices();
        // Comes last because the preferences are applied only when both wheels exist. The null
        // argument is ignored: PrefsUpdated fetches the record itself.
        PrefsUpdated(nullptr);
        return noErr;
    case 12701:
        DeleteFilterShutterDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

// Logs a failed set-up and rethrows it only when passOn is set: wheels ask for that so they can be
// dropped, shutters do not.
void CSutterModule::SetUp(CFilterwheel& device, bool passOn)
{
    try {
        device.InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        // Thread disposal is not a device failure, so it goes on unlogged whatever passOn says.
        throw;
    } catch (...) {
        CBetterString prefix = sutter::Text(short(gRB + kFailureTexts), 1);
        CPlugLoader own(this);
        LogFailure(&prefix, nullptr, nullptr);
        if (passOn)
            throw;
    }
}

// A shutter whose line could not be set up is registered all the same: its commands then fail.
void CSutterModule::RegisterShutterDevices()
{
    for (short index = 0; index < 2; ++index) {
        CSutterShutter*& slot = itsShutters[size_t(index)];
        // A slot already filled is left alone, so a repeated message makes no second device.
        if (slot)
            continue;
        auto* shutter = new CSutterShutter(index);
        SetUp(*shutter, false);
        if (!shutter->CheckComms()) {
            delete shutter;
            continue;
        }
        shutter->RegisterFilterWheel();
        // The slot is filled only once the shutter has passed CheckComms and registered, which is
        // why the rejected one above is deleted directly.
        slot = shutter;
    }
}

// A wheel whose line could not be set up is dropped.
void CSutterModule::RegisterFilterDevices()
{
    auto registerWheel = [this](auto*& slot, auto* wheel) {
        // The slot takes the wheel before set-up, so the handler below can delete it through the
        // slot. If thread disposal passes through, the wheel still has an owner.
        slot = wheel;
        try {
            SetUp(*wheel, true);
            wheel->RegisterFilterWheel();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            DeleteSlot(slot);
        }
    };
    for (short index = 0; index < 2; ++index) {
        if (!itsWheels[size_t(index)])
            registerWheel(itsWheels[size_t(index)], new CSutterFilterwheel(index));
    }
    if (!itsDG4[0])
        registerWheel(itsDG4[0], new CSutterDG4Filterwheel(0));
}

// Runs on its message and again from the destructor, so slots must be null after the first run.
void CSutterModule::DeleteFilterShutterDevices()
{
    DeleteSlot(itsWheels[0]);
    DeleteSlot(itsWheels[1]);
    DeleteSlot(itsShutters[0]);
    DeleteSlot(itsShutters[1]);
    DeleteSlot(itsDG4[0]);
}

void CSutterModule::FinishSerialDevices()
{
    // Slots may be null here, where a wheel was dropped or a shutter rejected.
    CSerialDevice* devices[] = { itsWheels[0], itsShutters[0], itsWheels[1], itsShutters[1], itsDG4[0] };
    for (CSerialDevice* device : devices) {
        if (device)
            device->FinishSerialComms();
    }
}

CSutterModule::Prefs CSutterModule::ReadPrefs(Handle record)
{
    Prefs prefs;
    // A missing or too short record gives the defaults, so callers always get usable values.
    if (!record || GetHandleSize(record) < kSpeedsOnlySize)
        return prefs;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    prefs.speedA = toolbox::LoadBE16(bytes);
    prefs.speedB = toolbox::LoadBE16(bytes + 2);
    // Bytes 0-1 and 2-3 are the speeds, 4-7 the prefix setting. The last is read only from a whole
    // record, as a short one ends before it.
    if (Whole(record))
        prefs.prefixSetting = toolbox::LoadBE32(bytes + 4);
    return prefs;
}

void CSutterModule::WritePrefs(const Prefs& prefs, Handle record)
{
    if (!record || GetHandleSize(record) < kSpeedsOnlySize)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, prefs.speedA);
    toolbox::StoreBE16(bytes + 2, prefs.speedB);
    // A short record gets its speeds only, so nothing is written past its end.
    if (Whole(record))
        toolbox::StoreBE32(bytes + 4, prefs.prefixSetting);
}

Handle CSutterModule::InitPrefs()
{
    return DescribedPrefOfSize(
        this, gRB, { kPrefsSize, kSpeedsOnlySize }, [](Handle record) { WritePrefs(Prefs(), record); });
}

void CSutterModule::PrefsUpdated(Handle)
{
    Handle record = InitPrefs();
    // The record is released on every way out, including the early returns and a failure thrown
    // while a speed is being sent.
    ScopeGuard release([record] {
        if (record)
            DisposeHandle(record);
    });
    if (!record || !itsWheels[0] || !itsWheels[1])
        return;
    const Prefs prefs = ReadPrefs(record);
    // The speeds go out with the prefix setting the wheels had.
    for (auto [wheel, speed] : { std::pair { itsWheels[0], prefs.speedA }, { itsWheels[1], prefs.speedB } }) {
        // An unchanged speed is skipped because setting one sends a byte and waits for the
        // controller's answer.
        if (short(speed) != wheel->GetFilterSpeed())
            wheel->SetFilterSpeed(short(speed), 0);
    }
    // A short record says nothing about the prefix, so the devices keep the setting they have.
    if (!Whole(record))
        return;
    for (CSutterFilterwheel* wheel : itsWheels)
        wheel->SetPrefixSetting(long(prefs.prefixSetting));
    for (CSutterShutter* shutter : itsShutters) {
        if (shutter)
            shutter->SetPrefixSetting(long(prefs.prefixSetting));
    }
}

void CSutterModule::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    auto item = [firstItem](short n) { return short(firstItem + n); };
    for (short popUp : { kSpeedAItem, kSpeedBItem, kPrefixItem })
        DetachDialogPopup(dialog, item(popUp));
    const Prefs shown = prefs ? ReadPrefs(prefs) : Prefs();
    // Menu items count from 1 and speeds from 0, so speed 2 shows as item 3. A prefix setting of 0
    // is item 1, any other value item 2.
    SetItemValue(dialog, item(kSpeedAItem), shown.speedA + 1);
    SetItemValue(dialog, item(kSpeedBItem), shown.speedB + 1);
    SetItemValue(dialog, item(kPrefixItem), shown.prefixSetting == 0 ? 1 : 2);
}

void CSutterModule::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    if (!prefs)
        return;
    auto item = [firstItem](short n) { return short(firstItem + n); };
    if (!Whole(prefs)) {
        // An older, shorter record grows to the whole one, its prefix setting 0.
        const Size old = GetHandleSize(prefs);
        // Growing the handle may move its block, so *prefs is read afresh afterwards. If memory
        // runs out, the dialog's choices are not stored.
        SetHandleSize(prefs, kPrefsSize);
        if (MemError() != noErr)
            return;
        std::memset(*prefs + old, 0, size_t(kPrefsSize - old));
    }
    Prefs chosen;
    // Undoes the shift made in EnterPrefs: item 3 becomes speed 2, and prefix item 2 becomes
    // setting 1.
    chosen.speedA = UInt16(GetItemValue(dialog, item(kSpeedAItem)) - 1);
    chosen.speedB = UInt16(GetItemValue(dialog, item(kSpeedBItem)) - 1);
    chosen.prefixSetting = UInt32(GetItemValue(dialog, item(kPrefixItem)) - 1);
    WritePrefs(chosen, prefs);
}
