/*
 * Gives a window the behaviour of a dialog: buttons found by command, keys that press them, Tab
 * movement between fields, validation before closing and a panorama that follows the focus.
 * DoKeyDown sends Tab to DoTab, which asks FindGophers for the neighbours of the current gopher,
 * and passes keys it has no use for to CWindow. MakePanorama sets itsPanorama and scrolls, and
 * until it has run ScrollToPane does nothing. ProviderChanged calls ScrollToPane when a pane
 * becomes the gopher.
 */
#include "controls/CDialog.h"

#include "controls/CButton.h"
#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Appearance.h"
#include "views/CAbstractText.h"
#include "views/CDesktop.h"
#include "views/CPaneBorder.h"
#include "views/CPanorama.h"
#include "views/CScrollPane.h"
#include "views/ToolboxUtilities.h"

#include <cstdint>

TCL_DEFINE_CLASS_INFO(CDialog)

namespace {

enum : UInt8 { kEnterChar = 3, kTabChar = 9, kReturnChar = 13 };
enum : UInt8 { kEscapeKeyCode = 53 };
enum : long { kCancelCmd = 101 };
// The dialog background brush, active and inactive alike.
enum : ThemeBrush { kDialogBackgroundBrush = 49 };
constexpr ScriptCode kSystemScript = -1;
// The panorama of the items and its scroll pane.
enum : long { kPanoramaID = 'pano', kScrollPaneID = 'scpn' };
constexpr short kScrollStep = 10;
// Room kept around a field scrolled into view.
constexpr long kScrollMargin = 2;
// 'WIND' template: bounds at 0, procID at 8, close box at 12.
enum { kWindProcID = 8, kWindGoAway = 12, kWindTitle = 18 };

// The position along one direction that shows low ... high within span units, moving as little as it can.
long ScrolledTo(long position, long low, long high, short span)
{
    // With position 0 and span 100, a range of 120 to 140 gives 40; from position 50, a range
    // starting at 10 gives 10. The high end is tested first, so a range longer than the span that
    // runs past the end is lined up by its high end.
    if (high >= position + span)
        return high - span;
    if (position > low)
        return low;
    return position;
}

// Visits a view before its subviews, so the tab order is the order of the view tree. With
// candidates A, B and C and B current, previous ends as A and next as C. A view that is not
// visible cuts off everything inside it.
void View_FindGophers(CView* view, tGopherInfo* info)
{
    if (!view->ReallyVisible())
        return;
    if (view->CanBeGopher()) {
        if (!info->first)
            info->first = view;
        info->last = view;
        if (info->found && !info->next)
            info->next = view;
        // The place of this test matters: next is filled before found is set and previous after
        // it, so the current view becomes neither its own next nor its own previous here.
        if (view == info->current)
            info->found = true;
        if (!info->found)
            info->previous = view;
    }
    for (long n = 1; n <= view->CountSubviews(); ++n)
        View_FindGophers(view->GetNthSubview(n), info);
}

} // namespace

// data is the command number itself carried in a pointer, not an address; FindButton packs it the
// same way.
Boolean View_MatchCmd(CView* view, void* data)
{
    auto* button = dynamic_cast<CButton*>(view);
    return button && button->GetClickCmd() == long(reinterpret_cast<intptr_t>(data));
}

// Does nothing for null or for a view that is not a text, so callers need not check.
void SelectAllText(CView* view)
{
    if (auto* text = dynamic_cast<CAbstractText*>(view))
        text->SelectAll(true);
}

CDialog::CDialog()
    : itsDefaultButton(nullptr)
    , itsPanorama(nullptr)
    , scrolls(false)
{
}

CDialog::CDialog(short windowID, CDirector* supervisor)
    : CWindow(supervisor)
    , itsDefaultButton(nullptr)
    , itsPanorama(nullptr)
    , scrolls(false)
{
    if (supervisor)
        MakeWindowFromTemplate(windowID);
}

CDialog::CDialog(const Rect* bounds, Boolean visible, short procID, Boolean hasGoAway, CDirector* supervisor)
    : CWindow(bounds, visible, procID, false, hasGoAway, supervisor)
    , itsDefaultButton(nullptr)
    , itsPanorama(nullptr)
    , scrolls(false)
{
}

void CDialog::IDialog(short windowID, CDesktop* desktop, CDirector* supervisor)
{
    IWindow(windowID, false, desktop, supervisor);
}

void CDialog::INewDialog(
    const Rect* bounds, Boolean visible, short procID, Boolean hasGoAway, CDesktop* desktop, CDirector* supervisor)
{
    INewWindow(bounds, visible, procID, false, hasGoAway, desktop, supervisor);
}

