#pragma once

// The Process Manager: what the application needs of its own process.

#include "toolbox/base/MacTypes.h"

// Ends the program at once (exit status 0); never returns.
[[noreturn]] void ExitToShell();

struct ProcessSerialNumber;

// Brings a process to the front. Only this process ({0, 2}: the current process) is known, and it is always
// the front one here; any other fails procNotFound.
OSErr SetFrontProcess(const ProcessSerialNumber* process);
