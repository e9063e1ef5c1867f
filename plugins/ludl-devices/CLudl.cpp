/*
 * Keeps the serial devices of one or more controllers in fixed slot tables: messages from the host
 * create and delete them, and idle time polls a status checker per controller. The cards holding
 * wheels and shutters are found by asking, either in one waiting pass on request or, once a
 * controller is back, as a survey that takes a step per idle pass. Both ways end in Conclude,
 * which registers a device that answered and deletes one that did not. The preferences fix how
 * many controllers are served and hand scale and movement settings to the focus drives and stages.
 */
#include "CLudl.h"

#include "CLudlFDrive.h"
#include "CLudlFilterwheel.h"
#include "CLudlShutter.h"
#include "CLudlStatusChecker.h"
#include "CLudlXYStage.h"
#include "LudlLine.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/entry/DescribedPrefs.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

using device_slots::DeleteSlot;
using device_slots::DeleteTable;
using device_slots::FinishAndDeleteTable;
using device_slots::FinishTable;

CLudl* gModule = nullptr;
short gRB = 0;

namespace {

// The panel's items, from its item base.
enum : short {
    kCountItem = 1,
    kFitItem = 2,
    kResolutionItem = 3,
    kFirstFrameItem = 4,
    kSecondFrameItem = 5,
    kStageSmoothItem = 6,
    kFocusSmoothItem = 7,
    kScaleItem = 8,
    kThirdFrameItem = 9
};
constexpr short kFrameItems[] = { kFirstFrameItem, kSecondFrameItem, kThirdFrameItem };
constexpr short kPopUpItems[] = { kCountItem, kFitItem, kResolutionItem, kScaleItem };

// Indexed by the scale pop-up's item less one, so item 2 is 0.2. EnterPrefs compares with the same
// literals and has to change along with this table.
constexpr double kScales[] = { 0.1, 0.2, 0.628 };
constexpr double kDefaultScale = 0.628;
constexpr double kDivisors[] = { 2000, 5000, 10000, 15000, 20000, 40000, 80000 };
enum : long { kDefaultResolution = 4 };

// The errors after which no further card of a controller is tried in a pass.
bool GivesUpController(short error)
{
    return error == kErrSerialNoPort || error == kErrSerialTimeout || error == kErrNoSerialServer;
}

short ErrorOf(const CException& failure)
{
    return short(failure.error);
}

} // namespace

CLudl::CLudl(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    // PrefsUpdated finds its record through gRB, so the base is set first. The call also gives
    // itsControllers its value, which AppStartingUp and the registrations loop over.
    gRB = GetResBase();
    gModule = this;
    PrefsUpdated(nullptr);
}

CLudl::~CLudl()
{
    DeleteFilterShutterDevices();
    DeleteFocusDevices();
    DeleteStageDevices();
    DeleteTable(itsCheckers);
    if (gModule == this)
        gModule = nullptr;
}

short CLudl::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kFocusMsgRegisterAll:
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kStageMsgRegisterAll:
        RegisterStageDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    case 12700:
        // Until this is set SurveyDue starts no survey: cards are not looked for before they have
        // been asked for.
        itsFiltersRegistered = true;
        RegisterCards();
        return noErr;
    case 12701:
        DeleteFilterShutterDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

long CLudl::GetDeviceCount()
{
    return itsControllers;
}

void CLudl::AppendDeviceName(CBetterString& name, long controller)
{
    if (itsControllers < 2)
        return;
    name += " (";
    name += ludl::Text(gRB, 1);
    name += " ";
    name += long(controller + 1);
    name += ")";
}

void CLudl::AppStartingUp()
{
    for (long c = 0; c < itsControllers; ++c) {
        if (itsCheckers[size_t(c)])
            continue;
        try {
            auto* checker = new CLudlStatusChecker(c);
            // In its slot before DependUpon, so that a failure there still leaves a checker that
            // Idle polls and the destructor deletes.
            itsCheckers[size_t(c)] = checker;
            DependUpon(checker);
        } catch (const toolbox::ThreadDisposal&) {
            // Passed on so that the catch-all below does not swallow it; the same holds in Idle,
            // SetUp and Probe.
            throw;
        } catch (...) {
            // A checker whose line is missing still polls: the queue tries the port again.
        }
    }
}

