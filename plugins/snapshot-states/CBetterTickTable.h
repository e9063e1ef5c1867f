#pragma once

// A tick list that ticks or unticks every row at once; its dialog hears each row's change as the table's.

#include "controls/CTickTable.h"

class CBetterTickTable : public CTickTable {
public:
    using CTickTable::CTickTable;

    virtual void TickAll();
    virtual void UntickAll();
};

TCL_DECLARE_CLASS_INFO(CBetterTickTable)
