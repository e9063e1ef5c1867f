/*
 * Shows the current drive's position and turns the pane's controls into motion. Tool bar buttons,
 * their menus, the step keys and the autofocus button meet in DoCommand, while the slider calls
 * TrackFastControl directly. News comes back through ProviderChanged, because the pane depends on
 * the drive it shows. Limits and steps appear in the same read-out for a short while, and Idle
 * then brings the position back. IFDrive builds the display and the tool bar, and has to run
 * before commands or a change of view mode.
 */
#include "CFDrive.h"

#include "CConix.h"
#include "CConixDisplay.h"
#include "CConixSlider.h"
#include "app/CSessionLog.h"
#include "controls/CButton.h"
#include "controls/CIconKey.h"
#include "controls/CProgress.h"
#include "controls/CToolBarPane.h"
#include "foundation/CException.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/analysis/MAutoFocusHelper.h"
#include "shared/widgets/COtherStepsDlgDirector.h"
#include "shared/widgets/ToolMenuCommands.h"
#include "toolbox/base/Clock.h"
#include "views/C3DPaneBorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Menus, commands, texts, dialogs and icons are numbered from the module's resource base, so these
// are offsets that Base() turns into real numbers.
enum : short { kUpperMenu = 0, kLowerMenu = 1, kPositionMenu = 2, kStepMenu = 3 };
enum : short { kShowUpper = 0, kShowLower = 1, kShowStep = 2, kShowRange = 3, kStepUp = 5, kStepDown = 6 };
enum : short { kAutoFocusCommand = 30, kDriveTexts = 13, kAutoFocusTitle = 4, kSearchMessage = 5 };
enum : short { kAutoFocusFound = 8, kAutoFocusStopped = 9, kInfoLevel = 1024 };
enum : short { kStepDialog = 2, kRangeDialog = 3, kGoToDialog = 4, kOtherStep = 8 };
enum : short { kUpIcon = 3, kUpPressedIcon, kDownIcon, kDownPressedIcon };
enum : short { kSafeItem = 6, kWorkItem = 7 };
// At about 60 ticks a second this is three quarters of a second.
enum : UInt32 { kTemporaryTicks = 45 };
// The search is shown at once: on a quick drive it is over before a delayed indicator would appear.
enum : short { kProgressFlags = 1, kProgressDelay = 0 };
// In the order of the step menu: the item number is the index plus one, so changing this table
// means changing the menu too.
constexpr std::array<long, 7> kSteps { 1, 2, 5, 10, 20, 50, 100 };
constexpr std::array<long, 5> kSliderSteps { 1, 2, 5, 10, 100 };

} // namespace

CFDrive::CFDrive(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    // The preference may hold anything, so it is brought into the permitted range before use. The
    // default of 500 is 50 µm to either side.
    const SInt32 stored = ReadSInt32Pref(kRangeRecord, Base(), kDefaultRange, kUserPrefLevel);
    itsAFRange = std::clamp(long(stored), long(kLeastRange), long(kMostRange));
}

CFDrive::~CFDrive()
{
    // The drive can outlive the pane and must not go on notifying it.
    if (itsDrive)
        CancelDependency(itsDrive);
}

short CFDrive::Base() const
{
    return gModule ? gModule->GetResBase() : short(9000);
}

