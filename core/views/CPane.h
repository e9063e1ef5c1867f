#pragma once

#include "views/CView.h"

class CMouseTask;
class CPaneBorder;
class CPrinter;
class CWindow;

// How a pane follows its enclosure when the enclosure's size changes.
enum SizingOption : SInt32 {
    sizFIXEDLEFT = 0,
    sizFIXEDRIGHT = 1,
    sizFIXEDTOP = 2,
    sizFIXEDBOTTOM = 3,
    sizFIXEDSTICKY = 4,
    sizELASTIC = 5
};

// What a pane clips its drawing to while printing.
enum ClipOption : SInt32 { clipAPERTURE = 0, clipFRAME = 1, clipPAGE = 2 };

// A view with a place and a size. Its frame is (0, 0, height, width) in its own 32-bit frame coordinates; its
// origin maps them to window coordinates (window = frame - origin) and its aperture is the part of the frame
// inside the enclosure's aperture. After Prepare the port's origin is the pane's origin (modulo 8192 with long
// coordinates), so drawing uses frame coordinates (QuickDraw coordinates).
class CPane : public CView {
public:
    CPane();
    // width × height at (hEncl, vEncl) in the enclosure's frame coordinates. Enters the enclosure's list.
    CPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    // Deletes the border; a pending task is announced to the supervisor.
    ~CPane() override;

    void IPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // For subclasses that set the fields themselves: enters the enclosure and computes frame and aperture.
    void IPaneX();
    // The pane part of a view template follows the view part: size, location, sizing, auto-refresh, print clip.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    virtual void SetFrameOrigin(long h, long v);
    virtual void GetLengths(short* width, short* height) const;
    virtual void GetPixelExtent(long* h, long* v) const;
    virtual void SetPrintClip(ClipOption clip);
    // The framework window that holds the pane; null when it is in none.
    virtual CWindow* GetWindow() const;
    // The pane owns border from now on; the old border's ring and the new one's are redrawn.
    virtual void SetBorder(CPaneBorder* border);
    // A border from 'PBrd' id, replacing the old one without redrawing anything.
    virtual void SetResBorder(short id);
    virtual CPaneBorder* GetBorder() const;
    // Hands the border over to the caller (its ring is redrawn) and leaves the pane without one.
    CPaneBorder* ReleaseBorder();
    virtual void SetEnabled(Boolean enable);
    virtual Boolean GetEnabled();

    virtual void Place(short h, short v, Boolean redraw);
    void PlaceLong(long h, long v, Boolean redraw);
    // Moves the pane by (dh, dv) in its window, with its subviews.
    virtual void Offset(long dh, long dv, Boolean redraw);
    // delta holds the change of each edge in pixels.
    virtual void ChangeSize(const Rect* delta, Boolean redraw);
    virtual void Nudge(short left, short top, short right, short bottom, Boolean redraw);
    // Follows the enclosure whose edges changed by delta, by the sizing options.
    virtual void AdjustToEnclosure(const Rect* delta);
    virtual void AdjustHoriz(const Rect* delta, Rect* size, short* move, Boolean* moved, Boolean* resized);
    virtual void AdjustVert(const Rect* delta, Rect* size, short* move, Boolean* moved, Boolean* resized);
    virtual void EnclosureScrolled(long dh, long dv);
    virtual void FitToEnclosure(Boolean horizontal, Boolean vertical);
    virtual void FitToEnclFrame(Boolean horizontal, Boolean vertical);
    virtual void CenterWithinEnclosure(Boolean horizontal, Boolean vertical);

    // Draws the part of the pane in area (QuickDraw coordinates); the port is prepared and clipped.
    virtual void Draw(const Rect* area);
    // area in window coordinates: the pane, then its subviews.
    virtual void DrawAll(Rect* area);
    virtual void DrawAllByDevice(Rect* area);
    virtual void Refresh();
    // area in frame coordinates.
    virtual void RefreshRect(const Rect* area);
    virtual void RefreshRgn(RgnHandle area);
    virtual void RefreshLongRect(const LongRect* area);
    virtual void RefreshBorder();

    // Printing. A pane paginates its frame into page-sized strips and draws one strip cell per page into the
    // current (printing) port, with the page's area of the frame at the port's origin.
    virtual void Paginate(CPrinter* printer, short pageWidth, short pageHeight);
    virtual void AboutToPrint(short* first, short* last);
    virtual void PrintPage(short page, short pageWidth, short pageHeight, CPrinter* printer);
    virtual void DonePrinting();
    virtual Boolean IsPrinting();

    virtual void CalcFrame();
    virtual void ResizeFrame(const Rect* delta);
    virtual void CalcAperture();
    // Calls the task's tracking operations while the mouse is down; points in frame coordinates, pinned to pin.
    virtual Boolean TrackMouse(CMouseTask* task, LongPt* start, const LongRect* pin);

    void WindToFrame(Point p, LongPt* frame) const;
    void WindToFrameR(const Rect* r, LongRect* frame) const;
    void FrameToWind(const LongPt* p, Point* window) const;
    void FrameToWindR(const LongRect* r, Rect* window) const;
    void EnclToFrame(LongPt* p) const;
    void EnclToFrameR(LongRect* r) const;
    void FrameToEncl(LongPt* p) const;
    void FrameToEnclR(LongRect* r) const;
    void QDToFrame(Point p, LongPt* frame);
    void QDToFrameR(const Rect* r, LongRect* frame);
    void FrameToQD(const LongPt* p, Point* qd);
    void FrameToQDR(const LongRect* r, Rect* qd);
    // r meets the aperture: qd is the overlap in QuickDraw coordinates (and the answer whether it is not empty).
    Boolean SectAperture(const LongRect* r, Rect* qd);

    virtual void Fold();
    virtual void Unfold();

    void GetOrigin(long* h, long* v) const override;
    void GetFrame(LongRect* frameRect) const override;
    void GetAperture(LongRect* apertureRect) const override;
    // where in window coordinates.
    Boolean Contains(Point where) override;
    Boolean ReallyVisible() override;
    void Show() override;
    void Hide() override;
    void Enable() override;
    void Disable() override;
    void Activate() override;
    void Deactivate() override;
    void Prepare(Boolean force) override;
    void FrameToGlobalR(const LongRect* frameRect, Rect* global) override;
    void Stretch(long v, long dv) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    short GetCurrentDepth() const;
    Boolean CurrentDepthIsColor() const;
    Boolean ShouldDrawInColor() const;

    // The area of the page being printed, in window coordinates; empty outside PrintPage.
    static Rect cPageArea;

protected:
    // The origin as the port gets it: modulo 8192 with long coordinates, else cut to 16 bits.
    short PortOriginH() const;
    short PortOriginV() const;
    void PrepareWindow();
    // Moves and sizes the pane onto r (frame coordinates) in the directions asked.
    void FitTo(const LongRect& r, Boolean horizontal, Boolean vertical);

    short width;
    short height;
    long hLocation;
    long vLocation;
    SizingOption hSizing;
    SizingOption vSizing;
    Boolean autoRefresh;
    LongRect frame;
    LongRect aperture;
    long hOrigin;
    long vOrigin;
    ClipOption printClip;
    Boolean printing;
    CPaneBorder* itsBorder;
    void* taskPending;
};

TCL_DECLARE_CLASS_INFO(CPane)

// Draws one subview of a window or pane for an update of area (window coordinates).
void Pane_Draw(CView* view, Rect* area);
