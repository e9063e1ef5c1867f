#include "CBetterTickTable.h"

TCL_DEFINE_CLASS_INFO(CBetterTickTable)

void CBetterTickTable::TickAll()
{
    for (short row = 0; row < GetRowCount(); ++row) {
        const Point cell { row, 1 };
        if (!IsSelected(cell))
            SelectCell(cell, true, true);
    }
}

void CBetterTickTable::UntickAll()
{
    for (short row = 0; row < GetRowCount(); ++row) {
        const Point cell { row, 1 };
        if (IsSelected(cell))
            DeselectCell(cell, true);
    }
}
