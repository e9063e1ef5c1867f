#pragma once

// The machinery that Dialog Manager dialogs shown by the framework share: one step of a modal dialog's loop that
// keeps the rest of the application alive, the movable-modal filter, the framework's alerts, their placement
// and the Edit menu of a dialog.

#include "toolbox/ui/Dialogs.h"

enum AlertPosition : SInt16 { kAlertPositionStandard = 0, kAlertPositionCentred = 1 };

// The movable-modal filter as a universal procedure, made once when the framework is loaded; callers and
// plug-ins pass it as the filter. Given to QXModalDialog it stands for no filter.
extern ModalFilterUPP gDialogFilter;

// Processes exactly one event for the front dialog. Callers clear itemHit and call it until it becomes a
// positive item number.
void QXModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit);
// Updates and activation of other windows go to the application; the dialog can be dragged; an item hit of -1
// becomes 0.
Boolean TCLMoveableFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
// Cut, Copy and Clear of the Edit menu while the dialog's focus is an edit field, Paste when the scrap has
// text; the whole menu disabled otherwise.
void QXEnableEditMenu(DialogRef dialog);

// Shows 'ALRT' alertID at its stage (the same alert again goes one stage further, up to the fourth) and answers
// the item hit, or 0 when the alert was not shown. The stage's beeps sound in any case. Whatever way the alert
// ends, a thrown failure included, the application's dialog count goes down and the dialog, the port and the
// resource file are put back.
DialogItemIndex QXAlert(SInt16 alertID, ModalFilterUPP filter = nullptr);
// Alert 132 with the message as ^0.
DialogItemIndex StdAlert(ConstStr255Param message);
DialogItemIndex StdAlert(const class CBetterString& message);
DialogItemIndex StdAlert(SInt16 strListID, SInt16 index);
enum : SInt16 { kStdAlertID = 132 };

// Moves bounds to the alert position on the main screen: centred horizontally, a quarter of the free height
// above it (position 0) or centred vertically too (any other).
void CalcAlertRect(Rect* bounds, AlertPosition position);

// The dialogs appear and disappear without animation: these do nothing.
void ZoomToDialog(DialogRef dialog, Rect* from);
void ZoomFromDialog(DialogRef dialog, Rect* to);
void ZoomFromDialogNow(DialogRef dialog, Rect* to);
void SetZoomSrcToItem(DialogRef dialog, DialogItemIndex item);
