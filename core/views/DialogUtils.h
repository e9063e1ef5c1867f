#pragma once

// Functions for dialogs that the Dialog Manager shows directly (alerts, preference panels, plug-in dialogs):
// item values and texts whatever kind the item is, typed edit fields that refuse unsuitable characters, radio
// groups declared in the button titles, floating-point fields, enabling and greying controls, user items drawn as
// group boxes and separators, dialog positions, and a few drawing functions shared with the rest of the framework.

#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

class CBetterString;

// ---- Item values and texts ---------------------------------------------------------------------------------

// A control's value; a static or edit text read as a decimal number; -1 for other kinds. A control that cannot
// be had fails with the Control Manager's error.
long GetItemValue(DialogRef dialog, short item);
void SetItemValue(DialogRef dialog, short item, long value);
void BetterGetIText(DialogRef dialog, short item, CBetterString& text);
// The first 255 characters.
void BetterGetIText(DialogRef dialog, short item, unsigned char* text);
// The whole text is selected afterwards when the item has the keyboard focus.
void BetterSetIText(DialogRef dialog, short item, const CBetterString& text);
void BetterSetIText(DialogRef dialog, short item, const unsigned char* text);
// The infinity sign (0xB0) stands for no value (NaN); otherwise the longest decimal prefix, 0 for none.
float GetFPItem(DialogRef dialog, short item);
// digits after the point; NaN or infinite values show the infinity sign alone, with a beep.
void SetFPItem(DialogRef dialog, short item, float value, short digits);
// Width and height in items 4 and 6 of a resize dialog.
void SetRDFields(DialogRef dialog, short width, short height);
void GetRDFields(DialogRef dialog, short* width, short* height);
// Toggles a check box item.
void HandleCheckBoxes(DialogRef dialog, short item);

// ---- Controls --------------------------------------------------------------------------------------------------

OSErr HiliteCtlItem(DialogRef dialog, short item, short hilite);
// active true: hilite 0; false: 255.
OSErr DisableItem(DialogRef dialog, short item, unsigned char active);
OSErr EnableDialogControl(DialogRef dialog, short item);
OSErr DisableDialogControl(DialogRef dialog, short item);
void GreyOutItem(DialogRef dialog, short item);
// Active again, its whole text selected.
void UngreyOutItem(DialogRef dialog, short item);
void BetterSetCtlMax(DialogRef dialog, short item, short maximum);
MenuRef GetDialogPopUpMenu(DialogRef dialog, short item);
// The popup gets a private copy of its menu (id -12345), which it owns.
void DetachDialogPopup(DialogRef dialog, short item);
// Every text item that is a control gets the font and size; then the dialog's port.
void SetDialogFontStyle(DialogRef dialog, short font, short size);
void OffsetDialogItem(DialogRef dialog, short item, short dh, short dv);

// ---- Typed edit fields ---------------------------------------------------------------------------------------

// Field types: 1 digits, 2 digits "." and "-", 3 letters, 4 digits and "-", 5 digits and "."; any other type
// takes everything. Control characters (below 32, and 127) pass every field.
enum : short {
    kFieldAny = 0,
    kFieldDigits = 1,
    kFieldDecimal = 2,
    kFieldLetters = 3,
    kFieldInteger = 4,
    kFieldUnsignedDecimal = 5
};
void NewFieldInfo();
void DisposeFieldInfo();
// For an edit text item only; the last type set for an item counts.
void SetEditFieldType(DialogRef dialog, short item, short fieldType);
// Whether the dialog's keyboard-focus field takes ch; a refused character beeps.
Boolean PassCharToField(DialogRef dialog, unsigned char ch);

// ---- Radio groups ------------------------------------------------------------------------------------------------

// A radio button titled "text//n" belongs to group n, "text//n*" is also turned on; the title shown is "text".
void InitFunkyDialog(DialogRef dialog);
void InitRadioGroups(DialogRef dialog);
// Turns the clicked button on and the others of its group off; unregistered buttons are one group (0).
void ProcessRadioButtonGroupClick(DialogRef dialog, short item);
// The item that is on in group, or 0.
short GetSelectedButtonInGroup(DialogRef dialog, short group);
// title is cut to the text before the group suffix; true when a nonzero group was found.
Boolean ParseRadioButtonTitle(unsigned char* title, short* group, unsigned char* on);
void DisposeFunkyDialog(DialogRef dialog);

// ---- User items and drawing ----------------------------------------------------------------------------------

void SetUniversalUserItem(DialogRef dialog, short item, UserItemProcPtr proc);
void DisposeUserItem(DialogRef dialog, short item);
// A vertical separator when narrower than 8 pixels, a group box when taller than 7, else a horizontal separator.
void FrameGrayRectUserItem(DialogRef dialog, short item);
void FrameRectUserItem(DialogRef dialog, short item);
// The group frame around the item, clipped to its box grown by 2 pixels less the boxes of the items overlapping it,
// in the current port.
void FrameGreyRectWithClip(DialogRef dialog, short item);
void MakeEmbossedLines(DialogRef dialog);
void RemoveEmbossedLines(DialogRef dialog);
void DrawDialogItem(DialogRef dialog, short item);
// The item's box, in the dialog's local coordinates.
Rect DialogItemBox(DialogRef dialog, short item);
// Default item 1, cancel item 2, the cursor tracked.
void StdDialogSetup(DialogRef dialog);
// Appearance draws these: they do nothing.
void Add3DDialogEffects(DialogRef dialog);
void OutlineDialogItem(DialogRef dialog, short item);
void DrawGreyItem(DialogRef dialog, short item);
void UpdateGreyedItems(DialogRef dialog);
void EditFieldDecorator(DialogRef dialog, short item);

// ---- Positions and other functions ---------------------------------------------------------------------------

// The window saver's record id + 7000; nothing without a window saver.
void SaveDialogLocation(DialogRef dialog, short id);
void RestoreDialogLocation(DialogRef dialog, short id);
// The window's structure rectangle, hidden or not.
void GetWStructRect(WindowRef window, Rect* r);
// The colours of table as a row of square swatches, one per entry, scaled into r; nothing without a table.
void DrawCTabInRect(Rect* r, CTabHandle table);
// The size of the picture on the clipboard; 0, 0 when there is none.
void GetScrapDimensions(short* width, short* height);
// Appends an item whose text is taken literally.
void BetterAppendMenu(MenuRef menu, const unsigned char* text);
// Entry index (from 1) of 'VSIZ' id; 0, 0 past the end; unchanged without the resource.
void GetIndVSize(short id, short index, short* h, short* v);
Boolean PICTOnClipboard();
