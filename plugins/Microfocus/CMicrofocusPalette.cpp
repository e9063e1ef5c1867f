/*
 * Builds the palette's controls and links them to the manager in both directions. Clicks, menu
 * choices and slider ticks arrive in DoCommand, which splits a menu choice into menu and item for
 * DoMenuCommand and sends other commands on to the manager. The read-out and the name strip follow
 * in ProviderChanged, once the manager broadcasts what has happened. The range display is the
 * exception: ShowRange writes it directly, and Idle later asks for the position report that ends
 * it.
 */
#include "CMicrofocusPalette.h"

#include "CFocusTrack.h"
#include "CMicrofocusAutoModule.h"
#include "CPositionDisplay.h"
#include "controls/CButton.h"
#include "controls/CColourTextPane.h"
#include "controls/CIconKey.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CToolBarPane.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/analysis/MAutoFocusHelper.h"
#include "shared/widgets/COtherStepsDlgDirector.h"
#include "shared/widgets/ToolMenuCommands.h"
#include "toolbox/base/Clock.h"
#include "views/C3DPaneBorder.h"

#include <array>
#include <cmath>

namespace {

enum : short { kPaletteTexts = 15002, kAutoFocusTitle = 1, kNoDeviceText = 12 };
enum : short { kStepDialog = 15015, kRangeFinderIcon = 15008 };
enum : short { kUpIcon = 15004, kUpPressedIcon, kDownIcon, kDownPressedIcon };
enum : long { kStepUp = 15008, kStepDown = 15009, kRepeatBit = 0x400 };
enum : short { kOtherStepItem = 10 };
enum : short { kMenuBarHeight = 16, kStripHeight = 14, kDefaultWidth = 176 };
enum : UInt32 { kRangeTicks = 120, kTickPause = 2 };
enum : unsigned long { kAllDashes = 0xFFEEEEEE };
constexpr double kMicrons = 1000000.0;
// One unit of the read-out is 0.01 micrometre, shown with two decimals: 0.0000015 m gives 150 and
// reads 1.50.
constexpr double kReadOutUnits = 100000000.0;
constexpr std::array<double, 8> kSteps { 0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 1.0 };
constexpr RGBColor kGreyBacklight { 0x9999, 0xBBBB, 0x9999 };
constexpr RGBColor kOrangeBacklight { 0xFFFF, 0xB0B0, 0x4040 };
constexpr RGBColor kBlack { 0, 0, 0 };
const ButtonMenus kButtonMenus { { 15001, 15003 }, { 15003, 15004 }, { 15005, 15005 }, { 15023, 15006 },
    { 15010, 15007 }, { 15011, 15008 }, { 15012, 15009 }, { 15013, 15010 }, { 15014, 15011 } };

long ReadOutUnits(double metres)
{
    return long(std::lround(metres * kReadOutUnits));
}

} // namespace

CMicrofocusPalette::CMicrofocusPalette(CPaletteDock* dock, CMicrofocusAutoModule* manager)
    : CPIPalette(dock, manager)
{
    InitMicrofocusPalette();
}

CMicrofocusPalette::~CMicrofocusPalette()
{
    // Another palette may have put its own slider here since, and that one must stay.
    if (CFocusTrack::sTrackingControl == itsSlider)
        CFocusTrack::sTrackingControl = nullptr;
    // The global is asked instead of Manager, because the module may already be gone; the second
    // test leaves the link to a newer palette alone.
    if (gModule && gModule->GetPalette() == this) {
        CancelDependency(gModule);
        gModule->ForgetPalette();
    }
}

CMicrofocusAutoModule* CMicrofocusPalette::Manager() const
{
    return static_cast<CMicrofocusAutoModule*>(GetModule());
}

