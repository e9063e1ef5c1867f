/*
 * Joins an animated icon to a cooperative thread whose Do calls Animate, with the thread's period
 * derived from the frame delay both in the constructor and in SetDelay.
 */
#include "controls/CThreadAnimatedIconPane.h"

namespace {
constexpr long kStackBytes = 32768;
constexpr long kMillisecondsPerPeriodTick = 100;
} // namespace

CThreadAnimatedIconPane::CThreadAnimatedIconPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing, short firstIconID, short frameCount,
    long delayMs)
    : CAnimatedIconPane(
        enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, firstIconID, frameCount, delayMs)
    , CThread(delayMs / kMillisecondsPerPeriodTick, kStackBytes)
{
}

void CThreadAnimatedIconPane::SetDelay(long milliseconds)
{
    CAnimatedIconPane::SetDelay(milliseconds);
    // Whole-number division: 500 ms gives a period of 5, and a delay under 100 ms gives 0.
    SetDoPeriod(milliseconds / kMillisecondsPerPeriodTick);
}

void CThreadAnimatedIconPane::Do()
{
    Animate();
}
