/*
 * Builds and places a dialog's window, files its position on closing, and turns DITL item numbers
 * into typed access to the item views. The constructor must have set itsWindow before PlaceWindow
 * runs, and the destructor saves under the same dialog id that PlaceWindow restores from. Item
 * access goes through one funnel: ItemView finds the view or fails, ItemControl and ItemText add a
 * type check, and the public getters and setters use the result without testing it for null.
 */
#include "controls/CQuorvexDLOGDirector.h"

#include "controls/CQuorvexDLOGDialog.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"
#include "views/CControl.h"
#include "views/CDesktop.h"
#include "views/CGenericWindowSaver.h"
#include "views/QXModalDialog.h"

#include <cstring>

namespace {

// Window definition ids of modal dialog frames, which open at the alert position.
bool IsModalKind(short procID)
{
    return procID >= 1 && procID <= 3;
}

} // namespace

CQuorvexDLOGDirector::CQuorvexDLOGDirector(
    short dialogID, CDirectorOwner* owner, CPlugIn* plugIn, CClassRegistry* registry)
    : dialogID(dialogID)
{
    if (owner)
        IDialogDirector(owner);
    itsWindow = new CQuorvexDLOGDialog(dialogID, this, plugIn, registry);
    PlaceWindow();
}

CQuorvexDLOGDirector::~CQuorvexDLOGDirector()
{
    if (!itsWindow || !gWindowSaver)
        return;
    // Destructors are noexcept by default, so a CException leaving this one would end the program.
    try {
        gWindowSaver->SaveWindow(itsWindow, dialogID);
    } catch (const CException&) {
        // The position is not worth more than the dialog.
    }
}

void CQuorvexDLOGDirector::PlaceWindow()
{
    CRect bounds;
    itsWindow->GetBounds(&bounds);
    if (IsModalKind(itsWindow->GetProcID())) {
        CalcAlertRect(&bounds, kAlertPositionStandard);
        itsWindow->Move(bounds.left, bounds.top);
        return;
    }
    // Centring comes first, so the window has a sensible position even when there is no window
    // saver.
    bounds.CentreOn((**GetMainDevice()).gdRect);
    itsWindow->Move(bounds.left, bounds.top);
    if (gWindowSaver)
        gWindowSaver->RestoreWindow(itsWindow, dialogID);
}

// missing is the error raised when no view has this identifier; callers rely on Failure not
// returning.
CView* CQuorvexDLOGDirector::ItemView(short item, OSErr missing)
{
    CView* view = FindViewByID(item);
    if (!view)
        Failure(missing, 0);
    return view;
}

CControl* CQuorvexDLOGDirector::ItemControl(short item)
{
    auto* control = dynamic_cast<CControl*>(ItemView(item, paramErr));
    if (!control)
        Failure(paramErr, 0);
    return control;
}

CAbstractText* CQuorvexDLOGDirector::ItemText(short item)
{
    auto* text = dynamic_cast<CAbstractText*>(ItemView(item, paramErr));
    if (!text)
        Failure(paramErr, 0);
    return text;
}

short CQuorvexDLOGDirector::GetControlValue(short item)
{
    return ItemControl(item)->GetValue();
}

void CQuorvexDLOGDirector::SetControlValue(short item, short value)
{
    ItemControl(item)->SetValue(value);
}

Boolean CQuorvexDLOGDirector::GetControlState(short item)
{
    return ItemView(item, paramErr)->IsViewEnabled();
}

void CQuorvexDLOGDirector::SetControlState(short item, unsigned char enabled)
{
    CView* view = ItemView(item, paramErr);
    if (!enabled) {
        view->Disable();
        return;
    }
    auto* dialog = static_cast<CDialog*>(itsWindow);
    tGopherInfo before;
    // The focus candidates are gathered before Enable, because afterwards the newly enabled view
    // could itself be found. No first candidate means that nothing could take the focus, and DoTab
    // then moves it into the dialog.
    before.current = gGopher;
    dialog->FindGophers(&before);
    view->Enable();
    if (!before.first)
        dialog->DoTab(true);
}

void CQuorvexDLOGDirector::GetTextItemText(short item, CBetterString& text)
{
    CAbstractText* pane = ItemText(item);
    text.SetFromHandle(pane->GetTextHandle(), pane->GetLength());
}

void CQuorvexDLOGDirector::GetTextItemText(short item, unsigned char* text)
{
    CBetterString string;
    GetTextItemText(item, string);
    string.GetPStr(text);
}

void CQuorvexDLOGDirector::SetTextItemText(short item, const CBetterString& text)
{
    std::string_view characters = text.View();
    ItemText(item)->SetTextPtr(characters.data(), long(characters.size()));
}

void CQuorvexDLOGDirector::SetTextItemText(short item, const unsigned char* text)
{
    Str255 copy;
    // The length byte counts the characters after it, so a string of 3 copies 4 bytes, and the
    // longest, 255, fills the 256 bytes of copy exactly.
    std::memcpy(copy, text, size_t(text[0]) + 1);
    ItemText(item)->SetTextString(copy);
}

void CQuorvexDLOGDirector::RedrawSubview(short item)
{
    auto* pane = dynamic_cast<CPane*>(ItemView(item, memFullErr));
    if (!pane)
        return;
    pane->Refresh();
    if (CWindow* window = pane->GetWindow())
        window->Update();
}

long CQuorvexDLOGDirector::DoChangeableModalDialog(long defaultCommand, Boolean changeable)
{
    // Decided once, so that DialogDown pairs with DialogUp even if the application comes to the
    // front during the run.
    Boolean dialogUp = gDesktop && !gDesktop->IsActive() && gApplication;
    if (dialogUp)
        gApplication->DialogUp();
    // Runs on a normal return and on an exception alike. The window is tested because it may be
    // gone by then.
    ScopeGuard lower([this, dialogUp] {
        if (itsWindow)
            itsWindow->Hide();
        if (dialogUp)
            gApplication->DialogDown();
    });
    return CDLOGDirector::DoChangeableModalDialog(defaultCommand, changeable);
}
