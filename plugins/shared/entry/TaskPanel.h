#pragma once

// The items of a task's set-up panel inside the runner's set-up dialog, numbered from the panel's first item:
// their values, their dimming, the parameters' pop-ups, and which item was hit.

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

inline short PanelItem(const taskSetupRec* setup, short item)
{
    return short(setup->firstItem + item);
}

inline short PanelHit(const taskSetupRec* setup)
{
    return short(setup->itemHit - setup->firstItem);
}

inline long PanelValue(const taskSetupRec* setup, short item)
{
    return GetItemValue(setup->dialog, PanelItem(setup, item));
}

inline void SetPanelValue(const taskSetupRec* setup, short item, long value)
{
    SetItemValue(setup->dialog, PanelItem(setup, item), value);
}

// Controls only: a text or user item keeps its look.
inline void EnablePanelItem(const taskSetupRec* setup, short item, bool on)
{
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(setup->dialog, PanelItem(setup, item), &control) != noErr || !control)
        return;
    if (on)
        UngreyOutItem(setup->dialog, PanelItem(setup, item));
    else
        GreyOutItem(setup->dialog, PanelItem(setup, item));
}

inline void EnablePanelParam(const taskSetupRec* setup, short id, bool on)
{
    if (setup->params)
        setup->params->EnableParam(setup->dialog, id, on);
}

// The text handle of a text item of the panel, or null.
inline Handle PanelTextHandle(const taskSetupRec* setup, short item)
{
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(setup->dialog, PanelItem(setup, item), &kind, &handle, &box);
    return handle;
}
