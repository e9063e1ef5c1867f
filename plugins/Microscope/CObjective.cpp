/*
 * Shows the current stand's turret as a scrolling bar of objective buttons, a picture of the place
 * in use with its two neighbours, a position readout, and buttons for stepping and automatic
 * lowering. Notices from the stand and the module arrive in ProviderChanged and are copied to the
 * controls, while clicks arrive in DoCommand and are passed to the stand. Both directions share
 * itsUpdating, which keeps a control that is being set from the stand from sending a command back.
 * Places are numbered from 1, and itsPositionCount, set by SetObjectiveCount, limits which of them
 * can be chosen. IObjective has to build the panes before the other methods are used.
 */
#include "CObjective.h"

#include "CMicroscopeModule.h"
#include "CObjectivePane.h"
#include "controls/CColourPane.h"
#include "controls/CColourTextPane.h"
#include "controls/CToolBarPane.h"
#include "controls/PopOutMenus.h"
#include "documents/CCalibrationOverlay.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/widgets/CNewIconButton.h"
#include "shared/widgets/CNewIconPane.h"
#include "views/C3DPaneBorder.h"
#include "views/CPanorama.h"
#include "views/RedrawPane.h"

#include <algorithm>
#include <memory>

using microscope::gRB;

namespace {

// Offsets, not whole resource numbers: gRB is added wherever one is used.
enum : short {
    kToolBar = 1,
    kNextIcon = 53,
    kNextPressedIcon = 54,
    kPreviousIcon = 55,
    kPreviousPressedIcon = 56,
    kLoweringIcon = 61,
    kLoweringOnIcon = 62,
    kDecorationIcon = 63,
    kScrollRightIcon = 74,
    kScrollRightPressedIcon = 75,
    kScrollLeftIcon = 76,
    kScrollLeftPressedIcon = 77
};
enum : long { kBorderFlags = 207, kBackgroundID = 'OBBV' };
constexpr SizingOption kSticky = sizFIXEDSTICKY;
constexpr RGBColor kBarColour { 0xCCCC, 0xCCCC, 0xCCCC };

// The resources of the plug-in, current while the section draws its tool bar.
std::unique_ptr<CPlugLoader> OwnResources()
{
    // The caller keeps the result in a local for as long as it needs the resources. Without a
    // module it is null, and drawing goes on with the resources already current.
    return gModule ? std::make_unique<CPlugLoader>(gModule) : nullptr;
}

// A push button whose icon changes while pressed.
CNewIconButton* PushButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h, short v,
    short icon, short pressedIcon, long command)
{
    auto* button = new CNewIconButton(enclosure, supervisor, width, height, h, v, kSticky, kSticky,
        CIconButton::kPlainButton, 0, 0, short(gRB + icon), short(gRB + pressedIcon), short(gRB + icon),
        short(gRB + pressedIcon));
    button->SetClickCmd(command);
    return button;
}

} // namespace

// Types are the command numbers of the tool bar's buttons. An unlisted type, including the 0 that
// GetObjectiveInfo passes when it finds no button, gives black and no lens; 8012 gives { 0xDDDD,
// 0, 0 } and a lens. Either result pointer may be null.
void ObjectiveColour(long type, RGBColor* colour, bool* lens)
{
    RGBColor c { 0, 0, 0 };
    bool hasLens = true;
    switch (type) {
    case 8010:
        c = { 0xCCCC, 0x9999, 0x6666 };
        break;
    case 8011:
    case 8012:
        c = { 0xDDDD, 0, 0 };
        break;
    case 8013:
    case 8015:
    case 8020:
        c = { 0xFFFF, 0xFFFF, 0xFFFF };
        break;
    case 8014:
        c = { 0xFFFF, 0xFFFF, 0 };
        break;
    case 8016:
    case 8017:
        c = { 0x3333, 0x9999, 0x6666 };
        break;
    case 8018:
        c = { 0xCCCC, 0xCCCC, 0xFFFF };
        break;
    case 8019:
        c = { 0, 0x9999, 0xFFFF };
        break;
    default:
        hasLens = false;
        break;
    }
    if (colour)
        *colour = c;
    if (lens)
        *lens = hasLens;
}

