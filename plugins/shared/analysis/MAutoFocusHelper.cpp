/*
 * Searches a bracket of drive offsets for the sharpest frame, with at most one measurement per
 * call. Iterate steps through the search by count: call 0 sets the bracket, calls 1 and 2 measure
 * its two inner points, and each later call measures the one point that Narrow added. Answers are
 * moves relative to cur, so the drive must have finished one move before the next call measures.
 */
#include "shared/analysis/MAutoFocusHelper.h"

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "imageops/CGWStats.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"

#include <cmath>
#include <limits>

namespace {

// C is R squared and C + R is 1, so an inner point of the old bracket serves again in the narrowed
// one.
constexpr double C = 0.38196601;
constexpr double R = 0.61803399;
constexpr double kBracketTolerance = 3.0;
constexpr double kSmallestMove = 1.0;
constexpr SInt32 kLastCall = 20;
constexpr short kGreyEightBits = 8 | 128;
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

} // namespace

MAutoFocusHelper::MAutoFocusHelper()
    : f1(kUnknown)
    , f2(kUnknown)
    , a(kUnknown)
    , x1(kUnknown)
    , x2(kUnknown)
    , b(kUnknown)
{
    acquisition = ApplicationPlugIn(kAcquisitionManager);
    if (!acquisition)
        Failure(kErrNoAcquisitionManager, 0);
}

void MAutoFocusHelper::SetLimits(double lower, double upper)
{
    lo = lower;
    hi = upper;
}

double MAutoFocusHelper::CalculateHeuristic()
{
    CRegion selection;
    if (short answer = acquisition->CallPlugInQuietly(kCaptureMsgGetSelectionArea, static_cast<RgnHandle>(selection)))
        Failure(answer, 0);
    Rect bounds;
    selection.GetBounds(&bounds);
    CGWorld frame(&bounds, kGreyEightBits, nullptr, 0);
    if (short answer = acquisition->CallPlugInQuietly(kCaptureMsgCaptureFrame, &frame))
        Failure(answer, 0);
    CGWStats stats;
    stats.CalcStats(frame, selection, false);
    return 1.0 / double(stats.GetMax() - stats.GetMin());
}

// The first inner point on the side of the larger limit; the start itself when the lower limit is the larger.
void MAutoFocusHelper::SetUp()
{
    a = lo;
    b = hi;
    cur = 0.0;
    if (std::fabs(lo) > std::fabs(hi)) {
        x1 = 0.0;
        x2 = C * hi;
    } else {
        x2 = 0.0;
        x1 = C * lo;
    }
}

void MAutoFocusHelper::Narrow()
{
    // The end beyond the worse point is cut off. With limits -50 and 50 the points are -19.1 and
    // 0; if f1 is larger, a becomes -19.1, x1 becomes 0 and x2 becomes 19.1.
    if (f1 > f2) {
        a = x1;
        x1 = x2;
        x2 = R * x1 + C * b;
    } else {
        b = x2;
        x2 = x1;
        x1 = R * x2 + C * a;
    }
}

double MAutoFocusHelper::Iterate()
{
    const SInt32 k = count;
    if (done || k > kLastCall)
        return 0.0;
    double target = cur;
    if (k == 0) {
        SetUp();
        target = std::fabs(lo) > std::fabs(hi) ? 0.0 : x1;
    } else if (k == 1) {
        f1 = CalculateHeuristic();
        target = x2;
    } else if (k == 2) {
        f2 = CalculateHeuristic();
    } else if (f1 > f2) {
        // Narrow leaves f1 and f2 alone, so this comparison comes out as it did there and tells
        // which point was just measured.
        f1 = f2;
        f2 = CalculateHeuristic();
    } else {
        f2 = f1;
        f1 = CalculateHeuristic();
    }
    if (k >= 2) {
        const double width = std::fabs(b - a);
        if (width > kBracketTolerance || std::isnan(width)) {
            Narrow();
            target = f1 > f2 ? x2 : x1;
        } else {
            // One last move goes to the better inner point; the call after it answers 0.0.
            done = true;
            target = f2 > f1 ? x1 : x2;
        }
    }
    const double delta = target - cur;
    cur = target;
    count = k + 1;
    if (std::fabs(delta) >= kSmallestMove || std::isnan(delta))
        return delta;
    return 0.0;
}
