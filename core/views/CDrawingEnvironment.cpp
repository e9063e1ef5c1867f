/*
 * Captures the current port's drawing settings on construction and puts them back on destruction.
 * Save and Restore may also be called in between; the clip region is allocated once and reused,
 * while the theme state is replaced at each Save.
 */
#include "views/CDrawingEnvironment.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CView.h"

CDrawingEnvironment::CDrawingEnvironment()
{
    fClip = NewRgn();
    FailIfNull(fClip);
    try {
        Save();
    } catch (...) {
        DisposeRgn(fClip);
        throw;
    }
}

CDrawingEnvironment::~CDrawingEnvironment()
{
    try {
        Restore();
    } catch (...) {
        // A destructor must not throw; the port's settings other than the theme state are back already.
    }
    DisposeRgn(fClip);
    DisposeThemeState();
}

void CDrawingEnvironment::DisposeThemeState()
{
    if (fThemeState)
        DisposeThemeDrawingState(fThemeState);
    fThemeState = nullptr;
}

void CDrawingEnvironment::Save()
{
    // Frees the state of an earlier Save; the pointer stays null if reading the new one fails, and
    // Restore then skips it.
    DisposeThemeState();
    GetPort(&fPort);
    GetClip(fClip);
    fTextFont = GetPortTextFont(fPort);
    fTextSize = GetPortTextSize(fPort);
    fTextFace = SInt16(GetPortTextFace(fPort) & 0xFF);
    fTextMode = GetPortTextMode(fPort);
    Rect bounds;
    GetPortBounds(fPort, &bounds);
    fOriginV = bounds.top;
    fOriginH = bounds.left;
    FailIfOSErr(GetThemeDrawingState(&fThemeState));
}

void CDrawingEnvironment::Restore()
{
    SetPort(fPort);
    TextFont(fTextFont);
    TextSize(fTextSize);
    TextFace(StyleParameter(fTextFace));
    TextMode(fTextMode);
    SetClip(fClip);
    SetOrigin(fOriginH, fOriginV);
    CView::ForceNextPrepare();
    // False keeps the theme state alive for another Restore; DisposeThemeState frees it.
    if (fThemeState)
        FailIfOSErr(SetThemeDrawingState(fThemeState, false));
}