void CFDrive::IFDrive()
{
    const short base = Base();
    CPlugLoader own(gModule);
    auto* frame = new CPane(this, this, 125, 44, 8, 30, sizFIXEDSTICKY, sizFIXEDSTICKY);
    frame->SetBorder(new C3DPaneBorder(207));
    frame->SetWantsClicks(true);

    itsDisplay = new CConixDisplay(frame, this, 125, 22, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    itsDisplay->SetBorder(new CPaneBorder(8));
    itsDisplay->SetID('DISP');
    itsDisplay->SetWantsClicks(true);
    // The display has to exist by now, as UpdateDisplayLimits returns without one.
    UpdateDisplayLimits();

    itsToolBar = new CToolBarPane(frame, this, base);
    itsToolBar->Place(0, 23, false);
    itsToolBar->SetID('FFCN');

    CBetterString title(short(base + kDriveTexts), kAutoFocusTitle);
    Str255 text;
    title.GetPStr(text);
    itsAutoFocusButton = new CButton(80, 20, 6, 80, text, true, 8, this, this);
    itsAutoFocusButton->SetClickCmd(base + kAutoFocusCommand);
    // The search needs the acquisition manager plug-in; without it the button stays visible but
    // disabled.
    if (!ApplicationPlugIn(MAutoFocusHelper::kAcquisitionManager))
        itsAutoFocusButton->Disable();

    const short keyLeft = short(width - (gImportFlags.aquaMenuLayout ? 27 : 29));
    auto* up = new CIconKey(this, this, keyLeft, 4, short(base + kUpIcon), short(base + kUpPressedIcon), false);
    up->SetClickCmd(base + kStepUp);
    auto* down = new CIconKey(this, this, keyLeft, 78, short(base + kDownIcon), short(base + kDownPressedIcon), false);
    down->SetClickCmd(base + kStepDown);

    itsSlider = new CConixSlider(base, this, this);
    itsSlider->Place(short(width - 30), 26, false);
}

// Moves the dependency from the old drive to the new one; null leaves the pane without a drive.
// The read-out shows an unknown value until the position is next displayed, so the old drive's
// number doesn't linger.
void CFDrive::SetFocusDrive(CFocusDrive* drive)
{
    if (itsDrive)
        CancelDependency(itsDrive);
    itsDrive = drive;
    if (itsDrive)
        DependUpon(itsDrive);
    if (itsDisplay) {
        itsDisplay->SetValueUnknown();
        itsDisplay->Refresh();
        UpdateDisplayLimits();
    }
}

void CFDrive::UpdateDisplay()
{
    if (!itsDisplay)
        return;
    if (!itsDrive) {
        itsDisplay->SetValueUnknown();
        itsDisplay->Refresh();
        return;
    }
    // A limit or step on show keeps its place until Idle ends it. The missing drive is handled
    // before this, so an unknown value replaces even a temporary one.
    if (itsTemporaryDisplay)
        return;
    const long value = itsViewMode == 1 ? itsDrive->GetAbsoluteZPosition() : itsDrive->GetZPosition();
    itsDisplay->SetValue(value, true);
}

// Each call starts the waiting time afresh, so the latest value gets its full time.
void CFDrive::TemporaryDisplay(long value)
{
    itsDisplay->SetValue(value, false);
    itsTemporaryDisplay = true;
    itsTemporaryStart = TickCount();
}

void CFDrive::Idle()
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x1D is
    // 45 ticks.
    if (itsTemporaryDisplay && TickCount() - itsTemporaryStart >= kTemporaryTicks) {
        // Cleared first, since UpdateDisplay returns early while the flag is set.
        itsTemporaryDisplay = false;
        UpdateDisplay();
    }
}

void CFDrive::UpdateDisplayLimits()
{
    if (!itsDisplay)
        return;
    // The range finder needs both ends, and limits belong to the relative position, so the
    // absolute view goes without.
    if (itsViewMode == 0 && itsDrive && itsDrive->HasUpperLimit() && itsDrive->HasLowerLimit())
        itsDisplay->SetThresholds(double(itsDrive->GetZUpperLimit()), double(itsDrive->GetZLowerLimit()));
    else
        itsDisplay->RemoveThresholds();
}

void CFDrive::SetViewMode(unsigned char mode)
{
    // Stored before the rest, because UpdateDisplayLimits reads it.
    itsViewMode = mode;
    if (mode == 1) {
        itsToolBar->Disable();
        itsToolBar->SetWantsClicks(false);
        itsDisplay->RemoveThresholds();
    } else {
        itsToolBar->Enable();
        itsToolBar->SetWantsClicks(true);
        UpdateDisplayLimits();
    }
    itsToolBar->Refresh();
}

// A step of 20 is at index 4 and gives item 5; 30 isn't in the table and gives 8, the item that
// opens the step dialog.
short CFDrive::StepItem(long step)
{
    for (size_t n = 0; n < kSteps.size(); ++n) {
        if (kSteps[n] == step)
            return short(n + 1);
    }
    return kOtherStep;
}

void CFDrive::SetStepSize(long step)
{
    itsStepSize = std::max(step, 1L);
    if (itsToolBar)
        SetButtonMenuItem(*itsToolBar, short(Base() + kShowStep), StepItem(itsStepSize));
}

