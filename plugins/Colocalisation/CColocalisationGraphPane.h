#pragma once

// The scatter histogram of the colocalisation window: the tool's histogram scaled into a framed graph, a colour
// bar under it for X and one beside it for Y with the threshold handles, the axis labels and the region of
// interest marching on a timer. The user drags the handles along the bars and draws the region freehand
// (Shift adds to it, Shift-Option cuts from it). The pane computes nothing: it writes the tool's thresholds and
// region and tells its supervisor by change code.

#include "foundation/CBetterString.h"
#include "foundation/CRegion.h"
#include "toolbox/quickdraw/Pictures.h"
#include "views/CPane.h"
#include "views/MTimerPeriodical.h"

#include <vector>

class CColocalisationTool;

enum : long { kROIChanged = 17100, kThresholdChanged = 17101, kMousePositionChanged = 17102 };

class CColocalisationGraphPane : public CPane, public MTimerPeriodical {
public:
    CColocalisationGraphPane(CColocalisationTool& tool, CView* enclosure, CBureaucrat* supervisor, short width,
        short height, short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CColocalisationGraphPane() override;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;
    void Run() override;
    virtual void MakeBorder();

    virtual void ReadAntsPrefs();
    virtual void DrawAnts();
    virtual void TrackGraphClick(Point hitPt, short modifiers);
    virtual void TrackXLUTClick(Point hitPt, short modifiers);
    virtual void TrackYLUTClick(Point hitPt, short modifiers);
    // The pixel value of the bin under the mouse; false outside the graph.
    virtual bool GetXMouseValue(UInt32& value);
    virtual bool GetYMouseValue(UInt32& value);

    void SetXLabel(const CBetterString& label) { xLabel = label; }
    void SetYLabel(const CBetterString& label) { yLabel = label; }

    Rect GetGraphRect() const;
    Rect GetXLUTRect() const;
    Rect GetYLUTRect() const;
    Rect GetXMinThresholdRect() const;
    Rect GetXMaxThresholdRect() const;
    Rect GetYMinThresholdRect() const;
    Rect GetYMaxThresholdRect() const;

    // The threshold a point of a bar stands for, clamped to the tool's range.
    UInt32 XValueAt(short h) const;
    UInt32 YValueAt(short v) const;
    // Drags one handle to value: a handle pushed past the other takes it along. Answers whether the pair changed.
    static bool DragHandle(bool minimum, UInt32 value, UInt32& low, UInt32& high);
    // The value under a point of the graph (the point inside it).
    UInt32 XValueInGraph(short h) const;
    UInt32 YValueInGraph(short v) const;
    // The region a freehand path (graph coordinates) makes with the modifiers held at release.
    void FinishPath(const std::vector<Point>& path, short modifiers);
    const Pattern& GetAntsPattern() const { return antsPattern; }
    // The pane drawn as for printing into a picture over its frame; the caller owns it.
    PicHandle MakeGraphPicture();

private:
    short XOf(UInt32 threshold) const;
    short YOf(UInt32 threshold) const;
    Rect XHandleRect(UInt32 threshold) const;
    Rect YHandleRect(UInt32 threshold) const;
    void DrawXLUTIndicator(UInt32 threshold);
    void DrawYLUTIndicator(UInt32 threshold);
    void DrawGraph(const Rect& graph);
    void DrawYBar(const Rect& bar);
    void DrawXBar(const Rect& bar);
    void DrawYLabel(const Rect& bar);
    void DrawXLabel(const Rect& bar);
    void UseAntsPen();
    void PlotIcon(short id, short h, short v, short side);
    void ChangeRegion(const CRegion& region);
    void MouseMoved(Point where);

    CColocalisationTool& tool;
    CBetterString xLabel;
    CBetterString yLabel;
    Pattern antsPattern {};
    RGBColor antsForeground { 0, 0, 0 };
    RGBColor antsBackground { 0xFFFF, 0xFFFF, 0xFFFF };
    Point lastMouse { -32768, -32768 };
};
