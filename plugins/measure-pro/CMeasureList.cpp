#include "CMeasureList.h"

#include "CColDefList.h"
#include "CColInfo.h"
#include "CUnsortedVariableList.h"
#include "MeasureNumberFormat.h"

#include "automation/CFloatVariable.h"
#include "automation/CStringVariable.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/ArraySort.h"
#include "toolbox/storage/Resources.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace {

constexpr ResType kVariablesType = 'mVar';
constexpr short kResourceMissing = -192;
const char kMissing[] = "???";

// The bytes of a resource, with the resource error (or -192) when it is missing.
Handle LoadResource(ResType type, short id)
{
    Handle resource = GetResource(type, id);
    if (!resource) {
        const short error = ResError();
        Failure(error != noErr ? error : kResourceMissing, 0);
    }
    return resource;
}

std::string Upper(const CBetterString& text)
{
    std::string upper(text.View());
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

struct SortEntry {
    CVariable* value;
    CMeasure* measure;
};

short CompareAscending(void* a, void* b, long)
{
    const CVariable& left = *static_cast<SortEntry*>(a)->value;
    const CVariable& right = *static_cast<SortEntry*>(b)->value;
    return left < right ? -1 : left > right ? 1 : 0;
}

short CompareDescending(void* a, void* b, long)
{
    const CVariable& left = *static_cast<SortEntry*>(a)->value;
    const CVariable& right = *static_cast<SortEntry*>(b)->value;
    return left > right ? -1 : left < right ? 1 : 0;
}

} // namespace

CMeasureList::CMeasureList(CBenchMainDocument* imageDocument, short resourceID, CColDefList* columnDefinitions)
    : document(imageDocument)
    , definitions(columnDefinitions)
{
    MakeBaseVariables(resourceID);
    MakeColInfo(definitions);
    DependUpon(definitions);
}

CMeasureList::~CMeasureList()
{
    DeleteColumns();
    if (baseVariables)
        baseVariables->DisposeItemsSafely();
}

void CMeasureList::MakeBaseVariables(short resourceID)
{
    baseVariables = std::make_unique<CUnsortedVariableList>();
    positions.assign(1, nullptr);
    Handle resource = LoadResource(kVariablesType, resourceID);
    const long size = GetHandleSize(resource);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    std::copy_n(reinterpret_cast<const unsigned char*>(*resource), size, bytes.begin());
    auto need = [&](size_t at, size_t count) {
        if (at + count > bytes.size())
            Failure(paramErr, 0);
    };
    need(0, 2);
    const long count = bytes[0] << 8 | bytes[1];
    size_t at = 2;
    for (long n = 0; n < count; ++n) {
        need(at, 3);
        const UInt16 type = UInt16(bytes[at] << 8 | bytes[at + 1]);
        const size_t length = bytes[at + 2];
        need(at + 3, length);
        CBetterString name;
        name.SetFromPtr(reinterpret_cast<const char*>(&bytes[at + 3]), long(length));
        at += 3 + length;
        CVariable* variable;
        if (type == 0)
            variable = new CFloatVariable(name, baseVariables.get(), kVarOwnedByDocument, 0.0);
        else if (type == 1)
            variable = new CStringVariable(name, baseVariables.get(), kVarOwnedByDocument, CBetterString());
        else
            Failure(0, 0);
        positions.push_back(variable);
    }
    new CFloatVariable("pi", baseVariables.get(), kVarOwnedByDocument, std::numbers::pi);
}

CVariableList* CMeasureList::GetVarList() const
{
    return baseVariables.get();
}

UInt32 CMeasureList::GetNextMeasure()
{
    const UInt32 number = nextNumber;
    // All ones means "no number".
    if (++nextNumber == kNoMeasureNumber)
        nextNumber = 1;
    return number;
}

void CMeasureList::SetNextMeasure(UInt32 number)
{
    nextNumber = number == kNoMeasureNumber || number == 0 ? 1 : number;
}

CColInfo* CMeasureList::GetColInfo(short column) const
{
    if (column < 1 || column > CountColumns())
        return nullptr;
    return columns[size_t(column - 1)].get();
}

void CMeasureList::InsertAtIndex(void* item, long index)
{
    if (GetNumItems() > kMostMeasures - 1)
        Failure(kErrMeasureInsert, 0);
    CPtrArray<CMeasure>::InsertAtIndex(item, index);
}

void CMeasureList::DeleteColumns()
{
    while (!columns.empty())
        columns.pop_back();
}

void CMeasureList::MakeColInfo(CColDefList* columnDefinitions)
{
    if (!columnDefinitions)
        quorvex_assertion_failed("columnDefs", __FILE__, __LINE__);
    DeleteColumns();
    for (long n = 1; n <= columnDefinitions->GetNumItems(); ++n)
        if (CColDef* definition = columnDefinitions->NthItem(n))
            columns.push_back(std::make_unique<CColInfo>(definition, baseVariables.get()));
    // A formula may name the variable of a column to its right, which exists only now.
    for (auto& column : columns)
        column->Retokenise();
}

