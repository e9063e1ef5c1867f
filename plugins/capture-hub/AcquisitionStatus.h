#pragma once

// The texts the acquisition dialogs show: the status line of a running or finished acquisition (the frames
// captured and the time to the next capture, from the module's list gRB + 7) and their button titles.

#include "foundation/CBetterString.h"
#include "toolbox/ui/Dialogs.h"

CBetterString AcquisitionStatusText(bool running, long frames, long long millisecondsToNext);

// The title of a button item of the dialog (an assertion failure when the item is not a control).
void SetButtonTitle(DialogRef dialog, short item, const CBetterString& title);
