/*
 * Turns measures into table rows and sorts them. A measure's values are loaded into base
 * variables, the columns are evaluated over those, and cell text and look-ups then read the
 * columns' variables, so they see whichever row was calculated last. The columns point into the
 * base variable list and are rebuilt when the column definitions change. A sort collects one value
 * per row, orders the values, and only then puts the measure pointers back in the new order.
 */
#include "CMeasureList.h"

#include "CColDefList.h"
#include "CColInfo.h"
#include "CUnsortedVariableList.h"
#include "MeasureNumberFormat.h"
#include "MeasureSortOrder.h"

#include "CMeasurements.h"
#include "controls/CProgress.h"
#include "controls/MUtils.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringTable.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/ArraySort.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr ResType kVariablesType = 'mVar';
constexpr short kResourceMissing = -192;
const char kMissing[] = "???";

// The bytes of a resource, with the resource error (or -192) when it is missing.
Handle LoadResource(ResType type, short id)
{
    Handle resource = GetResource(type, id);
    if (!resource) {
        // GetResource can return null while ResError reports no error, so -192 stands in to keep
        // the failure from carrying noErr.
        const short error = ResError();
        Failure(error != noErr ? error : kResourceMissing, 0);
    }
    return resource;
}

std::string Upper(const CBetterString& text)
{
    std::string upper(text.View());
    // toupper is undefined for negative values, and a plain char above 127 may be negative; hence
    // the cast through unsigned char.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

constexpr short kSortProgressText = 4; // item of the module's string list
constexpr short kProgressDelay = 180; // ticks before the progress shows
constexpr long kRowsPerProgressStep = 200;
constexpr long kFetchAhead = 12;
constexpr size_t kFetchedBytes = 256; // a measure's fields and its record
constexpr size_t kCacheLine = 64;

void FetchAhead(const CMeasure* measure)
{
    if (!measure)
        return;
    // With 256 bytes in steps of 64 this asks for offsets 0, 64, 128 and 192. A prefetch is only a
    // hint and cannot fault, so the addresses need not all lie inside the measure.
    for (size_t offset = 0; offset < kFetchedBytes; offset += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const char*>(measure) + offset);
}

} // namespace

CMeasureList::CMeasureList(CBenchMainDocument* imageDocument, short resourceID, CColDefList* columnDefinitions)
    : document(imageDocument)
    , definitions(columnDefinitions)
{
    // The base variables must exist before the columns, since MakeColInfo hands their list to each
    // one. Called from a constructor, MakeColInfo is this class's own version, not a subclass's
    // override.
    MakeBaseVariables(resourceID);
    MakeColInfo(definitions);
    DependUpon(definitions);
}

CMeasureList::~CMeasureList()
{
    // The columns go first because each was built with a pointer to the base variable list.
    DeleteColumns();
    if (baseVariables)
        baseVariables->DisposeItemsSafely();
}

// Reads a two-byte count, high byte first, then for each variable a two-byte type, a length byte
// and the name. The bytes 00 01 00 00 04 'A' 'r' 'e' 'a' make one number variable called Area, and
// the reading place moves from 2 to 9.
void CMeasureList::MakeBaseVariables(short resourceID)
{
    baseVariables = std::make_unique<CUnsortedVariableList>();
    // Slot 0 holds null so that the first variable gets position 1 and position 0 is free to mean
    // "none" in a sort.
    positions.assign(1, nullptr);
    Handle resource = LoadResource(kVariablesType, resourceID);
    const long size = GetHandleSize(resource);
    // Parsing works on a copy, so no pointer into the resource's block is held while the variables
    // are being allocated.
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    std::copy_n(reinterpret_cast<const unsigned char*>(*resource), size, bytes.begin());
    // Checked before each part is read, so a resource cut short fails paramErr; an empty one
    // already fails at the count.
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
        // The index in this table is the variable's place in the resource, so the order of the
        // resource's entries has to match the positions that MeasureToVars loads.
        positions.push_back(variable);
    }
    // Gets no position, so loading a measure never overwrites it. PlanSort accepts it in a formula
    // because it belongs to the base list.
    new CFloatVariable("pi", baseVariables.get(), kVarOwnedByDocument, std::numbers::pi);
}

