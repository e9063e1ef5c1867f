#pragma once

#include "toolbox/base/MacTypes.h"

// The user log-in at start-up: false when the user refused to log in, and the application must end at once. Until
// users can be set up, everyone starts as the guest and the answer is always true.
Boolean DoUserLogInDialog();
