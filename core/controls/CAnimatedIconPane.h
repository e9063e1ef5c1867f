#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

#include <vector>

// A pane that shows a sequence of colour icons, one frame after another: Animate, called by its owner (from its
// idle time), moves on to the next frame once the current one has been shown for the delay.
class CAnimatedIconPane : public CPane {
public:
    // The icons firstIconID, firstIconID + 1, ... (frameCount of them, at least one); a missing one fails with
    // the Resource Manager's error (-192 when it reports none).
    CAnimatedIconPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short firstIconID, short frameCount, long delayMs);
    ~CAnimatedIconPane() override;

    virtual void Animate();
    virtual void SetDelay(long milliseconds);
    // In ticks.
    virtual long GetDelay();
    // The last frame for any beyond it.
    virtual void SetFrame(unsigned long index);

    unsigned long GetFrame() const { return currentFrame; }

    void Draw(const Rect* area) override;

protected:
    std::vector<CIconHandle> frames;
    long delay;
    UInt32 lastChange;
    unsigned long currentFrame;
};
