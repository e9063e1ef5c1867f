#pragma once

// The stage map: the stage's travel range scaled into a 1024 × 1024 panorama less a margin on every side, with the
// working area, a dotted grid every 100 pixels, the stored points as coloured markers with their names, the route
// through them in list order when asked, and a marker at the stage position, which the map can keep in view. The
// two axes scale independently; y grows downwards as on the stage. A travel range without width or height is
// drawn as a point at the inset bounds' top-left in that direction.

#include "XYMapScale.h"
#include "shared/devices/CStageDevice.h"
#include "views/CPanorama.h"

#include <memory>

class XYPointIcons;

class CXYMapPane : public CPanorama {
public:
    enum : short { kPositionMarker = 11709, kBackgroundPattern = 134, kWorkingAreaPattern = 11700 };

    // Loads the point markers: a missing picture fails with the resource error (or -192).
    CXYMapPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CXYMapPane() override;

    // The travel range in stage units: top = minimum y, left = minimum x, bottom = maximum y, right = maximum x.
    virtual void SetMapRectangle(LongRect* range);
    virtual void MapPointToMap(long x, long y, Point* out);
    // x and y in micrometres, at the module's micrometres per stage unit.
    virtual void MapCalibratedPointToMap(double x, double y, Point* out);
    // Redraws the visible part at once when the setting changes.
    virtual void SetGridVisible(bool visible);
    // The stage moved: kept in view when following, then redrawn.
    virtual void UpdateCursorPosition(XYStagePoint* position);
    virtual void Redraw();
    // Scrolls as little as keeps the position a margin inside the visible part; nothing when it is already.
    virtual void ScrollToPoint(XYStagePoint* position);
    virtual void PlotNthIcon(short n, Point centre);

    void Draw(const Rect* area) override;
    void SetupThemeState() override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    // The module's travel range and working area, as the map shows them.
    void TakeTravelRange();
    void TakeWorkingArea();

    const LongRect& GetMapRectangle() const { return itsScale.mapRect; }
    void SetWorkArea(const LongRect& area) { itsWorkArea = area; }
    const LongRect& GetWorkArea() const { return itsWorkArea; }
    bool GetGridVisible() const { return itsGridVisible; }
    void SetShowPath(bool show) { itsShowPath = show; }
    bool GetShowPath() const { return itsShowPath; }
    void SetFollowStage(bool follow) { itsFollowStage = follow; }
    bool GetFollowStage() const { return itsFollowStage; }
    void SetMargin(SInt32 margin) { itsScale.margin = margin; }
    SInt32 GetMargin() const { return itsScale.margin; }

private:
    Rect MappedRange(const LongRect& range);
    void DrawBackground(const Rect& area);
    Rect DrawTravelRange(const Rect& area);
    void DrawWorkingArea();
    void DrawGrid(const Rect& area, const Rect& travel);
    void DrawPoints(const Rect& area);
    void DrawPosition();

    std::unique_ptr<XYPointIcons> itsIcons;
    XYMapScale itsScale;
    LongRect itsWorkArea = { 0, 0, 0, 0 };
    bool itsGridVisible = true;
    bool itsShowPath = false;
    bool itsFollowStage = true;
};
