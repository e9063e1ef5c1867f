/*
 * Owns the stand's devices and offers them to the managers. Register messages make a device and
 * set it up at once; Idle watches the status checker and, when the stand comes online, runs the
 * remaining questions and the filter offers as a sequence of small steps. Those steps reach the
 * devices through this object, so the sequence is stopped before a device they use is deleted.
 * Filters go through an offer that is prepared, checked, and then either kept in itsFilters or
 * deleted.
 */
#include "CLeicaCTRHardware.h"

#include "CLeicaCTRAperture.h"
#include "CLeicaCTRCondenser.h"
#include "CLeicaCTRFDrive.h"
#include "CLeicaCTRFilterwheel.h"
#include "CLeicaCTRMicroscope.h"
#include "CLeicaCTRShutter.h"
#include "CLeicaCTRStartup.h"
#include "CLeicaCTRStatusChecker.h"
#include "CLeicaCTRXYStage.h"
#include "CLeicaDM4000Aperture.h"
#include "CLeicaDM4000Filterwheel.h"
#include "CLeicaDM4000Shutter.h"
#include "CLeicaFIMFilterwheel.h"
#include "LeicaLine.h"
#include "MGetLeicaContrastModeAutoTask.h"
#include "MLeicaContrastModeState.h"
#include "MLeicaContrastModeStateStrategy.h"
#include "MSetLeicaContrastModeAutoTask.h"
#include "automation/AutomationRunner.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Threads.h"

#include <utility>

using device_slots::DeleteSlot;

CLeicaCTRHardware* gModule = nullptr;
// Base of the plug-in's resource numbers, used for its strings, its preference record and its
// error codes; set by the constructor, before the devices are made.
short gRB = 0;

CLeicaCTRHardware::CLeicaCTRHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gModule = this;
    gRB = GetResBase();
    _TCLForceReferenceMLeicaContrastModeState();
}

CLeicaCTRHardware::~CLeicaCTRHardware()
{
    // Stopped first, as the steps still waiting refer to the devices and the checker deleted
    // below.
    itsStartup.Stop();
    DeleteFilterDevices();
    DeleteFocusDevices();
    DeleteMicroscopes();
    DeleteStageDevices();
    DeleteSlot(itsChecker);
    // A later module may have taken the global over; it is cleared only when it still points here.
    if (gModule == this)
        gModule = nullptr;
}

short CLeicaCTRHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        MakeStatusChecker();
        RegisterMicroscopes();
        return noErr;
    case kMicroscopeMsgDeleteAll:
        DeleteMicroscopes();
        return noErr;
    case kStageMsgRegisterAll:
        MakeStatusChecker();
        RegisterStageDevices();
        return noErr;
    case kFocusMsgRegisterAll:
        MakeStatusChecker();
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    case kFilterMsgRegisterAll:
        // Remembered even when the stand is offline, so that StandCameOnline adds the filter steps
        // later.
        itsFiltersAsked = true;
        MakeStatusChecker();
        // A stand not online is asked nothing: its devices are offered once it has answered.
        if (itsChecker && itsChecker->IsOnline())
            RegisterFilterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CLeicaCTRHardware::AppStartingUp()
{
    MakeStatusChecker();
}

// Makes the checker at the first call only, but runs Idle at each, so callers find the online
// state as fresh as one pass can make it.
void CLeicaCTRHardware::MakeStatusChecker()
{
    if (!itsChecker) {
        auto* checker = new CLeicaCTRStatusChecker;
        itsChecker = checker;
    }
    Idle();
}

void CLeicaCTRHardware::Idle()
{
    try {
        if (itsChecker) {
            itsChecker->Idle();
            const bool online = itsChecker->IsOnline();
            if (!online) {
                // The stage's scale has to be read again after the stand has been away, and a
                // half-done sequence is given up.
                itsStageScaleRead = false;
                itsStartup.Stop();
            }
            // Only a change of state counts here, so one coming online starts one sequence.
            if (online != bool(itsOnlineSeen)) {
                itsOnlineSeen = online;
                if (online && !itsStartup.IsRunning())
                    StandCameOnline();
            }
            // Continue returns false once the steps are done, and StandOnline then closes the
            // sequence.
            if (itsStartup.IsRunning() && !itsStartup.Continue())
                StandOnline();
        }
        if (itsFocusDrive)
            itsFocusDrive->Idle();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Forgetting that the stand was seen makes the next idle pass start the sequence again;
        // finished parts are skipped by their own flags.
        itsStartup.Stop();
        itsOnlineSeen = false;
    }
}

