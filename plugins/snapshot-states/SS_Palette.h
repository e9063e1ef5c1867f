#pragma once

// The saved states' palette: one pane per state in list order, in a list that scrolls, with the dock's New
// service making a state through the state dialog. A state's restore button restores it, asking first when its
// confirm flag is set; its edit button runs the state dialog on it.

#include "plugin-host/CPIPalette.h"

class CBetterScrollPane;
class SSDragDropPane;
class SS_Module;
class SSPalettePane;

class SS_Palette : public CPIPalette {
public:
    enum : short { kStateDialog = 15300, kConfirmAlert = 15301 };

    SS_Palette(CPaletteDock* dock, SS_Module* module);

    // Flashes the restore button of the state at that position; fromTask changes nothing in the flash.
    virtual void FlashButton(short position, unsigned char fromTask);
    void BuildUI();
    void AddSSPane(short position);
    // Runs the state dialog on a copy of the state (null: a new state); the changed state's new handle on OK,
    // null on Cancel.
    Handle GetNewStateDialog(short dialogID, Handle state);

    void NewClicked() override;
    void KickedIn() override;
    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // The trash's end of a pane's drag: the first state of that name goes, the panes are made again.
    void DeleteStateNamed(const unsigned char* name);
    void SetAskBeforeRestore(bool ask) { askBeforeRestore = ask; }
    SSDragDropPane* GetDropPane() const { return dropPane; }
    // The pane of the state at that position, or null.
    SSPalettePane* PaneAt(short position) const;

private:
    void EditState(const unsigned char* name);

    SS_Module* module;
    CBetterScrollPane* scrollPane = nullptr;
    SSDragDropPane* dropPane = nullptr;
    bool askBeforeRestore = false;
};