void CFDrive::SetAFRange(long range)
{
    itsAFRange = std::clamp(range, long(kLeastRange), long(kMostRange));
    WriteSInt32Pref(kRangeRecord, Base(), SInt32(itsAFRange), kUserPrefLevel);
}

// Keeps the read-out in step with the drive and answers the tool bar's request to prepare a menu.
// Other reasons go to CPane.
void CFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kZUpperLimitChanged:
    case kZLowerLimitChanged:
        UpdateDisplayLimits();
        return;
    case kZPositionChanged:
        // Remembered even while a temporary value is on show, because setting a limit from the
        // menu uses this position.
        if (info)
            itsLastPosition = *static_cast<SInt32*>(info);
        if (!itsDrive) {
            itsDisplay->SetValueUnknown();
            itsDisplay->Refresh();
        } else if (!itsTemporaryDisplay) {
            UpdateDisplay();
        }
        return;
    case kToolMenuRequest: {
        QX_ASSERT(info);
        auto* request = static_cast<ToolMenuRequest*>(info);
        UpdateToolbarMenu(request->menu, request->menuID);
        return;
    }
    default:
        CPane::ProviderChanged(provider, reason, info);
    }
}

// Acts on the position menu alone. In the safe position only the way back to work can be offered,
// if a work position exists; elsewhere only the way to the safe position, if one is set. Without a
// drive both items are disabled.
void CFDrive::UpdateToolbarMenu(MenuRef menu, short menuID)
{
    const short base = Base();
    if (!menu
        || ResourceMenuID(*itsToolBar, menuID, { { short(base + kShowRange), short(base + kPositionMenu) } })
            != base + kPositionMenu)
        return;
    bool safe = false, work = false;
    if (itsDrive) {
        if (itsDrive->IsInSafePosition()) {
            work = itsDrive->HasWorkPosition();
        } else if (itsDrive->HasSafePosition()) {
            safe = true;
        }
    }
    (safe ? EnableMenuItem : DisableMenuItem)(menu, kSafeItem);
    (work ? EnableMenuItem : DisableMenuItem)(menu, kWorkItem);
}

// Item 1 puts the limit at the last reported position, 2 drives to it and 3 deletes it. The caller
// has made sure there is a drive. Whatever was chosen, the read-out then shows the limit for a
// moment.
void CFDrive::DoLimitMenu(short item, bool upper)
{
    switch (item) {
    case 1:
        upper ? itsDrive->SetZUpperLimit(itsLastPosition) : itsDrive->SetZLowerLimit(itsLastPosition);
        break;
    case 2:
        // A limit that was never set is no destination.
        if (upper ? itsDrive->HasUpperLimit() : itsDrive->HasLowerLimit())
            itsDrive->MoveToZPos(upper ? itsDrive->GetZUpperLimit() : itsDrive->GetZLowerLimit(), 1);
        break;
    case 3:
        upper ? itsDrive->DeleteZUpperLimit() : itsDrive->DeleteZLowerLimit();
        break;
    default:
        break;
    }
    TemporaryDisplay(upper ? itsDrive->GetZUpperLimit() : itsDrive->GetZLowerLimit());
}

void CFDrive::DoPositionMenu(short item)
{
    switch (item) {
    case 1:
        itsDrive->ResetZPos(1);
        break;
    case 2:
        itsDrive->MoveToZPos(0, 1);
        break;
    case 3:
        RunGoToDialog();
        break;
    case 5:
        itsDrive->SetSafePositionHere();
        break;
    case kSafeItem:
        if (itsDrive->HasSafePosition())
            itsDrive->MoveToSafePosition(1);
        break;
    case kWorkItem:
        if (itsDrive->HasSafePosition())
            itsDrive->MoveToWorkPosition(1);
        break;
    default:
        break;
    }
}

void CFDrive::DoMenuCommand(short menu, short item)
{
    const short base = Base();
    // Handled ahead of the drive test, since a step can be chosen with no drive present.
    if (menu == base + kStepMenu) {
        if (item >= 1 && item <= short(kSteps.size()))
            SetStepSize(kSteps[size_t(item - 1)]);
        else if (item == kOtherStep)
            RunStepDialog();
        TemporaryDisplay(itsStepSize);
        return;
    }
    if (!itsDrive)
        return;
    if (menu == base + kUpperMenu || menu == base + kLowerMenu)
        DoLimitMenu(item, menu == base + kUpperMenu);
    else if (menu == base + kPositionMenu)
        DoPositionMenu(item);
}