CVariableList* CMeasureList::GetVarList() const
{
    return baseVariables.get();
}

// Hands out the current number and steps on. After 4294967294 the step would give all ones, so the
// count starts again at 1.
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
    // Neither 0 nor the "no number" value may be handed out, so both turn into 1.
    nextNumber = number == kNoMeasureNumber || number == 0 ? 1 : number;
}

void CMeasureList::ClearMeasures()
{
    BroadcastChange(kMeasuresClearing, nullptr);
    DisposeItems();
    SetNextMeasure(1);
}

CColInfo* CMeasureList::GetColInfo(short column) const
{
    if (column < 1 || column > CountColumns())
        return nullptr;
    return columns[size_t(column - 1)].get();
}

void CMeasureList::InsertAtIndex(void* item, long index)
{
    // With 31999 measures one more still fits; with 32000 the insertion fails before the array is
    // touched.
    if (GetNumItems() > kMostMeasures - 1)
        Failure(kErrMeasureInsert, 0);
    CPtrArray<CMeasure>::InsertAtIndex(item, index);
}

void CMeasureList::DeleteColumns()
{
    while (!columns.empty())
        columns.pop_back();
}

// Builds the columns afresh, so CColInfo pointers taken earlier do not survive a call. A null
// definition is skipped, which means column numbers count the columns made, not the definitions.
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

// A change in the list's own definitions rebuilds the columns and ends here. A changed column
// definition from another provider is dropped, while insertions and deletions elsewhere go on to
// the base class.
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
    // Positions past the resource's last variable are ignored. Position 0 passes this test but
    // holds null, so callers must count from 1.
    if (position < positions.size())
        *positions[position] = value;
}

void CMeasureList::SetText(size_t position, const CBetterString& value)
{
    if (position < positions.size())
        *positions[position] = value;
}

// Loads nothing by itself: a subclass fills the base variables here, before the columns are
// evaluated.
void CMeasureList::MeasureToVars(CMeasure*)
{
}

void CMeasureList::CalculateRow(long row)
{
    // Rows count from 0 and NthItem from 1. A row outside the list, or an empty place, returns
    // before anything is changed, so the columns keep the values of the row calculated before.
    if (row < 0 || row >= GetNumItems())
        return;
    CMeasure* measure = NthItem(row + 1);
    if (!measure)
        return;
    measureLayer = measure->FindLayer(document);
    // The layer has to be found before the evaluation because its user data are the extra
    // variables formulas may name; without a layer there are none.
    CVariableList* userData = measureLayer ? measureLayer->GetUserData() : nullptr;
    MeasureToVars(measure);
    EvaluateColumns(userData);
    measureLayer = measure->FindLayer(document);
}

void CMeasureList::EvaluateColumns(CVariableList* extra)
{
    // The number format is set before the formulas run, since they may turn numbers into text.
    measure_format::Apply();
    for (auto& column : columns)
        column->Evaluate(extra);
}

void CMeasureList::GetColText(short column, short width, CBetterString& text)
{
    CColInfo* info = GetColInfo(short(column + 1));
    CVariable* variable = info ? info->GetVar() : nullptr;
    // A number column that came out as NaN is shown like a column without a variable.
    if (!variable || (info->GetType() == kNumberColumn && std::isnan(variable->GetAsDouble()))) {
        text = kMissing;
        return;
    }
    // The format is shared state that outlasts the call, so both branches set it; otherwise an
    // integer column would pass its format on to the next cell.
    if (info->GetFlags() & kColumnInteger)
        measure_format::ApplyInteger();
    else
        measure_format::Apply();
    text = variable->GetAsCString();
    // Only text is shortened, in the middle; a width of 0 or less gives it whole.
    if (info->GetType() == kTextColumn && width > 0)
        text = MUtils::GetTruncatedThemeText(text, width, truncMiddle, kThemeCurrentPortFont, kThemeStateActive);
}

// The first match wins when two columns differ only in letter case. Nothing is returned after
// Failure, so this relies on Failure not coming back.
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
    // Looked up before value is checked, so an unknown name fails 9800 even when value is null.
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
        // The search calculates rows as it goes, so after a hit the columns hold the row found,
        // and after -1 they no longer hold the row the caller had calculated.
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

