/*
 * Turns a stored stage coordinate into display text, with the unit and decimals chosen by
 * BuildString from its size before Framed finishes the text.
 */
#include "CUserDataFormatXYStageStrategy.h"

#include <cmath>

CUserDataFormatXYStageStrategy::CUserDataFormatXYStageStrategy(
    const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID)
    : CUserDataFormatStrategy(name, prefix, suffix, iconID)
{
}

CBetterString CUserDataFormatXYStageStrategy::GetDisplayString(const CBetterString& value)
{
    CBetterString text;
    BuildString(float(value), text);
    return Framed(text);
}

void CUserDataFormatXYStageStrategy::BuildString(float micrometres, CBetterString& out)
{
    // The whole part decides, regardless of sign: 9999.7 stays in micrometres, 10000 becomes
    // 10.000 mm and 100000 becomes 100.00 mm.
    const double size = std::fabs(std::trunc(double(micrometres)));
    if (size <= 9999) {
        out.SetFromDouble(micrometres, CBetterString::kFixedFormat, 1);
        out += " \xB5m";
    } else {
        out.SetFromDouble(double(micrometres) / 1000.0, CBetterString::kFixedFormat, size <= 99999 ? 3 : 2);
        out += " mm";
    }
}
