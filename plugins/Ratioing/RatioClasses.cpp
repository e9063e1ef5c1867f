/*
 * Calls one force-reference hook per item class, so the linker keeps them even if unreferenced
 * elsewhere.
 */
#include "RatioClasses.h"

#include "CLayerListBox.h"
#include "CRatioPreviewPane.h"
#include "CViewMenuPane.h"
#include "shared/widgets/CRatioRangeSlider.h"

void ForceRatioClassReferences()
{
    _TCLForceReferenceCRatioRangeSlider();
    _TCLForceReferenceCRatioPreviewPane();
    _TCLForceReferenceCLayerListBox();
    _TCLForceReferenceCViewMenuPane();
}
