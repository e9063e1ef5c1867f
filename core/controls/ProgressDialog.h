#pragma once

// The framework's one progress dialog: a message line, a bar, an estimate of the time left and a Stop (or
// Cancel) button. It is made invisible and shown only once the operation has outlasted its delay; the code
// that runs the operation reports values to it and learns from the answer whether the user asked to stop.
// While it exists its owner holds the events mutex, so no other thread processes events meanwhile.
//
// A reference is the dialog as a number; 0 means no dialog, and every call with a reference that names no
// open progress dialog does nothing (ProgressUpdate answers true).

#include "toolbox/ui/Dialogs.h"

enum : SInt16 {
    kProgressDialogID = 2000,
    kProgressColoursID = 134, // entry 0 the part still to do, entry 1 the part done
    kProgressPatternID = 2000, // the part still to do, when present
    kCompletionTimeStrings = 146
};

enum : SInt16 { kProgressButtonItem = 1, kProgressBarItem = 2, kProgressMessageItem = 3, kProgressTimeItem = 5 };

enum : SInt16 {
    kProgressStopButton = 1, // exactly these flags: the button reads "Stop"
    kProgressNoButton = 0x0004, // no button; the bar takes its place
    kProgressNoBar = 0x0008, // values are not tracked: no bar, no estimate
    kProgressRunBackOnStop = 0 // exactly these flags: a stop runs the bar back to zero
};

// True while a progress dialog exists.
extern Boolean gProgressUp;

// Opens the (still invisible) dialog; *reference = 0 and noErr when one is already up or the events mutex is
// not to be had; the Resource Manager's error when the dialog resource is missing. A maximum below 1 counts
// as 1.
OSErr PutUpProgressDialog(long* reference, long maximum, ConstStr255Param title, short flags);
void ShowProgress(long reference);
void ProgressMessage(long reference, ConstStr255Param text);
// True to go on, false when the user asked to stop. Shows the dialog once its delay has passed (unless the
// operation is already four-fifths done), moves the bar and the estimate, and serves one pending event.
Boolean ProgressUpdate(long reference, long value);
// Stores the delay and restarts the clock used by the delay and the estimate.
void SetProgressDelay(long reference, long ticks);
// Closes the dialog and releases the events mutex; never fails.
void TakeDownProgressDialog(long reference);

// The bar item's drawing procedure.
void ProgressUserItem(DialogRef dialog, DialogItemIndex item);
// Writes the estimate of the time left into item 5.
void DisplayCompletionTime(DialogRef dialog);
// Processes pending update and activate events until nullLimit null events come in a row (at once for 0 or
// less) or eventLimit events have been handled.
void SwallowEventsUntilNull(short nullLimit, short eventLimit);