CObjective::CObjective(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    // Makes the module's notices, among them the choice of another stand, reach ProviderChanged.
    if (gModule)
        DependUpon(gModule);
}

// The order matters: the tool bar must exist before its buttons are counted, the scroll arrows
// before SetObjectiveCount sets their state, and the picture before the controls placed around it.
// Copying the stand's state comes last because it touches nearly all of these.
void CObjective::IObjective()
{
    auto* bar = itsBar = new CPane(this, this, 154, 20, 0, 8, kSticky, kSticky);
    bar->CenterWithinEnclosure(true, false);
    bar->SetWantsClicks(true);
    bar->SetBorder(new C3DPaneBorder(kBorderFlags));
    // The bar's 154 are shared out as 12 for the left arrow, 130 for this background and 12 for
    // the right arrow, which therefore starts at 142.
    itsBackground = new CColourPane(bar, bar, 130, 20, 0, 0, kSticky, kSticky, false);
    itsBackground->CenterWithinEnclosure(true, false);
    itsBackground->SetWantsClicks(true);
    itsBackground->SetID(kBackgroundID);
    itsBackground->SetColour(&kBarColour);
    itsPanorama = new CPanorama(itsBackground, itsBackground, 208, 20, 0, 0, sizELASTIC, sizELASTIC);
    itsPanorama->SetWantsClicks(true);
    {
        auto own = OwnResources();
        itsToolBar = new CToolBarPane(itsPanorama, this, short(gRB + kToolBar));
    }
    // As a dependent of the tool bar, the section hears when a button's type is changed and can
    // write the types to the stand.
    itsToolBar->AddDependent(this);
    // One horizontal unit of the panorama becomes one button, so scroll positions can be compared
    // directly with place numbers and itsScrollRange.
    if (ButtonCount() > 0)
        itsPanorama->SetScales(ButtonWidth(), 1);
    itsScrollLeft = PushButton(bar, bar, 12, 20, 0, 0, kScrollLeftIcon, kScrollLeftPressedIcon, kScrollLeftCommand);
    itsScrollRight
        = PushButton(bar, bar, 12, 20, 142, 0, kScrollRightIcon, kScrollRightPressedIcon, kScrollRightCommand);
    if (ButtonCount() > 0) {
        // Without a stand, all buttons of the tool bar count as places.
        CMicroscope* stand = CurrentStand();
        SetObjectiveCount(short(stand ? stand->GetObjCount() : ButtonCount()));
    }
    itsPicture = new CObjectivePane(this, this, 64, 31, 51, 41, kSticky, kSticky);
    itsPicture->CenterWithinEnclosure(true, false);
    itsPicture->SetWantsClicks(true);
    LongRect pictureFrame;
    itsPicture->GetFrame(&pictureFrame);
    // A LongPt is filled with the vertical value first, so the frame's top precedes its left edge;
    // swapping them would spoil the h read below.
    LongPt pictureAt { pictureFrame.top, pictureFrame.left };
    itsPicture->FrameToEncl(&pictureAt);
    const short pictureH = short(pictureAt.h);
    const short pictureWidth = short(pictureFrame.right - pictureFrame.left);
    itsPrevious = PushButton(
        this, this, 17, 17, short(pictureH - 23), 45, kPreviousIcon, kPreviousPressedIcon, kPreviousCommand);
    itsNext = PushButton(
        this, this, 17, 17, short(pictureH + pictureWidth + 6), 45, kNextIcon, kNextPressedIcon, kNextCommand);
    itsDecoration
        = new CNewIconPane(this, this, 32, 9, 69, 32, kSticky, kSticky, short(gRB + kDecorationIcon), true);
    LongRect interior;
    itsPicture->GetInterior(&interior);
    // The left edge is half the interior width less half of the button's 20, which centres it
    // across. Its top lies 16 above the middle, so the button's centre ends up 6 above the middle.
    itsLowering = new CNewIconButton(itsPicture, this, 20, 20,
        short((interior.right - interior.left) / 2 - 10), short((interior.bottom - interior.top) / 2 - 16), kSticky,
        kSticky, CIconButton::kToggleButton, 1, 0, short(gRB + kLoweringIcon), short(gRB + kLoweringIcon),
        short(gRB + kLoweringOnIcon), short(gRB + kLoweringOnIcon));
    // Each command names the wanted state, so DoCommand need not ask the button for its value.
    itsLowering->SetClickCmd(kLoweringOffCommand);
    itsLowering->SetAuxClickCmd(kLoweringOnCommand);
    itsReadout = new CColourTextPane(this, this, 13, 13, 150, 47, kSticky, kSticky, false);
    itsReadout->SetBorder(new C3DPaneBorder(kBorderFlags));
    itsReadout->SetAlign(1);
    itsReadout->SetColour(&LCD_GRAYBACKLIGHT);
    itsReadout->SetWantsClicks(true);
    PlaceBesideTurret(false);
    if (CMicroscope* stand = CurrentStand())
        DependUpon(stand);
    MicroscopeToPalette();
}

