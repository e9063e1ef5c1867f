#pragma once

#include "toolbox/base/MacTypes.h"

// Sets the two standard time formats from the time-display option (1-4; anything else counts as 2).
void SetGlobalTimeOption(SInt32 option);