void CFDrive::RunStepDialog()
{
    double entered = 0;
    // The answer is in micrometres: 2.57 becomes 25.7 and is cut to 25 tenths. Clamping happens
    // while the value is still a double, so a huge entry can't overflow the conversion to long.
    if (COtherStepsDlgDirector::AskValue(short(Base() + kStepDialog), gModule->GetPlugIn(), gModule->GetClassRegistry(),
            double(itsStepSize) / 10.0, &entered))
        SetStepSize(long(std::clamp(std::trunc(entered * 10.0), 1.0, double(kMostRange * 1000))));
}

void CFDrive::RunGoToDialog()
{
    double entered = 0;
    // The drive is tested after the dialog has closed, so the test holds for the drive about to be
    // moved.
    if (!COtherStepsDlgDirector::AskValue(
            short(Base() + kGoToDialog), gModule->GetPlugIn(), gModule->GetClassRegistry(), 0.0, &entered)
        || !itsDrive)
        return;
    // Entries beyond the drive's travel go to its nearest end.
    const double target
        = std::clamp(std::trunc(entered * 10.0), double(itsDrive->GetZMin()), double(itsDrive->GetZMax()));
    itsDrive->MoveToZPos(long(target), 1);
}

// Receives the tool bar's commands and those of the keys and the autofocus button. The table pairs
// each button with its menu so that a menu choice can be told from a plain press.
void CFDrive::DoCommand(long command)
{
    const short base = Base();
    // The step button carries the step menu, the range button the position menu.
    ButtonMenus menus { { short(base + kShowUpper), short(base + kUpperMenu) },
        { short(base + kShowLower), short(base + kLowerMenu) }, { short(base + kShowStep), short(base + kStepMenu) },
        { short(base + kShowRange), short(base + kPositionMenu) } };
    if (itsToolBar)
        command = ResourceMenuCommand(*itsToolBar, command, menus);
    // A menu choice arrives negated, with the menu in the upper 16 bits and the item in the lower.
    // With a base of 9000, item 4 of the step menu is -(9003 * 65536 + 4) and sets a step of 10,
    // or 1 µm.
    if (command < 0) {
        const long chosen = -command;
        DoMenuCommand(short(chosen >> 16), short(chosen & 0xFFFF));
        return;
    }
    const long offset = command - base;
    if (offset == kAutoFocusCommand) {
        DoAutoFocus();
        return;
    }
    // Needs no drive, so it comes before the test for one.
    if (offset == kShowStep) {
        TemporaryDisplay(itsStepSize);
        return;
    }
    // Commands outside the pane's span go up to CPane. Those within it are dropped when there is
    // no drive.
    if (offset < kShowUpper || offset > kStepDown || !itsDrive) {
        if (offset < kShowUpper || offset > kStepDown)
            CPane::DoCommand(command);
        return;
    }
    switch (offset) {
    case kShowUpper:
        TemporaryDisplay(itsDrive->GetZUpperLimit());
        break;
    case kShowLower:
        TemporaryDisplay(itsDrive->GetZLowerLimit());
        break;
    case kShowRange:
        TemporaryDisplay(itsDrive->GetZUpperLimit() - itsDrive->GetZLowerLimit());
        break;
    case kStepUp:
    case kStepDown:
        // A press during a move is ignored, so steps don't pile up.
        if (!itsDrive->IsMoving()) {
            itsDrive->MoveByZPos(offset == kStepUp ? itsStepSize : -itsStepSize, 0);
            itsDrive->Idle();
        }
        break;
    default:
        break;
    }
}

// Rounds to the nearest ten units and looks up the step: 34 gives 3 and a step of 5, -47 gives -5
// and a step of -100. Under 5 units there is no motion, and from 55 on the result is 0 as well.
long CFDrive::SliderStep(short deflection)
{
    const long n = std::lround(double(deflection) / 10.0);
    if (n == 0 || std::labs(n) > long(kSliderSteps.size()))
        return 0;
    const long step = kSliderSteps[size_t(std::labs(n) - 1)];
    return n < 0 ? -step : step;
}

