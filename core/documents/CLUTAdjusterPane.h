#pragma once

#include "documents/CLUTAdjusterControlPoint.h"
#include "views/CPane.h"

#include <memory>
#include <vector>

class CGWorld;
class CStream;

// How the table is shaped: straight lines through control points, curves (drawn as nothing yet; the table
// still follows straight lines), or the table itself without control points.
enum TLUTAdjustMode : SInt32 { kLUTAdjustLines = 0, kLUTAdjustCurves = 1, kLUTAdjustTable = 2 };

// An editor of a one-dimensional look-up table (an 8-bit output for each input 0 ... xSize - 1), shaped with
// control points joined by straight lines: a click on the line adds a point, a point drags between its
// neighbours, an inner point dragged out of the pane goes. Every change recomputes the table and broadcasts
// 'LTAc'.
class CLUTAdjusterPane : public CPane {
public:
    CLUTAdjusterPane();
    // An identity table of 256 entries.
    CLUTAdjusterPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CLUTAdjusterPane() override;

    virtual void CommonInit();
    virtual void UpdateBackBuffer();
    // A new table of n entries, not yet filled; fewer than 2 entries fail -50, no memory -108.
    virtual void SetXSize(long n);
    // Outputs 0 ... n - 1, n kept within 2 ... 256 (the table holds bytes).
    virtual void SetYSize(long n);
    virtual void SetInset(long pixels);
    virtual void SetControlMode(TLUTAdjustMode mode);
    virtual long GetXSize() const;
    virtual long GetYSize() const;
    virtual long GetInset() const;
    // Copies xSize entries in, and in the point modes turns them into points; no redraw, no broadcast.
    virtual void SetMap(const unsigned char* entries);
    // Points (x0, 0) and (x1, ySize - 1); x1 -1 is the last entry.
    virtual void SetLinearMap(long x0, long x1);
    virtual unsigned char* GetMap() const;
    virtual void PointsToLUT();
    virtual void LUTToPoints();
    virtual void SaveStateTo(CStream& stream) const;
    // A state that is not sound (sizes below 1, points outside the saved range or out of order) fails -50
    // and changes nothing.
    virtual void GetStateFrom(CStream& stream);
    virtual void DrawLines(Rect* area);
    virtual void DrawCurves(Rect* area);
    virtual void DrawPoints(Rect* area);
    // The point (from 1) under pt, 0 for none.
    virtual long PtInWhichThumb(Point pt) const;
    // -1 unless pt lies within 2 pixels of the curve, which it then snaps to; else the number of points left
    // of pt.
    virtual long PtOnLine(Point* pt) const;

    void LUTChanged();
    short ValueToPaneX(long v) const;
    short ValueToPaneY(long v) const;
    long PaneToValueX(long px) const;
    long PaneToValueY(long py) const;

    long CountPoints() const { return long(controlPoints.size()); }
    const CLUTAdjusterControlPoint& NthPoint(long n) const { return *controlPoints[size_t(n - 1)]; }
    void AddPoint(long x, long y);
    void RemoveAllPoints();

    // Then the control mode (22), the input and output sizes (24, 26) and the inset (28).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;
    void DrawAll(Rect* area) override;

private:
    using Point_ = std::unique_ptr<CLUTAdjusterControlPoint>;

    Rect GraphArea() const;
    long GraphWidth() const;
    long GraphHeight() const;
    void RequireMap() const;
    // Recomputes, redraws at once and broadcasts.
    void PointsChanged();
    void RedrawNow();
    void DragPoint(long k);
    void SetLinearTable(long x0, long x1);

    TLUTAdjustMode controlMode;
    long xSize;
    long ySize;
    long inset;
    std::vector<Point_> controlPoints;
    std::unique_ptr<unsigned char[]> lutMap;
    std::unique_ptr<CGWorld> backBuffer;
    bool suspendDrawing;
};

TCL_DECLARE_CLASS_INFO(CLUTAdjusterPane)
