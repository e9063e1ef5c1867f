#pragma once

// Shows or hides the columns of one measurement table: every column is a row of a list, selected while it is
// shown; a click on a row shows or hides that column alone. OK applies the rows to the table's columns and rebuilds its
// headings.

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CStringTable.h"

class CMeasureTable;
class CStringListBox;

enum : short { kViewColumnsScrollItem = 3, kViewColumnsListItem = 4 };
// Commands, counted from the resource base.
enum : short { kShowAllColumnsCommand = 65, kHideAllColumnsCommand = 66 };

class CViewColumnsDlg : public CQuorvexDLOGDirector {
public:
    // Items 3 and 4 missing fail -108.
    CViewColumnsDlg(short dialogID, CDirectorOwner* owner, CMeasureTable* table);
    ~CViewColumnsDlg() override;

    virtual void DoOK();
    void DoCommand(long command) override;

    CStringListBox* GetList() const { return list; }

private:
    CMeasureTable* table;
    CStringTable columnNames;
    CStringListBox* list = nullptr;
};
