#pragma once

#include "views/CPane.h"

class CGWorld;

// Shows an off-screen image in a small pane: the whole image fitted in, or a part of it at one, two or four
// screen pixels per image pixel, which the user pans by dragging. The pane never owns the image.
class CGWorldPreviewPane : public CPane {
public:
    enum Mode : short { kFit = 0, kActualSize = 1, kDoubleSize = 2, kFourfold = 3 };
    // A cursor id of -1 stands for the application's colour hand cursors.
    enum : short { kColourHandCursor = -1 };

    CGWorldPreviewPane();
    CGWorldPreviewPane(CView* enclosure, CBureaucrat* supervisor, CGWorld* image, short mode, short hoverCursor,
        short dragCursor, short width, short height, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing);

    virtual void CommonInit();
    // Keeps the centre of the visible part, resizes it for the magnification and keeps it inside the image;
    // a new mode broadcasts 'GWPm' and refreshes the pane.
    virtual void SetMode(short newMode);
    virtual short GetMode() const;
    // Stored as it is (no clamping) and drawn at once.
    virtual void SetSourceRect(Rect r);
    virtual Rect GetSourceRect() const;
    virtual void SetGWorld(CGWorld* image);
    virtual CGWorld* GetGWorld() const;
    virtual void SetGWForeColor(RGBColor colour);
    virtual void SetGWBackColor(RGBColor colour);
    virtual RGBColor GetGWForeColor() const;
    virtual RGBColor GetGWBackColor() const;
    virtual void MakeBorder();
    // Pans the visible part with the mouse until the button is released, broadcasting 'GWPd' at each move.
    virtual void TrackCropDrag(Point start);

    // Then the hover cursor (22), the drag cursor (24) and the mode (26).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;

protected:
    short Magnification() const;
    // The part of the image drawn and where it is drawn in the pane, as Draw shows it.
    void ShownRects(Rect* from, Rect* to) const;
    // Moves r inside imageBounds; a side still negative after that takes the image's whole extent.
    void KeepInsideImage(Rect* r) const;
    void ShowCursor(short id, int colourCursor) const;

    CGWorld* gworld;
    SInt8 mode;
    Rect sourceRect;
    Rect imageBounds;
    short hoverCursorID;
    short dragCursorID;
    RGBColor gwForeColor;
    RGBColor gwBackColor;
};

TCL_DECLARE_CLASS_INFO(CGWorldPreviewPane)
