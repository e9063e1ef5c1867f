#pragma once

// The zoomable image view of an image document: it owns the document's layer manager and supplies the image
// frame that every layer of the document shares. Only what the layers and their overlays need so far.

#include "views/CPanorama.h"

class CCalibration;
class CImageSelection;
class CLayer;
class CLayerManager;
struct LongPt;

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

    // The selection is made right after the layer manager; the calibration is the one set (not owned).
    CImageSelection* GetSelection() const { return itsSelection; }
    CCalibration* GetCalibration() const { return itsCalibration; }
    void SetCalibration(CCalibration* calibration) { itsCalibration = calibration; }

    // Zoom in per cent: 100 is one view pixel per image pixel.
    short GetZoom() const { return zoom; }
    void SetZoom(short percent);
    // Between view and image coordinates; pinning keeps a point inside the image frame.
    void MapPointToImage(Point* pt, Boolean pin) const;
    void MapPointFromImage(Point* pt) const;
    void MapRectToImage(Rect* r) const;
    void MapRectFromImage(Rect* r) const;
    void MapRgnToImage(RgnHandle rgn) const;
    void MapRgnFromImage(RgnHandle rgn) const;

    // Scrolls toward a view point outside the visible part.
    virtual void AutoScroll(LongPt point);
    // Drags the selection out of the window from the current mouse position; answers 0.
    virtual short DragToDesktop(Point current, Point start, short mode);
    // Broadcasts 'tANM'.
    virtual void Animate();
    short GetCursorTool() const { return cursorTool; }
    void SetCursorTool(short tool) { cursorTool = tool; }
    // Set by an overlay that handled the current click or cursor event.
    void SetOverlayHandledEvent(Boolean handled) { overlayHandledEvent = handled; }
    Boolean GetOverlayHandledEvent() const { return overlayHandledEvent; }

private:
    CLayerManager* itsLayerManager;
    Rect imageFrame;
    short doubleBufferCount;
    CImageSelection* itsSelection;
    CCalibration* itsCalibration;
    short zoom;
    short cursorTool;
    Boolean overlayHandledEvent = false;
};
