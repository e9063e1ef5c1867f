#include "MeasureClasses.h"

#include "CColDef.h"
#include "CLineMeasure.h"
#include "CPointMeasure.h"
#include "CROIMeasure.h"

void ForceMeasureReferences()
{
    _TCLForceReferenceCLineMeasure();
    _TCLForceReferenceCROIMeasure();
    _TCLForceReferenceCPointMeasure();
    _TCLForceReferenceCColDef();
}
