#pragma once

// The view an image document's layers are shown in, as the layers, the selection and the calibration see it: it
// maps between view and image coordinates, redraws what they change, and knows the document's layer manager,
// current layer and calibration. The image window's panorama is one; the layers never need to know it further.

#include "views/CPanorama.h"

class CCalibration;
class CLayer;
class CLayerManager;
struct LongPt;

// Told to the view's dependants (its overlays): the layers were drawn (info: the area drawn), an animation step.
enum : long { kPanoramaDrewLayers = 'tUDT', kPanoramaAnimate = 'tANM' };

class CImageView : public CPanorama {
public:
    using CPanorama::CPanorama;

    virtual CLayerManager* GetLayerManager() const = 0;
    virtual CLayer* GetCurrentLayer() const = 0;
    // The calibration set for the image, or null (not owned).
    virtual CCalibration* GetCalibration() const = 0;

    // The image rectangle in image pixels ({0, 0, height, width}), and where the image lies in the view.
    virtual void GetImageSrcFrame(Rect* frame) const = 0;
    virtual void GetImageDestFrame(Rect* frame) const = 0;
    // {v = height, h = width}.
    virtual void GetDocSize(Point* size) const = 0;
    // Per cent: 100 is one view pixel per image pixel.
    virtual short GetZoom() const = 0;
    // The tool the cursor stands for.
    virtual short GetCursorTool() const = 0;

    // Exact: floor of the scaled coordinate; a pinned point (exact) also stays inside the image.
    virtual void MapPointToImage(Point* pt, Boolean exact) const = 0;
    // The centre of the image pixel on the screen.
    virtual void MapPointFromImage(Point* pt) const = 0;
    virtual void MapRectToImage(Rect* r) const = 0;
    virtual void MapRectFromImage(Rect* r) const = 0;
    virtual void MapRgnToImage(RgnHandle rgn) const = 0;
    virtual void MapRgnFromImage(RgnHandle rgn) const = 0;

    // Redraws go through an off-screen buffer while at least one request is open.
    virtual void RequestDoubleBuffer() = 0;
    virtual void CancelDoubleBuffer() = 0;
    virtual void RedrawVisiblePortion() = 0;

    // Scrolls toward a view point outside the visible part.
    virtual void AutoScroll(LongPt point) = 0;
    using CPanorama::AutoScroll;
    // Drags the selection out of the window from the current mouse position; answers 0.
    virtual short DragToDesktop(Point current, Point start, short mode) = 0;
    // Steps the animations drawn over the image (the selection's ants).
    virtual void Animate() = 0;
    // Set by a dependant that handled the current click or cursor query.
    virtual void SetOverlayHandledEvent(Boolean handled) = 0;
};
