#include "plugin-host/CUserDataFormatDigGainStrategy.h"

#include <cmath>
#include <cstdio>

CBetterString CUserDataFormatDigGainStrategy::GetDisplayString(const CBetterString& value)
{
    const double number = double(value);
    if (std::isnan(number))
        return Framed(value);
    // Shifts are held below 32, so the power is always a whole number that fits.
    const long n = long(std::trunc(std::fmax(std::fmin(number, 31.0), -31.0)));
    char text[32];
    if (n >= 0)
        std::snprintf(text, sizeof text, "%lu", 1UL << n);
    else
        std::snprintf(text, sizeof text, "1/%lu", 1UL << -n);
    return Framed(CBetterString(text));
}
