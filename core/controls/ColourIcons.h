#pragma once

// The colour icons the widgets draw themselves from.

#include "toolbox/quickdraw/Icons.h"

#include <vector>

// 'cicn' iconID, owned by the caller; a missing one fails with the Resource Manager's error (-192 when it reports
// none).
CIconHandle LoadColourIcon(short iconID);
// The icons of ids, in order; when one is missing those already loaded are disposed of and the failure goes on.
std::vector<CIconHandle> LoadColourIcons(const std::vector<short>& ids);
// Nothing for none.
void DisposeColourIcons(std::vector<CIconHandle>& icons);
// The width and height of the icon's mask bounds.
void GetColourIconSize(CIconHandle icon, short* width, short* height);