// The stand's identification, what the microscope and the stage read of it, and the filter offers go in steps
// from the idle time: one question on its way at a time, one offer a pass.
void CLeicaCTRHardware::StandCameOnline()
{
    CLeicaCTRStartup::Steps steps;
    // The flag is set by a step placed after the identification and the microscope's questions. A
    // sequence broken off before that step repeats them when the stand next comes online.
    if (!itsStandInitialised) {
        // The identification only goes to the session log: a stand that does not give it is online all the same.
        CLeicaCTRStartup::Step report = CLeicaCTRStartup::Asking(&CLeicaCTRStatusChecker::NewVersionReport);
        report.optional = true;
        steps.push_back(std::move(report));
        AddMicroscopeSteps(steps);
        steps.push_back(CLeicaCTRStartup::Running([this] { itsStandInitialised = true; }));
    }
    // A stage set up while the stand was silent still has the default scale and travel.
    if (itsStage && !itsStageScaleRead)
        AddStageSteps(steps);
    // The filters come last, after the questions for the microscope and the stage.
    if (itsFiltersAsked)
        AddFilterSteps(steps);
    itsStartup.Run(*itsChecker, std::move(steps));
}

// Called when a sequence has run to its end. Clearing the flag lets Idle call StandCameOnline
// again, which then picks up a filter request made in the meantime.
void CLeicaCTRHardware::StandOnline()
{
    // Until the filter manager has asked, the coming online is seen afresh at every idle.
    if (!itsFiltersAsked)
        itsOnlineSeen = false;
}

void CLeicaCTRHardware::AddMicroscopeSteps(CLeicaCTRStartup::Steps& steps)
{
    using Startup = CLeicaCTRStartup;
    if (!itsMicroscope)
        return;
    // The number is captured with each question, so TakeAnswer can tell which answer it has been
    // given.
    const auto question = [this](long number) {
        return Startup::Question(number, CLeicaCTRMicroscope::LogsErrors(number),
            [this, number](const CBetterString& result) { itsMicroscope->TakeAnswer(number, result); });
    };
    // The step looks the microscope up when it runs, not when it is built; DeleteMicroscopes stops
    // the sequence before that pointer goes.
    const auto work = [this](void (CLeicaCTRMicroscope::*step)()) {
        return Startup::Running([this, step] { (itsMicroscope->*step)(); });
    };
    steps.push_back(work(&CLeicaCTRMicroscope::BeginVersionInfo));
    steps.push_back(question(CLeicaCTRMicroscope::kModelQuestion));
    steps.push_back(work(&CLeicaCTRMicroscope::BeginCapabilities));
    for (long number : CLeicaCTRMicroscope::kCapabilityQuestions)
        steps.push_back(question(number));
    steps.push_back(work(&CLeicaCTRMicroscope::FinishCapabilities));
    Startup::Step contrast = question(CLeicaCTRMicroscope::kContrastMaskQuestion);
    // BeginContrastInfo decides only when the step is reached, after the capabilities are
    // finished, whether the mask is asked at all. The original ask is copied into the new one
    // before it is replaced.
    contrast.ask = [this, ask = contrast.ask]() -> CSerialCommand* {
        return itsMicroscope->BeginContrastInfo() ? ask() : nullptr;
    };
    steps.push_back(std::move(contrast));
}

