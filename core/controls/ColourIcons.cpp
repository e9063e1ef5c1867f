#include "controls/ColourIcons.h"

#include "foundation/Failure.h"

CIconHandle LoadColourIcon(short iconID)
{
    CIconHandle icon = GetCIcon(iconID);
    FailIfNoResource(icon);
    return icon;
}

void GetColourIconSize(CIconHandle icon, short* width, short* height)
{
    const Rect& bounds = (**icon).iconMask.bounds;
    *width = short(bounds.right - bounds.left);
    *height = short(bounds.bottom - bounds.top);
}
