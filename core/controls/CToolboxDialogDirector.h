#pragma once

// A modal dialog that the Dialog Manager builds from a 'DLOG' resource and its 'DITL' item list, for the dialogs
// whose items are Dialog Manager items rather than panes (dialogs built of panes are CQuorvexDLOGDirectors).
// Its items are reached by number; each item is a collaborator that the director depends upon, so edits, check
// boxes and pop-ups reach the director's ProviderChanged with the item as provider (CDialogItem). Check boxes
// toggle when clicked.

#include "controls/CDialogDirector.h"
#include "foundation/CBetterString.h"
#include "views/CDialogItem.h"

#include <memory>
#include <string>
#include <vector>

class CClassRegistry;
class CPlugIn;

class CToolboxDialogDirector : public CDialogDirector {
public:
    // Fails with -192 when the dialog or its items cannot be had. The dialog starts hidden.
    CToolboxDialogDirector(short dlogID, CDirectorOwner* supervisor, CPlugIn* owner, CClassRegistry* registry);
    ~CToolboxDialogDirector() override;

    // 0 for an item that is not a control.
    short GetControlValue(short item) const;
    // Sets the value without telling anyone.
    void SetControlValue(short item, short value);
    void SetControlState(short item, Boolean enabled);
    CBetterString GetTextItemText(short item) const;
    // Sets the text without telling anyone.
    void SetTextItemText(short item, const CBetterString& text);
    // A field's text as a number: NaN when it holds none.
    double GetFPValue(short item) const;
    void SetFPValue(short item, double value);
    void RedrawSubview(short item);
    long DoChangeableModalDialog(long okCommand, Boolean changeable);

    // The item's number when provider is one of this dialog's items, else 0.
    short ItemNumberOf(const CCollaborator* provider) const;
    CDialogItem* GetItem(short item) const;
    short CountItems() const { return short(itsItems.size()); }

protected:
    void DoItemHit(short item) override;
    void CommitEdits() override;

private:
    DialogItemType ItemKind(short item) const;
    Handle ItemHandle(short item) const;
    std::string ItemText(short item) const;

    std::vector<std::unique_ptr<CDialogItem>> itsItems;
    // The text of each edit field as it was last committed or set.
    std::vector<std::string> committedTexts;
};
