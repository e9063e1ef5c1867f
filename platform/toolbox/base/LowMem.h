#pragma once

// Low-memory globals that have no other home.

#include "toolbox/base/MacTypes.h"

// The highlight mode byte: clearing its top bit makes the next inversion use the highlight colour.
UInt8 LMGetHiliteMode();
void LMSetHiliteMode(UInt8 value);