void CLudl::Idle()
{
    for (long c = 0; c < itsControllers; ++c) {
        CLudlStatusChecker* checker = itsCheckers[size_t(c)];
        if (!checker)
            continue;
        try {
            checker->Idle();
            const bool online = checker->IsOnline();
            const bool cameOnline = online && !itsLastOnline[size_t(c)];
            // Stored before SurveyDue, which reads it. The change from offline to online shows in
            // a single pass, so SurveyDue has to remember it if the survey cannot start yet.
            itsLastOnline[size_t(c)] = online;
            if (SurveyDue(c, cameOnline))
                itsSurveys[size_t(c)].running = true;
            StepSurvey(c);
            // After the first card query: the firmware query goes without waiting, and the cards would wait
            // behind it.
            if (cameOnline)
                checker->ReportVersionInfo();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // The next idle pass tries again.
        }
    }
}

void CLudl::RegisterFocusDevices()
{
    for (long c = 0; c < itsControllers; ++c) {
        CLudlFDrive*& slot = itsFocusDrives[size_t(c)];
        // Filled slots are kept, so a repeated request adds only what is missing, such as the
        // drive of a second controller after the count was raised.
        if (slot)
            continue;
        slot = new CLudlFDrive(c);
        slot->RegisterFocusDrive();
        SetUp(*slot);
    }
    PrefsUpdated(nullptr);
}

void CLudl::DeleteFocusDevices()
{
    DeleteTable(itsFocusDrives);
}

void CLudl::RegisterStageDevices()
{
    for (long c = 0; c < itsControllers; ++c) {
        CLudlXYStage*& slot = itsStages[size_t(c)];
        if (slot)
            continue;
        slot = new CLudlXYStage(c);
        SetUp(*slot);
        slot->RegisterXYStage();
    }
    PrefsUpdated(nullptr);
}

void CLudl::DeleteStageDevices()
{
    DeleteTable(itsStages);
}

void CLudl::SetUp(CSerialDevice& device)
{
    // Ordinary failures end here, logged unless the device has no port, so the caller goes on to
    // register or probe the device whether or not its line was set up.
    try {
        device.InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A device the user has given no port is not set up, and that is no failure.
        if (device.HasNoPort())
            return;
        CBetterString prefix = ludl::Text(short(gRB + 3), ludl::kSetUpFailedLine);
        LogFailure(&prefix, nullptr, nullptr);
    }
}

// Returns 0 for a device that answered and an error code otherwise. A failure of unknown kind
// becomes memFullErr, which is not among the codes that give up a controller, so the next card is
// still tried.
template <class Device> short CLudl::Probe(Device* device)
{
    SetUp(*device);
    try {
        return device->CheckCommsError();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        return ErrorOf(failure);
    } catch (...) {
        return memFullErr;
    }
}

// Takes over the device: it is deleted on an error and otherwise handed to its slot. True tells
// the caller to stop asking this controller.
template <class Device> bool CLudl::Conclude(Device*& slot, Device* device, short error)
{
    if (error != 0) {
        delete device;
        return GivesUpController(error);
    }
    // In the slot before the calls below, so that the table owns the device even if one of them
    // throws.
    slot = device;
    if constexpr (std::is_same_v<Device, CLudlFilterwheel>)
        device->ReportVersionInfo();
    device->RegisterFilterWheel();
    return false;
}

// Cards count from 1, units from 0. With five cards of two wheels, unit 1 of card 3 on controller
// 1 gets (1 * 5 + 3 - 1) * 2 + 1 = 15.
size_t CLudl::CardSlot(long controller, long perCard, long card, long unit)
{
    return size_t((controller * kCards + card - 1) * perCard + unit);
}

// Each controller has its own run of slots, card after card, so that a device keeps its slot whichever
// controllers answered in an earlier pass.
template <class Device, size_t N, class Make>
void CLudl::RegisterCardDevices(std::array<Device*, N>& slots, long perCard, Make make)
{
    for (long c = 0; c < itsControllers; ++c) {
        // A reference into the member, so the verdict outlasts this call: a timeout at the first
        // wheel skips the controller's other wheels and, in the call for the shutters that
        // follows, those too.
        Boolean& givenUp = itsGivenUp[size_t(c)];
        for (long card = 1; card <= kCards && !givenUp; ++card) {
            for (long unit = 0; unit < perCard && !givenUp; ++unit) {
                Device*& slot = slots[CardSlot(c, perCard, card, unit)];
                if (slot)
                    continue;
                Device* device = make(card, unit, c);
                givenUp = Conclude(slot, device, Probe(device));
            }
        }
    }
}

