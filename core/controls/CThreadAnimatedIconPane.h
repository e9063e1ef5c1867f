#pragma once

#include "controls/CAnimatedIconPane.h"
#include "foundation/CThread.h"

// An animated icon pane driven by a cooperative thread of its own, which polls several times per frame; the
// creator starts and stops the thread.
class CThreadAnimatedIconPane : public CAnimatedIconPane, public CThread {
public:
    CThreadAnimatedIconPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing, short firstIconID, short frameCount, long delayMs);

    // The frame delay, and a thread period of a tenth of it in ticks.
    void SetDelay(long milliseconds) override;
    void Do() override;
};
