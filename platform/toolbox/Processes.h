#pragma once

// The Process Manager: what the application needs of its own process.

#include "toolbox/MacTypes.h"

// Ends the program at once (exit status 0); never returns.
[[noreturn]] void ExitToShell();