// Opens the reading of the scale, asks one question a step and closes it. The caller checks that
// there is a stage.
void CLeicaCTRHardware::AddStageSteps(CLeicaCTRStartup::Steps& steps)
{
    using Startup = CLeicaCTRStartup;
    steps.push_back(Startup::Running([this] { itsStage->BeginScale(); }));
    for (long number : CLeicaCTRXYStage::kScaleQuestions) {
        steps.push_back(Startup::Question(number, true,
            [this, number](const CBetterString& result) { itsStage->TakeScaleAnswer(number, result); }));
    }
    steps.push_back(Startup::Running([this] {
        itsStage->FinishScale();
        // Set only once every scale question has been passed, so a reading cut short is repeated
        // at the next coming online.
        itsStageScaleRead = true;
    }));
}

// Each offer in two passes: the device is made and set up in one; in a later one, once the commands its set-up
// posted have gone, it is asked whether the stand has it and kept or dropped.
void CLeicaCTRHardware::AddFilterSteps(CLeicaCTRStartup::Steps& steps)
{
    using Startup = CLeicaCTRStartup;
    // Holds the device between its two passes. If the sequence is stopped in that gap, the
    // destructor deletes the device, which no list owns yet.
    struct Offered {
        CFilterwheel* device = nullptr;
        UInt32 since = 0;
        ~Offered() { delete device; }
    };
    for (Offer& offer : FilterOffers()) {
        auto offered = std::make_shared<Offered>();
        // Both steps use the same offer, and its callbacks must outlive the loop that builds them.
        auto shared = std::make_shared<Offer>(std::move(offer));
        steps.push_back(Startup::Talking([this, offered, shared] {
            CFilterwheel* device = shared->make();
            if (!device)
                return;
            // On false PrepareFilter has already deleted the device, so the pointer is stored only
            // on success.
            if (PrepareFilter(device)) {
                offered->device = device;
                offered->since = TickCount();
            } else if (shared->after) {
                shared->after(false);
            }
        }));
        steps.push_back(Startup::Talking(
            [this, offered, shared] {
                // Taken out of the holder first, because ConcludeFilter either deletes the device
                // or hands it to itsFilters; leaving it there would delete it twice.
                CFilterwheel* device = std::exchange(offered->device, nullptr);
                if (!device)
                    return;
                const bool kept = ConcludeFilter(device);
                if (shared->after)
                    shared->after(kept);
            },
            [this, offered] {
                // In ticks of a sixtieth of a second, so a queue that does not empty holds the
                // check back for about one second.
                enum : UInt32 { kLongestWait = 60 };
                CSerialQueue* queue = offered->device ? offered->device->GetQueue() : nullptr;
                return !queue || queue->GetQueueSize() == 0 || TickCount() - offered->since > kLongestWait;
            }));
    }
}

// The direct way, used when the stand is already online as the filter manager asks: each offer is
// made, set up and checked in one go, with the same callbacks as the stepped way.
void CLeicaCTRHardware::RegisterFilterDevices()
{
    for (Offer& offer : FilterOffers()) {
        CFilterwheel* device = offer.make();
        if (!device)
            continue;
        const bool kept = RegisterFilter(device);
        if (offer.after)
            offer.after(kept);
    }
}