void CMicrofocusPalette::InitMicrofocusPalette()
{
    CMicrofocusAutoModule* manager = Manager();
    const short base = manager->GetResBase();
    CPlugLoader own(manager);
    SetIcon(base);
    SetWantsServices(false, false);
    SetSignature(long('mFCS'));
    DependUpon(manager);

    CPane* main = GetMainPane();
    short w = 0, h = 0;
    main->GetLengths(&w, &h);
    if (w <= 0)
        w = kDefaultWidth;

    itsMenuBar = new CMiniMBarPane(main, this, w, kMenuBarHeight, 0, 0, base, true);
    itsMenuBar->SetDimOption(kDeviceMenu, dimNONE);
    itsMenuBar->SetUnchecking(kDeviceMenu, true);
    itsMenuBar->SetBorder(new CPaneBorder(8));
    // The names are read from the manager's list here, so the devices have to be registered before
    // the palette is made.
    AddDeviceNamesToMenu(kDeviceMenu);

    itsDisplay = new CPositionDisplay(main, this, 130, 25, 8, 50, sizELASTIC, sizFIXEDSTICKY, short(base + 8));
    itsDisplay->SetBorder(new C3DPaneBorder(207));
    itsDisplay->SetLZB(false, 0);
    itsDisplay->SetDigitColour(kBlack);
    itsDisplay->SetBackgroundColour(kGreyBacklight);
    itsDisplay->SetDecimalPoint(2);
    const unsigned char units[] = { 2, 0xB5, 'm' };
    itsDisplay->SetUnitsString(units);
    itsDisplay->SetValue(0);

    itsSlider = new CFocusTrack(base, main, this);
    itsSlider->Place(145, 49, false);
    CFocusTrack::sTrackingControl = itsSlider;
    itsSlider->SetActionProc(&CFocusTrack::SliderTrack);

    itsToolBar = new CToolBarPane(main, this, base);
    itsToolBar->Place(8, 83, false);
    itsToolBar->SetID(long(0xB5466F63));
    itsToolBar->SetBorder(new C3DPaneBorder(207));

    CBetterString title(kPaletteTexts, kAutoFocusTitle);
    Str255 text;
    title.GetPStr(text);
    itsAutoFocusButton = new CButton(80, 20, 6, 131, text, true, 8, main, this);
    itsAutoFocusButton->SetClickCmd(base + 40);
    if (!ApplicationPlugIn(MAutoFocusHelper::kAcquisitionManager))
        itsAutoFocusButton->Disable();

    itsNameStrip = new CColourTextPane(main, this, short(w - 1), kStripHeight, 0, short(h - 16), sizFIXEDSTICKY,
        sizFIXEDSTICKY, false);
    itsNameStrip->SetBorder(new C3DPaneBorder(2));
    itsNameStrip->SetIndent(4, 0);

    const short keyLeft = gImportFlags.aquaMenuLayout ? 149 : 146;
    auto* up = new CIconKey(main, this, keyLeft, 26, kUpIcon, kUpPressedIcon, false);
    up->SetClickCmd(kStepUp);
    auto* down = new CIconKey(main, this, keyLeft, 130, kDownIcon, kDownPressedIcon, false);
    down->SetClickCmd(kStepDown);
}

void CMicrofocusPalette::AddDeviceNamesToMenu(short menuID)
{
    MenuHandle menu = itsMenuBar ? itsMenuBar->GetRealMenu(menuID) : nullptr;
    if (!menu)
        return;
    CMicrofocusAutoModule* manager = Manager();
    for (long n = 1; n <= manager->CountMFDevices(); ++n) {
        // AppendMenu reads characters such as ; and ( as instructions, so a plain dummy is
        // appended and the real name set with SetMenuItemText, which takes it literally.
        const unsigned char placeholder[] = { 3, 'x', 'x', 'x' };
        AppendMenu(menu, placeholder);
        Str255 name;
        manager->GetMFDeviceName(n, name);
        SetMenuItemText(menu, short(CountMenuItems(menu)), name);
    }
}

void CMicrofocusPalette::UpdateMenus()
{
    CPIPalette::UpdateMenus();
    MenuHandle menu = itsMenuBar ? itsMenuBar->GetRealMenu(kDeviceMenu) : nullptr;
    if (!menu)
        return;
    const long current = Manager()->GetCurrentDeviceIndex();
    // Item 1 stands for no device and the names begin at item 3, so device 2 is item 4;
    // DoMenuCommand subtracts the same 2.
    const short marked = short(current > 0 ? current + 2 : 1);
    for (short item = 1; item <= short(CountMenuItems(menu)); ++item)
        SetItemMark(menu, item, item == marked ? CharParameter(checkMark) : CharParameter(noMark));
}

