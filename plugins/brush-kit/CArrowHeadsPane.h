#pragma once

// The arrow-head pane of the line tool ('ARRO'): where a line gets heads (none, at its start, at its end, at both
// ends) and how big a head is, set by dragging the handle of a sample arrow. The line tool asks it for the outline
// of a whole line with its heads.

#include "ArrowOutline.h"

#include "views/CPane.h"

class CArrowHeadsPane : public CPane {
public:
    CArrowHeadsPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    // Paints, in the current pen colour and with the port's pen height, the heads ends asks for at p1 and p2.
    virtual void ArrowHead(Point p1, Point p2);
    // The outline of the line from a to b with its heads; a one-pixel line and its heads as one region of pixels.
    virtual void MakeArrowLine(RgnHandle region, Point a, Point b, short thickness);
    virtual void TransformArrowPoints(Point* tip, Point* other, Point* c, Point* d, short pen);
    virtual void DrawSampleArrow(Point at);
    // A new region holding the head polygon at tip for a line towards other; empty when they coincide.
    virtual RgnHandle GetArrowHead(Point tip, Point other, short penWidth, short penHeight);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

    const ArrowHeadSize& GetHeads() const { return itsHeads; }
    void SetHeads(const ArrowHeadSize& heads) { itsHeads = heads; }

private:
    void ChooseEnds();
    void DragSizeHandle(Point start);
    void DrawCheckMark(short row);
    Rect SampleArea() const;

    ArrowHeadSize itsHeads;
};
