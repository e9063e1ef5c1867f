#pragma once

// What the application's preference panels share: their items, numbered from the panel's item base, and the
// answers every panel gives to describing itself and making its default record.

#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"

// The dialog's number of the panel's item; 0 outside a shown panel.
DialogItemIndex PanelItem(void* panel, short item);
// The control of a panel's item, or null.
ControlRef PanelControl(DialogRef dialog, void* panel, short item);
// A control's value; 0 without one.
SInt16 PanelValue(DialogRef dialog, void* panel, short item);
void SetPanelValue(DialogRef dialog, void* panel, short item, SInt16 value);
// A control is made inactive; another item loses its enable flag.
void EnablePanelItem(DialogRef dialog, void* panel, short item, bool enabled);
bool IsPanelItemEnabled(DialogRef dialog, void* panel, short item);
// Toggles a check box; false when the item is no check box.
bool TogglePanelCheckBox(DialogRef dialog, void* panel, short item);
// Where a pop-up of a box opens: 6 pixels in from its left edge and 5 above its bottom, in global coordinates.
Point PanelPopUpPoint(DialogRef dialog, void* panel, short item);

// A 16-bit field of a panel's record, in the processor's order: the flipper of the record's type turns the stored
// big-endian record around as the preferences read and write it.
SInt16 RecordField(Handle record, size_t offset);
void SetRecordField(Handle record, size_t offset, SInt16 value);

// What a panel does on entering (1), an item hit (2) and leaving (3), given a record of at least recordSize bytes.
struct PanelSteps {
    Size recordSize;
    void (*enter)(DialogRef dialog, void* panel, Handle record);
    short (*hit)(DialogRef dialog, void* panel, Handle record, short item);
    void (*leave)(DialogRef dialog, void* panel, Handle record);
};
// Runs messages 1 to 3 through the steps and answers true; a record that is missing or too short does nothing
// and answers -50. False for the other messages.
bool RunPanelStep(const PanelSteps& steps, DialogRef dialog, short item, short message, Handle record, void* data,
    short* answer);

// Describing (message 0), making the default record (4) and the saved notice (5); -50 for the other messages.
short CommonPanelMessage(SInt16 descriptorID, short message, void* data, Handle (*makeDefault)());