void CMicrofocusPalette::Idle()
{
    // The range has then stood for 120 ticks, about two seconds; the report clears the flag by way
    // of kPositionChanged.
    if (itsTemporaryDisplay && TickCount() - itsTemporaryStart > kRangeTicks)
        Manager()->DoMFCommand(CMicrofocusAutoModule::kReportPosition);
}

double CMicrofocusPalette::DoOtherStepSizeDialog(double step)
{
    CMicrofocusAutoModule* manager = Manager();
    CPlugLoader own(manager);
    double entered = 0;
    if (!COtherStepsDlgDirector::AskValue(
            kStepDialog, manager->GetPlugIn(), manager->GetClassRegistry(), step * kMicrons, &entered))
        return step;
    // The dialog works in micrometres. An entry below 0.01 is raised to 0.01, so the step cannot
    // become zero or negative here.
    return std::max(entered, kSteps.front()) / kMicrons;
}

double CMicrofocusPalette::SliderStep(short value)
{
    if (value == 0)
        return 0.0;
    // Grows with the square of the deflection: 40 gives 1.6 - 0.5 = 1.1 micrometres. Up to 22 the
    // result is negative (0.484 - 0.5) and the smallest step of 0.01 is used. Negative values give
    // the same sizes downwards; 0 is dealt with above, as it would otherwise step down by 0.01.
    const double s = double(value) * double(value) * 0.001 - 0.5;
    const double step = s < 0 ? 0.01 : s;
    return (value > 0 ? step : -step) / kMicrons;
}

short CMicrofocusPalette::StepItem(double microns)
{
    for (size_t n = 0; n < kSteps.size(); ++n) {
        // The step has been converted to metres and back, so it is compared with a tolerance. The
        // default of 0.0000001 m is 0.1 and gives item 3; a size not in the list gives the item
        // for other steps.
        if (std::fabs(kSteps[n] - microns) < 1e-9)
            return short(n + 1);
    }
    return kOtherStepItem;
}

void CMicrofocusPalette::ShowRange()
{
    CMicrofocusAutoModule* manager = Manager();
    // Without a device the manager sends no position report, so nothing would end the temporary
    // display.
    if (manager->GetCurrentDeviceIndex() < 1)
        return;
    itsDisplay->SetBackgroundColour(kOrangeBacklight);
    itsDisplay->SetValue(ReadOutUnits(manager->GetMFRange()));
    itsTemporaryDisplay = true;
    itsTemporaryStart = TickCount();
}

void CMicrofocusPalette::TrackTick()
{
    const UInt32 start = TickCount();
    Manager()->StepFocusPosition(SliderStep(itsSlider->GetValue()));
    // The step may have redrawn the read-out, so the slider is prepared for drawing again before
    // its tracking goes on.
    CView::ForceNextPrepare();
    itsSlider->Prepare(true);
    const UInt32 passed = TickCount() - start;
    // Evens out the pace: a step that took 1 tick sleeps 2 more, one that took 3 or longer does
    // not sleep.
    if (passed <= kTickPause)
        CThread::SleepTicks(long(kTickPause + 1 - passed));
}

void CMicrofocusPalette::DoMenuCommand(short menu, short item)
{
    CMicrofocusAutoModule* manager = Manager();
    if (menu == kDeviceMenu) {
        if (item == 1)
            manager->SetMFDeviceByID(CMicrofocusAutoModule::kNoDevice);
        else
            manager->SetMFDeviceByIndex(item - 2);
        return;
    }
    if (menu >= kTopMenu && menu <= kZeroMenu) {
        // The row is the menu and the column the item; 0 marks an item without a command, such as
        // item 4. Item 3 of the last row gives 15033, which clears the zero offset.
        static constexpr long kCommands[3][6] = { { 15001, 15002, 15022, 0, 0, 0 }, { 15003, 15004, 15023, 0, 0, 0 },
            { 15005, 15006, 15033, 0, 15007, 15024 } };
        if (item >= 1 && item <= 6 && kCommands[menu - kTopMenu][item - 1] != 0)
            manager->DoMFCommand(kCommands[menu - kTopMenu][item - 1]);
        return;
    }
    if (menu == kStepMenu) {
        // Items 1 to 8 pick from kSteps, so item 2 sets 0.05 micrometre; item 10 asks for a value
        // and item 9 does nothing.
        if (item >= 1 && item <= short(kSteps.size()))
            manager->SetStepSize(kSteps[size_t(item - 1)] / kMicrons);
        else if (item == kOtherStepItem)
            manager->SetStepSize(DoOtherStepSizeDialog(manager->GetStepSize()));
        return;
    }
    if (menu >= kFirstPresetMenu && menu < kFirstPresetMenu + 5) {
        const short preset = short(menu - kFirstPresetMenu + 1);
        if (item == 1)
            manager->GoToPresetPosition(preset);
        else if (item == 2)
            manager->RecordPresetPosition(preset);
    }
}

