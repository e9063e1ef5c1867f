/*
 * Loads colour icons singly or as a set, measures them and disposes of them.
 */
#include "controls/ColourIcons.h"

#include "foundation/Failure.h"

CIconHandle LoadColourIcon(short iconID)
{
    CIconHandle icon = GetCIcon(iconID);
    FailIfNoResource(icon);
    return icon;
}

std::vector<CIconHandle> LoadColourIcons(const std::vector<short>& ids)
{
    std::vector<CIconHandle> icons;
    try {
        for (short id : ids)
            icons.push_back(LoadColourIcon(id));
    } catch (...) {
        // The caller never receives the list when a load fails, so the icons gathered so far have
        // to be released here.
        DisposeColourIcons(icons);
        throw;
    }
    return icons;
}

void DisposeColourIcons(std::vector<CIconHandle>& icons)
{
    for (CIconHandle icon : icons) {
        if (icon)
            DisposeCIcon(icon);
    }
    // Emptied so that a second call finds no stale handles.
    icons.clear();
}

void GetColourIconSize(CIconHandle icon, short* width, short* height)
{
    const Rect& bounds = (**icon).iconMask.bounds;
    *width = short(bounds.right - bounds.left);
    *height = short(bounds.bottom - bounds.top);
}
