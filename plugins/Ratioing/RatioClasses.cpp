#include "RatioClasses.h"

#include "CLayerListBox.h"
#include "CRatioPreviewPane.h"
#include "CRatioRangeSlider.h"
#include "CViewMenuPane.h"

void ForceRatioClassReferences()
{
    _TCLForceReferenceCRatioRangeSlider();
    _TCLForceReferenceCRatioPreviewPane();
    _TCLForceReferenceCLayerListBox();
    _TCLForceReferenceCViewMenuPane();
}