// The fourth power makes the centre gentle: 25 units give 625 and 50 give 10000, while 4 or fewer
// give 0. An even power loses the sign, so it is put back at the end.
long CFDrive::SliderVelocity(short deflection)
{
    const double ratio = double(deflection) / 50.0;
    const long v = long(std::trunc(ratio * ratio * ratio * ratio * 10000.0));
    return deflection < 0 ? -v : v;
}

// A new hold starts from rest: the speed last sent is forgotten at the release, so that the same deflection moves
// the drive again.
void CFDrive::TrackFastControl(short phase, short deflection)
{
    try {
        if (itsDrive) {
            const bool velocity = itsDrive->SupportsVelocity();
            // Phase 1 matches none of these branches, so the first tick of a hold moves nothing.
            if (phase == 2 && !velocity) {
                const long step = SliderStep(deflection);
                // The next step waits for the last one to finish; otherwise steps requested on
                // timer ticks could run on after the release.
                if (step != 0 && !itsDrive->IsMoving())
                    itsDrive->MoveByZPos(step, 0);
            } else if (phase == 2) {
                const long v = SliderVelocity(deflection);
                // An unchanged speed isn't sent again, but zero is sent each time.
                if (v != itsLastVelocity || v == 0) {
                    itsLastVelocity = v;
                    itsDrive->MoveWithVelocity(v, 0);
                }
            } else if (phase == 3 && velocity) {
                itsLastVelocity = 0;
                itsDrive->MoveWithVelocity(0, 1);
            }
        }
        if (gModule)
            gModule->Idle();
    } catch (const CException&) {
        // The next tick tries again.
    }
}

// Writes where the search ended and how far that is from the start. From 1200 to 1235 it reports
// 123.5 µm and a shift of 3.5 µm. Does nothing without a session log.
void CFDrive::LogAutoFocusResult(long start, bool stopped)
{
    if (!gSessionLog)
        return;
    auto micrometres = [](long position) {
        CBetterString text;
        text.SetFromDouble(double(position) / 10.0, CBetterString::kFixedFormat, 1);
        text += " \xB5m";
        return text;
    };
    const long end = itsDrive->GetZPosition();
    CBetterString line(short(Base() + kDriveTexts), stopped ? kAutoFocusStopped : kAutoFocusFound);
    line.Replace("^1", micrometres(end));
    line.Replace("^2", micrometres(end - start));
    gSessionLog->AddMessage(line, kInfoLevel);
}

// Needs a drive. MAutoFocusHelper supplies one relative move after another, and the search ends
// when it returns 0 or the progress indicator asks to stop. After a stop the drive stays where it
// is.
void CFDrive::DoAutoFocus()
{
    QX_ASSERT(itsDrive);
    MAutoFocusHelper search;
    search.SetLimits(-double(itsAFRange), double(itsAFRange));
    CPlugLoader own(gModule);
    CProgress progress(itsAFRange, CBetterString(), kProgressFlags, kProgressDelay);
    progress.SetIndMessage(short(Base() + kDriveTexts), kSearchMessage);
    // The position is read afresh, as it is both the origin for the log and the place to return to
    // on failure.
    itsDrive->UpdateZPosition(0);
    const long start = itsDrive->GetZPosition();
    long shown = 0;
    bool stopped = false;
    try {
        for (double d = search.Iterate(); d != 0.0; d = search.Iterate()) {
            itsDrive->MoveByZPos(long(std::trunc(d)), 0);
            itsDrive->UpdateZPosition(0);
            UpdateDisplay();
            // The smaller the move, the nearer the end: with a range of 500 a move of 120 shows
            // 380. Moves beyond the range count as the full range, and the maximum keeps the bar
            // from running backwards when a later move is larger.
            shown = std::max(shown, itsAFRange - std::min(long(std::fabs(d)), itsAFRange));
            if (!progress.Update(shown)) {
                stopped = true;
                break;
            }
        }
        LogAutoFocusResult(start, stopped);
    } catch (...) {
        // Returning the drive may fail too. That second failure is swallowed here, so the final
        // throw still raises the first one.
        try {
            itsDrive->MoveToZPos(start, 0);
            itsDrive->UpdateZPosition(0);
            UpdateDisplay();
        } catch (...) {
            // The search's failure is the one reported.
        }
        throw;
    }
}
