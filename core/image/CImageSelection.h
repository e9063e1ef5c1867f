#pragma once

// The selection of an image view: a region in image coordinates, empty when nothing is selected. So far only
// what the calibration's area record reads of it.

#include "foundation/CBureaucrat.h"
#include "toolbox/QuickDrawTypes.h"

class CLayerPanorama;

class CImageSelection : public CBureaucrat {
public:
    explicit CImageSelection(CLayerPanorama* view);
    ~CImageSelection() override;
    CImageSelection(const CImageSelection&) = delete;
    CImageSelection& operator=(const CImageSelection&) = delete;

    // A new copy of the region, which the caller disposes of; null when memory runs out.
    virtual RgnHandle GetSelectionRgn() const;
    virtual void GetSelectionBounds(Rect* bounds) const;
    // Sets the region to the rectangle directly, without task, broadcast or check.
    virtual void SetSelectionRect(const Rect* r);
    // The number of pixels in the region, and the width and height of its bounds; 0, 0, 0 when empty.
    virtual long CalcTrueArea(short* width, short* height) const;

protected:
    CLayerPanorama* itsView;
    RgnHandle itsRegion;
};
