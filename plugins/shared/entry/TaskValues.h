#pragma once

// Values that tasks take from the runner's variables. Any double, NaN and infinities included, becomes an integer
// of the width the task needs by truncation and saturation, never by an undefined conversion.

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "foundation/CBetterString.h"
#include "foundation/CVariable.h"

#include <cmath>
#include <limits>

template <typename Integer> Integer SaturatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = double(std::numeric_limits<Integer>::min());
    constexpr double high = double(std::numeric_limits<Integer>::max());
    if (value <= low)
        return std::numeric_limits<Integer>::min();
    if (value >= high)
        return std::numeric_limits<Integer>::max();
    return Integer(value);
}

// The variable bound to parameter id of a task, or null.
inline CVariable* TaskParameter(const taskExecuteRec* task, short id)
{
    return task && task->params ? task->params->ExtractVariable(id) : nullptr;
}

// A variable's value as a length-limited text, as names and table names are taken.
inline CBetterString VariableText(const CVariable& variable)
{
    Str255 text;
    variable.GetAsStr255(text);
    return CBetterString(text);
}
