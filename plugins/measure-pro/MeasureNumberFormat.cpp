/*
 * Set just remembers the format; Apply and ApplyInteger write to CVariable's static settings,
 * which last until the next change, so call one before making texts.
 */
#include "MeasureNumberFormat.h"

#include "foundation/CVariable.h"

namespace measure_format {

namespace {
bool sFixed = true;
short sPrecision = 3;
} // namespace

void Set(bool fixedDecimals, short precision)
{
    sFixed = fixedDecimals;
    sPrecision = precision;
}

void Apply()
{
    CVariable::fpFormatType = sFixed ? kFixedPointFormat : kExponentFormat;
    CVariable::floatPrecision = sPrecision;
}

void ApplyInteger()
{
    CVariable::fpFormatType = kFixedPointFormat;
    CVariable::floatPrecision = 0;
}

} // namespace measure_format
