#pragma once

// The zoomable image view of an image document: it owns the document's layer manager and supplies the image
// frame that every layer of the document shares. Only what the layers and their overlays need so far.

#include "views/CPanorama.h"

class CLayer;
class CLayerManager;

enum : long { kPanoramaDrewLayers = 'tUDT', kPanoramaAnimate = 'tANM' };

class CLayerPanorama : public CPanorama {
public:
    // The image frame starts as (0, 0, width, height); the manager is made with the supervisor as its document.
    CLayerPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height);
    ~CLayerPanorama() override;

    CLayerManager* GetLayerManager() const { return itsLayerManager; }
    CLayer* GetCurrentLayer() const;

    void GetImageSrcFrame(Rect* frame) const { *frame = imageFrame; }
    void SetImageSrcFrame(const Rect* frame) { imageFrame = *frame; }
    // The image's rectangle in the view, its top-left at 0, 0.
    void GetImageDestFrame(Rect* frame) const;

    void RequestDoubleBuffer() { ++doubleBufferCount; }
    void CancelDoubleBuffer();
    short GetDoubleBufferCount() const { return doubleBufferCount; }

    virtual void RedrawVisiblePortion();

private:
    CLayerManager* itsLayerManager;
    Rect imageFrame;
    short doubleBufferCount;
};