// Lists the filter devices in the order they are tried, and that order matters. Where a DM4000
// device and a CTR one are given the same name, as for unit 85, the DM4000 one comes first; if it
// is kept, PrepareFilter drops the other as a duplicate. The callbacks share one record, through
// which the turret learns what became of the offers before it.
std::vector<CLeicaCTRHardware::Offer> CLeicaCTRHardware::FilterOffers()
{
    const auto name = [](short list, short item) { return leica::Text(short(gRB + list), item); };
    const auto simple = [](auto make) { return Offer { make, {} }; };
    // The fluorescence turret of the CTR stands is offered only when the DM4000 one was not kept; once kept, its
    // shutter is opened and closed again so that the stand and the shutter agree.
    struct Turret {
        CLeicaCTRShutter* shutter = nullptr;
        bool shutterKept = false;
        bool dm4000Kept = false;
        CLeicaCTRFilterwheel* turret = nullptr;
    };
    auto turret = std::make_shared<Turret>();
    std::vector<Offer> offers;
    offers.push_back(simple([name] { return new CLeicaDM4000Shutter(83000, name(2, 4)); }));
    offers.push_back(simple([name] { return new CLeicaDM4000Shutter(78000, name(2, 1)); }));
    // A shutter that is not kept has been deleted, so its pointer may be used only while
    // shutterKept is true.
    offers.push_back({ [turret] { return turret->shutter = new CLeicaCTRShutter; },
        [turret](bool kept) { turret->shutterKept = kept; } });
    offers.push_back({ [name] { return new CLeicaDM4000Filterwheel(78000, name(1, 1)); },
        [turret](bool kept) { turret->dm4000Kept = kept; } });
    offers.push_back({ [name, turret]() -> CFilterwheel* {
                          // Returning no device skips the offer, and its callback is then not
                          // called either.
                          if (turret->dm4000Kept)
                              return nullptr;
                          return turret->turret = new CLeicaCTRFilterwheel(78000, name(1, 1));
                      },
        [turret](bool kept) {
            if (kept)
                InitialiseTurret(*turret->turret, turret->shutterKept ? turret->shutter : nullptr);
        } });
    offers.push_back(simple([name] { return new CLeicaCTRFilterwheel(79000, name(1, 2)); }));
    offers.push_back(simple([name] { return new CLeicaCTRFilterwheel(82000, name(1, 4)); }));
    offers.push_back(simple([name] { return new CLeicaDM4000Filterwheel(85000, name(1, 3)); }));
    offers.push_back(simple([name] { return new CLeicaCTRFilterwheel(85000, name(1, 3)); }));
    offers.push_back(simple([name] { return new CLeicaCTRCondenser(81000, name(2, 2)); }));
    offers.push_back(simple([name] { return new CLeicaCTRCondenser(98000, name(2, 3)); }));
    offers.push_back(simple([name] { return new CLeicaDM4000Aperture(84000, name(3, 1)); }));
    offers.push_back(simple([name] { return new CLeicaDM4000Aperture(83000, name(3, 2)); }));
    offers.push_back(simple([name] { return new CLeicaCTRAperture(84000, name(3, 1)); }));
    offers.push_back(simple([name] { return new CLeicaCTRAperture(83000, name(3, 2)); }));
    offers.push_back(simple([name] { return new CLeicaFIMFilterwheel(78011, name(1, 5)); }));
    return offers;
}

