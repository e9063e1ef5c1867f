/*
 * Passes every linear setting; a logarithmic one needs a positive minimum.
 */
#include "CBaseFRETTool.h"

bool FRETOutputRangeUsable(const CFRETInfo& info)
{
    return !info.logarithmic || info.minimumOutput > 0.0;
}
