#pragma once

// The Dialog Manager: dialogs and alerts built from 'DLOG', 'DITL' and 'ALRT' resources, their items
// (controls, static and edit text, user items) and the modal loop that answers them.

#include "toolbox/events/Events.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/TextEdit.h"
#include "toolbox/ui/Windows.h"

#include <string>
#include <vector>

typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef SInt16 DialogItemIndex;
typedef SInt16 DialogItemType;

enum {
    userItem = 0,
    ctrlItem = 4,
    btnCtrl = 0,
    chkCtrl = 1,
    radCtrl = 2,
    resCtrl = 3,
    statText = 8,
    editText = 16,
    iconItem = 32,
    picItem = 64,
    itemDisable = 128
};

enum { kStdOkItemIndex = 1, kStdCancelItemIndex = 2, ok = kStdOkItemIndex, cancel = kStdCancelItemIndex };

enum { kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2 };

enum { errItemNotControl = -9977 };

typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;
typedef void (*UserItemProcPtr)(DialogRef theDialog, DialogItemIndex itemNo);
typedef UserItemProcPtr UserItemUPP;

inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc)
{
    return proc;
}
inline void DisposeModalFilterUPP(ModalFilterUPP)
{
}
inline Boolean InvokeModalFilterUPP(DialogRef d, EventRecord* e, DialogItemIndex* item, ModalFilterUPP proc)
{
    return proc(d, e, item);
}
inline UserItemUPP NewUserItemUPP(UserItemProcPtr proc)
{
    return proc;
}
inline void DisposeUserItemUPP(UserItemUPP)
{
}

// ---- Making and disposing ----------------------------------------------------------------------------

// From 'DLOG' dialogID and its 'DITL'; null when either is missing or malformed. The text items take
// their font, face, size, colours and mode from 'ictb' dialogID when there is one (an entry that lies
// outside the table is ignored).
DialogRef GetNewDialog(SInt16 dialogID, void* dStorage, WindowRef behind);
// items is a 'DITL' handle the dialog reads (the caller keeps it).
DialogRef NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items);
DialogRef NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items);
void DisposeDialog(DialogRef theDialog);

WindowRef GetDialogWindow(DialogRef dialog);
CGrafPtr GetDialogPort(DialogRef dialog);
void SetPortDialogPort(DialogRef dialog);
// Null for a window that is not a dialog's.
DialogRef GetDialogFromWindow(WindowRef window);

// ---- Items -------------------------------------------------------------------------------------------

// item is the control of a control item, the TextEdit record of an edit text item, the draw procedure
// (cast) of a user item, otherwise null.
void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box);
void SetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item, const Rect* box);
// theItem is what GetDialogItem gave (the control or TextEdit record).
void GetDialogItemText(Handle item, Str255 text);
void SetDialogItemText(Handle item, ConstStr255Param text);
void SelectDialogItemText(DialogRef theDialog, DialogItemIndex itemNo, SInt16 strtSel, SInt16 endSel);
DialogItemIndex CountDITL(DialogRef theDialog);
enum { overlayDITL = 0, appendDITLRight = 1, appendDITLBottom = 2 };
// A negative method lays the items out from the top left corner of item -method.
void AppendDITL(DialogRef theDialog, Handle theHandle, SInt16 method);
// Removes the last numberItems items (all of them when there are fewer), with their controls and text records.
void ShortenDITL(DialogRef theDialog, DialogItemIndex numberItems);
void HideDialogItem(DialogRef theDialog, DialogItemIndex itemNo);
void ShowDialogItem(DialogRef theDialog, DialogItemIndex itemNo);
// The edit text item that takes typing, or -1 when there is none.
DialogItemIndex GetDialogKeyboardFocusItem(DialogRef dialog);
// errItemNotControl (null control) for an item that is not a control.
OSErr GetDialogItemAsControl(DialogRef inDialog, SInt16 inItemNo, ControlRef* outControl);
// The TextEdit record of the field that takes typing; null when there is none.
TEHandle GetDialogTextEditHandle(DialogRef dialog);
// While on, the modal loop shows the I-beam cursor over the edit fields and the arrow elsewhere.
OSErr SetDialogTracksCursor(DialogRef theDialog, Boolean tracks);
// Local coordinates; the item's control or text record moves and resizes with it.
void MoveDialogItem(DialogRef inDialog, DialogItemIndex inItemNo, SInt16 inHoriz, SInt16 inVert);
void SizeDialogItem(DialogRef inDialog, DialogItemIndex inItemNo, SInt16 inWidth, SInt16 inHeight);

OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem);
OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem);

// ---- Events and drawing ------------------------------------------------------------------------------

// Takes events until one hits an enabled item; filter (may be null) sees each first, then the standard
// filter: Return and Enter press the default item, Escape and Cmd-. the cancel item.
void ModalDialog(ModalFilterUPP modalFilter, DialogItemIndex* itemHit);
ModalFilterUPP GetStdFilterProc();
Boolean StdFilterProc(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
Boolean IsDialogEvent(const EventRecord* theEvent);
// Handles the event for its dialog; true with the dialog and item when an enabled item was hit.
Boolean DialogSelect(const EventRecord* theEvent, DialogRef* theDialog, DialogItemIndex* itemHit);
void DrawDialog(DialogRef theDialog);
void UpdateDialog(DialogRef theDialog, RgnHandle updateRgn);

void DialogCut(DialogRef theDialog);
void DialogCopy(DialogRef theDialog);
void DialogPaste(DialogRef theDialog);
void DialogDelete(DialogRef theDialog);

// ---- Alerts ------------------------------------------------------------------------------------------

// Replaces ^0..^3 in the static text of dialogs made afterwards; a null parameter leaves that one as it is.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3);
// Shows 'ALRT' alertID at its current stage: beeps the stage's count, makes its default item the stage's
// bold one; -1 when the stage is not drawn or the resource is missing or malformed. StopAlert, NoteAlert
// and CautionAlert draw their icon at (20, 10) in the alert. The default button, when it is a push
// button, is drawn with a ring around it in every dialog.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter);
void ResetAlertStage();
SInt16 GetAlertStage();

namespace toolbox {
// The next alert that is drawn answers item at once, without a modal loop (tests).
void AnswerNextAlert(DialogItemIndex item);
// An alert is being drawn, by Alert or by the program's own alert routine, from the item list items: it becomes
// LastAlert, and the answer AnswerNextAlert set (0 when none) is handed over.
DialogItemIndex NoteAlertDrawn(SInt16 alertID, Handle items);

// The program's own alert routine: once set, Alert (icon -1), StopAlert, NoteAlert and CautionAlert (kStopIcon,
// kNoteIcon, kCautionIcon) call it instead of showing the alert themselves. Null puts them back.
using AlertRoutine = DialogItemIndex (*)(SInt16 alertID, ModalFilterUPP modalFilter, SInt16 icon);
void SetAlertRoutine(AlertRoutine routine);
// The icon an alert dialog draws at (20, 10): kStopIcon, kNoteIcon, kCautionIcon, or -1 for none.
void SetAlertIcon(DialogRef dialog, SInt16 icon);

// The last alert drawn (tests): its id (0 for none) and the texts of its items in order, Mac Roman, static
// text with ^0..^3 replaced as it was shown.
struct ShownAlert {
    SInt16 alertID = 0;
    std::vector<std::string> itemTexts;
};
const ShownAlert& LastAlert();
void ForgetLastAlert();
} // namespace toolbox
