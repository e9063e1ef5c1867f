#pragma once

// The slide show's full-screen window: it covers the chosen monitor and shows the displayed layer centred on a
// black ground, cut to the screen around the centre of the document window's view when it is larger.

#include "plugin-host/CPlugInWindow.h"

class CLayer;

class CFullScreenProjector : public CPlugInWindow {
public:
    enum : short { kWindowResource = 8900 };

    // owner: the plug-in's record; monitor: the 0-based device, the first when there is no such device.
    CFullScreenProjector(CDirector* owner, short monitor);

    virtual void SetDisplayLayer(CLayer* layer);
    virtual void CalcDisplayRect();
    virtual void DrawContents();
    virtual void DrawImage();
    void Update() override;

    CLayer* GetDisplayLayer() const { return displayLayer; }
    const Rect& GetDisplayRect() const { return displayRect; }
    const Rect& GetScreenRect() const { return screenRect; }
    void SetFastRender(bool fast) { fastDrawing = fast; }

private:
    // The part of the layer shown: the display rectangle's size around the layer's centre, kept inside it.
    Rect SourceRect() const;

    Rect displayRect { 0, 0, 200, 320 };
    Rect screenRect {};
    CLayer* displayLayer = nullptr;
    bool fastDrawing = false;
};