// Everything is measured from the picture's left edge in this pane's coordinates, so the picture
// must already be in place. With the picture at 51 and 64 wide, the previous button goes to 28,
// leaving a gap of 6 after its 17, the next button to 121, the decoration to 69 and the readout to
// 150.
void CObjective::PlaceBesideTurret(Boolean redraw)
{
    LongRect frame;
    itsPicture->GetFrame(&frame);
    LongPt at { frame.top, frame.left };
    itsPicture->FrameToEncl(&at);
    const short h = short(at.h);
    const short width = short(frame.right - frame.left);
    itsPrevious->Place(short(h - 23), 45, redraw);
    itsNext->Place(short(h + width + 6), 45, redraw);
    itsDecoration->Place(short(h + 18), 32, redraw);
    itsReadout->Place(short(h + width + 35), 47, redraw);
}

void CObjective::ChangeSize(const Rect* delta, Boolean redraw)
{
    CPane::ChangeSize(delta, redraw);
    // The size can change before IObjective has made the panes. The readout is the last one made,
    // so once it exists the others do too.
    if (!itsPicture || !itsReadout)
        return;
    itsBar->CenterWithinEnclosure(true, false);
    itsPicture->CenterWithinEnclosure(true, false);
    PlaceBesideTurret(redraw);
}

long CObjective::ButtonCount() const
{
    toolSet** set = itsToolBar ? itsToolBar->GetToolSet() : nullptr;
    return set ? (**set).buttonCount : 0;
}

short CObjective::ButtonWidth() const
{
    toolSet** set = itsToolBar ? itsToolBar->GetToolSet() : nullptr;
    return set ? short((**set).buttonRect.right - (**set).buttonRect.left) : 0;
}

// The number of the pressed button, counted from 1; 0 without a tool bar.
long CObjective::CurrentTool() const
{
    return itsToolBar ? itsToolBar->GetCurrentToolID() : 0;
}

void CObjective::DisableToolBar()
{
    itsToolBar->SetEnabled(false);
    itsToolBar->Refresh();
}

// Works out how many buttons fit and how far the bar can scroll. With a background 130 wide and
// buttons of 26, 5 are visible; a count of 7 on a bar with enough buttons gives a scroll range of
// 2 and a panorama of 130, a count of 3 gives no scrolling and a panorama of 78. A count beyond
// the buttons is cut to their number, and a negative one becomes 0.
void CObjective::SetObjectiveCount(short count)
{
    const short w = ButtonWidth();
    // Leaves before the division by the button width, keeping the earlier counts.
    if (ButtonCount() == 0 || w <= 0) {
        ScrollObjBarIntoView();
        return;
    }
    short b = 0, height = 0;
    itsBackground->GetLengths(&b, &height);
    itsVisible = b / w;
    itsPositionCount = std::max<long>(0, std::min<long>(count, ButtonCount()));
    itsScrollRange = std::max<long>(0, itsPositionCount - itsVisible);
    short panoramaWidth = 0;
    itsPanorama->GetLengths(&panoramaWidth, &height);
    const short wanted = short(std::min<long>(w * itsPositionCount, b));
    if (wanted != panoramaWidth) {
        // ChangeSize takes differences, not a new size; only the right edge moves.
        Rect delta { 0, 0, 0, short(wanted - panoramaWidth) };
        itsPanorama->ChangeSize(&delta, true);
    }
    ScrollObjBarIntoView();
}

