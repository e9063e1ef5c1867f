#pragma once

// A scope guard for the drawing state: made before code that changes the current port or its settings, it puts
// the port, its text settings, clip region and origin back when it goes, then the appearance's drawing state (pen,
// colours and background pattern), and makes the next view that draws set its port up afresh.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Appearance.h"

class CDrawingEnvironment {
public:
    // Fails with -108 when the clip region cannot be allocated.
    CDrawingEnvironment();
    ~CDrawingEnvironment();

    CDrawingEnvironment(const CDrawingEnvironment&) = delete;
    CDrawingEnvironment& operator=(const CDrawingEnvironment&) = delete;

    // Captures the current port and its state, replacing what was captured before. Fails with the appearance's
    // error when its drawing state cannot be read.
    void Save();
    // Makes the saved port current and puts its state back; may be called any number of times. The appearance's
    // drawing state goes back last, so a failure to set it leaves everything else restored.
    void Restore();

private:
    void DisposeThemeState();

    GrafPtr fPort = nullptr;
    ThemeDrawingState fThemeState = nullptr;
    RgnHandle fClip = nullptr;
    SInt16 fTextFont = 0;
    SInt16 fTextSize = 0;
    SInt16 fTextFace = 0;
    SInt16 fTextMode = 0;
    SInt16 fOriginV = 0;
    SInt16 fOriginH = 0;
};
