/*
 * Looks up the texts and parameter values that automation tasks work with. Texts come from
 * resources numbered from gRB, and values from the parameters held in the given task data.
 * ParameterText and ParameterValue prefer an evaluated result to the typed text, whereas
 * TopLayerOnly reads the typed text alone. TargetDirector goes through gMeasurements, which must
 * be set by then.
 */
#include "MeasureTaskTexts.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"

#include "shared/entry/TaskTexts.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "automation/MAutomatorTaskData.h"
#include "foundation/CVariable.h"
#include "foundation/FailureReporting.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace measure_tasks {

namespace {
constexpr short kTaskNames = 52, kLayerTexts = 53, kGroupNames = 54; // string lists, from the resource base
constexpr short kMaskTaskTexts = 56;
enum : short { kTopLayerOnlyText = 3, kAllSelectedText = 4 };
} // namespace

CBetterString ModuleName()
{
    CBetterString name;
    if (Handle text = GetResource('STR ', gRB); text && GetHandleSize(text) > 0) {
        // The first byte is the length, held to the bytes that really follow it: a 6-byte handle
        // whose length byte says 9 yields 5 characters.
        const long length = std::min<long>(UInt8((*text)[0]), GetHandleSize(text) - 1);
        name.SetFromPtr(*text + 1, length);
    }
    return name;
}

CBetterString GroupName()
{
    return CBetterString(short(gRB + kGroupNames), 1);
}

CBetterString TaskName(UInt32 id)
{
    return CBetterString(short(gRB + kTaskNames), short(id));
}

CBetterString LayerText(short item)
{
    return CBetterString(short(gRB + kLayerTexts), item);
}

CAdvMeasureDirector* TargetDirector(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = MAutomatorTask::GetTargetDoc(data);
    if (!document)
        return nullptr;
    auto* director = dynamic_cast<CAdvMeasureDirector*>(gMeasurements->GetMeasureFromImageDoc(document));
    if (!director)
        quorvex_assertion_failed("theMD", __FILE__, __LINE__);
    return director;
}

std::string ParameterText(MAutomatorTaskData* data, short id)
{
    const CParameter* parameter = data->params.FindByParamID(id);
    if (!parameter)
        return {};
    if (CVariable* result = parameter->GetResult())
        return std::string(result->GetAsCString().View());
    std::string text(parameter->valueText.View());
    // The size test leaves a lone quote as it is; a quoted abc, 5 characters long, loses its first
    // and last.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

double ParameterValue(MAutomatorTaskData* data, short id, double fallback)
{
    const CParameter* parameter = data->params.FindByParamID(id);
    if (!parameter)
        return fallback;
    if (CVariable* result = parameter->GetResult())
        return result->GetAsDouble();
    // Text that is not a number gives 0 here, not the fallback, which stands only for a missing
    // parameter.
    return std::atof(std::string(parameter->valueText.View()).c_str());
}

std::string ModuleListText(short offset, short item)
{
    return ModuleText(gMeasurements, short(gRB + offset), item);
}

bool TopLayerOnly(MAutomatorTaskData* data, short id, bool fallback)
{
    const CParameter* parameter = data->params.FindByParamID(id);
    // Only the exact text "0" turns the option off; an empty text or "00" leaves it on.
    return parameter ? parameter->valueText.View() != "0" : fallback;
}

std::string FieldScopeText(bool topLayerOnly)
{
    std::string text = ModuleListText(kMaskTaskTexts, topLayerOnly ? kTopLayerOnlyText : kAllSelectedText);
    // The unsigned parameter keeps bytes above 127 from reaching tolower as negative values, for
    // which its behaviour is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace measure_tasks
