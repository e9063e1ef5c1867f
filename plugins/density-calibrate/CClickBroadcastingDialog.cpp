/*
 * Broadcasts the click's window point from a local copy, so the base class still gets the event's
 * global coordinates.
 */
#include "CClickBroadcastingDialog.h"

#include "shared/widgets/CEditableVerticalTextPane.h"

#include "toolbox/events/Events.h"

void CClickBroadcastingDialog::DispatchClick(EventRecord* event)
{
    Prepare(true);
    Point where = event->where;
    GlobalToLocal(&where);
    BroadcastChange(kDialogClicked, &where);
    CQuorvexDLOGDialog::DispatchClick(event);
}
