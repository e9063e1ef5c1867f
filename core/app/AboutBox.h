#pragma once

#include "toolbox/ui/Dialogs.h"

class UCredits;

// The credits of the about box being shown, or null.
extern UCredits* sAboutBoxCredits;

// Runs the modal about box, dialog dialogID of the application's resources: the version in item 4 and the credits
// ('CRED' dialogID) scrolling in item 2, until any item is hit. Fails, showing nothing, when the dialog or its
// credits are missing.
void DoQuorvexAboutBox(short dialogID);

// The user-item procedure of the credits' item.
void CreditsDrawCallback(DialogRef dialog, DialogItemIndex item);
