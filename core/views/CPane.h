#pragma once

#include "views/CView.h"

class CPrinter;
class CWindow;

// A view with a frame: a rectangle in its window's local coordinates. A pane takes the clicks that land in its
// frame unless a subview that wants clicks lies under the point.
class CPane : public CView {
public:
    // width × height at (hEncl, vEncl) from the top-left of the enclosure's frame (of the window's content when
    // the enclosure is the window).
    CPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    // The window that holds the pane, or null when it is in none.
    CWindow* GetWindow();
    void GetFrame(LongRect* frameRect) const { *frameRect = frame; }
    virtual void Refresh();
    virtual void RefreshRect(const Rect* area);
    void GetAperture(LongRect* aperture) override;
    // where is in the window's local coordinates.
    Boolean Contains(Point where) override;
    // Adds the deltas to the frame's sides.
    virtual void ChangeSize(const Rect* delta, Boolean redraw);
    void Offset(long dh, long dv);

    void DispatchClick(EventRecord* event) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    // The frontmost visible pane directly inside enclosure that holds the point (window coordinates), or null.
    static CPane* VisibleSubpaneAt(CView* enclosure, Point local);
    // Sets the window's port with its origin at the content's top-left, clipped to the frame.
    void Prepare(Boolean force) override;
    // Draws the part of the pane in area (window coordinates); nothing in the base class.
    virtual void Draw(const Rect* area);

    // The deepest visible subview (or this pane) that wants clicks and contains the local point; null when the
    // point is outside the pane.
    CView* FindClickTarget(Point local);

    // Printing. A pane paginates its frame into page-sized strips and draws one strip cell per page into the
    // current (printing) port, with the page's area of the frame at the port's origin.
    virtual Boolean IsPrinting();
    // Marks the pane as printing; the range may be adjusted by subclasses.
    virtual void AboutToPrint(short* first, short* last);
    virtual void Paginate(CPrinter* printer, short pageWidth, short pageHeight);
    virtual void PrintPage(short page, short pageWidth, short pageHeight, CPrinter* printer);
    virtual void DonePrinting();

protected:
    LongRect frame;
    Boolean printing;
};
