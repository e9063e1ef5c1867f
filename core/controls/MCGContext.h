#pragma once

// A CoreGraphics context for one drawing operation: begun on a QuickDraw port with the port's coordinates (origin
// at the top left, y downwards, clipped to the bounding box of the port's clip region), or an existing context it
// retains.

#include "foundation/CRect.h"
#include "toolbox/quickdraw/CoreGraphics.h"

class MCGContext {
public:
    MCGContext();
    // Platform errors are raised as LException.
    explicit MCGContext(CGrafPtr port);
    explicit MCGContext(CGContextRef context);
    virtual ~MCGContext();

    MCGContext(const MCGContext&) = delete;
    MCGContext& operator=(const MCGContext&) = delete;

    void SyncToQD(CGrafPtr port);
    // y runs downwards from the top of bounds; the text matrix is kept.
    void ReverseCoordinateSystem(const CRect& bounds);
    void SetFillColour(float red, float green, float blue, float alpha);
    void SetStrokeColour(float red, float green, float blue, float alpha);
    void FillRect(const CRect& r);
    void StrokeRect(const CRect& r);
    // The image upright in the rectangle.
    void DrawImage(CGImageRef image, const CGRect& r);

    CGContextRef Get() const { return context; }

protected:
    CGContextRef context;
    CGrafPtr port;
};

// A CRect as a CoreGraphics rectangle.
CGRect CGRectOf(const CRect& r);
