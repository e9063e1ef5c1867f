#pragma once

// Turning a failure (error code and message reference) into a message text and showing it in an alert, and
// simple message alerts from string lists.

#include "toolbox/base/MacTypes.h"

enum {
    kMessageAlertID = 128, // ^0 = the message
    kErrorAlertID = 251, // while the event loop runs; ^0 = message text, ^1 = error number
    kStartupErrorAlertID = 252, // at start-up or while quitting
    kErrorFallbackStringID = 301, // 'STR ' shown by ErrorAlert when nothing else is found
    kDeferredFallbackStringID = 302 // 'STR ' shown by the deferred alert when nothing else is found
};

// The message of an error: the message reference's string-list item, else the 'Estr' text of the error; empty
// when neither exists.
void GetErrorMsgText(short err, long msgRef, Str255 text);

// The stop alert of an error (251 in the event loop, else 252); answers the item hit. Quits when the alert's
// resources are missing.
short ErrorAlert(short err, long msgRef);

// Alert alertID with ^0 = item index of 'STR#' strListID; answers the item hit.
short ShowAlert(short alertID, short strListID, short index);
Boolean FalseAlert(short alertID, short strListID, short index);
Boolean TrueAlert(short alertID, short strListID, short index);

// Where an 'ALRT' or 'DLOG' template's window would be placed on the main screen: centred across, a third
// down, below the menu bar.
void PositionDialog(ResType type, short id);
void FindDlogPosition(ResType type, short id, Point* where);