// A survey probes one device at a time and looks at it once per idle pass: the pass that starts a probe posts its
// first question, later passes post the next question once an answer is in, and the last hands the device over.
void CLudl::StepSurvey(long controller)
{
    Survey& survey = itsSurveys[size_t(controller)];
    if (!survey.running)
        return;
    if (survey.wheel || survey.shutter) {
        const bool goesOn = survey.wheel
            ? ConcludeSurveyed(survey, survey.wheel, itsWheels, SurveyedSlot(controller, survey.cell))
            : ConcludeSurveyed(survey, survey.shutter, itsShutters, SurveyedSlot(controller, survey.cell));
        if (!goesOn && LineSilent(controller))
            itsSurveyWhenHeard[size_t(controller)] = true;
        // A pointer still set means the answer is pending, and the next pass looks again.
        if (!goesOn || survey.wheel || survey.shutter)
            return;
        // Needed for a cell whose device was deleted: its slot is still empty, and SurveyNextCell
        // would ask it again without end.
        ++survey.cell;
    }
    SurveyNextCell(controller);
}

template <class Device, size_t N>
bool CLudl::ConcludeSurveyed(Survey& survey, Device*& probing, std::array<Device*, N>& slots, size_t slot)
{
    if (!probing->ContinueProbe())
        return true;
    Device* device = probing;
    // Cleared first, since Conclude deletes the device or gives it to a slot; EndSurveys would
    // otherwise delete it a second time.
    probing = nullptr;
    if (Conclude(slots[slot], device, device->ProbeError()))
        survey = Survey();
    return survey.running;
}

// Cells 0..9 are the wheels of cards 1..5, cells 10..24 their shutters.
size_t CLudl::SurveyedSlot(long controller, long cell)
{
    if (cell < kWheelCells)
        return CardSlot(controller, kWheelsPerCard, cell / kWheelsPerCard + 1, cell % kWheelsPerCard);
    // Cell 17 is shutter 7: card 7 / 3 + 1 = 3, unit 7 % 3 = 1, so slot 7 on controller 0 and (5 +
    // 2) * 3 + 1 = 22 on controller 1.
    const long shutter = cell - kWheelCells;
    return CardSlot(controller, kShuttersPerCard, shutter / kShuttersPerCard + 1, shutter % kShuttersPerCard);
}

void CLudl::SurveyNextCell(long controller)
{
    Survey& survey = itsSurveys[size_t(controller)];
    for (; survey.cell < kSurveyCells; ++survey.cell) {
        const long cell = survey.cell;
        if (cell < kWheelCells) {
            if (itsWheels[SurveyedSlot(controller, cell)])
                continue;
            survey.wheel = new CLudlFilterwheel(cell / kWheelsPerCard + 1, cell % kWheelsPerCard, controller);
            SetUp(*survey.wheel);
            survey.wheel->StartProbe();
            return;
        }
        if (itsShutters[SurveyedSlot(controller, cell)])
            continue;
        const long shutter = cell - kWheelCells;
        // Shutters are numbered from 1 on the card while their slots count from 0, hence the + 1;
        // wheels use the same number for both.
        survey.shutter = new CLudlShutter(shutter / kShuttersPerCard + 1, shutter % kShuttersPerCard + 1, controller);
        SetUp(*survey.shutter);
        survey.shutter->StartProbe();
        return;
    }
    survey = Survey();
}

// A device under probe is owned by its survey and is in no table yet, so deleting the tables alone
// would leave it behind.
void CLudl::EndSurveys()
{
    for (Survey& survey : itsSurveys) {
        delete survey.wheel;
        delete survey.shutter;
        survey = Survey();
    }
}

// The wheels, then the shutters: a controller that let a card's query time out is not asked again in the pass.
void CLudl::RegisterCards()
{
    // Ended first: this pass may fill the slot a survey is working on, and the survey's Conclude
    // would then overwrite the pointer.
    EndSurveys();
    itsGivenUp = {};
    itsSurveyWhenHeard = {};
    RegisterFilterDevices();
    RegisterShutterDevices();
    for (long c = 0; c < itsControllers; ++c) {
        if (itsGivenUp[size_t(c)] && LineSilent(c))
            itsSurveyWhenHeard[size_t(c)] = true;
    }
}