void CObjective::ScrollObjBarIntoView()
{
    if (!itsPanorama)
        return;
    long h = 0, v = 0;
    itsPanorama->GetFramePosition(&h, &v);
    const long c = CurrentTool();
    LongPt to { 0, 0 };
    // With offset h, the places h + 1 to h + itsVisible are in view. With 5 visible and h at 0,
    // place 7 scrolls to 2 and shows 3 to 7; with h at 3, place 2 scrolls to 1 and becomes the
    // first one shown. A current tool of 0 gives offset 0, not -1.
    if (c > h + itsVisible) {
        to.h = c - itsVisible;
        itsPanorama->ScrollTo(&to, true);
    } else if (c <= h) {
        to.h = std::max<long>(c - 1, 0);
        itsPanorama->ScrollTo(&to, true);
    }
    UpdateObjBarScrollControls();
}

// Has to follow each change of scroll position or range. With a range of 2, offset 0 enables only
// the right arrow, 1 enables both and 2 only the left.
void CObjective::UpdateObjBarScrollControls()
{
    if (!itsScrollLeft || !itsScrollRight)
        return;
    LongPt position;
    itsPanorama->GetPosition(&position);
    if (itsScrollRange == 0) {
        itsScrollLeft->Disable();
        itsScrollRight->Disable();
    } else if (position.h == 0) {
        itsScrollRight->Enable();
        itsScrollLeft->Disable();
    } else {
        itsScrollLeft->Enable();
        itsScrollRight->SetEnabled(position.h < itsScrollRange);
    }
    itsScrollLeft->Refresh();
    itsScrollRight->Refresh();
}

void CObjective::GetObjectiveInfo(long position, RGBColor* colour, unsigned char* lens, long* type)
{
    long found = 0;
    const long n = itsPositionCount;
    toolSet** set = itsToolBar ? itsToolBar->GetToolSet() : nullptr;
    if (n > 0 && set) {
        // The turret is a ring, so positions past either end wrap round. With 6 places, position 0
        // gives a remainder of -1, which becomes 5 and so button 6; position 7 gives 0 and button
        // 1.
        long index = (position - 1) % n;
        if (index < 0)
            index += n;
        if (button** b = GetButton(short(index + 1), (**set).buttons))
            found = (**b).command;
    }
    bool hasLens = false;
    ObjectiveColour(found, colour, &hasLens);
    if (lens)
        *lens = hasLens ? 1 : 0;
    if (type)
        *type = found;
}

// Gives a place its type by swapping its button with the one in its pop-out menu that carries the
// type as command. If the menu has no such button, the place keeps its type. A position without a
// button is a failure.
void CObjective::SetObjectiveInfo(long position, long type)
{
    // Holds back type commands while the button is exchanged. The guard also runs on the early
    // returns and on exceptions, but it clears the flag and does not restore an earlier value, so
    // a caller that has set the flag itself cannot count on it afterwards.
    itsUpdating = true;
    ScopeGuard done([this] { itsUpdating = false; });
    toolSet** set = itsToolBar ? itsToolBar->GetToolSet() : nullptr;
    button** b = set ? GetButton(short(position), (**set).buttons) : nullptr;
    if (!b)
        Failure(memFullErr, 0);
    // Both flags are needed for a button with a pop-out menu to swap with; a button that already
    // has the type is left alone.
    const unsigned char popOut = kButtonHasMenu | kButtonPopOutMenu;
    if (((**b).flags & popOut) != popOut || (**b).command == type)
        return;
    POMenuInfo** list = (**b).popOut;
    // The list has no count here: the loop ends at the first number for which GetButton finds
    // nothing.
    for (short n = 1; list && GetButton(n, (**list).buttons); ++n) {
        if (GetPopOutButtonCmd(list, n) == type) {
            auto own = OwnResources();
            itsToolBar->Prepare(true);
            SwapToolButtons(list, n, true);
            return;
        }
    }
}

// SetObjectiveCount must have run for this stand, since itsPositionCount limits the places that
// are read.
void CObjective::GetObjectiveSetFromMicroscope()
{
    if (CMicroscope* stand = CurrentStand()) {
        // A turret with more places than the bar has buttons shows its first places.
        const long count = std::min<long>(stand->GetObjCount(), itsPositionCount);
        for (long position = count; position >= 1; --position)
            SetObjectiveInfo(position, stand->GetObjectiveType(position));
    }
    UpdateObjectiveDisplay();
}

