/*
 * Keeps a table's rows in step with an array. SetArray matches the row count to the array and
 * makes the pane its dependent; from then on the array's broadcasts reach ProviderChanged, which
 * adds, deletes or refreshes rows. Array indices count from 1 and rows from 0, hence the many
 * small offsets.
 */
#include "controls/CArrayPane.h"

#include "foundation/CArray.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CArrayPane)

CArrayPane::CArrayPane()
    : CTable()
    , itsArray(nullptr)
    , ownsArray(false)
{
}

CArrayPane::CArrayPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing)
    : CArrayPane()
{
    ITable(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    SetDrawOrder(kDrawByColumns);
    if (enclosure)
        AddCol(1, -1);
}

CArrayPane::~CArrayPane()
{
    ReleaseArray();
}

void CArrayPane::IArrayPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
{
    ITable(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    SetDrawOrder(kDrawByColumns);
    AddCol(1, -1);
}

void CArrayPane::ReleaseArray()
{
    CArray* old = itsArray;
    // Cleared before the array goes, so a notice arriving meanwhile finds no array and is left to
    // CTable.
    itsArray = nullptr;
    if (!old)
        return;
    if (ownsArray)
        delete old;
    else
        CancelDependency(old);
}

void CArrayPane::SetArray(CArray* array, Boolean owns)
{
    if (!array)
        Failure(paramErr, 0);
    if (itsArray && itsArray->GetNumItems() > 0) {
        LongPt home { 0, 0 };
        ScrollTo(&home, false);
    }
    ReleaseArray();
    ownsArray = owns;
    itsArray = array;
    DependUpon(array);
    // With 3 rows and 5 items, two rows are added after row 2; with 8 rows and 5 items, three are
    // deleted from row 5 on.
    long wanted = array->GetNumItems();
    if (GetRowCount() < wanted)
        AddRow(short(wanted - GetRowCount()), short(GetRowCount() - 1));
    else if (GetRowCount() > wanted)
        DeleteRow(short(GetRowCount() - wanted), short(wanted));
    Refresh();
}

CArray* CArrayPane::GetArray() const
{
    return itsArray;
}

void CArrayPane::RefreshRows(long firstRow, long lastRow)
{
    Rect rows { short(firstRow), 0, short(lastRow + 1), GetColCount() };
    RefreshCellRect(&rows);
}

void CArrayPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    bool known = reason == kArrayItemInserted || reason == kArrayItemDeleted || reason == kArrayItemMoved
        || reason == kArrayItemReplaced;
    if (!itsArray || provider != itsArray || !known) {
        CTable::ProviderChanged(provider, reason, info);
        return;
    }
    const long* indices = static_cast<const long*>(info);
    long index = indices ? indices[0] : 0;
    switch (reason) {
    case kArrayItemInserted:
        // The new item's row is index - 1 and AddRow wants the row before that: item 1 gives -1,
        // ahead of the first row.
        AddRow(1, short(index - 2));
        break;
    case kArrayItemDeleted:
        if (index >= 1 && index <= GetRowCount())
            DeleteRow(1, short(index - 1));
        break;
    case kArrayItemMoved: {
        long to = indices ? indices[1] : 0;
        // A move from 5 to 2 shifts the items between as well, so rows 1 to 4 are refreshed.
        RefreshRows(std::min(index, to) - 1, std::max(index, to) - 1);
        break;
    }
    default:
        RefreshRows(index - 1, index - 1);
        break;
    }
}

void CArrayPane::ChangeSize(const Rect* delta, Boolean redraw)
{
    CTable::ChangeSize(delta, redraw);
    if (GetColCount() == 1)
        SetColWidth(0, width);
}

void CArrayPane::PutTo(CStream& stream)
{
    stream << ownsArray;
    CTable::PutTo(stream);
    PutObject(stream, itsArray);
}

void CArrayPane::GetFrom(CStream& stream)
{
    // Must read in the order PutTo writes.
    stream >> ownsArray;
    CTable::GetFrom(stream);
    itsArray = nullptr;
    GetObject(stream, itsArray);
    // The array read back needs the dependency too, or its later changes would not reach the rows.
    if (itsArray)
        DependUpon(itsArray);
}
