/*
 * Builds the panes of a stage-control palette, carries the user's actions from them to the shared
 * gStageModule, and brings stage changes back to the panes. Menu choices arrive in DoCommand,
 * joystick moves and button clicks in ProviderChanged, and both lead to calls on the module. In
 * the other direction UpdateXYPosition, SetDeviceList and the module's limit and area broadcasts
 * refresh the read-out, the device menu and the map. gStageModule can be null, so it is tested
 * before each use. InitXYStagePalette must have made the panes first, because the other methods
 * use the pane pointers untested.
 */
#include "CXYStagePalette.h"

#include "CJoystickPane.h"
#include "CXYInfoPane.h"
#include "CXYMapPane.h"
#include "CXYStageAutoModule.h"
#include "controls/CClickIconPane.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CThread.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"
#include "views/C3DPaneBorder.h"
#include "views/CPaneBorder.h"

#include <algorithm>
#include <cmath>

namespace {

// The map is 176 - 16 = 160 pixels wide and starts at kMapH = 8, which leaves 8 pixels free on
// both sides.
constexpr short kPaletteWidth = 176, kMapInset = 16;
enum : short { kMenuBarHeight = 16, kBorderFlags = 8, kPaneBorderFlags = 207 };
enum : short { kJoystickH = 8, kJoystickV = 110, kMapHeight = 74, kMapH = 8, kMapV = 24 };
enum : short { kReadoutWidth = 73, kReadoutHeight = 36, kReadoutH = 88, kReadoutV = 113, kButtonH = 87, kButtonV = 158 };
enum : short { kOptionsMenu = 11707, kFirstDeviceItem = 3 };
enum : CharParameter { kCurrentMark = 0xC3 };

// Separator items keep their meaning; every other text is shown as it is.
void AppendItem(MenuHandle menu, const CBetterString& text)
{
    Str255 item;
    text.GetPStr(item);
    if (item[0] == 1 && item[1] == '-') {
        AppendMenu(menu, item);
        return;
    }
    // AppendMenu reads characters such as ';', '(' and '/' as item separators or attributes, so a
    // device name holding one would be split or altered. A harmless one-letter item is appended
    // instead and then, being the last, renamed by its number with SetMenuItemText, which takes
    // the text literally.
    const unsigned char placeholder[] = { 1, 'x' };
    AppendMenu(menu, placeholder);
    SetMenuItemText(menu, short(CountMenuItems(menu)), item);
}

} // namespace

CXYStagePalette::CXYStagePalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
    // A virtual call made during construction runs this class's version, even when the object
    // belongs to a derived class.
    InitXYStagePalette();
}

CXYStagePalette::~CXYStagePalette()
{
    // The module is told only while it still holds this palette; if another has taken its place,
    // that registration is left alone.
    if (gStageModule && gStageModule->GetPalette() == this)
        gStageModule->ForgetPalette();
}

