#pragma once

// What the measurement module's automation tasks share: their names and group from the module's resources,
// the texts of layer conditions the runner is told, and the values of a task use's parameters.

#include "foundation/CBetterString.h"

#include <string>

class CAdvMeasureDirector;
class MAutomatorTaskData;

namespace measure_tasks {

constexpr unsigned long kSelectedBinaryLayers = (1UL << 1) | (1UL << 31);
// Items of the layer condition texts (the string list of the resource base + 53).
enum : short {
    kTopLayerNotBinary = 1,
    kNoTopLayer = 2,
    kNoSelectedBinaryLayer = 3,
    kNoMaskLayer = 4,
    kMaskNotBinary = 5,
    kNoSelectedLayer = 6
};

// The module's name: its string resource.
CBetterString ModuleName();
CBetterString GroupName();
// The name of the task of that id (item id of the task names).
CBetterString TaskName(UInt32 id);
CBetterString LayerText(short item);
// The director of the sequence's target document; null without a target.
CAdvMeasureDirector* TargetDirector(MAutomatorTaskData* data);
// The text of a parameter: its evaluated result when it has one, else its text without enclosing quotes; empty
// without the parameter.
std::string ParameterText(MAutomatorTaskData* data, short id);
// Its number: the evaluated result, else the text read as a number; fallback without the parameter.
double ParameterValue(MAutomatorTaskData* data, short id, double fallback);
// Item item of the module's string list at the resource base + offset, read from the module's resources.
std::string ModuleListText(short offset, short item);
// Whether a field task measures the top layer only: the default, or the radio parameter's text is not "0".
bool TopLayerOnly(MAutomatorTaskData* data, short id, bool fallback);
// What a field task's description says it measures: the top layer only or all selected layers, in lower case.
std::string FieldScopeText(bool topLayerOnly);

} // namespace measure_tasks