// Switches the dazzle protection off by sending 2 to function 25, then works the shutter once. A
// failure of the shutter is swallowed, as the turret is already registered and stays so.
void CLeicaCTRHardware::InitialiseTurret(CLeicaCTRFilterwheel& turret, CLeicaCTRShutter* shutter)
{
    turret.SetDazzleProtection(false);
    if (!shutter)
        return;
    try {
        shutter->SetShutterState(kShutterOpen, 0);
        shutter->SetShutterState(kShutterClosed, 0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

// The second half runs only if the first succeeded, because a device that fails in either has been
// deleted. On false the caller must not touch it again.
bool CLeicaCTRHardware::RegisterFilter(CFilterwheel* device)
{
    return PrepareFilter(device) && ConcludeFilter(device);
}

bool CLeicaCTRHardware::PrepareFilter(CFilterwheel* device)
{
    Str255 name;
    device->GetName(name);
    for (CFilterwheel* kept : itsFilters) {
        Str255 keptName;
        kept->GetName(keptName);
        // Compared without regard to case or accents. This also drops devices offered a second
        // time, when a sequence runs after they were registered directly.
        if (EqualString(name, keptName, false, false)) {
            delete device;
            return false;
        }
    }
    return FilterStep(device, [device] {
        device->InitialiseSerialComms();
        return true;
    });
}

bool CLeicaCTRHardware::ConcludeFilter(CFilterwheel* device)
{
    return FilterStep(device, [this, device] {
        // A device the stand does not have is dropped without a line in the log; only a thrown
        // failure is logged.
        if (!device->CheckComms())
            return false;
        device->RegisterFilterWheel();
        // From here on itsFilters owns the device, until DeleteFilterDevices.
        itsFilters.push_back(device);
        return true;
    });
}

// Runs one step and takes care of the device when it fails: on false or a failure the device is
// deleted, so a false result means it is gone. Disposal of the thread passes straight through.
bool CLeicaCTRHardware::FilterStep(CFilterwheel* device, const std::function<bool()>& step)
{
    try {
        if (step())
            return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Logged before the deletion below, since the log call still asks the device about its
        // port.
        LogDeviceFailure(*device);
    }
    delete device;
    return false;
}

void CLeicaCTRHardware::DeleteFilterDevices()
{
    itsStartup.Stop();
    std::vector<CFilterwheel*> devices;
    // The list is emptied before the first device is deleted, so nothing that runs during the
    // deletions finds a dead pointer in it.
    devices.swap(itsFilters);
    for (CFilterwheel* device : devices)
        delete device;
}

void CLeicaCTRHardware::LogDeviceFailure(CSerialDevice& device)
{
    // A device the user has given no port is not set up, and that is no failure.
    if (device.HasNoPort())
        return;
    CPlugLoader own(this);
    CBetterString prefix;
    prefix.LoadIndString(short(gRB + 4), leica::kFailedDeviceLine);
    LogFailure(&prefix, nullptr, nullptr);
}

void CLeicaCTRHardware::RegisterFocusDevices()
{
    if (itsFocusDrive)
        return;
    itsFocusDrive = new CLeicaCTRFDrive;
    try {
        itsFocusDrive->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure(*itsFocusDrive);
    }
    // Registered even when set-up failed: the failure is only logged, and the module's Idle goes
    // on polling the drive.
    itsFocusDrive->RegisterFocusDrive();
}

void CLeicaCTRHardware::RegisterMicroscopes()
{
    if (itsMicroscope)
        return;
    itsMicroscope = new CLeicaCTRMicroscope;
    try {
        itsMicroscope->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure(*itsMicroscope);
    }
    // Registration follows set-up here, and a failed set-up does not prevent it;
    // AddMicroscopeSteps asks the questions again once the stand is online.
    itsMicroscope->RegisterMicroscope();
    // The contrast mode of a newer stand is part of the saved instrument state.
    if (itsMicroscope->GetScopeModel() == CLeicaCTRMicroscope::kNewerModel && !itsStrategyRegistered
        && MStateSaverManager::sStateSaver) {
        MStateSaverManager::sStateSaver->RegisterStrategy(new MLeicaContrastModeStateStrategy(*itsMicroscope));
        itsStrategyRegistered = true;
    }
}

void CLeicaCTRHardware::RegisterAutomatorTasks()
{
    MAutomatorTask::RegisterTask(new MSetLeicaContrastModeAutoTask);
    MAutomatorTask::RegisterTask(new MGetLeicaContrastModeAutoTask);
}

void CLeicaCTRHardware::DeleteMicroscopes()
{
    // The waiting steps call into the microscope and must go before it does.
    itsStartup.Stop();
    DeleteSlot(itsMicroscope);
}

void CLeicaCTRHardware::RegisterStageDevices()
{
    if (itsStage)
        return;
    itsStage = new CLeicaCTRXYStage;
    itsStage->RegisterXYStage();
    itsStageScaleRead = false;
    try {
        itsStage->InitialiseSerialComms();
        // Set-up that returns while the stand is offline does not count as a reading. The flag
        // then stays false, and StandCameOnline adds the scale questions later.
        itsStageScaleRead = itsChecker && itsChecker->IsOnline();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure(*itsStage);
    }
}

void CLeicaCTRHardware::DeleteStageDevices()
{
    itsStartup.Stop();
    DeleteSlot(itsStage);
}

// No step of the sequence uses the focus drive, so the sequence may run on.
void CLeicaCTRHardware::DeleteFocusDevices()
{
    DeleteSlot(itsFocusDrive);
}

void CLeicaCTRHardware::FinishSerialDevices()
{
    // Stopped first, so that no step posts a new question while the devices below end their
    // communication. The devices themselves stay alive until their delete messages.
    itsStartup.Stop();
    if (itsFocusDrive)
        itsFocusDrive->FinishSerialComms();
    if (itsMicroscope)
        itsMicroscope->FinishSerialComms();
    if (itsStage)
        itsStage->FinishSerialComms();
    for (CFilterwheel* device : itsFilters)
        device->FinishSerialComms();
}