void CXYStagePalette::InitXYStagePalette()
{
    const short base = GetModule()->GetResBase();
    CPlugLoader own(GetModule());
    SetIcon(base);
    CPane* main = GetMainPane();

    itsMenuBar = new CMiniMBarPane(main, this, kPaletteWidth, kMenuBarHeight, 0, 0, base, true);
    itsMenuBar->SetBorder(new CPaneBorder(kBorderFlags));
    itsMenuBar->SetDimOption(kPositionsMenu, dimNONE);
    itsMenuBar->SetDimOption(kDevicesMenu, dimNONE);
    itsMenuBar->SetUnchecking(kDevicesMenu, true);
    itsMenuBar->SetUnchecking(kOptionsMenu, true);

    // The joystick and the button tell their supervisor, this palette, what they broadcast.
    itsJoystick = new CJoystickPane(main, this, kJoystickH, kJoystickV, base);

    itsMapPane = new CXYMapPane(main, this, short(kPaletteWidth - kMapInset), kMapHeight, kMapH, kMapV, sizELASTIC,
        sizELASTIC);
    itsMapPane->SetBorder(new C3DPaneBorder(kPaneBorderFlags));
    // The travel range and the working area are loaded before the first redraw. Later changes to
    // either come through ProviderChanged, which takes the new value and redraws in the same
    // order.
    itsMapPane->TakeTravelRange();
    itsMapPane->TakeWorkingArea();
    itsMapPane->SetShowPath(false);
    itsMapPane->Redraw();

    itsInfoPane = new CXYInfoPane(main, this, kReadoutWidth, kReadoutHeight, kReadoutH, kReadoutV);
    itsInfoPane->SetWantsClicks(true);
    itsInfoPane->SetBorder(new C3DPaneBorder(kPaneBorderFlags));

    itsAddPointIcon = new CClickIconPane(main, this, kButtonH, kButtonV, sizFIXEDSTICKY, sizFIXEDSTICKY, kAddPointIcon, 0);
    itsAddPointIcon->tracks = true;
    itsAddPointIcon->SetEnabled(true);
    itsAddPointIcon->SetValue(false, false);

    // Registered last because ProviderChanged uses itsMapPane without a test, so the map has to
    // exist before the module's broadcasts can arrive.
    DependUpon(GetModule());
}

void CXYStagePalette::UpdateXYPosition()
{
    if (!gStageModule)
        return;
    double x = 0, y = 0;
    // The two panes work in different coordinates: the read-out takes the calibrated location as
    // doubles, the map the absolute location as an XYStagePoint.
    gStageModule->GetCalibratedLocation(&x, &y);
    itsInfoPane->SetXY(x, y, true);
    XYStagePoint position;
    gStageModule->GetAbsoluteLocation(&position);
    itsMapPane->UpdateCursorPosition(&position);
}

void CXYStagePalette::RefreshView()
{
    itsMapPane->Redraw();
}

void CXYStagePalette::SetDeviceList(CPtrArray<CStageDevice>* devices)
{
    MenuHandle menu = itsMenuBar->GetRealMenu(kDevicesMenu);
    if (!menu)
        return;
    CPlugLoader own(GetModule());
    // Items renumber after each deletion, so removing item 1 until none is left empties the menu.
    while (CountMenuItems(menu) > 0)
        DeleteMenuItem(menu, 1);
    // Items 1 and 2 are the fixed texts, so device n lands on item n + 2: the first on item 3,
    // kFirstDeviceItem. UpdateMenus and DoCommand rely on this offset. A null list leaves just the
    // two fixed items.
    for (short item = 1; item < kFirstDeviceItem; ++item)
        AppendItem(menu, CBetterString(kDeviceTexts, item));
    for (long n = 1; devices && n <= devices->GetNumItems(); ++n) {
        Str255 name;
        devices->NthItem(n)->GetName(name);
        AppendItem(menu, CBetterString(name));
    }
}

void CXYStagePalette::UpdateMenus()
{
    itsMenuBar->EnableCmd(kCalibrateCommand);
    itsMenuBar->EnableCmd(kShowWindowCommand);
    if (gStageModule && gStageModule->GetFocusPresent()) {
        itsMenuBar->EnableCmd(kSafeMovesCommand);
        itsMenuBar->CheckMarkCmd(kSafeMovesCommand, gStageModule->GetSafeMoves());
    }
    if (MenuHandle menu = itsMenuBar->GetRealMenu(kDevicesMenu)) {
        const short current = gStageModule ? gStageModule->GetCurrentDeviceIndex() : 0;
        // Turns a device index into its menu item: 0, no device, is item 1; device 1 is item 3 and
        // device 2 is item 4, past the separator. DoCommand holds the inverse, so the two must
        // change together.
        const short marked = current == 0 ? short(1) : short(current + 2);
        // The module's index may lie beyond the items the menu holds at this moment; then nothing
        // is marked.
        if (marked <= CountMenuItems(menu))
            SetItemMark(menu, marked, kCurrentMark);
    }
    if (MenuHandle menu = itsMenuBar->GetRealMenu(kPositionsMenu); menu && gStageModule)
        gStageModule->BuildMenuOfAvailablePositions(menu, true);
    CPIPalette::UpdateMenus();
}

