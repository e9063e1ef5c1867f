/*
 * Owns the simulated devices and answers the managers' messages by making and registering a group
 * of them or by destroying it. Positions travel through one byte record, itsKept: loading copies
 * the stored preference into it and moves the devices that exist, deleting a group writes its last
 * positions into it, and closing stores it. The constructor publishes the module and its resource
 * base in globals that device constructors read, so the module has to exist before it makes a
 * device.
 */
#include "CDummyHardware.h"

#include "CDummyAperture.h"
#include "CDummyFDrive.h"
#include "CDummyFilterwheel.h"
#include "CDummyMicrofocus.h"
#include "CDummyMicroscope.h"
#include "CDummyPolychromDevice.h"
#include "CDummyShutter.h"
#include "CDummyXYStage.h"
#include "foundation/CException.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>

// The module built last, or null. The static text helpers find the plug-in through it.
CDummyHardware* gDummyHardware = nullptr;
// Devices add small offsets to this base to get the ids of their texts, alert and menu.
short gRB = 0;

namespace {

// Words of the record.
enum : short { kZWord = 0, kFirstWheelWord = 1, kFirstShutterWord = 11, kFirstApertureWord = 21, kStageWord = 31 };

// Lets a unique_ptr own a Handle, so that each early return of LoadSettings frees the record.
struct HandleDeleter {
    void operator()(Handle h) const { DisposeHandle(h); }
};

// Word n is the four big-endian bytes at offset 4n: the stage's y, word 32, starts at byte 128.
SInt32 Word(const UInt8* record, short word)
{
    return SInt32(toolbox::LoadBE32(record + 4 * word));
}

void SetWord(UInt8* record, short word, SInt32 value)
{
    toolbox::StoreBE32(record + 4 * word, UInt32(value));
}

template <class Device, size_t N> void Make(std::array<std::unique_ptr<Device>, N>& devices)
{
    // Devices count from 1 and slots from 0, so slot 0 holds device 1; the getters subtract the
    // one again.
    for (size_t n = 0; n < N; ++n)
        devices[n] = std::make_unique<Device>(short(n + 1));
}

template <class Device, size_t N> void Clear(std::array<std::unique_ptr<Device>, N>& devices)
{
    for (auto& device : devices)
        device.reset();
}

} // namespace

CDummyHardware::CDummyHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gDummyHardware = this;
}

CDummyHardware::~CDummyHardware()
{
    // The group deletions still copy positions into itsKept, but nothing is stored after Close.
    DeleteFocusDevices();
    DeleteFilterDevices();
    DeleteMicroscopes();
    DeleteStages();
    DeletePolychrom();
    DeleteMicrofocus();
    // Another module built since may have taken the global over; then it stays.
    if (gDummyHardware == this)
        gDummyHardware = nullptr;
}

void CDummyHardware::UseOwnResources(std::optional<CPlugLoader>& own)
{
    // Without a module or its plug-in own stays empty, and the caller's lookup runs on whatever
    // resources are current.
    if (gDummyHardware && gDummyHardware->GetPlugIn())
        own.emplace(gDummyHardware->GetPlugIn());
}

CBetterString CDummyHardware::Text(short list, short index)
{
    std::optional<CPlugLoader> own;
    UseOwnResources(own);
    try {
        return CBetterString(list, index);
    } catch (const toolbox::ThreadDisposal&) {
        // A thread disposal goes on to the caller; only a CException turns into an empty text.
        throw;
    } catch (const CException&) {
        return CBetterString();
    }
}

void CDummyHardware::NameDevice(CFilterwheel& device, short list, short number)
{
    Str255 name;
    Text(list, number).GetPStr(name);
    device.SetName(name);
}

void CDummyHardware::Close()
{
    SaveSettings();
}

short CDummyHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        RegisterMicroscopes();
        return noErr;
    case kMicroscopeMsgDeleteAll:
        DeleteMicroscopes();
        return noErr;
    case kFocusMsgRegisterAll:
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kMonochromatorMsgRegisterAll:
        RegisterPolychrom();
        return noErr;
    case kMonochromatorMsgDeleteAll:
        DeletePolychrom();
        return noErr;
    case kStageMsgRegisterAll:
        RegisterStages();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStages();
        return noErr;
    case kFilterMsgRegisterAll:
        RegisterFilterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterDevices();
        return noErr;
    case kMicrofocusMsgRegisterAll:
        RegisterMicrofocus();
        return noErr;
    case kMicrofocusMsgDeleteAll:
        DeleteMicrofocus();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CDummyHardware::RegisterFocusDevices()
{
    // A repeated message makes no second drive; it only loads the settings again.
    if (!itsFocusDrive) {
        itsFocusDrive = std::make_unique<CDummyFDrive>();
        itsFocusDrive->RegisterFocusDrive();
    }
    LoadSettings();
}

void CDummyHardware::DeleteFocusDevices()
{
    // Must come before the reset: afterwards there is no drive left to read, and its word would
    // keep an older value.
    KeepPositions();
    itsFocusDrive.reset();
}

void CDummyHardware::RegisterFilterDevices()
{
    // Wheels, shutters and apertures are made and cleared together, so the first wheel answers for
    // all three groups.
    if (!itsWheels[0]) {
        Make(itsWheels);
        Make(itsShutters);
        Make(itsApertures);
        for (auto& wheel : itsWheels)
            wheel->RegisterFilterWheel();
        for (auto& shutter : itsShutters)
            shutter->RegisterFilterWheel();
        for (auto& aperture : itsApertures)
            aperture->RegisterFilterWheel();
    }
    LoadSettings();
}