// One row's sort value and the row it came from. The text pointer is good only while the copies
// made for the sort live, and SortOnCol holds those.
struct CMeasureList::SortKey {
    double number; // a number column's value
    long row;
    const CVariable* text; // a text column's value, held in the sort's copies
};

// Follows the formulas from the sorted column outwards with a list of columns still to read. If
// the sorted column names column B, and B names a base variable, both columns and that variable
// are marked. The sorted column must be one of this list's columns.
bool CMeasureList::PlanSort(CColInfo* sorted, std::vector<bool>& needed)
{
    needed.assign(columns.size(), false);
    wantedBases.assign(positions.size(), false);
    std::vector<CColInfo*> pending { sorted };
    needed[size_t(
        std::find_if(columns.begin(), columns.end(), [&](auto& c) { return c.get() == sorted; }) - columns.begin())]
        = true;
    while (!pending.empty()) {
        CColInfo* column = pending.back();
        pending.pop_back();
        std::vector<const CVariable*> named;
        if (!column->NamedVariables(named)) {
            // An empty wantedBases means "load everything", which is what the whole-row
            // calculation needs.
            wantedBases.clear();
            return false;
        }
        for (const CVariable* variable : named) {
            if (auto base = std::find(positions.begin() + 1, positions.end(), variable); base != positions.end()) {
                wantedBases[size_t(base - positions.begin())] = true;
                continue;
            }
            auto other
                = std::find_if(columns.begin(), columns.end(), [&](auto& c) { return c->GetNamedVar() == variable; });
            if (other != columns.end()) {
                const size_t at = size_t(other - columns.begin());
                // Only a column not yet marked is queued, so formulas that name each other cannot
                // keep the loop going.
                if (!needed[at])
                    pending.push_back(other->get());
                needed[at] = true;
            } else if (variable->GetList() != baseVariables.get()) {
                wantedBases.clear();
                return false;
            }
        }
    }
    return true;
}

// The result is a position to capture, or 0. A text variable is refused because the captured value
// is a double.
size_t CMeasureList::DirectBase(CColInfo* sorted) const
{
    std::vector<const CVariable*> named;
    if (sorted->GetType() != kNumberColumn || !sorted->IsSoleVariable() || !sorted->NamedVariables(named)
        || !dynamic_cast<const CFloatVariable*>(named.front()))
        return 0;
    const auto base = std::find(positions.begin() + 1, positions.end(), named.front());
    return base != positions.end() ? size_t(base - positions.begin()) : 0;
}

bool CMeasureList::CollectSortValues(CColInfo* sorted, std::vector<std::unique_ptr<CVariable>>& texts)
{
    std::vector<bool> needed;
    const bool lean = PlanSort(sorted, needed);
    // Runs on each way out, including a stop or an exception; otherwise later rows would be loaded
    // with only the variables this sort needed.
    ScopeGuard loadAll([this] {
        wantedBases.clear();
        capturePosition = 0;
    });
    // A number column whose formula is one number base variable takes the value as it is loaded.
    capturePosition = lean ? DirectBase(sorted) : 0;
    const bool numbers = sorted->GetType() == kNumberColumn;
    // Progress counts hundreds of rows: with 1000 rows the total is 10, and the updates at rows 0,
    // 200, 400, 600 and 800 report 0, 2, 4, 6 and 8.
    CProgress progress(GetNumItems() / 100, gRB, kSortProgressText, 1, kProgressDelay);
    const long rows = GetNumItems();
    sortKeys.clear();
    sortKeys.reserve(size_t(rows));
    std::vector<CMeasure*> measures(size_t(rows), nullptr);
    for (long row = 0; row < rows; ++row)
        measures[size_t(row)] = NthItem(row + 1);
    // Numbers turned into text keep the table's format.
    measure_format::Apply();
    for (long row = 0; row < rows; ++row) {
        if (row % kRowsPerProgressStep == 0 && !progress.Update(row / 100))
            return false;
        // The measures lie in memory in the order they were made, not in row order: those a few rows ahead are
        // fetched while this one is read.
        if (row + kFetchAhead < rows)
            FetchAhead(measures[size_t(row + kFetchAhead)]);
        CMeasure* measure = measures[size_t(row)];
        if (!measure)
            continue;
        if (!lean) {
            CalculateRow(row);
        } else {
            MeasureToVars(measure);
            // Skipped altogether when the value is captured during loading. Otherwise the marked
            // columns get no extra variables, since a lean plan has shown that no formula names
            // any.
            for (size_t c = 0; c < columns.size() && !capturePosition; ++c)
                if (needed[c])
                    columns[c]->Evaluate(nullptr);
        }
        if (capturePosition) {
            sortKeys.push_back({ captured, row, nullptr });
            continue;
        }
        const CVariable* value = sorted->GetVar();
        // A row without a value gets no key; SortOnCol places it after the sorted ones.
        if (!value)
            continue;
        if (numbers) {
            sortKeys.push_back({ value->GetAsDouble(), row, nullptr });
        } else if (std::unique_ptr<CVariable> copy(sorted->MakeColVar(CBetterString(), nullptr)); copy) {
            *copy = *value;
            sortKeys.push_back({ 0.0, row, copy.get() });
            texts.push_back(std::move(copy));
        }
    }
    return progress.Update(rows / 100);
}

