/*
 * Turns window events into messages to the plug-in that directs the window. The constructor's cast
 * of the director sets itsOwner, and the event methods test it first: null means the inherited
 * behaviour. Otherwise they prepare the port or the active state as needed and call the module
 * through CallPlugIn, with clicks and cursor moves sharing SendClickRecord.
 */
#include "plugin-host/CPlugInWindow.h"

#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CApplication.h"

CPlugInWindow::CPlugInWindow(short resID, Boolean visible, CDirector* owner)
    : CBetterWindow(resID, false, owner)
    , itsOwner(dynamic_cast<CPlugIn*>(owner))
{
    if (visible && !IsVisible())
        Select();
}

CPlugInWindow::~CPlugInWindow()
{
    if (IsVisible())
        Hide();
    if (itsOwner)
        itsOwner->RemoveWindow(this);
}

void CPlugInWindow::Update()
{
    if (!itsOwner) {
        CBetterWindow::Update();
        return;
    }
    GrafPtr saved;
    GetPort(&saved);
    Prepare(true);
    BeginUpdate(macWindow);
    // Ends the update before restoring the port, also when the drawing fails. The forced Prepare
    // keeps views from relying on a port state the module may have changed.
    ScopeGuard ends([&] {
        EndUpdate(macWindow);
        SetPort(saved);
        CView::ForceNextPrepare();
    });
    Rect bounds;
    GetPortBounds(macPort, &bounds);
    ClipRect(&bounds);
    try {
        itsOwner->CallPlugIn(kPlugMsgUpdateWindow, this);
    } catch (...) {
        // The module has reported its failure; the window must still leave its update.
    }
}

short CPlugInWindow::SendClickRecord(short message, Point where, short modifiers, long when)
{
    // Callers must have tested itsOwner. The record lives on the stack, so the module may use it
    // only during the call.
    PlugInClickRecord click = { where, this, GetMacPort(), modifiers, 0, when };
    return itsOwner->CallPlugIn(message, &click);
}

void CPlugInWindow::DispatchClick(EventRecord* event)
{
    if (!itsOwner) {
        CBetterWindow::DispatchClick(event);
        return;
    }
    Prepare(true);
    itsOwner->ReportFailedAnswer(SendClickRecord(
        kPlugMsgClickInWindow, GlobalToWindow(event->where), short(event->modifiers), long(event->when)));
}

void CPlugInWindow::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (!itsOwner) {
        CBetterWindow::AdjustCursor(where, mouseRgn);
        return;
    }
    // No event is at hand, so the time is 0; the answer is ignored.
    SendClickRecord(kPlugMsgAdjustCursor, where, short(GetModifiers()), 0);
}

void CPlugInWindow::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    // The module's code is loaded around the panes' cursor tracking, while the panes find their cursors among the
    // application's resources.
    if (!itsOwner) {
        CBetterWindow::DispatchCursor(where, mouseRgn);
        return;
    }
    CPlugLoader loader(itsOwner);
    if (gApplication)
        UseResFile(gApplication->GetAppResFile());
    CBetterWindow::DispatchCursor(where, mouseRgn);
}

void CPlugInWindow::BestDataSize(Rect* rect)
{
    if (!itsOwner) {
        CBetterWindow::BestDataSize(rect);
        return;
    }
    SetRect(rect, 0, 0, 20000, 20000);
    itsOwner->CallPlugIn(kPlugMsgGetDataRect, rect);
}

void CPlugInWindow::Activate()
{
    if (!itsOwner) {
        CBetterWindow::Activate();
        return;
    }
    // A repeated activation sends no second message. ActivateWind follows the message, so an
    // exception from the module skips it.
    if (active)
        return;
    HiliteWindow(macWindow, true);
    active = true;
    CView::ForceNextPrepare();
    itsOwner->CallPlugIn(kPlugMsgActivateWindow, this);
    itsOwner->ActivateWind(this);
}

void CPlugInWindow::Deactivate()
{
    if (!itsOwner) {
        CBetterWindow::Deactivate();
        return;
    }
    if (!active)
        return;
    HiliteWindow(macWindow, false);
    // Runs while active is still true; the module hears of the change only afterwards.
    itsOwner->DeactivateWind(this);
    active = false;
    CView::ForceNextPrepare();
    itsOwner->CallPlugIn(kPlugMsgDeactivateWindow, this);
}