void CDummyHardware::DeleteFilterDevices()
{
    KeepPositions();
    Clear(itsWheels);
    Clear(itsShutters);
    Clear(itsApertures);
}

void CDummyHardware::RegisterMicroscopes()
{
    if (!itsMicroscope) {
        itsMicroscope = std::make_unique<CDummyMicroscope>(short(1));
        itsMicroscope->RegisterMicroscope();
    }
    LoadSettings();
}

void CDummyHardware::DeleteMicroscopes()
{
    // The stand has no word in the record, so there is no position to keep first.
    itsMicroscope.reset();
}

void CDummyHardware::RegisterStages()
{
    if (!itsStage) {
        itsStage = std::make_unique<CDummyXYStage>(short(1));
        itsStage->RegisterXYStage();
    }
    LoadSettings();
}

void CDummyHardware::DeleteStages()
{
    KeepPositions();
    itsStage.reset();
}

void CDummyHardware::RegisterPolychrom()
{
    // No settings are loaded here: each monochromator reads its own record in its constructor.
    if (itsMonochromators[0])
        return;
    Make(itsMonochromators);
    for (auto& monochromator : itsMonochromators)
        monochromator->RegisterPolychromDevice();
}

void CDummyHardware::DeletePolychrom()
{
    Clear(itsMonochromators);
}

void CDummyHardware::RegisterMicrofocus()
{
    if (itsMicrofocus[0])
        return;
    Make(itsMicrofocus);
    for (auto& microfocus : itsMicrofocus)
        microfocus->RegisterMicrofocus();
}

void CDummyHardware::DeleteMicrofocus()
{
    Clear(itsMicrofocus);
}

void CDummyHardware::LoadSettings()
{
    std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter> record(
        GetPrefResource(kSettingsType, gRB, kUserPrefLevel));
    // A record of another size is another program's or a damaged one: the devices keep where they are.
    if (!record || GetHandleSize(record.get()) != kSettingsSize)
        return;
    const auto* words = reinterpret_cast<const UInt8*>(*record);
    // The whole record is taken over, so the words of devices that do not exist now return
    // unchanged with the next save.
    std::copy(words, words + kSettingsSize, itsKept.begin());
    try {
        // Stored values outside a device's range are brought to its nearest end.
        if (itsFocusDrive) {
            CDummyFDrive& drive = *itsFocusDrive;
            drive.MoveToZPos(std::clamp<long>(Word(words, kZWord), drive.GetZMin(), drive.GetZMax()), 1);
        }
        for (short n = 0; n < kWheels; ++n) {
            // Only the low 16 bits count. With an element count of 4 a stored 9 becomes 4, and
            // 0xFFFF reads as -1 and becomes 0.
            if (CDummyFilterwheel* wheel = itsWheels[n].get())
                wheel->SetFilterPosition(short(std::clamp<long>(SInt16(Word(words, short(kFirstWheelWord + n))), 0,
                                             wheel->GetElementCount())),
                    0);
        }
        for (short n = 0; n < kShutters; ++n) {
            // Any word but 0 opens the shutter.
            if (itsShutters[n])
                itsShutters[n]->SetShutterState(
                    Word(words, short(kFirstShutterWord + n)) ? kShutterOpen : kShutterClosed, 0);
        }
        for (short n = 0; n < kApertures; ++n) {
            if (CDummyAperture* aperture = itsApertures[n].get())
                aperture->SetAperture(short(std::clamp<long>(SInt16(Word(words, short(kFirstApertureWord + n))),
                                          aperture->GetMinAperture(), aperture->GetMaxAperture())),
                    0);
        }
        if (itsStage) {
            // Needs no clamp here, because MoveStageTo brings the point into the stage's reach
            // itself.
            XYStagePoint point = { Word(words, kStageWord), Word(words, short(kStageWord + 1)) };
            itsStage->MoveStageTo(&point, 0);
        }
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // What was put back stays; the rest keep their start values.
    }
}

void CDummyHardware::KeepPositions()
{
    // Only the words of existing devices are overwritten; that of a deleted device keeps what was
    // taken at its deletion.
    UInt8* words = itsKept.data();
    if (itsFocusDrive)
        SetWord(words, kZWord, SInt32(itsFocusDrive->GetZPosition()));
    for (short n = 0; n < kWheels; ++n) {
        if (itsWheels[n])
            SetWord(words, short(kFirstWheelWord + n), itsWheels[n]->GetFilterPosition());
    }
    for (short n = 0; n < kShutters; ++n) {
        if (itsShutters[n])
            SetWord(words, short(kFirstShutterWord + n), itsShutters[n]->GetShutterState());
    }
    for (short n = 0; n < kApertures; ++n) {
        if (itsApertures[n])
            SetWord(words, short(kFirstApertureWord + n), itsApertures[n]->GetAperture());
    }
    if (itsStage) {
        XYStagePoint point;
        itsStage->GetStagePosition(&point);
        SetWord(words, kStageWord, point.x);
        SetWord(words, short(kStageWord + 1), point.y);
    }
}

void CDummyHardware::SaveSettings()
{
    // Devices still there are read once more, so the record is current whether or not their
    // managers deleted them first.
    KeepPositions();
    Handle record = NewHandle(kSettingsSize);
    // Without memory the record stored before is left as it was.
    if (!record)
        return;
    std::copy(itsKept.begin(), itsKept.end(), reinterpret_cast<UInt8*>(*record));
    try {
        // On success the handle passes to the preferences; an error code leaves it here to be
        // freed.
        if (UpdateOrAddPrefResource(kSettingsType, gRB, record, kUserPrefLevel) != noErr)
            DisposeHandle(record);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // The record stored before stays.
    }
}
