/*
 * Ties the playback engine to the active document, the palette's controls, the options dialog and
 * the saved preferences. Activating a document hands its layer manager to the engine through
 * SetUpDependencies, and deactivating it undoes this; in full screen the undoing waits for the
 * next activation. The engine's broadcasts return to ProviderChanged, which updates the clock and
 * the full-screen box, and reasons not handled there go on to the engine. Mode, rate, monitor and
 * most options are stored in the engine, not here. The palette can be absent, so it is tested
 * before use.
 */
#include "CPresModule.h"

#include "CFullScreenProjector.h"
#include "CPlaybackEngine.h"
#include "CPresPalette.h"
#include "shared/entry/PlugInEntry.h"

#include "FSMonitorChooser.h"

#include "CQTController.h"

#include "controls/CAnalogueClock.h"
#include "controls/CBetterCheckBox.h"
#include "controls/CPaletteDock.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include <cstring>

// Gives the monitor chooser's callbacks, which capture nothing, a way to reach the module.
CPresModule* gModule = nullptr;

namespace {

// The rates from the slowest down, as a quotient of seconds (numerator over denominator).
constexpr struct {
    // The order matters to RateControlHandler, which indexes from the fast end of the slider:
    // entry 0 is the shortest time per layer.
    short numerator, denominator;
} kRateQuotients[CPresModule::kRates] = { { 1, 5000 }, { 1, 2000 }, { 1, 1000 }, { 1, 500 }, { 1, 200 }, { 1, 100 },
    { 1, 50 }, { 1, 20 }, { 1, 10 }, { 1, 5 }, { 1, 2 }, { 1, 1 }, { 2, 1 }, { 5, 1 }, { 10, 1 }, { 20, 1 }, { 50, 1 },
    { 100, 1 }, { 200, 1 }, { 500, 1 }, { 1000, 1 }, { 2000, 1 }, { 5000, 1 } };

// Offsets of the 'pres' record's fields.
enum : long {
    // Two-byte fields run up to offset 6, single bytes from 8 to 13, and the four-byte rate ends
    // the record at 18 bytes. Numbers are big-endian. Moving an offset would make records already
    // saved read wrongly.
    kModeAt = 0,
    kTimeOptionAt = 2,
    kMonitorAt = 4,
    kSelectedOnlyAt = 6,
    kQuietAt = 8,
    kDigitalClockAt = 9,
    kChimeAt = 10,
    kMenuBarAt = 11,
    kFastAt = 12,
    kHandAt = 13,
    kRateAt = 14
};

// The menu bar's pop-up in the options dialog: its n-th item is hiding value n - 1; values above 2 hide it.
enum : short { kHiddenChoice = 2, kChoices = 3 };

short MenuBarChoice(short hiding)
{
    // Hiding 0, 1 and 2 give items 1, 2 and 3. Another value, say 7, gives item 2, and accepting
    // the dialog then stores it as 1.
    return hiding >= 0 && hiding < kChoices ? short(hiding + 1) : short(kHiddenChoice);
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPresModule(plugIn);
}

CPresModule::CPresModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , engine(std::make_unique<CPlaybackEngine>())
{
    gModule = this;
    SetUpRateArray();
    engine->SetProjectorOwner(plugIn);
    // The engine's broadcasts now arrive in this module's ProviderChanged.
    DependUpon(engine.get());
    if (gApplication)
        DependUpon(gApplication);
}

CPresModule::~CPresModule()
{
    // The order counts: stopping notifies the layer manager, so the engine must still have it, and
    // full screen must be left while the engine exists to do it.
    engine->SetState(CPlaybackEngine::kStopped);
    engine->SetFullScreen(false);
    engine->SetCurLM(nullptr);
    engine.reset();
    if (gModule == this)
        gModule = nullptr;
}

void CPresModule::SetUpRateArray()
{
    for (size_t n = 0; n < gRate.size(); ++n) {
        const auto& quotient = kRateQuotients[n];
        // Both branches yield 16.16 seconds: 1/5000 becomes 13, and 5 becomes 0x50000.
        gRate[n] = quotient.numerator == 1 ? FixRatio(1, quotient.denominator) : Fixed(quotient.numerator) << 16;
    }
}

void CPresModule::RateControlHandler(short value)
{
    if (value < kSlowestSlider || value > kFastestSlider)
        return;
    // The slider runs opposite to the table: kFastestSlider picks entry 0, the shortest time, and
    // each step down picks the next longer one. The range test above keeps the index from going
    // negative.
    Fixed& rate = gRate[size_t(kFastestSlider - value)];
    engine->SetRate(rate);
    // Otherwise the new rate would wait for the old one to run out, which can take over an hour at
    // 5000 seconds per layer.
    engine->ClearNextTime();
    BroadcastChange(kRateChanged, &rate);
}

void CPresModule::SetUpDependencies(CBenchMainDocument* document)
{
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    engine->DependUpon(manager);
    // This broadcasts the highest position, which comes straight back to ProviderChanged and may
    // enable the full-screen box.
    engine->SetCurLM(manager);
    SetupQTController();
}

short CPresModule::ShowClockMode() const
{
    // This has to match UpdateClock, which sends a layer's own time for option 1 and the time
    // since the base layer otherwise.
    return engine->GetTimeOption() == 1 ? short(CDigitalClock::kGivenTimeOfDay) : short(CDigitalClock::kElapsedTime);
}

void CPresModule::SetClockMode(short mode)
{
    if (palette && palette->GetClock())
        palette->GetClock()->SetMode(mode);
}

void CPresModule::SetupQTController()
{
    CQTController* bar = palette ? palette->GetTransportBar() : nullptr;
    if (!bar)
        return;
    const short highest = short(engine->CountLayersToDisplay());
    bar->SetMaxValue(highest);
    // A highest position of 0 means a single layer, with no show to time, so the clock tells the
    // time of day.
    SetClockMode(highest == 0 ? short(CDigitalClock::kTimeOfDay) : ShowClockMode());
}

void CPresModule::Idle()
{
    if (palette && palette->GetClock())
        palette->GetClock()->UpdateTimeDisplay();
}

void CPresModule::TearDownDependencies()
{
    // Stopping comes first because it notifies the layer manager, and the dependency is cancelled
    // before SetCurLM(nullptr) makes the engine forget which manager it was.
    engine->SetState(CPlaybackEngine::kStopped);
    LeaveFullScreen();
    if (CLayerManager* manager = engine->GetLayerManager())
        engine->CancelDependency(manager);
    engine->SetCurLM(nullptr);
    if (CQTController* bar = palette ? palette->GetTransportBar() : nullptr) {
        bar->ForceStop();
        bar->SetMaxValue(0);
    }
    SetClockMode(CDigitalClock::kTimeOfDayWithMark);
    Idle();
}

void CPresModule::LeaveFullScreen()
{
    // Does nothing in the engine when full screen is already off, so this can be called at any
    // time; the flag and the check box are brought into line either way.
    engine->SetFullScreen(false);
    fullScreenOn = false;
    if (palette && palette->GetFullScreenBox())
        palette->GetFullScreenBox()->SetValue(0);
}

void CPresModule::CloseWindow(CWindow* window)
{
    // The projector belongs to the engine, so it is closed by leaving full screen, which deletes
    // it and clears the engine's pointer.
    if (window && window == engine->GetProjector())
        LeaveFullScreen();
    else
        CAutoModule::CloseWindow(window);
}

void CPresModule::RestorePrefs()
{
    Handle record = GetPrefResource(kPrefsRecord, kPrefsID, kUserPrefLevel);
    if (!record)
        return;
    ScopeGuard dispose([record] { DisposeHandle(record); });
    if (GetHandleSize(record) != kPrefsSize) {
        const Size old = GetHandleSize(record);
        // Resizing may move the block, so the record is dereferenced afresh afterwards. A longer
        // record is cut to size; if resizing fails, the present settings stay.
        SetHandleSize(record, kPrefsSize);
        if (MemError() != noErr)
            return;
        // The fields a short record lacks read as zero.
        if (old < kPrefsSize)
            std::memset(*record + old, 0, size_t(kPrefsSize - old));
    }
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    engine->SetMode(SInt16(toolbox::LoadBE16(bytes + kModeAt)));
    engine->SetTimeOption(SInt16(toolbox::LoadBE16(bytes + kTimeOptionAt)));
    engine->SetMonitor(SInt16(toolbox::LoadBE16(bytes + kMonitorAt)));
    engine->SetSelectedOnly(toolbox::LoadBE16(bytes + kSelectedOnlyAt) != 0);
    // Quiet and hand advance are on only for exactly 1, while chime and selected-only accept any
    // nonzero value.
    engine->SetQuiet(bytes[kQuietAt] == 1);
    engine->SetMBarHiding(bytes[kMenuBarAt]);
    engine->SetFastRender(bytes[kFastAt]);
    engine->SetHandAdvance(bytes[kHandAt] == 1);
    chime = bytes[kChimeAt] != 0;
    if (CAnalogueClock* clock = palette ? palette->GetClock() : nullptr) {
        // Only a change to the analogue face is made here: SwitchClockMode toggles, so it must not
        // be called when that face already shows.
        if (bytes[kDigitalClockAt] == 0 && !clock->ShowsAnalogueFace())
            clock->SwitchClockMode();
        clock->SetChime(chime);
    }
    // The rate is taken as stored, without looking it up in gRate, so it need not equal one of the
    // slider's steps.
    engine->SetRate(Fixed(toolbox::LoadBE32(bytes + kRateAt)));
    engine->ClearNextTime();
}

void CPresModule::SavePrefs()
{
    // The block starts cleared, so bytes that no field covers are saved as zero.
    Handle record = NewHandleClear(kPrefsSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes + kModeAt, UInt16(engine->GetMode()));
    toolbox::StoreBE16(bytes + kTimeOptionAt, UInt16(engine->GetTimeOption()));
    toolbox::StoreBE16(bytes + kMonitorAt, UInt16(engine->GetMonitor()));
    toolbox::StoreBE16(bytes + kSelectedOnlyAt, engine->GetSelectedOnly() ? 1 : 0);
    bytes[kQuietAt] = engine->GetQuiet() ? 1 : 0;
    CAnalogueClock* clock = palette ? palette->GetClock() : nullptr;
    // The byte is inverted: 0 means the analogue face. Without a palette, 1 is saved.
    bytes[kDigitalClockAt] = clock && clock->ShowsAnalogueFace() ? 0 : 1;
    bytes[kChimeAt] = chime ? 1 : 0;
    bytes[kMenuBarAt] = UInt8(engine->GetMBarHiding());
    bytes[kFastAt] = engine->GetFastRender();
    bytes[kHandAt] = engine->GetHandAdvance() ? 1 : 0;
    toolbox::StoreBE32(bytes + kRateAt, UInt32(engine->GetRate()));
    // The handle is disposed of here only if storing it failed; after success it is not touched
    // again.
    if (UpdateOrAddPrefResource(kPrefsRecord, kPrefsID, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

void CPresModule::SetUpOptions(CQuorvexDLOGDirector& dialog)
{
    const bool selectedOnly = engine->GetSelectedOnly();
    dialog.SetControlValue(kSelectedOnlyItem, selectedOnly ? 1 : 0);
    dialog.SetControlValue(kAllLayersItem, selectedOnly ? 0 : 1);
    const bool ownTime = engine->GetTimeOption() == 1;
    dialog.SetControlValue(kOwnTimeItem, ownTime ? 1 : 0);
    dialog.SetControlValue(kRelativeTimeItem, ownTime ? 0 : 1);
    dialog.SetControlValue(kQuietItem, engine->GetQuiet() ? 1 : 0);
    dialog.SetControlValue(kChimeItem, chime ? 1 : 0);
    dialog.SetControlValue(kMenuBarItem, MenuBarChoice(engine->GetMBarHiding()));
    dialog.SetControlValue(kFastItem, engine->GetFastRender() ? 1 : 0);
    dialog.SetControlValue(kHandItem, engine->GetHandAdvance() ? 1 : 0);
    // The monitor button's command comes to the module, which runs the chooser over the dialog.
    if (CView* monitorButton = dialog.FindViewByID(kMonitorItem))
        monitorButton->IBureaucrat(this);
    // With a single monitor there is nothing to choose, so the button is disabled.
    dialog.SetControlState(kMonitorItem, CountMonitors() != 1);
}

void CPresModule::TakeOptions(CQuorvexDLOGDirector& dialog)
{
    // The setting is read from the opposite button of the pair: all layers off means selected
    // only.
    engine->SetSelectedOnly(dialog.GetControlValue(kAllLayersItem) == 0);
    engine->SetTimeOption(dialog.GetControlValue(kOwnTimeItem) != 0 ? 1 : 0);
    engine->SetQuiet(dialog.GetControlValue(kQuietItem) != 0);
    chime = dialog.GetControlValue(kChimeItem) != 0;
    if (palette && palette->GetClock())
        palette->GetClock()->SetChime(chime);
    // Reverses MenuBarChoice for items 1 to 3: item 3 stores hiding 2.
    engine->SetMBarHiding(short(dialog.GetControlValue(kMenuBarItem) - 1));
    engine->SetFastRender(dialog.GetControlValue(kFastItem) != 0 ? 1 : 0);
    engine->SetHandAdvance(dialog.GetControlValue(kHandItem) != 0);
}

bool CPresModule::DoOptionsDialog(short dialogID)
{
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    CPlugLoader own(this);
    CQuorvexDLOGDirector dialog(dialogID, gApplication, GetPlugIn(), nullptr);
    SetUpOptions(dialog);
    // Any other way out returns before TakeOptions, and the settings shown in the dialog's
    // controls are dropped.
    if (dialog.DoChangeableModalDialog(kDialogOK, false) != kDialogOK)
        return false;
    TakeOptions(dialog);
    return true;
}

short CPresModule::ChooseFullScreenMonitor(short dialogID, short current)
{
    CPlugLoader own(this);
    return ChooseMonitor(
        dialogID, current,
        [] {
            if (gModule)
                gModule->DialogUp();
        },
        [] {
            if (gModule)
                gModule->DialogDown();
        });
}

CPaletteDock* CPresModule::GetNewPaletteDock()
{
    enum : short { kCallbackGetFreePaletteDock = 12 };
    long dock = 0;
    // The host returns the dock as a long. A failed call gives null, and the module then runs
    // without a palette.
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CPresModule::AppStartingUp()
{
    if (CPaletteDock* dock = GetNewPaletteDock()) {
        // The pointer keeps ownership until the dock has accepted the palette; afterwards the
        // module holds only a plain pointer.
        auto made = std::make_unique<CPresPalette>(dock, this);
        dock->AddPalette(made.get());
        palette = made.release();
        palette->MakeAvailableToUser(true);
    }
    if (palette)
        palette->GetTransportBar()->SetMaxValue(0);
    // Preferences are read once the palette exists, because they also set its clock. The buttons
    // and slider are updated afterwards so that they show the restored mode and rate.
    RestorePrefs();
    if (palette) {
        palette->UpdateModeButtons();
        palette->UpdateRateSlider();
    }
    Idle();
}

void CPresModule::DoCommand(long command)
{
    switch (command) {
    case kPlayOnce:
        engine->SetMode(CPlaybackEngine::kOnce);
        return;
    case kPlayBackAndForth:
        engine->SetMode(CPlaybackEngine::kBackAndForth);
        return;
    case kPlayLoop:
        engine->SetMode(CPlaybackEngine::kLoop);
        return;
    case kToggleFullScreen:
        // The flag is set before the engine acts, so a document deactivation arriving while the
        // projector opens already finds it on and does not tear the show down.
        fullScreenOn = !engine->IsFullScreen();
        engine->SetFullScreen(fullScreenOn);
        return;
    case kOptions:
        // Switching between all and selected layers changes the count, and SetSelectedOnly
        // announces nothing, so the transport bar's range is set again here.
        if (DoOptionsDialog(GetResBase()))
            SetupQTController();
        return;
    case kChooseMonitor:
        // The choice goes straight to the engine, not through TakeOptions. It is only stored: a
        // show already in full screen stays on its monitor until full screen is next turned on.
        engine->SetMonitor(ChooseFullScreenMonitor(short(GetResBase() + 1), engine->GetMonitor()));
        return;
    default:
        CAutoModule::DoCommand(command);
    }
}

void CPresModule::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CBenchMainDocument::kDocumentActivated: {
        const auto* change = static_cast<const CApplication::DocumentChange*>(info);
        // Full screen made the deactivation case skip its teardown, so the previous document is
        // released here before the new one is taken.
        if (fullScreenOn)
            TearDownDependencies();
        // A missing change record or a document of another class gives null, which
        // SetUpDependencies ignores.
        SetUpDependencies(change ? dynamic_cast<CBenchMainDocument*>(change->document) : nullptr);
        return;
    }
    case CBenchMainDocument::kDocumentDeactivated:
        if (!fullScreenOn)
            TearDownDependencies();
        return;
    case CPlaybackEngine::kShownTime:
        if (info && palette && palette->GetClock()) {
            // The mode is set before the time, since the same number means a time of day in one
            // mode and an elapsed time in the other.
            SetClockMode(ShowClockMode());
            palette->GetClock()->SetMicroSecsTime(*static_cast<SInt64*>(info));
        }
        return;
    case CPlaybackEngine::kHighestPosition:
        // The highest position is 0-based, so 1 means two layers to play, the fewest that enable
        // the full-screen box.
        if (info && *static_cast<short*>(info) >= 1) {
            if (palette && palette->GetFullScreenBox())
                palette->GetFullScreenBox()->Enable();
            SetClockMode(ShowClockMode());
        } else {
            SetClockMode(CDigitalClock::kTimeOfDay);
        }
        return;
    case kPaletteChanged:
        return;
    default:
        // The engine's own switch handles the transport bar's reasons, such as kTogglePlay and
        // kThumbDragged.
        engine->ProviderChanged(provider, reason, info);
    }
}
