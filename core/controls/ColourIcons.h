#pragma once

// The colour icons the widgets draw themselves from.

#include "toolbox/quickdraw/Icons.h"

// 'cicn' iconID, owned by the caller; a missing one fails with the Resource Manager's error (-192 when it reports
// none).
CIconHandle LoadColourIcon(short iconID);
// The width and height of the icon's mask bounds.
void GetColourIconSize(CIconHandle icon, short* width, short* height);
