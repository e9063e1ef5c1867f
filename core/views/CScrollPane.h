#pragma once

#include "views/CPane.h"

class CPanorama;
class CScrollBar;
class CSizeBox;

// The pane that frames one panorama with optional scroll bars and a size box, and keeps the bars in step with
// the panorama: their maximum with its extent, their value with its position. One bar value stands for `unit`
// panorama units, so that any extent fits a control value.
class CScrollPane : public CPane {
public:
    CScrollPane();
    CScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY, Boolean hasHoriz = false,
        Boolean hasVert = false, Boolean hasSizeBox = false);

    void IScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);
    // The pane's part (bytes 0-21), then steps (22, 24), overlaps (26, 28) and which bars and box it has (30-34).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // Stores the panorama, links it back to this pane and brings the bars in step with it.
    virtual void InstallPanorama(CPanorama* panorama);
    virtual void SetSteps(short hStep, short vStep);
    virtual void GetSteps(short* hStep, short* vStep);
    virtual void SetOverlaps(short hOverlap, short vOverlap);
    // Reads the panorama's extent and span and sets the units, steps and bar maxima from them.
    virtual void AdjustScrollMax();
    // Sets each bar's value from the panorama's position.
    virtual void Calibrate();
    // A click in a bar part (20, 21 arrows; 22, 23 pages; 129 the live thumb) scrolls the panorama.
    virtual void DoHorizScroll(short whichPart);
    virtual void DoVertScroll(short whichPart);
    // For callers that track the thumb themselves: deltas in bar values.
    virtual void DoThumbDrag(short hDelta, short vDelta);
    virtual void DoScroll(long hDelta, long vDelta);
    virtual void SetInitialClickPosition(short value);

    CPanorama* GetPanorama() const { return itsPanorama; }
    CScrollBar* GetHScrollBar() const { return itsHorizSBar; }
    CScrollBar* GetVScrollBar() const { return itsVertSBar; }
    CSizeBox* GetSizeBox() const { return itsSizeBox; }
    // The scroll pane takes box (one of its subviews, or null) as its size box; the old one is the caller's.
    void SetSizeBox(CSizeBox* box) { itsSizeBox = box; }
    // What the last AdjustScrollMax read and set.
    void GetSpans(short* hSpan, short* vSpan) const;
    void GetUnits(short* hUnit, short* vUnit) const;
    void GetOverlaps(short* hOverlap, short* vOverlap) const;

    // The frame inset by 1, less the bars' thickness where there are bars.
    void GetInterior(LongRect* interior) const override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    // Makes the bars and the box asked for; the last thumb value starts at 0.
    void MakeScrollBars(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);
    // The clamped delta of one direction for a bar part; 0 when nothing should scroll.
    long PartDelta(short whichPart, short step, short span, short overlap, long extent, long framePosition, short unit,
        CScrollBar* bar);

    CPanorama* itsPanorama;
    CScrollBar* itsHorizSBar;
    CScrollBar* itsVertSBar;
    CSizeBox* itsSizeBox;
    long hExtent;
    long vExtent;
    short hUnit;
    short vUnit;
    short hSpan;
    short vSpan;
    short hStep;
    short vStep;
    short hOverlap;
    short vOverlap;
    short lastThumbValue;
};

TCL_DECLARE_CLASS_INFO(CScrollPane)