// Only the places the bar shows: those beyond it keep the types the stand has.
void CObjective::PutObjectiveSetToMicroscope()
{
    CMicroscope* stand = CurrentStand();
    // Without a stand the count is 0, so the loop that uses the stand is not entered.
    const long count = stand ? std::min<long>(stand->GetObjCount(), itsPositionCount) : 0;
    for (long position = count; position >= 1; --position) {
        long type = 0;
        GetObjectiveInfo(position, nullptr, nullptr, &type);
        stand->SetObjectiveType(position, type);
    }
}

// Presses the button of a place and then sends its command as a click would, so this also moves
// the turret unless itsUpdating is set. A place out of range or already current is ignored, which
// also ends the exchange of calls with DoCommand.
void CObjective::SelectObjectivePosition(long position)
{
    if (position <= 0 || position > itsPositionCount || position == CurrentTool())
        return;
    long command = 0;
    {
        auto own = OwnResources();
        toolSet** set = itsToolBar->GetToolSet();
        button** chosen = set ? GetButton(short(position), (**set).buttons) : nullptr;
        if (!chosen)
            Failure(memFullErr, 0);
        // Prepared before the drawing calls below, which draw the buttons directly and not through
        // an update of the pane.
        itsToolBar->Prepare(true);
        if (button** current = GetButton((**set).currentTool, (**set).buttons)) {
            (**current).state = kButtonUp;
            DrawTSButton(set, current, IsActive());
        }
        (**set).currentTool = short(position);
        (**chosen).state = kButtonPressed;
        DrawTSButton(set, chosen, IsActive());
        command = (**chosen).command;
    }
    // By now currentTool holds the new place, which DoCommand reads to learn the position. The
    // plug-in's resources were released at the end of the block above.
    DoCommand(command);
    ScrollObjBarIntoView();
}

void CObjective::SelectNextObjective()
{
    const long n = itsPositionCount;
    if (n == 0)
        return;
    long c = CurrentTool();
    if (c < 0)
        c += n;
    // The current place, counted from 1, is also the next one counted from 0. With 6 places, 3
    // leads to 4 and 6 wraps to 1.
    SelectObjectivePosition(c % n + 1);
}

void CObjective::SelectPreviousObjective()
{
    const long n = itsPositionCount;
    if (n == 0)
        return;
    // Taking off 2 gives the previous place counted from 0. With 6 places, 4 gives 2 and so place
    // 3; 1 gives -1, which becomes 5 and so place 6.
    long c = CurrentTool() - 2;
    if (c < 0)
        c += n;
    SelectObjectivePosition(c % n + 1);
}

// The count is set first because it limits the types read next. The methods called after it ask
// CurrentStand and not the parameter, so the module must have made this stand current already.
// Null only switches the section off and leaves its last contents.
void CObjective::MicSelected(CMicroscope* microscope)
{
    if (!microscope) {
        Disable();
        DisableToolBar();
        return;
    }
    SetObjectiveCount(short(microscope->GetObjCount()));
    GetObjectiveSetFromMicroscope();
    Enable();
    MicroscopeToPalette();
}

void CObjective::UpdateObjectiveDisplay()
{
    CMicroscope* stand = CurrentStand();
    if (!stand)
        return;
    const long p = stand->GetObjPosition();
    RGBColor colours[3];
    unsigned char lenses[3];
    // Gathers the places before, at and after the current one. GetObjectiveInfo wraps at the ends,
    // so place 1 of 6 is shown between 6 and 1's other neighbour, 2.
    for (int n = 0; n < 3; ++n)
        GetObjectiveInfo(p - 1 + n, &colours[n], &lenses[n], nullptr);
    itsPicture->SetColours(colours[0], colours[1], colours[2]);
    itsPicture->SetLenses(lenses[0], lenses[1], lenses[2]);
    RedrawPane(itsPicture);
    itsReadout->SetText(CBetterString(p), kNoTruncation, true);
}

