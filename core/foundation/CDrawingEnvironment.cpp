#include "foundation/CDrawingEnvironment.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CView.h"

CDrawingEnvironment::CDrawingEnvironment()
{
    fClip = NewRgn();
    FailIfNull(fClip);
    Save();
}

CDrawingEnvironment::~CDrawingEnvironment()
{
    Restore();
    DisposeRgn(fClip);
}

void CDrawingEnvironment::Save()
{
    GetPort(&fPort);
    GetPenState(&fThemeState.pen);
    GetForeColor(&fThemeState.foreColour);
    GetBackColor(&fThemeState.backColour);
    GetClip(fClip);
    fTextFont = GetPortTextFont(fPort);
    fTextSize = GetPortTextSize(fPort);
    fTextFace = SInt16(GetPortTextFace(fPort) & 0xFF);
    fTextMode = GetPortTextMode(fPort);
    Rect bounds;
    GetPortBounds(fPort, &bounds);
    fOriginV = bounds.top;
    fOriginH = bounds.left;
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
    SetPenState(&fThemeState.pen);
    RGBForeColor(&fThemeState.foreColour);
    RGBBackColor(&fThemeState.backColour);
    CView::ForceNextPrepare();
}
