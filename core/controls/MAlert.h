#pragma once

// A question in alert dialog 561: the message, an OK button and a Cancel button titled by the caller (Cancel
// hidden when its title is empty). Return answers OK, Escape and Command-period Cancel.

#include "foundation/CBetterString.h"

enum : short { kMAlertDialogID = 561 };

class MAlert {
public:
    // Shows the alert and waits for the answer; a missing resource fails -192.
    MAlert(const CBetterString& message, const CBetterString& okTitle, const CBetterString& cancelTitle);

    // True when the user did not click OK.
    bool mCancelled;
};
