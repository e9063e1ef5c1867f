/*
 * Turns a panel's own item numbers, which start at 1, into items of the whole dialog, and reads,
 * sets, enables or toggles them there. The item functions go through PanelItem, which needs the
 * panel's PrefPanelRecord to hold the base and count of the items now in the dialog; outside that
 * range it answers 0. RunPanelStep and CommonPanelMessage divide the panel messages between them:
 * the first takes enter, click and leave, the second describing, the default record and the saved
 * notice.
 */
#include "app/PreferencePanelItems.h"

#include "foundation/Preferences.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/DialogUtils.h"

namespace {

// The item's type flags; false outside a shown panel.
bool PanelItemType(DialogRef dialog, void* panel, short item, DialogItemType* type, Handle* handle, Rect* box)
{
    DialogItemIndex index = PanelItem(panel, item);
    if (!dialog || index == 0)
        return false;
    GetDialogItem(dialog, index, type, handle, box);
    return true;
}

} // namespace

DialogItemIndex PanelItem(void* panel, short item)
{
    auto* record = static_cast<PrefPanelRecord*>(panel);
    // With itemBase 4 and itemCount 3, item 2 is dialog item 6, while items 0 and 4 answer 0.
    // SwitchPrefPanels zeroes itemCount when a panel is left, so no number is in range after that.
    if (!record || item < 1 || item > record->descriptor.itemCount)
        return 0;
    return DialogItemIndex(record->descriptor.itemBase + item);
}

ControlRef PanelControl(DialogRef dialog, void* panel, short item)
{
    DialogItemIndex index = PanelItem(panel, item);
    ControlRef control = nullptr;
    if (!dialog || index == 0 || GetDialogItemAsControl(dialog, index, &control) != noErr)
        return nullptr;
    return control;
}

SInt16 PanelValue(DialogRef dialog, void* panel, short item)
{
    ControlRef control = PanelControl(dialog, panel, item);
    return control ? GetControlValue(control) : 0;
}

void SetPanelValue(DialogRef dialog, void* panel, short item, SInt16 value)
{
    if (ControlRef control = PanelControl(dialog, panel, item))
        SetControlValue(control, value);
}

void EnablePanelItem(DialogRef dialog, void* panel, short item, bool enabled)
{
    if (ControlRef control = PanelControl(dialog, panel, item)) {
        // Highlight value 255 marks a control inactive and 0 active; IsPanelItemEnabled tests for
        // the same 255.
        HiliteControl(control, enabled ? 0 : 255);
        return;
    }
    // A text field is enabled by its item's flag.
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    if (!PanelItemType(dialog, panel, item, &type, &handle, &box))
        return;
    // Only the disable bit, 128, changes: an edit field of type 16 becomes 144, and 16 again when
    // enabled. The handle and box go back as they were read, since SetDialogItem replaces all
    // three.
    type = DialogItemType(enabled ? (type & ~itemDisable) : (type | itemDisable));
    SetDialogItem(dialog, PanelItem(panel, item), type, handle, &box);
}

bool IsPanelItemEnabled(DialogRef dialog, void* panel, short item)
{
    if (ControlRef control = PanelControl(dialog, panel, item))
        return GetControlHilite(control) != 255;
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    return PanelItemType(dialog, panel, item, &type, &handle, &box) && (type & itemDisable) == 0;
}

bool TogglePanelCheckBox(DialogRef dialog, void* panel, short item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    // The disable bit is masked out first, so a disabled check box is still recognised and
    // toggled.
    if (!PanelItemType(dialog, panel, item, &type, &handle, &box) || (type & ~itemDisable) != ctrlItem + chkCtrl)
        return false;
    SetPanelValue(dialog, panel, item, PanelValue(dialog, panel, item) ? 0 : 1);
    return true;
}

Point PanelPopUpPoint(DialogRef dialog, void* panel, short item)
{
    Rect box = DialogItemBox(dialog, PanelItem(panel, item));
    Point where { SInt16(box.bottom - 5), SInt16(box.left + 6) };
    // LocalToGlobal converts through the current port, so the dialog's port is made current for
    // that call and the caller's is put back after it.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    LocalToGlobal(&where);
    SetPort(saved);
    return where;
}

// The address is taken from the handle afresh at each call, so no pointer is kept that a move of
// the block would spoil. The offset is not checked here: it must leave two bytes within the
// record.
SInt16 RecordField(Handle record, size_t offset)
{
    return toolbox::LoadSignedHost16(*record + offset);
}

void SetRecordField(Handle record, size_t offset, SInt16 value)
{
    toolbox::StoreHost16(*record + offset, UInt16(value));
}

bool RunPanelStep(const PanelSteps& steps, DialogRef dialog, short item, short message, Handle record, void* data,
    short* answer)
{
    if (message != kPrefActionEnter && message != kPrefActionClick && message != kPrefActionExit)
        return false;
    *answer = paramErr;
    // Tested before a step runs, so the steps can use the first recordSize bytes without testing
    // again: with recordSize 26, a 20-byte record answers paramErr.
    if (!record || GetHandleSize(record) < steps.recordSize)
        return true;
    *answer = noErr;
    if (message == kPrefActionEnter)
        steps.enter(dialog, data, record);
    else if (message == kPrefActionExit)
        steps.leave(dialog, data, record);
    else
        *answer = steps.hit(dialog, data, record, item);
    return true;
}

short CommonPanelMessage(SInt16 descriptorID, short message, void* data, Handle (*makeDefault)())
{
    switch (message) {
    case kPrefActionDescribe:
        return data ? GetPrefDescriptor(descriptorID, static_cast<prefInfo*>(data)) : short(paramErr);
    case kPrefActionInit: {
        if (!data)
            return paramErr;
        Handle record = makeDefault();
        *static_cast<Handle*>(data) = record;
        return record ? short(noErr) : short(memFullErr);
    }
    case kPrefActionUpdated:
        return noErr;
    }
    return paramErr;
}
