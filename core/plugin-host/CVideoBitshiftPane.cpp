/*
 * Draws the slider and then its labels, handing DrawLabels a callback that turns each value into a
 * power-of-two factor.
 */
#include "plugin-host/CVideoBitshiftPane.h"

#include <algorithm>

namespace {

CBetterString FactorLabel(const CVideoSliderPane&, double v)
{
    CBetterString text;
    CVideoBitshiftPane::ValueToString(long(v), text);
    return text;
}

} // namespace

void CVideoBitshiftPane::Draw(const Rect* area)
{
    CVideoSliderPane::Draw(area);
    if (ReallyVisible())
        DrawLabels(FactorLabel);
}

void CVideoBitshiftPane::ValueToString(long n, CBetterString& text)
{
    text = n >= 0 ? "x" : "x1/";
    // The cap of 62 keeps the power positive in a 64-bit long; n = -3 shifts by 3 and gives x1/8.
    text += long(1L << std::min(n >= 0 ? n : -n, 62L));
}
