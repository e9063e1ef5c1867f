#pragma once

// The crash-reporter installer kit the launcher offers at start-up. The system has no crash reporter to install:
// the kit always answers that it cannot install, and installing does nothing.

#include "toolbox/base/MacTypes.h"

Boolean UnsanitySCR_CanInstall(Boolean* otherVersionInstalled);
void UnsanitySCR_Install(unsigned long options);