void CMeasureList::SortKeys(bool numbers, bool reverse)
{
    // Numbers without NaN are totally ordered: there is one stable order, which the radix sort finds at once.
    if (numbers && std::none_of(sortKeys.begin(), sortKeys.end(), [](auto& key) { return std::isnan(key.number); })) {
        std::vector<double> values(sortKeys.size());
        std::transform(sortKeys.begin(), sortKeys.end(), values.begin(), [](auto& key) { return key.number; });
        // Each entry is the old index of the key that belongs at that place: ascending values 5,
        // 2, 9 give 1, 0, 2.
        const std::vector<UInt32> order = measure_sort::NumberOrder(values, reverse);
        std::vector<SortKey> sorted(sortKeys.size());
        for (size_t n = 0; n < order.size(); ++n)
            sorted[n] = sortKeys[order[n]];
        sortKeys = std::move(sorted);
        return;
    }
    // NaN compares neither way and texts compare as their variables do: the order is the array sort's merging.
    if (numbers)
        StableMergeSort(sortKeys, [reverse](const SortKey& later, const SortKey& earlier) {
            return reverse ? later.number > earlier.number : later.number < earlier.number;
        });
    else
        StableMergeSort(sortKeys, [reverse](const SortKey& later, const SortKey& earlier) {
            return reverse ? *earlier.text < *later.text : *later.text < *earlier.text;
        });
}

// An unknown column fails to the caller, but a stop or any exception while collecting or sorting
// ends quietly. Nothing has been stored by then, so the order is untouched.
void CMeasureList::SortOnCol(short column, unsigned char reverse)
{
    if (columns.empty())
        return;
    CColInfo* info = GetColInfo(column);
    if (!info)
        Failure(memFullErr, 0);
    std::vector<std::unique_ptr<CVariable>> texts;
    try {
        if (!CollectSortValues(info, texts))
            return;
        SortKeys(info->GetType() == kNumberColumn, reverse != 0);
    } catch (...) {
        return;
    }
    // The measures with a value take the first places in sorted order; those without follow in their order.
    const long rows = GetNumItems();
    std::vector<CMeasure*> before(static_cast<size_t>(rows), nullptr);
    for (long row = 0; row < rows; ++row)
        before[size_t(row)] = NthItem(row + 1);
    std::vector<CMeasure*> after;
    after.reserve(before.size());
    // Each measure taken is replaced by null, leaving in before only those without a key. For
    // measures A, B, C, D with values 3, none, 1, 2 the keys give C, D, A, and the copy below adds
    // B.
    for (const SortKey& key : sortKeys)
        after.push_back(std::exchange(before[size_t(key.row)], nullptr));
    std::copy_if(before.begin(), before.end(), std::back_inserter(after), [](CMeasure* measure) { return measure; });
    // Every item changes its place: the table of places is rebuilt by the next look-up rather than kept item by item.
    DropPlaces();
    for (size_t place = 0; place < after.size(); ++place)
        Store(after[place], long(place + 1));
}
