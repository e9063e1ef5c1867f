#pragma once

// A golden-section search for the focus position of best contrast. It knows no drive: the caller moves its drive
// by each amount Iterate answers, waits for the move to end and calls again, until Iterate answers 0. Between
// calls the search measures a frame that the acquisition manager captures inside its selection area. Limits, moves
// and the two stop thresholds (a bracket of 3, a move of 1) are in the caller's unit. Made on the stack for one
// search; without the acquisition manager it cannot be made (1033).

#include "toolbox/base/MacTypes.h"

class CPlugIn;

class MAutoFocusHelper {
public:
    enum : short { kErrNoAcquisitionManager = 1033 };
    enum : short { kCaptureMsgCaptureFrame = 10922, kCaptureMsgGetSelectionArea = 10923 };
    enum : OSType { kAcquisitionManager = 'VMGR' };

    MAutoFocusHelper();

    // Offsets from where the drive stands when the search starts; set once, before the first Iterate.
    void SetLimits(double lo, double hi);
    // The next relative move, or exactly 0.0 when the search is over.
    double Iterate();
    // The contrast of a fresh frame at the drive's present position: smaller is sharper, a flat frame infinite.
    double CalculateHeuristic();

    // Where the last move sent the drive, as an offset from the start.
    double GetOffset() const { return cur; }

private:
    void SetUp();
    void Narrow();

    double lo = -50.0;
    double hi = 50.0;
    double cur = 0.0;
    CPlugIn* acquisition = nullptr;
    double f1;
    double f2;
    double a;
    double x1;
    double x2;
    double b;
    SInt32 count = 0;
    bool done = false;
};