void CObjective::MicroscopeToPalette()
{
    CMicroscope* stand = CurrentStand();
    if (!stand)
        return;
    // Selecting a button below ends in DoCommand; with the flag set, the position just read from
    // the stand is not sent back as a move.
    itsUpdating = true;
    ScopeGuard done([this] { itsUpdating = false; });
    const UInt32 capabilities = stand->GetCapabilities();
    bool showsTurret = true;
    // The first flag wins if both are set. With only the coded nosepiece the bar follows the
    // turret but the step buttons stay off, and with neither flag the whole bar is switched off
    // and the picture is not updated.
    if (capabilities & kMicroscopeHasNosepiece) {
        itsPanorama->Enable();
        itsPrevious->Enable();
        itsNext->Enable();
    } else if (capabilities & kMicroscopeHasCodedNosepiece) {
        itsPanorama->Enable();
        itsPrevious->Disable();
        itsNext->Disable();
    } else {
        for (CPane* pane : { static_cast<CPane*>(itsPanorama), static_cast<CPane*>(itsPrevious),
                 static_cast<CPane*>(itsNext), static_cast<CPane*>(itsScrollLeft),
                 static_cast<CPane*>(itsScrollRight) })
            pane->Disable();
        DisableToolBar();
        showsTurret = false;
    }
    if (showsTurret) {
        itsToolBar->SetEnabled(true);
        itsToolBar->SetWantsClicks(true);
        if (stand->GetObjPosition() != CurrentTool())
            SelectObjectivePosition(stand->GetObjPosition());
        UpdateObjectiveDisplay();
        // Also sets the scroll arrows again, which a stand without either nosepiece flag had
        // disabled.
        ScrollObjBarIntoView();
        itsToolBar->Refresh();
    }
    if (capabilities & kMicroscopeHasAutoLowering) {
        itsLowering->Enable();
        itsLowering->SetValue(stand->AutoLoweringEnabled() ? 1 : 0);
    } else {
        itsLowering->Disable();
    }
}

void CObjective::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kObjectiveChanged:
    case kAutoLoweringChanged:
    case kCapabilitiesChanged:
        MicroscopeToPalette();
        break;
    // The new count comes as a pointer to a short; a notice without it is ignored.
    case kObjectiveCountChanged:
        if (info)
            SetObjectiveCount(*static_cast<short*>(info));
        break;
    case kToolChange:
    case kToolMenuChange:
        // Only changes in this section's own bar are written to the stand.
        if (provider == itsToolBar)
            PutObjectiveSetToMicroscope();
        break;
    case CMicroscopeModule::kChangeSelected:
        MicSelected(static_cast<CMicroscope*>(info));
        break;
    default:
        break;
    }
}

void CObjective::DoCommand(long command)
{
    CMicroscope* stand = CurrentStand();
    // The command is the objective's type, which several places may share, so the position is
    // taken from the pressed button and not from the command.
    if (command >= kFirstTypeCommand && command <= kLastTypeCommand) {
        if (itsUpdating || !stand)
            return;
        // A stand that cannot be moved from here gets the button put back to its real position.
        // That selection sends a command in turn, but the positions then agree and it stops.
        if (stand->GetCapabilities() & kMicroscopeHasNosepiece)
            stand->SetObjPosition(CurrentTool(), true);
        else if (stand->GetObjPosition() != CurrentTool())
            SelectObjectivePosition(stand->GetObjPosition());
        return;
    }
    switch (command) {
    case kNextCommand:
        SelectNextObjective();
        break;
    case kPreviousCommand:
        SelectPreviousObjective();
        break;
    case kScrollRightCommand: {
        LongPt position;
        itsPanorama->GetPosition(&position);
        // The offset may reach itsScrollRange but not pass it, or empty space would show after the
        // last place.
        if (ButtonCount() > 0 && position.h < itsScrollRange)
            itsPanorama->Scroll(1, 0, true);
        UpdateObjBarScrollControls();
        break;
    }
    case kScrollLeftCommand: {
        LongPt position;
        itsPanorama->GetPosition(&position);
        if (position.h >= 1)
            itsPanorama->Scroll(-1, 0, true);
        UpdateObjBarScrollControls();
        break;
    }
    case kLoweringOnCommand:
    case kLoweringOffCommand:
        // Ignored while MicroscopeToPalette sets the button from the stand's own state.
        if (!itsUpdating && stand)
            stand->SetAutoLowering(command == kLoweringOnCommand, true);
        break;
    default:
        CPane::DoCommand(command);
        break;
    }
}
