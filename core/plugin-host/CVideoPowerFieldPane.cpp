/*
 * Nudges the value by a factor and stops at the range's ends: with step 2 and maximum 8, 4 goes to
 * 8 and stays there.
 */
#include "plugin-host/CVideoPowerFieldPane.h"

#include <algorithm>

CVideoPowerFieldPane::CVideoPowerFieldPane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoFieldPane(enclosure, supervisor, width)
{
    step = 2;
}

void CVideoPowerFieldPane::NudgeUp()
{
    if (grabber)
        SendAndRead(std::min(value * step, maximum));
}

void CVideoPowerFieldPane::NudgeDown()
{
    // A zero step would divide by zero.
    if (grabber && step != 0)
        SendAndRead(std::max(value / step, minimum));
}
