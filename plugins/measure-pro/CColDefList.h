#pragma once

// The column definitions of one table kind, in column order. The list owns none of them; its broadcast is open
// so that the column editor can tell the tables that a definition changed.

#include "CColDef.h"

#include "foundation/CPtrArray.h"

enum : long { kColumnDefinitionChanged = 'CDch' };

class CColDefList : public CPtrArray<CColDef> {
public:
    void BroadcastChange(long reason, void* info) override { CCollaborator::BroadcastChange(reason, info); }
};
