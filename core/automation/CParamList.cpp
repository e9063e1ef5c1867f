#include "automation/CParamList.h"

#include "automation/AutomationRunner.h"
#include "automation/CEvaluator.h"
#include "automation/CVariable.h"
#include "automation/CVariableList.h"
#include "automation/MTraceView.h"
#include "foundation/Failure.h"

#include <cstdio>
#include <new>

namespace {

void Report(MTraceView* trace, short message, short severity, const CBetterString& first, const CBetterString& second)
{
    if (trace)
        trace->ReportProblem(message, severity, CParamList::Abbreviate(first), CParamList::Abbreviate(second), 0, 0);
}

} // namespace

CParamList::CParamList(CVariableList* globals)
    : itsGlobals(globals)
{
}

CParamList::CParamList(const CParamList& other)
    : CPtrArray<CParameter>()
    , itsGlobals(other.itsGlobals)
{
    AppendCopies(other);
}

CParamList& CParamList::operator=(const CParamList& other)
{
    if (this == &other)
        return *this;
    DeleteParameters();
    AppendCopies(other);
    itsGlobals = other.itsGlobals;
    return *this;
}

void CParamList::AppendCopies(const CParamList& other)
{
    for (long index = 1; index <= other.GetNumItems(); ++index) {
        auto* copy = new (std::nothrow) CParameter(*other.NthItem(index));
        FailIfNull(copy);
        Add(copy);
    }
}

void CParamList::DeleteParameters()
{
    while (long count = GetNumItems()) {
        CParameter* parameter = NthItem(count);
        DeleteItem(count);
        delete parameter;
    }
}

CParameter* CParamList::FindByParamID(short id) const
{
    return FindFirst([id](const CParameter& p) { return p.paramID == id; });
}

CParameter* CParamList::FindByItemID(short id) const
{
    return FindFirst([id](const CParameter& p) { return p.itemID == id; });
}

CParameter* CParamList::FindByPopupID(short id) const
{
    return FindFirst([id](const CParameter& p) { return p.popupID == id; });
}

CVariable* CParamList::ExtractVariable(short id) const
{
    CParameter* parameter = FindByParamID(id);
    return parameter ? parameter->GetResult() : nullptr;
}

void CParamList::SetParamFloat(short id, float value)
{
    if (CVariable* variable = ExtractVariable(id))
        *variable = double(value);
}

void CParamList::SetParamString(short id, const CBetterString& value)
{
    if (CVariable* variable = ExtractVariable(id))
        *variable = value;
}

float CParamList::GetParamFloat(short id, float defaultValue) const
{
    CVariable* variable = ExtractVariable(id);
    return variable ? variable->GetAsFloat() : defaultValue;
}

CBetterString CParamList::GetParamString(short id, const CBetterString& defaultValue) const
{
    CVariable* variable = ExtractVariable(id);
    return variable ? variable->GetAsCString() : defaultValue;
}

short CParamList::MakeTokenLists(MTraceView* trace)
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter* parameter = NthItem(index);
        if (!parameter->enabled)
            continue;
        auto evaluator = std::make_shared<CEvaluator>(itsGlobals);
        parameter->SetEvaluator(evaluator);
        const short status = evaluator->Tokenise(parameter->valueText);
        if (status == kEvalReadAsText) {
            Report(trace, status, kTraceSeverityWarning, parameter->valueText, evaluator->GetLastName());
        } else if (status != 0) {
            Report(trace, status, kTraceSeverityError, parameter->valueText, evaluator->GetLastName());
            return status;
        }
    }
    return 0;
}

short CParamList::MakeTempVars(const CBetterString& taskName, MTraceView* trace)
{
    CVariable::floatPrecision = 6;
    CVariable::fpFormatType = 0;
    short status = 0;
    for (long index = 1; index <= GetNumItems() && status == 0; ++index) {
        CParameter* parameter = NthItem(index);
        parameter->ClearResult();
        if (!parameter->enabled)
            continue;
        if (CEvaluator* evaluator = parameter->GetEvaluator()) {
            CVariable* result = nullptr;
            status = evaluator->Evaluate(result);
            parameter->SetResult(result);
            if (status != 0)
                Report(trace, status, kTraceSeverityError, parameter->valueText, evaluator->GetLastName());
        }
        if (status != 0 || parameter->direction != kParamOutput)
            continue;
        CVariable* variable = parameter->GetResult();
        const bool inGlobals = variable && itsGlobals && itsGlobals->Includes(variable);
        if (!inGlobals && parameter->valueText.length() > 0) {
            Report(trace, kEvalUnknownName, kTraceSeverityError, parameter->valueText, parameter->valueText);
            status = kEvalUnknownName;
        } else if (variable && !variable->IsOutputLocked()) {
            variable->SetOutputLock(taskName);
        } else if (variable) {
            Report(trace, kParamOutputClaimed, kTraceSeverityError, variable->GetName(), variable->GetLockHolder());
            parameter->ClearResult();
            status = kParamOutputClaimed;
        }
    }
    return status;
}

void CParamList::KillTempVars()
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter* parameter = NthItem(index);
        CVariable* result = parameter->GetResult();
        if (!result)
            continue;
        if (result->GetOwner() == kVarOwnedByCaller)
            parameter->ClearResult();
        else if (parameter->direction == kParamOutput)
            result->ClearOutputLock();
    }
}

void CParamList::KillTokenLists()
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter* parameter = NthItem(index);
        if (parameter->direction == kParamInput)
            parameter->SetEvaluator(nullptr);
    }
}

CBetterString CParamList::Abbreviate(const CBetterString& text)
{
    const std::string_view view = text.View();
    if (view.size() <= kLongestShownText)
        return text;
    CBetterString cut;
    cut.SetFromPtr(view.data(), kLongestShownText);
    cut += "...";
    return cut;
}

Boolean CParamList::ReadParamMarker(const CBetterString& text, short item, CBetterString& defaultText)
{
    if (!text.StartsWith(CBetterString("$Auto")))
        return false;
    // Every field has its width: an item text is outside data and may be longer than any buffer here.
    char direction = 'I';
    short id = item;
    char type[256] = "";
    char fallback[256] = "";
    const int read = std::sscanf(text, "$Auto/%1c/%hd/%255[^/]/%255[^/]", &direction, &id, type, fallback);
    if (read < 1)
        direction = 'I';
    if (read < 2)
        id = item;
    defaultText = read >= 4 ? fallback : (std::string_view(type) == "string" ? "\"\"" : "");
    CParameter* parameter = FindByParamID(id);
    if (!parameter) {
        parameter = new (std::nothrow) CParameter(id);
        FailIfNull(parameter);
        Add(parameter);
    }
    parameter->typeText = type;
    parameter->itemID = item;
    parameter->direction = direction == 'I' ? kParamInput : kParamOutput;
    return true;
}
