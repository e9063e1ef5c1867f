#pragma once

#include "toolbox/base/MacTypes.h"

// The user log-in at start-up: false when the user refused to log in, and the application must end at once. Until
// users can be set up, everyone starts as the guest and the answer is always true.
Boolean DoUserLogInDialog();

// The logged-in user: 0 until the log-in has run, -1 for the guest, else the user's number from 1.
extern short gCurrentUserID;
// Copies the name of user n when there is such a user; otherwise leaves the buffer unchanged.
void GetUserName(short user, Str255 name);