bool CLudl::LineSilent(long controller) const
{
    CLudlStatusChecker* checker = itsCheckers[size_t(controller)];
    return checker && checker->GetQueue() && checker->GetQueue()->IsSilent();
}

// A controller that came online, or one whose line was silent when its cards were asked for, once its line is heard.
bool CLudl::SurveyDue(long controller, bool cameOnline)
{
    Boolean& whenHeard = itsSurveyWhenHeard[size_t(controller)];
    if (!itsFiltersRegistered)
        return false;
    // Remembered rather than acted on at once, so that a controller whose line is silent just then
    // gets its survey in a later pass.
    if (cameOnline)
        whenHeard = true;
    if (!whenHeard || !itsLastOnline[size_t(controller)] || LineSilent(controller))
        return false;
    whenHeard = false;
    return true;
}

void CLudl::RegisterFilterDevices()
{
    RegisterCardDevices(
        itsWheels, kWheelsPerCard, [](long card, long wheel, long c) { return new CLudlFilterwheel(card, wheel, c); });
}

void CLudl::RegisterShutterDevices()
{
    RegisterCardDevices(itsShutters, kShuttersPerCard,
        [](long card, long shutter, long c) { return new CLudlShutter(card, shutter + 1, c); });
}

void CLudl::DeleteFilterShutterDevices()
{
    EndSurveys();
    DeleteTable(itsWheels);
    DeleteTable(itsShutters);
}

void CLudl::FinishSerialDevices()
{
    EndSurveys();
    FinishTable(itsFocusDrives);
    FinishTable(itsStages);
    FinishTable(itsWheels);
    FinishTable(itsShutters);
    FinishAndDeleteTable(itsCheckers);
    // A checker made later then counts as newly online at its first answer, which lets SurveyDue
    // start a survey again.
    itsLastOnline = {};
}

// Preferences -------------------------------------------------------------------------------------------------

CLudl::Prefs CLudl::ReadPrefs(Handle record)
{
    Prefs prefs;
    // A missing record or one of another size yields the defaults. The layout is big-endian: fit
    // at byte 0, resolution at 2, controllers at 4, the two flags at 6 and 7, the scale at 8.
    if (!record || GetHandleSize(record) != kPrefsSize)
        return prefs;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    prefs.focusFit = toolbox::LoadBE16(bytes);
    prefs.focusResolution = toolbox::LoadBE16(bytes + 2);
    prefs.controllers = toolbox::LoadBE16(bytes + 4);
    prefs.stageSmoothMove = bytes[6] != 0;
    prefs.focusSmoothMove = bytes[7] != 0;
    const UInt64 bits = toolbox::LoadBE64(bytes + 8);
    std::memcpy(&prefs.micronsPerUnit, &bits, sizeof bits);
    return prefs;
}

void CLudl::WritePrefs(const Prefs& prefs, Handle record)
{
    if (!record || GetHandleSize(record) != kPrefsSize)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, prefs.focusFit);
    toolbox::StoreBE16(bytes + 2, prefs.focusResolution);
    toolbox::StoreBE16(bytes + 4, prefs.controllers);
    bytes[6] = prefs.stageSmoothMove ? 1 : 0;
    bytes[7] = prefs.focusSmoothMove ? 1 : 0;
    UInt64 bits = 0;
    std::memcpy(&bits, &prefs.micronsPerUnit, sizeof bits);
    toolbox::StoreBE64(bytes + 8, bits);
}

// Fit 2 with code 4 gives 100 / 20000 = 0.005 microns a step; fit 1 with the same code gives 2000
// / 20000 = 0.1.
double CLudl::MicronsPerStep(long fit, long resolution)
{
    // A travel code the panel cannot give is read as the long travel, a resolution code beyond the table as the
    // default one.
    const double travel = fit == 2 ? 100 : 2000;
    const long code = resolution >= 0 && resolution <= 6 ? resolution : kDefaultResolution;
    return travel / kDivisors[code];
}

Handle CLudl::InitPrefs()
{
    return DescribedPrefOfSize(this, gRB, { kPrefsSize }, [](Handle record) { WritePrefs(Prefs(), record); });
}

