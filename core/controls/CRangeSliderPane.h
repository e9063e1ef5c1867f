#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

// A slider drawn from colour icons: a bar (start cap, stretched middle, end cap) and either one thumb or, in range
// mode, a minimum thumb, a maximum thumb and a centre piece between them that drags both ends together. Values are
// pixel positions along the track, 0 ... GetValueRange(). While a thumb is dragged the pane broadcasts 'RNGt' with
// a pointer to (maximum × 65536 + minimum), and 'RNG0' once when a drag that changed something ends.
class CRangeSliderPane : public CPane {
public:
    enum tTrackPhase : long { kTrackStart = 1, kTrackMoved = 2, kTrackEnd = 3 };
    enum tSliderThumb : long { kNoThumb = 0, kCenterThumb = 1, kMinThumb = 2, kMaxThumb = 3 };

    CRangeSliderPane();
    CRangeSliderPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
    ~CRangeSliderPane() override;

    // Template bytes 22 vertical, 24 range thumbs, 26 start cap, 28 end cap, 30 middle, 32 centre thumb, and in
    // range mode 36 minimum thumb and 40 maximum thumb (big-endian words).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // A hook for subclasses, called as a drag starts, moves and ends.
    virtual void DoTrackAction(tTrackPhase phase, tSliderThumb thumb);
    virtual short GetMinValue();
    virtual short GetMaxValue();
    virtual short GetValue();
    // Range mode only; values are clamped, never refused.
    virtual void SetMinValue(short value, Boolean redraw);
    virtual void SetMaxValue(short value, Boolean redraw);
    virtual void SetMinMaxValue(short minimum, short maximum);
    // Single mode only.
    virtual void SetValue(short value, Boolean redraw);
    virtual void RedrawThumbs();
    virtual void DrawBackground();
    virtual void SetIsVertical(Boolean vertical);
    virtual void SetHasRangeThumbs(Boolean rangeThumbs);
    // Each loads 'cicn' resources by number; a missing one fails with the Resource Manager's error (-192 for
    // none), leaving that field empty.
    virtual void SetBarResources(short middle, short start, short end);
    virtual void SetCenterThumbResources(short id);
    virtual void SetMinThumbResources(short id);
    virtual void SetMaxThumbResources(short id);
    // Track length and value range from the frame and the icons; values back at the start.
    virtual void SetupInternals();

    // Whether point (QuickDraw coordinates) lies in the thumb; fullWidth spans the whole pane across the track.
    Boolean PointInThumb(Point point, tSliderThumb thumb, Boolean fullWidth);
    short GetValueRange() const { return valueRange; }
    short GetTrackLength() const { return trackLength; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    // The mode, track and values after the pane's data; the icons are the caller's to set again.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    // Size of an icon along the track; 0 for none.
    short IconLength(CIconHandle icon) const;
    // The icon's rectangle starting at start along the track, length long, centred across the track.
    Rect IconRect(CIconHandle icon, short start, short length) const;
    Rect ThumbRect(tSliderThumb thumb) const;
    CIconHandle ThumbIcon(tSliderThumb thumb) const;
    void PlotIcon(CIconHandle icon, const Rect& r, IconTransformType transform) const;
    // Disabled while the pane is inactive, selected while the centre thumb is dragged.
    IconTransformType IconTransform();
    // The new ends of a drag of thumb by d pixels from the start values; true when they differ from the current.
    Boolean DragTo(tSliderThumb thumb, short d, short value0, short min0, short max0);
    long PackedEnds(bool single) const;
    // Along the track in QuickDraw coordinates.
    short AlongTrack(Point p) const { return isVertical ? p.v : p.h; }

    Boolean isVertical;
    Boolean hasRangeThumbs;
    short trackLength;
    CIconHandle barMiddle;
    CIconHandle barStart;
    CIconHandle barEnd;
    CIconHandle centerThumb;
    CIconHandle minThumb;
    CIconHandle maxThumb;
    short value;
    short minValue;
    short maxValue;
    short valueRange;
    long trackingThumb;
};

TCL_DECLARE_CLASS_INFO(CRangeSliderPane)