void CDialog::MakeMacWindow(short windowID)
{
    Handle resource = GetResourceCanFail('WIND', windowID);
    FailIfNoResource(resource);
    const char* bytes = *resource;
    Rect bounds { toolbox::LoadSignedBE16(bytes), toolbox::LoadSignedBE16(bytes + 2),
        toolbox::LoadSignedBE16(bytes + 4), toolbox::LoadSignedBE16(bytes + 6) };
    procID = toolbox::LoadSignedBE16(bytes + kWindProcID);
    MakeNewMacWindow(&bounds, procID, toolbox::LoadSignedBE16(bytes + kWindGoAway) != 0);
    if (GetHandleSize(resource) > kWindTitle) {
        Str255 title;
        // The length is cut to the bytes the resource really has: one of 25 bytes leaves room for
        // 25 - 18 - 1 = 6 characters, whatever its length byte says.
        title[0] = UInt8(std::min<long>(UInt8(bytes[kWindTitle]), GetHandleSize(resource) - kWindTitle - 1));
        std::memcpy(title + 1, bytes + kWindTitle + 1, title[0]);
        SetWTitle(macWindow, title);
    }
    colour = true;
}

// ---- Buttons ---------------------------------------------------------------------------------------------------

CButton* CDialog::FindButton(long command)
{
    // The static cast holds because View_MatchCmd accepts only a CButton. The result is null when
    // no button sends the command.
    return static_cast<CButton*>(MatchView(View_MatchCmd, reinterpret_cast<void*>(intptr_t(command))));
}

void CDialog::SetCmdEnable(long command, Boolean enable)
{
    if (CButton* button = FindButton(command))
        enable ? button->Enable() : button->Disable();
}

void CDialog::SetDefaultCmd(long command)
{
    // Zero stands for no command; without this test the search would match a button whose click
    // command is 0.
    if (command == 0)
        return;
    if (CButton* button = FindButton(command))
        SetDefaultButton(button);
}

// Keeps at most one default button by clearing the old one before setting the new one. Null leaves
// the dialog without a default.
void CDialog::SetDefaultButton(CButton* button)
{
    if (button == itsDefaultButton)
        return;
    if (itsDefaultButton)
        itsDefaultButton->SetDefault(false);
    if (button)
        button->SetDefault(true);
    itsDefaultButton = button;
}

// ---- Keys and focus ----------------------------------------------------------------------------------------------

void CDialog::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    UInt8 ch = UInt8(theChar);
    if (ch == kTabChar) {
        // Shift reverses the direction; without an event the move is forward.
        DoTab(!(event && (event->modifiers & shiftKey)));
        return;
    }
    // With no default button, Return and Enter fall through to the window like ordinary keys.
    if ((ch == kReturnChar || ch == kEnterChar) && itsDefaultButton) {
        itsDefaultButton->SimulateClick();
        return;
    }
    if (keyCode == kEscapeKeyCode || (event && IsCancelEvent(event))) {
        // Without a button for the cancel command the key is not swallowed but goes on to the
        // window.
        if (CButton* cancel = FindButton(kCancelCmd)) {
            cancel->SimulateClick();
            return;
        }
    }
    CWindow::DoKeyDown(theChar, keyCode, event);
}

// Only info->current is input; the rest is reset, so the structure can be used again.
void CDialog::FindGophers(tGopherInfo* info)
{
    CBureaucrat* current = info->current;
    *info = tGopherInfo {};
    info->current = current;
    for (long n = 1; n <= CountSubviews(); ++n)
        View_FindGophers(GetNthSubview(n), info);
    // Wraps around at the ends. If the current gopher is not among the candidates, next becomes
    // the first of them and previous is already the last, so Tab starts at the top and Shift-Tab
    // at the bottom.
    if (!info->next)
        info->next = info->first;
    if (!info->previous)
        info->previous = info->last;
}

void CDialog::DoTab(Boolean forward)
{
    tGopherInfo info;
    info.current = gGopher;
    FindGophers(&info);
    CView* target = forward ? info.next : info.previous;
    if (!target)
        return;
    // With a single field the target is already the gopher, and only its text is selected again.
    // If the focus change is refused, no selection is made.
    if (target != gGopher && !target->BecomeGopher(true))
        return;
    SelectAllText(target);
}

// ---- Validation and closing ----------------------------------------------------------------------------------

Boolean CDialog::Validate()
{
    // The dialog takes the focus itself before the fields are checked; a refusal counts as not
    // valid.
    if (!BecomeGopher(true))
        return false;
    if (CountSubviews() == 0)
        return true;
    // The view that comes back is the one that failed. It gets its text selected and the focus,
    // and the false result makes Close leave the window open.
    CView* offender = MatchView(DialogText_Validate, nullptr);
    if (!offender)
        return true;
    SelectAllText(offender);
    offender->BecomeGopher(true);
    return false;
}

