#pragma once

// A pane that lists the settings sets of one module and lets the user recall, store, add, rename and delete
// them: a scrolling list of the sets' names, a field that renames the chosen set as it is typed, New and Save
// buttons, and Clear from the list. The module that owns the pane (its supervisor) applies a recalled set when it
// hears kSetLoaded, and fills the empty handle it is given with its settings when it hears kSetSaving.

#include "controls/CSettingSaver.h"
#include "views/CPane.h"

#include <memory>
#include <vector>

class CBetterString;
class CButton;
class CMyStringListBox;
class CValidatedText;

class CSettingSaverUI : public CPane {
public:
    enum : long { kSaveCommand = 1026, kNewCommand = 1027, kClearCommand = 21 };
    // Broadcast with the set's record (which the pane disposes of afterwards) / with an empty handle to fill.
    enum : long { kSetLoaded = 'SSld', kSetSaving = 'SSsv' };
    enum : short { kButtonTitles = 154, kSaveTitle = 1, kNewTitle = 2 };

    // Only for creation by name; IViewTemp follows.
    CSettingSaverUI();
    CSettingSaverUI(CView* enclosure, CBureaucrat* supervisor, OSType signature, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CSettingSaverUI() override;

    // After the pane's part: the signature (four characters) at 22 and the always-savable byte at 26.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void MakeControls();
    // One row per set, in the directory's order.
    virtual void PopulateList();
    // Shows the set's name in the field (a negative position: no set, an empty field); with select the row is
    // selected and scrolled into view as well.
    virtual void Choose(long position, Boolean select);
    virtual void Load(long position);
    virtual void Save(long position);
    virtual void UpdateControlStates();
    virtual void CommonInit(OSType signature);
    // With true, Save stays enabled whenever a set is chosen.
    virtual void SetSaveAlwaysPossible(Boolean always);
    // The owner's settings changed: Save is enabled while a set is chosen.
    virtual void SavePossibleNotify();

    CSettingSaver* GetSaver() const { return saver.get(); }
    CMyStringListBox* GetList() const { return list; }
    CValidatedText* GetNameField() const { return nameField; }
    CButton* GetSaveButton() const { return saveButton; }
    CButton* GetNewButton() const { return newButton; }

protected:
    // The store and the list the pane is made with; a derived pane may make its own kinds.
    virtual CSettingSaver* NewSaver(OSType signature);
    virtual CMyStringListBox* NewList(CView* enclosure);
    // The selected row, or -1.
    long SelectedRow() const;
    // Empties the list, so that PopulateList fills it afresh.
    void RemoveAllRows();

private:
    void AppendRow(ConstStr255Param name);
    void RemoveRow(long position);
    void RenameSelected();
    void AfterChoice();
    // Stores the owner's settings as the set at the position; false when they could not be stored.
    bool WriteSet(long position);

    std::unique_ptr<CSettingSaver> saver;
    std::vector<std::unique_ptr<CBetterString>> names;
    CMyStringListBox* list = nullptr;
    CValidatedText* nameField = nullptr;
    CButton* saveButton = nullptr;
    CButton* newButton = nullptr;
    Boolean saveAlwaysPossible = false;
    Boolean savePossible = true;
    // While the pane itself changes the list's selection, the list's broadcast of it is not a choice.
    Boolean choosing = false;
};

TCL_DECLARE_CLASS_INFO(CSettingSaverUI)
