#pragma once

// A scope guard for the drawing state: made before code that changes the current port or its settings, it puts
// the port, its text settings, clip region and origin back when it goes, together with the pen and the colours,
// and makes the next view that draws set its port up afresh.

#include "toolbox/quickdraw/QuickDraw.h"

class CDrawingEnvironment {
public:
    // Fails with -108 when the clip region cannot be allocated.
    CDrawingEnvironment();
    ~CDrawingEnvironment();

    CDrawingEnvironment(const CDrawingEnvironment&) = delete;
    CDrawingEnvironment& operator=(const CDrawingEnvironment&) = delete;

    // Captures the current port and its state, replacing what was captured before.
    void Save();
    // Makes the saved port current and puts its state back; may be called any number of times.
    void Restore();

private:
    // The pen and colours, which the drawing state of the interface's appearance covers.
    struct ThemeState {
        PenState pen;
        RGBColor foreColour;
        RGBColor backColour;
    };

    GrafPtr fPort = nullptr;
    ThemeState fThemeState {};
    RgnHandle fClip = nullptr;
    SInt16 fTextFont = 0;
    SInt16 fTextSize = 0;
    SInt16 fTextFace = 0;
    SInt16 fTextMode = 0;
    SInt16 fOriginV = 0;
    SInt16 fOriginH = 0;
};
