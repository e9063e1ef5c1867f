#pragma once

// The settings pane of a store with built-in entries (CBetterSettingSaver): the built-in rows come first, in
// italics, load straight from the plug-in's resources and can be neither saved over, renamed nor cleared. The
// selected position is remembered in record 32000 of the store's signature (44 bytes: the position, big-endian,
// -1 for none, then 40 reserved bytes) and chosen again by LoadLastSelection.

#include "CBetterSettingSaver.h"

#include "controls/CSettingSaverUI.h"

class CItalicsListBox;

class CBetterSettingSaverUI : public CSettingSaverUI {
public:
    enum : short { kLastSelectionID = 32000 };
    enum : long { kLastSelectionBytes = 44 };

    CBetterSettingSaverUI();
    ~CBetterSettingSaverUI() override;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void SavePossibleNotify() override;
    void UpdateControlStates() override;

    // The store owns the tool from now on; the list is filled again with the built-in entries first.
    virtual void AttachDataTool(CPersistentDataTool* tool);
    virtual CPersistentDataTool* GetDataTool() const;
    virtual void ScrollToSelection();
    // True on a built-in row and with no row selected.
    bool SelectedIsDefaultEntry() const;
    // Chooses and loads the position of record 32000 when there is a usable one.
    void LoadLastSelection();

    CBetterSettingSaver* GetBetterSaver() const { return static_cast<CBetterSettingSaver*>(GetSaver()); }

protected:
    CSettingSaver* NewSaver(OSType signature) override;
    CMyStringListBox* NewList(CView* enclosure) override;

private:
    void WriteLastSelection() noexcept;

    SInt16 builtInCount = 0;
};

TCL_DECLARE_CLASS_INFO(CBetterSettingSaverUI)
