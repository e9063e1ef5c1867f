#pragma once

// Messages to the low-level debugger. There is none here: they go to the standard error stream.

#include "toolbox/base/MacTypes.h"

void DebugStr(ConstStr255Param debuggerMsg);
void Debugger();
