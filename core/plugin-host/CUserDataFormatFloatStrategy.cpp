/*
 * Converts the value to a number, writes it with the count of decimals fixed at construction, and
 * lets Framed add prefix and suffix.
 */
#include "plugin-host/CUserDataFormatFloatStrategy.h"

CUserDataFormatFloatStrategy::CUserDataFormatFloatStrategy(
    const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID, short decimals)
    : CUserDataFormatStrategy(name, prefix, suffix, iconID)
    , decimals(decimals)
{
}

CBetterString CUserDataFormatFloatStrategy::GetDisplayString(const CBetterString& value)
{
    return Framed(CBetterString(double(value), CBetterString::kFixedFormat, decimals));
}
