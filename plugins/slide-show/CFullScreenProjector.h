#pragma once

// The slide show's full-screen window: it covers the chosen monitor and shows the displayed layer centred on the
// image windows' background pattern, framed in black with a shadow at its bottom right, or cut to the screen
// around the centre of the document window's view when it is larger.

#include "plugin-host/CPlugInWindow.h"

class CLayer;

class CFullScreenProjector : public CPlugInWindow {
public:
    enum : short { kWindowResource = 8900 };

    // owner: the plug-in's record; monitor: the 0-based device, the first when there is no such device.
    CFullScreenProjector(CDirector* owner, short monitor);
    // Gives the menu bar back when it hid it.
    ~CFullScreenProjector() override;

    virtual void SetDisplayLayer(CLayer* layer);
    // 0: the menu bar shows; 2: it shows only while the pointer is in its strip; other values: it is hidden.
    virtual void SetMBarHiding(short hiding);
    // Only on the main screen.
    virtual void HideMBar();
    virtual void ShowMBar();
    // The ground around the layer: the colour pattern the colour preferences choose for image windows; none when
    // there is no such pattern, and the ground is then a pattern of the system's list.
    virtual void SetupBackPPat();
    virtual void CalcDisplayRect();
    virtual void DrawContents();
    virtual void DrawImage();
    // The centre of the document view's visible part, in the layer's pixels.
    virtual void FindCentreOfOriginalImage(Point* centre);
    void Update() override;
    // Escape leaves full screen, and so does a click unless clicks advance the show by hand: the window closes
    // through its owner as File > Close closes it.
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    // The keys stay the window's when it comes to the front: its owner's activation would hand them elsewhere.
    void Activate() override;
    void DispatchClick(EventRecord* event) override;
    void SetClickAdvances(bool on) { clickAdvances = on; }
    // With hiding 2 on the main screen, the menu bar shows while the pointer (global) is in its strip.
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;

    CLayer* GetDisplayLayer() const { return displayLayer; }
    const Rect& GetDisplayRect() const { return displayRect; }
    const Rect& GetScreenRect() const { return screenRect; }
    void SetFastRender(bool fast) { fastDrawing = fast; }
    bool IsMenuBarShown() const { return menuBarShown; }

private:
    // Where the layer lies in its document view: at the view's zoom; its bounds without a view.
    Rect ImageDestFrame() const;
    // The part of the layer shown: the display rectangle's size in layer pixels around the view's centre, kept
    // inside the layer.
    Rect SourceRect();
    // A black frame one pixel outside the display rectangle, with a one-pixel shadow along its bottom and right.
    void FrameDisplayRect();

    PixPatHandle backPattern = nullptr;
    Rect displayRect { 0, 0, 200, 320 };
    Rect screenRect {};
    Rect globalScreen {};
    short menuBarHiding = 0;
    bool menuBarShown = true;
    bool onMainScreen = true;
    CLayer* displayLayer = nullptr;
    bool clickAdvances = false;
    bool fastDrawing = false;
};
