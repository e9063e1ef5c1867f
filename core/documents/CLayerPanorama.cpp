#include "documents/CLayerPanorama.h"

#include "foundation/Failure.h"
#include "image/CLayerManager.h"

CLayerPanorama::CLayerPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height)
    : CPanorama(enclosure, supervisor, width, height, 0, 0)
    , itsLayerManager(nullptr)
    , imageFrame { 0, 0, height, width }
    , doubleBufferCount(0)
{
    itsLayerManager = new CLayerManager(supervisor, this);
}

CLayerPanorama::~CLayerPanorama()
{
    delete itsLayerManager;
}

CLayer* CLayerPanorama::GetCurrentLayer() const
{
    return itsLayerManager->GetTopLayer();
}

void CLayerPanorama::GetImageDestFrame(Rect* frame) const
{
    *frame = { 0, 0, short(imageFrame.bottom - imageFrame.top), short(imageFrame.right - imageFrame.left) };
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
