#pragma once

// A question in dialog 561 whose message is built at run time: item 1 the message (a static text), 2 OK
// (command 100), 3 Cancel, 4 a separator line. The dialog grows downwards until the whole message shows; it
// never shrinks. The caller may retitle both buttons; an empty Cancel title leaves Cancel out, an empty OK title
// keeps the resource's.

#include "foundation/CBetterString.h"

class CQuorvexDLOGDirector;

enum : short { kMAlertDialogID = 561 };

class MAlert {
public:
    // Shows the question and waits for the answer; a missing resource fails -192.
    MAlert(const CBetterString& message, const CBetterString& okTitle, const CBetterString& cancelTitle);

    // Grows the window, the message and the buttons below it by what the message needs beyond its item.
    static void ResizeToMessage(CQuorvexDLOGDirector* director);

    // True until the dialog ends with OK.
    bool mCancelled;
};
