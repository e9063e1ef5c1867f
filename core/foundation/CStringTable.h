#pragma once

// An ordered list of strings, loaded from a 'STR#' resource or built by hand. The table owns its strings.

#include "foundation/CBetterString.h"
#include "foundation/CPtrArray.h"
#include "toolbox/ui/Menus.h"

class CStringTable : public CPtrArray<CBetterString> {
public:
    CStringTable();
    explicit CStringTable(short listId);
    ~CStringTable() override;
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Appends every string of the 'STR#' resource listId, in order.
    virtual void LoadStrings(short listId);
    // Appends one item per string, in order, its text taken literally (cut to 255 bytes). Always 0.
    virtual long AppendToMenu(MenuRef menu);
    // Appends a copy of each string of other; with unique, strings this table already holds are skipped.
    virtual void AppendTable(CStringTable* other, Boolean unique);
    // The index (from 1) of the first string equal to s, or 0.
    virtual long FindString(CBetterString* s);

private:
    void AppendCopy(const CBetterString& s);
};
