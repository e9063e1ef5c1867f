/*
 * Makes the theme's list-view brush the background that later erasing uses, and raises any
 * Appearance Manager error as a Failure instead of drawing on.
 */
#include "CUserDataArrayPane.h"

#include "foundation/Failure.h"
#include "toolbox/ui/Appearance.h"

CUserDataArrayPane::CUserDataArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CViewArrayPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
}

void CUserDataArrayPane::SetupThemeState()
{
    if (OSStatus error = ::SetThemeBackground(kThemeBrushListViewBackground, 32, true))
        Failure(error, 0);
}