void CMicrofocusPalette::DoCommand(long command)
{
    command = ResourceMenuCommand(*itsToolBar, command, kButtonMenus);
    if (command < 0) {
        // A negated menu choice, with the menu in the high word and the item in the low: -327683
        // is menu 5, item 3.
        const long chosen = -command;
        DoMenuCommand(short(chosen >> 16), short(chosen & 0xFFFF));
        return;
    }
    CMicrofocusAutoModule* manager = Manager();
    // The commands of the auto-focus button and the slider are positive too, but DoMFCommand has
    // no case for them, so they must be caught before the general branch.
    if (command == manager->GetResBase() + 40) {
        manager->DoMFCommand(CMicrofocusAutoModule::kAutoFocus);
    } else if (command == kRangeCommand) {
        ShowRange();
    } else if (command == CFocusTrack::kTrackCommand) {
        TrackTick();
    } else if (command > 0) {
        if (!(itsToolBar->GetCmdModifiers() & kRepeatBit))
            manager->DoMFCommand(command);
    } else {
        CPIPalette::DoCommand(command);
    }
}

void CMicrofocusPalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    CMicrofocusAutoModule* manager = Manager();
    if (provider != manager) {
        CPIPalette::ProviderChanged(provider, reason, info);
        return;
    }
    switch (reason) {
    case CMicrofocusAutoModule::kDeviceChanged: {
        const long index = info ? *static_cast<long*>(info) : 0;
        if (index >= 1) {
            Str255 name;
            manager->GetMFDeviceName(index, name);
            itsNameStrip->SetText(CBetterString(name), kTruncateAtEnd, true);
        } else {
            CPlugLoader own(manager);
            itsNameStrip->SetText(CBetterString(short(manager->GetResBase()), kNoDeviceText), kTruncateAtEnd, true);
            itsDisplay->SetDisplay(kAllDashes);
        }
        break;
    }
    case CMicrofocusAutoModule::kPositionChanged:
        // Any position report ends the range display, whether Idle asked for it or a move caused
        // it.
        if (itsTemporaryDisplay) {
            itsTemporaryDisplay = false;
            itsDisplay->SetBackgroundColour(kGreyBacklight);
        }
        itsDisplay->SetValue(ReadOutUnits(*static_cast<double*>(info)));
        break;
    case CMicrofocusAutoModule::kTopChanged:
        // The manager sends the absolute top, but the read-out is relative to the zero: 0.002 with
        // a zero of 0.0005 gives 0.0015, or 150000 units.
        itsDisplay->SetUpperLimit(ReadOutUnits(*static_cast<double*>(info) - manager->GetZeroOffset()));
        itsDisplay->Refresh();
        break;
    case CMicrofocusAutoModule::kBottomChanged:
        itsDisplay->SetLowerLimit(ReadOutUnits(*static_cast<double*>(info) - manager->GetZeroOffset()));
        itsDisplay->Refresh();
        break;
    case CMicrofocusAutoModule::kZeroChanged:
        // Positions arrive with the zero already subtracted, so the display's own offset stays 0.
        itsDisplay->SetZOffset(0);
        itsDisplay->Refresh();
        break;
    case CMicrofocusAutoModule::kReady:
        SetButtonMenuItem(*itsToolBar, kStepButton, StepItem(manager->GetStepSize() * kMicrons));
        break;
    default:
        break;
    }
}
