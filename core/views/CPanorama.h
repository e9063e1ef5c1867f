#pragma once

#include "views/CPane.h"

class CScrollPane;

// The scrollable view: a pane whose content (its bounds, in panorama units) may be larger than its frame. The
// position is the content point, in units, at the frame's top-left; each unit takes hScale × vScale pixels. The
// frame lies in the panorama's own pixel coordinates, so scrolling moves the frame, the aperture and the origin
// together. A scroll pane that installs the panorama keeps its scroll bars in step with the bounds and position.
class CPanorama : public CPane {
public:
    CPanorama();
    CPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    // The pane, then bounds = frame and position = the frame's top-left.
    void IPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // The pane's part (bytes 0-21), then bounds (22-29), scales (30-33) and position (34-37).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // Each pair of pointers is (horizontal, vertical).
    virtual void GetExtent(long* hExtent, long* vExtent);
    // The position relative to the bounds' top-left.
    virtual void GetFramePosition(long* hPosition, long* vPosition);
    // Whole units the frame shows; 0 in a direction whose scale is below 1.
    virtual void GetFrameSpan(short* hSpan, short* vSpan);
    virtual void SetBounds(LongRect* aBounds);
    virtual void GetBounds(LongRect* aBounds);
    // Stores the position without moving any pixels.
    virtual void SetPosition(LongPt* aPosition);
    virtual void GetPosition(LongPt* aPosition);
    // A scale of 0 or less becomes 1.
    virtual void SetScales(short hScale, short vScale);
    virtual void GetScales(short* hScale, short* vScale);
    virtual void SetScrollPane(CScrollPane* scrollPane);
    // Units scrolled by one arrow click: the scroll pane's steps, 1 and 1 without one.
    virtual void GetSteps(short* hStep, short* vStep);
    virtual void GetHomePosition(LongPt* home);
    // The one place where a panorama moves: by (hDelta, vDelta) units. With redraw the pixels still shown are
    // moved and only the uncovered strip is drawn, before this returns.
    virtual void Scroll(long hDelta, long vDelta, Boolean redraw);
    virtual void ScrollTo(LongPt* aPosition, Boolean redraw);
    virtual void ScrollToSelection();
    // mouse in frame coordinates: scrolls one step towards it when it lies outside the frame, never beyond the
    // bounds; answers whether it scrolled.
    virtual Boolean AutoScroll(LongPt* mouse);

    CScrollPane* GetScrollPane() const { return itsScrollPane; }

    // Home, End, Page Up and Page Down scroll (with a scroll pane); other keys go to the supervisor.
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;
    // Moves the subviews at or below fromV by deltaV and makes the bounds end below the lowest subview.
    void Stretch(long fromV, long deltaV) override;
    void GetPixelExtent(long* hExtent, long* vExtent) const override;
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    void AboutToPrint(short* first, short* last) override;
    void PrintPage(short page, short pageWidth, short pageHeight, CPrinter* printer) override;
    void DonePrinting() override;
    // Moves each side of the frame by its delta; the position follows the top-left.
    void ResizeFrame(const Rect* delta) override;

protected:
    // The scales as divisors: a scale below 1 (read from a stream or template) counts as 1.
    short HScaleDivisor() const { return hScale > 0 ? hScale : short(1); }
    short VScaleDivisor() const { return vScale > 0 ? vScale : short(1); }

    LongRect bounds;
    short hScale;
    short vScale;
    LongPt position;
    LongPt savedPosition;
    CScrollPane* itsScrollPane;
};

TCL_DECLARE_CLASS_INFO(CPanorama)
