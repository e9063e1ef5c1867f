/*
 * Turns a stored focus position into display text with its unit.
 */
#include "CUserDataFormatFocusStrategy.h"

#include <cmath>
#include <cstdlib>

CUserDataFormatFocusStrategy::CUserDataFormatFocusStrategy(
    const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID)
    : CUserDataFormatStrategy(name, prefix, suffix, iconID)
{
}

CBetterString CUserDataFormatFocusStrategy::GetDisplayString(const CBetterString& value)
{
    CBetterString text;
    // Rounding to tenths comes before the unit is chosen: 9999.96 becomes 100000 and shows as
    // 10.000 mm, not as 10000.0 um.
    BuildString(std::lround(double(value) * 10), text);
    return Framed(text);
}

void CUserDataFormatFocusStrategy::BuildString(long position, CBetterString& out)
{
    const long size = std::labs(position);
    if (size < 100000) {
        out.SetFromDouble(double(position) / 10.0, CBetterString::kFixedFormat, 1);
        out += " \xB5m";
    } else {
        // Three decimals below 100 mm, two from there: 1000000 gives 100.00 mm.
        out.SetFromDouble(double(position) / 10000.0, CBetterString::kFixedFormat, size < 1000000 ? 3 : 2);
        out += " mm";
    }
}
