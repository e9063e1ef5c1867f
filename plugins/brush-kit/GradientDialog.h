#pragma once

// The modal dialog that edits a gradient record with a live preview: the gradient type, two to five key colours
// picked from the standard 256-colour table and the angle of the angled and swept types.

#include "PaintParamRec.h"

#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"

enum : DialogItemIndex {
    kGradientOK = 1,
    kGradientCancel = 2,
    kGradientPreview = 3,
    kGradientFirstSwatch = 4,
    kGradientLastSwatch = 8,
    kGradientAngleField = 13,
    kGradientFrame = 15,
    kGradientTypePopUp = 16,
    kGradientCountPopUp = 17,
    kGradientFieldDecoration = 20
};

// True when the user accepted: params then hold the edited values. False, params untouched, when the dialog was
// cancelled or could not be made.
bool GradientDialog(short dialogID, Handle params);

// The dialog's user items; they find the record the dialog edits through the dialog.
void GradientPreviewUserItem(DialogRef dialog, DialogItemIndex item);
void GradientColourUserItem(DialogRef dialog, DialogItemIndex item);

// The type pop-up lists the types in its own order; an item outside 1..10 reads as type 0 (none), and type 0
// chooses no item.
short GradientTypeOfItem(short item);
short GradientItemOfType(short type);
void SetGradientTypeToCtl(ControlRef control, short type);
short GetGradientTypeFromCtl(ControlRef control);
// A typed angle as it is stored: modulo 180, keeping the typed value's sign.
short StoredGradientAngle(long typed);