void CDialog::Close()
{
    if (!Validate())
        return;
    CWindow::Close();
}

// ---- Panorama and scrolling ------------------------------------------------------------------------------------

void CDialog::MakePanorama(Boolean hasHorizontal, Boolean hasVertical, Boolean hasSizeBox)
{
    // Both directions are needed: with only one scroll bar the panorama is still made, but
    // ScrollToPane leaves it alone.
    scrolls = hasHorizontal && hasVertical;
    CView* enclosure = this;
    CScrollPane* scrollPane = nullptr;
    if (hasHorizontal || hasVertical || hasSizeBox) {
        // Made with no size and then fitted to the window; the panorama below is treated the same
        // way within its enclosure.
        scrollPane
            = new CScrollPane(this, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, hasHorizontal, hasVertical, hasSizeBox);
        scrollPane->FitToEnclFrame(true, true);
        scrollPane->SetSteps(kScrollStep, kScrollStep);
        scrollPane->SetID(kScrollPaneID);
        enclosure = scrollPane;
    }
    auto* panorama = new CPanorama(enclosure, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    itsPanorama = panorama;
    panorama->FitToEnclosure(true, true);
    panorama->SetWantsClicks(true);
    if (scrollPane)
        scrollPane->InstallPanorama(panorama);
    LongRect interior;
    enclosure->GetInterior(&interior);
    // Moves the interior to the origin, so the bounds start at (0, 0) and are as large as the
    // visible area.
    OffsetLongRect(&interior, -interior.left, -interior.top);
    panorama->SetBounds(&interior);
    panorama->SetID(kPanoramaID);
}

void CDialog::ScrollToPane(CPane* pane)
{
    if (!scrolls || !IsActive() || !itsPanorama || !pane)
        return;
    // Climbs from the pane to make sure it lies inside the panorama. Reaching the window or the
    // end of the chain first means that it does not.
    for (CView* enclosure = pane->GetEnclosure(); enclosure != itsPanorama; enclosure = enclosure->GetEnclosure()) {
        if (!enclosure || enclosure == this)
            return;
    }
    // The pane and the panorama have different frame coordinates, so the rectangle goes through
    // window coordinates, where the border is added as well.
    LongRect frame;
    pane->GetFrame(&frame);
    Rect r;
    pane->FrameToWindR(&frame, &r);
    if (CPaneBorder* border = pane->GetBorder())
        border->CalcBorderRect(&r);
    LongRect wanted;
    itsPanorama->WindToFrameR(&r, &wanted);
    short hSpan = 0, vSpan = 0;
    itsPanorama->GetFrameSpan(&hSpan, &vSpan);
    LongPt position;
    itsPanorama->GetPosition(&position);
    // A negative inset enlarges. A field ending at 300 is treated as ending at 302, so from
    // position 0 a view 200 high scrolls to 102.
    InsetLongRect(&wanted, -kScrollMargin, -kScrollMargin);
    LongPt target = { SInt32(ScrolledTo(position.v, wanted.top, wanted.bottom, vSpan)),
        SInt32(ScrolledTo(position.h, wanted.left, wanted.right, hSpan)) };
    if (!EqualLongPt(&target, &position))
        itsPanorama->ScrollTo(&target, true);
}

void CDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kBecameGopher) {
        // A provider need not be a pane; others cause no scrolling, and the base class is told in
        // either case.
        if (auto* pane = dynamic_cast<CPane*>(provider))
            ScrollToPane(pane);
    }
    CWindow::ProviderChanged(provider, reason, info);
}

void CDialog::SetupThemeState()
{
    SetThemeBackground(kDialogBackgroundBrush, kDialogBackgroundBrush);
    FailIfOSErr(UseThemeFont(kThemeSystemFont, kSystemScript));
}

// ---- Streams ---------------------------------------------------------------------------------------------------

void CDialog::PutTo(CStream& stream)
{
    stream << scrolls;
    CWindow::PutTo(stream);
    PutObject(stream, itsDefaultButton);
    PutObject(stream, itsPanorama);
}

// Must read in exactly the order PutTo writes, with scrolls ahead of the window's own data; a
// change to one side alone would misread what follows.
void CDialog::GetFrom(CStream& stream)
{
    stream >> scrolls;
    CWindow::GetFrom(stream);
    GetObject(stream, itsDefaultButton);
    GetObject(stream, itsPanorama);
}
