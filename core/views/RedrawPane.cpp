/*
 * Repaints a pane in a fixed order: refresh, window update, then the flush that shows the result.
 */
#include "views/RedrawPane.h"

#include "views/CPane.h"
#include "views/CWindow.h"

void RedrawPane(CPane* pane)
{
    if (!pane || !pane->ReallyVisible())
        return;
    pane->Refresh();
    if (CWindow* window = pane->GetWindow()) {
        window->Update();
        QDFlushPortBuffer(window->GetMacPort(), nullptr);
    }
}
