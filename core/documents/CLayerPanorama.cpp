#include "documents/CLayerPanorama.h"

#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "image/CImageSelection.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>

namespace {

// The same scaling as MapRgn's: floor((c - from) * toSize / fromSize) + to.
short MapCoordinate(short c, short fromStart, short fromEnd, short toStart, short toEnd)
{
    long fromSize = fromEnd - fromStart;
    long toSize = toEnd - toStart;
    if (fromSize <= 0)
        return c;
    long scaled = (long(c) - fromStart) * toSize;
    long q = scaled / fromSize;
    if (scaled % fromSize != 0 && scaled < 0)
        --q;
    return short(std::clamp(q + toStart, -32767L, 32767L));
}

void MapPt(Point* pt, const Rect* from, const Rect* to)
{
    pt->h = MapCoordinate(pt->h, from->left, from->right, to->left, to->right);
    pt->v = MapCoordinate(pt->v, from->top, from->bottom, to->top, to->bottom);
}

void MapRect(Rect* r, const Rect* from, const Rect* to)
{
    Point topLeft = { r->top, r->left };
    Point bottomRight = { r->bottom, r->right };
    MapPt(&topLeft, from, to);
    MapPt(&bottomRight, from, to);
    *r = { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
}

} // namespace

CLayerPanorama::CLayerPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height)
    : CPanorama(enclosure, supervisor, width, height, 0, 0)
    , itsLayerManager(nullptr)
    , imageFrame { 0, 0, height, width }
    , doubleBufferCount(0)
    , itsSelection(nullptr)
    , itsCalibration(nullptr)
    , zoom(100)
    , cursorTool(0)
{
    itsLayerManager = new CLayerManager(supervisor, this);
    try {
        itsSelection = new CImageSelection(supervisor, this);
    } catch (...) {
        delete itsLayerManager;
        throw;
    }
}

CLayerPanorama::~CLayerPanorama()
{
    delete itsSelection;
    delete itsLayerManager;
}

void CLayerPanorama::SetZoom(short percent)
{
    if (percent > 0)
        zoom = percent;
}

void CLayerPanorama::MapPointToImage(Point* pt, Boolean pin) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    MapPt(pt, &dest, &imageFrame);
    if (pin) {
        pt->h = std::clamp(pt->h, imageFrame.left, short(std::max(imageFrame.left, short(imageFrame.right - 1))));
        pt->v = std::clamp(pt->v, imageFrame.top, short(std::max(imageFrame.top, short(imageFrame.bottom - 1))));
    }
}

void CLayerPanorama::MapPointFromImage(Point* pt) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    MapPt(pt, &imageFrame, &dest);
}

void CLayerPanorama::MapRectToImage(Rect* r) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    MapRect(r, &dest, &imageFrame);
}

void CLayerPanorama::MapRectFromImage(Rect* r) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    MapRect(r, &imageFrame, &dest);
}

void CLayerPanorama::MapRgnToImage(RgnHandle rgn) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    MapRgn(rgn, &dest, &imageFrame);
}

void CLayerPanorama::MapRgnFromImage(RgnHandle rgn) const
{
    Rect dest;
    GetImageDestFrame(&dest);
    MapRgn(rgn, &imageFrame, &dest);
}

void CLayerPanorama::AutoScroll(LongPt)
{
}

short CLayerPanorama::DragToDesktop(Point, Point, short)
{
    return 0;
}

void CLayerPanorama::Animate()
{
    BroadcastChange(kPanoramaAnimate, nullptr);
}

CLayer* CLayerPanorama::GetCurrentLayer() const
{
    return itsLayerManager->GetTopLayer();
}

void CLayerPanorama::GetImageDestFrame(Rect* frame) const
{
    long width = long(imageFrame.right - imageFrame.left) * zoom / 100;
    long height = long(imageFrame.bottom - imageFrame.top) * zoom / 100;
    *frame = { 0, 0, short(std::min(height, 32767L)), short(std::min(width, 32767L)) };
}

void CLayerPanorama::CancelDoubleBuffer()
{
    if (doubleBufferCount > 0)
        --doubleBufferCount;
}

void CLayerPanorama::RedrawVisiblePortion()
{
    Refresh();
}