void CMeasureList::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const bool arrayChange = reason == kArrayItemInserted || reason == kArrayItemDeleted;
    if (arrayChange || reason == kColumnDefinitionChanged) {
        if (provider == definitions)
            MakeColInfo(definitions);
        if (provider == definitions || reason == kColumnDefinitionChanged)
            return;
    }
    CPtrArray<CMeasure>::ProviderChanged(provider, reason, info);
}

void CMeasureList::SetNumber(size_t position, double value)
{
    if (position < positions.size())
        *positions[position] = value;
}

void CMeasureList::SetText(size_t position, const CBetterString& value)
{
    if (position < positions.size())
        *positions[position] = value;
}

void CMeasureList::MeasureToVars(CMeasure*)
{
}

void CMeasureList::CalculateRow(long row)
{
    if (row < 0 || row >= GetNumItems())
        return;
    CMeasure* measure = NthItem(row + 1);
    if (!measure)
        return;
    measureLayer = measure->FindLayer(document);
    CVariableList* userData = measureLayer ? measureLayer->GetUserData() : nullptr;
    MeasureToVars(measure);
    EvaluateColumns(userData);
    measureLayer = measure->FindLayer(document);
}

void CMeasureList::EvaluateColumns(CVariableList* extra)
{
    measure_format::Apply();
    for (auto& column : columns)
        column->Evaluate(extra);
}

void CMeasureList::GetColText(short column, short, CBetterString& text)
{
    CColInfo* info = GetColInfo(short(column + 1));
    CVariable* variable = info ? info->GetVar() : nullptr;
    if (!variable || (info->GetType() == kNumberColumn && std::isnan(variable->GetAsDouble()))) {
        text = kMissing;
        return;
    }
    if (info->GetFlags() & kColumnInteger)
        measure_format::ApplyInteger();
    else
        measure_format::Apply();
    text = variable->GetAsCString();
}

CColInfo* CMeasureList::FindColByName(const CBetterString& name) const
{
    const std::string wanted = Upper(name);
    for (const auto& column : columns)
        if (Upper(column->GetName()) == wanted)
            return column.get();
    Failure(kErrMeasureExtract, 0);
}

void CMeasureList::GetColVarByName(const CBetterString& name, CVariable* value)
{
    CColInfo* column = FindColByName(name);
    if (!value)
        Failure(memFullErr, 0);
    if (CVariable* variable = column->GetVar())
        *value = *variable;
    else
        *value = std::numeric_limits<double>::quiet_NaN();
}

long CMeasureList::FindMeasure(const CBetterString& name, CVariable* value, long start)
{
    if (!value)
        Failure(memFullErr, 0);
    start = std::max(start, 0L);
    CColInfo* column = FindColByName(name);
    for (long row = start; row < GetNumItems(); ++row) {
        CalculateRow(row);
        if (CVariable* variable = column->GetVar(); variable && *value == *variable)
            return row;
    }
    return -1;
}

void CMeasureList::GetColNames(CStringTable* names) const
{
    for (const auto& column : columns)
        names->InsertAtIndex(new CBetterString(column->GetName()), names->GetNumItems() + 1);
}

void CMeasureList::SortOnCol(short column, unsigned char reverse)
{
    if (columns.empty())
        return;
    CColInfo* info = GetColInfo(column);
    if (!info)
        Failure(memFullErr, 0);
    std::vector<std::unique_ptr<CVariable>> values;
    std::vector<SortEntry> entries;
    CPtrArray<SortEntry> order;
    try {
        const long rows = GetNumItems();
        values.reserve(size_t(rows));
        entries.reserve(size_t(rows));
        for (long row = 0; row < rows; ++row) {
            CalculateRow(row);
            CVariable* variable = info->GetVar();
            if (!variable)
                continue;
            std::unique_ptr<CVariable> copy(info->MakeColVar(CBetterString(), nullptr));
            if (!copy)
                continue;
            *copy = *variable;
            entries.push_back({ copy.get(), NthItem(row + 1) });
            values.push_back(std::move(copy));
        }
        for (SortEntry& entry : entries)
            order.Add(&entry);
        ArraySort(&order, reverse ? CompareDescending : CompareAscending, 0);
    } catch (...) {
        return;
    }
    // The measures with a value take the first places in sorted order; those without follow in their order.
    std::vector<CMeasure*> arranged;
    arranged.reserve(size_t(GetNumItems()));
    std::unordered_set<CMeasure*> placed;
    for (long n = 1; n <= order.GetNumItems(); ++n) {
        placed.insert(order.NthItem(n)->measure);
        arranged.push_back(order.NthItem(n)->measure);
    }
    for (long position = 1; position <= GetNumItems(); ++position)
        if (CMeasure* measure = NthItem(position); !placed.contains(measure))
            arranged.push_back(measure);
    for (long n = 0; n < long(arranged.size()); ++n)
        Store(arranged[size_t(n)], n + 1);
}
