#pragma once

// One item of a dialog seen as a collaborator: the dialog director depends on each of its items and hears their
// changes ('VTxC' text committed, 'CON0' check box toggled, 'POP0' pop-up choice) with the item as provider.

#include "foundation/CCollaborator.h"

enum : long { kTextChanged = 'VTxC', kControlChanged = 'CON0', kPopupChanged = 'POP0' };

class CDialogItem : public CCollaborator {
public:
    explicit CDialogItem(short itemNo)
        : itemNo(itemNo)
    {
    }

    short GetItemNo() const { return itemNo; }

private:
    short itemNo;
};
