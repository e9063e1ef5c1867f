#pragma once

// The images the test grabber keeps between frames, so that a frame costs little more than a copy: its figure
// drawn on white (drawn again only when the figure or the frame's size changes) and that figure weighed by the
// exposure onto black in the pixel format of the last target (weighed again only when the figure, the exposure
// or the format changes). Each frame is then one copy of the weighed image into the target, for deep grey targets
// in one pass with the deep values that follow the copied display.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <functional>
#include <memory>
#include <vector>

class CDeepGrayGWorld;
class CGWorld;

class CTestFrameGrabberCache {
public:
    // What the figure shows: its square and the grabber's stage.
    struct Figure {
        Rect square;
        SInt32 counter;
        SInt32 blink;
    };

    CTestFrameGrabberCache();
    ~CTestFrameGrabberCache();
    CTestFrameGrabberCache(const CTestFrameGrabberCache&) = delete;
    CTestFrameGrabberCache& operator=(const CTestFrameGrabberCache&) = delete;

    // Makes image show figure weighed by level onto black, as erasing it black and blending a white image with
    // the figure (drawn by draw, with the figure image current) into it at op colour level would; a deep grey
    // image's deep values follow its display as GWorldToDeepBuffer has them follow.
    void MakeFrame(CGWorld& image, const Figure& figure, UInt16 level, const std::function<void()>& draw);

private:
    struct DeepCarry;

    void UpdateFigure(const Rect& bounds, const Figure& figure, const std::function<void()>& draw);
    void UpdateWeighed(CGWorld& image, const Rect& bounds, UInt16 level);
    bool WeighedFits(CGWorld& image, const Rect& bounds) const;
    void CopyInto(CGWorld& image, const Rect& bounds, UInt16 level);
    bool PrepareCarry(CDeepGrayGWorld& image, DeepCarry& carry);
    void CarryRows(CGWorld& image, CDeepGrayGWorld& deep, const DeepCarry& carry, const Rect& bounds, bool copy);

    std::unique_ptr<CGWorld> figureImage; // 32 bits, white with the figure
    Figure drawn {};
    unsigned long figureVersion = 0; // counts the figure's drawings

    std::unique_ptr<CGWorld> weighed; // the target's depth and colours
    std::vector<ColorSpec> weighedColours;
    bool weighedValid = false;
    unsigned long weighedVersion = 0; // the figure drawing weighed
    UInt16 weighedLevel = 0;

    std::vector<UInt8> invertedLUT; // the deep look-up table that inverse inverts
    UInt16 inverse[256] = {};
};
