/*
 * Hands size and place on to the two-thumb base slider.
 */
#include "shared/widgets/CRatioRangeSlider.h"

TCL_DEFINE_CLASS_INFO(CRatioRangeSlider)

CRatioRangeSlider::CRatioRangeSlider(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CRangeSliderPane(enclosure, supervisor, width, height, hEncl, vEncl)
{
}

CRatioRangeSlider::~CRatioRangeSlider() = default;

void CRatioRangeSlider::IRatioRangeSlider()
{
}

// Does nothing in any phase, and does not call the base class's version.
void CRatioRangeSlider::DoTrackAction(tTrackPhase, tSliderThumb)
{
}
