#pragma once

// The measures of one table kind of a document, in row order, and the machinery that turns one of them into a
// table row: the row's values are loaded into the list's base variables (made from the kind's 'mVar' resource),
// then every column is evaluated over them and over the user data of the measure's layer. The list also numbers
// new measures, sorts by a column, finds a value and names its columns. It does not own its measures.

#include "CMeasure.h"

#include "foundation/CPtrArray.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CColDefList;
class CColInfo;
class CLayer;
class CStringTable;
class CUnsortedVariableList;
class CVariable;
class CVariableList;

enum : short {
    kErrMeasureExtract = 9800, // no column of that name
    kErrMeasureRow = 9801, // row out of range
    kErrMeasureTable = 9802, // no such table
    kErrMeasureInsert = 9803 // the table is full
};
enum : long { kMostMeasures = 32000 };
// Broadcast by a list just before it deletes all its measures (no data).
enum : long { kMeasuresClearing = 'MLcl' };

class CMeasureList : public CPtrArray<CMeasure> {
public:
    CMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions);
    ~CMeasureList() override;
    CMeasureList(const CMeasureList&) = delete;
    CMeasureList& operator=(const CMeasureList&) = delete;

    // The number the next new measure gets, counted on; numbers are 32-bit and never reused within a run.
    virtual UInt32 GetNextMeasure();
    virtual void SetNextMeasure(UInt32 number);
    UInt32 PeekNextMeasure() const { return nextNumber; }
    // Deletes every measure, having told the dependents first, and restarts the numbering at 1.
    virtual void ClearMeasures();
    virtual CBenchMainDocument* GetImageDoc() const { return document; }
    // Column n (1-based), null outside the columns.
    virtual CColInfo* GetColInfo(short column) const;
    long CountColumns() const { return long(columns.size()); }
    virtual CVariableList* GetVarList() const;
    // Row (0-based) loaded and every column evaluated; a row outside the list does nothing.
    virtual void CalculateRow(long row);
    // The text of a cell of the row last calculated (column 0-based): "???" for a missing value.
    virtual void GetColText(short column, short width, CBetterString& text);
    virtual CLayer* GetMeasureLayer() const { return measureLayer; }
    // The named column's value in the row last calculated; NaN when it has none; 9800 for no such column.
    virtual void GetColVarByName(const CBetterString& name, CVariable* value);
    // The first row (0-based) from start on whose column equals the value, or -1.
    virtual long FindMeasure(const CBetterString& name, CVariable* value, long start);
    virtual void GetColNames(CStringTable* names) const;
    // A stable sort of the measures by the values of column (1-based); a failure leaves the order it found.
    virtual void SortOnCol(short column, unsigned char reverse);
    virtual void MakeColInfo(CColDefList* definitions);
    virtual void EvaluateColumns(CVariableList* extra);
    // By name, ignoring letter case; 9800 for none.
    virtual CColInfo* FindColByName(const CBetterString& name) const;

    // A list holds at most 32000 measures: one more fails 9803.
    void InsertAtIndex(void* item, long index) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

protected:
    // Loads one measure's values into the base variables by position, each through LoadNumber or LoadText.
    virtual void MeasureToVars(CMeasure* measure);
    void SetNumber(size_t position, double value);
    void SetText(size_t position, const CBetterString& value);
    // Whether the base variable at that position is to be loaded: all of them, except while a sort needs fewer.
    bool Wants(size_t position) const
    {
        return wantedBases.empty() || (position < wantedBases.size() && wantedBases[position]);
    }
    template <class Value> void LoadNumber(size_t position, Value value)
    {
        if (!Wants(position))
            return;
        if (position == capturePosition)
            captured = double(value());
        else
            SetNumber(position, double(value()));
    }
    template <class Fill> void LoadText(size_t position, Fill fill)
    {
        if (Wants(position)) {
            CBetterString text;
            fill(text);
            SetText(position, text);
        }
    }

private:
    struct SortKey;
    void MakeBaseVariables(short resourceID);
    void DeleteColumns();
    // Marks the columns a sort on one column evaluates for each row (it, and in turn the columns whose variables
    // their formulas name) and the base variables their formulas read. False when a formula names anything else
    // (a layer's user data) or could not be read: whole rows are then computed.
    bool PlanSort(CColInfo* sorted, std::vector<bool>& needed);
    // The sort values of every row, in row order; false when the user stopped the sort.
    bool CollectSortValues(CColInfo* sorted, std::vector<std::unique_ptr<CVariable>>& texts);
    // The position of the number base variable that a number column's formula is alone, else 0.
    size_t DirectBase(CColInfo* sorted) const;
    // The sort values in the stable order the array sort gives: ascending, or descending with reverse; equal
    // values (and NaN against anything) keep their order.
    void SortKeys(bool numbers, bool reverse);

    CBenchMainDocument* document;
    std::vector<std::unique_ptr<CColInfo>> columns;
    CColDefList* definitions;
    std::unique_ptr<CUnsortedVariableList> baseVariables;
    std::vector<CVariable*> positions; // the base variables by position, from 1
    std::vector<bool> wantedBases; // empty: every base variable
    size_t capturePosition = 0; // a base number a sort takes as it is loaded, into captured; 0 for none
    double captured = 0.0;
    std::vector<SortKey> sortKeys; // kept between sorts, so that a sort again needs no new memory
    UInt32 nextNumber = 1;
    CLayer* measureLayer = nullptr;
};