// Ignores the handle it is passed and fetches the record itself, so callers can pass null; the
// guard disposes of that record on each way out.
void CLudl::PrefsUpdated(Handle)
{
    Handle record = InitPrefs();
    ScopeGuard release([record] {
        if (record)
            DisposeHandle(record);
    });
    if (!record)
        return;
    const Prefs prefs = ReadPrefs(record);
    // A count of 0 becomes 1 and a large one is cut to kMaxControllers, which bounds the indexes
    // of the loops here and in the registrations.
    itsControllers = std::clamp(long(prefs.controllers), 1L, long(kMaxControllers));
    const double perStep = MicronsPerStep(prefs.focusFit, prefs.focusResolution);
    const double scale = prefs.micronsPerUnit == 0 ? kDefaultScale : prefs.micronsPerUnit;
    for (long c = 0; c < itsControllers; ++c) {
        if (CLudlFDrive* drive = itsFocusDrives[size_t(c)]) {
            drive->SetMicronsPerStep(perStep);
            drive->SetFocusFit(prefs.focusFit);
            drive->SetSmoothMove(prefs.focusSmoothMove);
        }
        if (CLudlXYStage* stage = itsStages[size_t(c)]) {
            stage->SetSmoothMove(prefs.stageSmoothMove);
            stage->SetMicronsPerUnit(scale);
        }
    }
}

void CLudl::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    auto item = [firstItem](short n) { return short(firstItem + n); };
    for (short frame : kFrameItems)
        SetUniversalUserItem(dialog, item(frame), FrameGrayRectUserItem);
    for (short popUp : kPopUpItems)
        DetachDialogPopup(dialog, item(popUp));
    if (!prefs || GetHandleSize(prefs) != kPrefsSize) {
        SetItemValue(dialog, item(kCountItem), 1);
        SetItemValue(dialog, item(kFitItem), 1);
        SetItemValue(dialog, item(kResolutionItem), 1);
        SetItemValue(dialog, item(kStageSmoothItem), 1);
        SetItemValue(dialog, item(kFocusSmoothItem), 0);
        SetItemValue(dialog, item(kScaleItem), 3);
        return;
    }
    const Prefs stored = ReadPrefs(prefs);
    SetItemValue(dialog, item(kCountItem), stored.controllers == 0 ? 1 : stored.controllers);
    SetItemValue(dialog, item(kFitItem), stored.focusFit);
    // Codes count from 0, pop-up items from 1: code 4 shows as item 5, and ExitPrefs takes the 1
    // off again.
    SetItemValue(dialog, item(kResolutionItem), stored.focusResolution + 1);
    SetItemValue(dialog, item(kStageSmoothItem), stored.stageSmoothMove ? 1 : 0);
    SetItemValue(dialog, item(kFocusSmoothItem), stored.focusSmoothMove ? 1 : 0);
    // Exact comparison works because ExitPrefs stores these same literals and the record keeps
    // their bits; other values show as item 3.
    const short scaleItem = stored.micronsPerUnit == 0.1 ? 1 : stored.micronsPerUnit == 0.2 ? 2 : 3;
    SetItemValue(dialog, item(kScaleItem), scaleItem);
}

void CLudl::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    auto item = [firstItem](short n) { return short(firstItem + n); };
    // Set up before the early return so that the frame items are released there too.
    ScopeGuard removeFrames([&] {
        for (short frame : kFrameItems)
            DisposeUserItem(dialog, item(frame));
    });
    if (!prefs || GetHandleSize(prefs) != kPrefsSize)
        return;
    // Starts from the stored values, so a scale item outside 1 to 3 leaves the old scale as it
    // was.
    Prefs chosen = ReadPrefs(prefs);
    chosen.controllers = UInt16(GetItemValue(dialog, item(kCountItem)));
    chosen.focusFit = UInt16(GetItemValue(dialog, item(kFitItem)));
    chosen.focusResolution = UInt16(GetItemValue(dialog, item(kResolutionItem)) - 1);
    chosen.stageSmoothMove = GetItemValue(dialog, item(kStageSmoothItem)) != 0;
    chosen.focusSmoothMove = GetItemValue(dialog, item(kFocusSmoothItem)) != 0;
    const long scaleItem = GetItemValue(dialog, item(kScaleItem));
    if (scaleItem >= 1 && scaleItem <= 3)
        chosen.micronsPerUnit = kScales[scaleItem - 1];
    WritePrefs(chosen, prefs);
}
