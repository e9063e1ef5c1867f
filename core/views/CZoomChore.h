#pragma once

// A one-shot idle chore that draws the zoom-rectangle animation from one global rectangle to another, then takes
// itself off the application's idle chores and deletes itself. Made with new and assigned as an idle chore.

#include "foundation/CChore.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CZoomChore : public CChore {
public:
    CZoomChore(const Rect* from, const Rect* to, short steps, short acceleration);

    void Perform(SInt32* maxSleep) override;

private:
    Rect fromRect;
    Rect toRect;
    short zoomSteps;
    short zoomAcceleration;
};