void CXYStagePalette::DoCommand(long command)
{
    if (!gStageModule) {
        CPIPalette::DoCommand(command);
        return;
    }
    // A choice from a menu without command numbers comes as a negative value with the menu ID in
    // the high word and the item in the low word. Item 3 of menu 11708 is -(11708 * 65536 + 3) =
    // -767295491; negating it and splitting the words gives 11708 and 3 back. Negative values from
    // other menus match no case below and go to the base class.
    if (command < 0) {
        const short menu = short((-command) >> 16);
        const short item = short((-command) & 0xFFFF);
        if (menu == kPositionsMenu) {
            gStageModule->GoToNthListedPosition(item, 0);
            return;
        }
        if (menu == kDevicesMenu) {
            // Item 1 selects index 0, no device; item 3 gives 3 - 2 = 1, the first stage in the
            // list.
            gStageModule->SelectDevice(item == 1 ? short(0) : short(item - 2));
            return;
        }
    }
    switch (command) {
    case kCalibrateCommand:
        gStageModule->Calibrate();
        break;
    case kShowWindowCommand:
        gStageModule->ShowXYWindow();
        break;
    case kSafeMovesCommand:
        gStageModule->SetSafeMoves(!gStageModule->GetSafeMoves());
        break;
    default:
        CPIPalette::DoCommand(command);
        break;
    }
}

void CXYStagePalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CJoystickPane::kJoystickMoved:
        if (info)
            JoystickMoved(*static_cast<long*>(info));
        break;
    case kClickIconClicked:
        // The reason code alone does not say which icon was clicked, so the sender is compared as
        // well.
        if (provider == itsAddPointIcon && gStageModule)
            gStageModule->AddPointHere();
        break;
    case CXYStageAutoModule::kStageLimitsChanged:
        itsMapPane->TakeTravelRange();
        itsMapPane->Redraw();
        break;
    case CXYStageAutoModule::kWorkingAreaChanged:
        itsMapPane->TakeWorkingArea();
        itsMapPane->Redraw();
        break;
    default:
        CPIPalette::ProviderChanged(provider, reason, info);
        break;
    }
}

// The speed grows with the square of the displacement and, while the knob is held at least 6 pixels out, by one
// more step every third of a second up to ten times; a knob back near the centre resets the acceleration.
void CXYStagePalette::JoystickMoved(long displacement)
{
    // Both values last between calls and, being static, are shared by all instances: ta is the
    // acceleration step, from 1 to 10, and tb the tick count at its last change.
    static short ta = 1;
    static UInt32 tb = 0;
    short h = 0, v = 0;
    CJoystickPane::UnpackDisplacement(displacement, &h, &v);
    // The distance is rounded before it is compared: (4, 4) is 5.66 pixels out, becomes 6 and
    // counts as held out, while (3, 4) is exactly 5 and stays slow.
    const long d = std::lround(std::sqrt(double(h) * h + double(v) * v));
    const UInt32 now = TickCount();
    long factor = 1;
    if (d <= kSlowReach) {
        ta = 1;
        tb = now;
    } else {
        // Multiplying each component by the distance makes the speed quadratic and keeps the
        // direction. At (6, 8) the distance is 10, so step 1 gives (60, 80) and step 2 gives (120,
        // 160); at (3, 4) the factor stays 1 and the velocity is (3, 4).
        factor = d;
        // One call raises the step by one at most, however much time has passed since the last
        // change.
        if (now >= UInt32(tb + kAccelerationTicks)) {
            ta = std::min<short>(short(ta + 1), kMaxAcceleration);
            tb = now;
        }
    }
    if (!gStageModule)
        return;
    gStageModule->SetStageVelocity(factor * h * ta, factor * v * ta, 1);
    gStageModule->Idle();
    CThread::Yield(0);
}
