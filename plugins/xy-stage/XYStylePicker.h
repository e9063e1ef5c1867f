#pragma once
// TEMPORARY STAND-IN (not committed)
#include "toolbox/base/MacTypes.h"
inline SInt16 gCurPlotStyle = 0;
