/*
 * Formats numeric gains as whole numbers and passes other text through unchanged, both by way of
 * Framed.
 */
#include "plugin-host/CUserDataFormatGainStrategy.h"

#include <cmath>

CBetterString CUserDataFormatGainStrategy::GetDisplayString(const CBetterString& value)
{
    const double gain = double(value);
    if (std::isnan(gain))
        return Framed(value);
    // This replaces the constructor's suffix for good, so later text values carry it too.
    suffix = " %";
    return Framed(CBetterString(gain, CBetterString::kFixedFormat, 0));
}
