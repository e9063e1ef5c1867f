#pragma once

// One drag of the line or a rubber-band shape tool over the current layer: the shape is composed in a scratch
// image of the layer's bounds and depth, the window shows it over the re-rendered layers during the drag, and
// the layer is written once, at the release, in transparent mode so that white scratch pixels leave it as it was.

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <functional>
#include <memory>

class CArrowHeadsPane;
class CGWorld;
class CLayer;
class CLayerPanorama;
class ShiftConstraint;

class CShapeDrag {
public:
    struct Settings {
        Point pen { 1, 1 }; // v = height, h = width
        Point corner { 16, 16 };
        short polygonCorners = 3;
        RGBColor line { 32768, 32768, 32768 };
        RGBColor fore { 0, 0, 0 };
    };

    CShapeDrag(CLayerPanorama* panorama, CLayer* layer, short tool, const Settings& settings);
    ~CShapeDrag();
    CShapeDrag(const CShapeDrag&) = delete;
    CShapeDrag& operator=(const CShapeDrag&) = delete;

    // White, of the layer's bounds, at the layer's depth (with its optimum colours below 32 bits); null when it
    // cannot be made.
    static std::unique_ptr<CGWorld> MakeScratch(CLayer* layer);
    // Draws the tool's shape in the current port: outlines in the line colour, insides in the fore colour.
    static void DrawShape(short tool, const Rect& r, const Settings& settings);
    static bool IsFilledTool(short tool);

    // The drags, from the start point in image coordinates until the button is released; prepareUndo runs at the
    // release, before the layer is written. False when the scratch image could not be made.
    using UndoStep = std::function<bool()>;
    bool DragLine(Point start, short modifiers, CArrowHeadsPane* arrows, ShiftConstraint* constraint,
        const UndoStep& prepareUndo);
    bool DragShape(Point start, short modifiers, const UndoStep& prepareUndo);
    // The irregular polygon from start: a chain of rubber-band segments, each ended by the next press or release,
    // closed by the first segment that ends in the 6 x 6 box around start on the window; filled in the fore colour
    // through its corners in image coordinates, so that it lands where drawn at any zoom and scroll.
    bool DragIrregularPoly(Point start, bool filled, const UndoStep& prepareUndo);

    // Makes the scratch image and the regions of a drag; false when they cannot be made.
    bool Prepare();
    CGWorld* Scratch() const { return itsScratch.get(); }
    // Composes the line from start to end in the scratch image; its bounds.
    Rect ComposeLine(Point start, Point end, CArrowHeadsPane* arrows);
    // Composes the shape of the rectangle (polygons: centred on start, a corner at point) in the scratch image
    // in place of the previous one, touching only the pixels that change (Changed); the area it covers.
    Rect ComposeShape(Point start, Point point, const Rect& shape, const Rect& previous);
    // What the last ComposeShape of a rectangle, oval or rounded rectangle changed in the scratch image.
    RgnHandle Changed() const;
    // Copies (srcCopy, in the port's colours, through its clip) what the last ComposeShape of a rectangle changed
    // within the shape from the scratch image to the current port, each image pixel (h, v) to (h + offset.h,
    // v + offset.v): band by band, as rectangles, without a region. False, with nothing copied, unless that
    // composition changed only the bands along the edges that moved.
    bool CopyChangedInside(Point offset) const;
    // Copies the scratch image into the layer in transparent mode through mask (null: all of it); false when the
    // layer cannot be drawn into.
    bool Commit(RgnHandle mask, const RGBColor& fore);
    // The mask the release writes through: the shape rectangle, or a filled shape's outline region.
    void ReleaseMask(const Rect& shape, RgnHandle mask) const;

private:
    bool Begin();
    Point MouseInImage(Point* window) const;
    void Feedback(Point window, Point startWindow, bool tracking) const;
    Rect ToWindow(const Rect& image) const;
    void ShowOnWindow(const Rect& previous, const Rect& now, const RGBColor& fore);
    void ShowFilledOnWindow();
    void RefreshIfBlended(const Rect& shape);
    void ShapeRegion(const Rect& r, RgnHandle rgn) const;
    // Both rectangles; for a rectangle following the one composed last, only the bands along the edges that moved
    // (Bands), and then true, the region made from them when Changed asks for it.
    bool ChangedArea(const Rect& previous, const Rect& shape, RgnHandle changed);
    // Erases the previous shape and draws the new one through the changed area.
    void ComposeThroughChanged(const Rect& previous, const Rect& shape);
    // Sets the pixels of the bands straight to the colours of the rectangle's outside, frame and inside, as the
    // port's shapes would draw them.
    void ComposeBands(const Rect& shape);
    // One segment from `from` (image) until the button leaves the state it had on entry; its end point in image
    // coordinates (window: on the window), its pixels added to the outline region.
    Point RubberBandLine(Point from, Point* window);
    void ComposeOutline(const Rect& previous, RgnHandle segment);

    CLayerPanorama* itsPanorama;
    CLayer* itsLayer;
    short itsTool;
    Settings itsSettings;
    std::unique_ptr<CGWorld> itsScratch;
    Rect itsBounds {};
    Rect itsClipBounds {};
    toolbox::OwnedRegion itsClip;
    toolbox::OwnedRegion itsPolygon;
    toolbox::OwnedRegion itsPreviousRegion;
    toolbox::OwnedRegion itsRegion;
    toolbox::OwnedRegion itsChanged;
    mutable toolbox::RegionBuilder itsBuilder; // kept between moves so that a move makes no region of its own
    Rect itsBands[4] {}; // the changed area, when it is bands
    size_t itsBandCount = 0;
    mutable bool itsChangedPending = false; // itsChanged is still to be made from the bands
    Rect itsChangedBounds {}; // of both rectangles of the move
    bool itsBandsComposed = false; // the last composition changed only the bands
    Rect itsComposed {}; // the rectangle composed last
    bool itsHandGone = false;
};
