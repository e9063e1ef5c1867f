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
    // Loads one measure's values into the base variables by position.
    virtual void MeasureToVars(CMeasure* measure);
    void SetNumber(size_t position, double value);
    void SetText(size_t position, const CBetterString& value);

private:
    void MakeBaseVariables(short resourceID);
    void DeleteColumns();

    CBenchMainDocument* document;
    std::vector<std::unique_ptr<CColInfo>> columns;
    CColDefList* definitions;
    std::unique_ptr<CUnsortedVariableList> baseVariables;
    std::vector<CVariable*> positions; // the base variables by position, from 1
    UInt32 nextNumber = 1;
    CLayer* measureLayer = nullptr;
};
