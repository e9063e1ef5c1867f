/*
 * Shows the saved states as panes in a scrolling list and turns clicks, edits and deletions into
 * calls on the module. The scroll pane holds the drop pane, which holds one pane for each state; a
 * pane's index among the subviews equals its state's list position, and PaneAt depends on that.
 * Restore clicks arrive in DoCommand as numbers, edit requests in ProviderChanged with the state's
 * name. New, edited and deleted states change the module's list first, then the panes, and are
 * saved last.
 */
#include "SS_Palette.h"

#include "SSDragDropPane.h"
#include "SSPalettePane.h"
#include "SS_Module.h"
#include "SS_StateDialog.h"

#include "controls/CBetterScrollPane.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaver.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CScrollBar.h"

#include <cstring>
#include <memory>

namespace {

enum : short { kPaletteIcon = 15300, kTitleText = 15300 };
enum : unsigned long { kPaletteFlags = 1 };
enum : long { kDialogOK = 100 };
enum : short { kConfirmRestoreItem = 1 };

short Width(const CPane* pane)
{
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    return width;
}

} // namespace

SS_Palette::SS_Palette(CPaletteDock* dock, SS_Module* owner)
    : CPIPalette(dock, owner)
    , module(owner)
{
    SetSignature(SS_Module::kSignature);
    SetIcon(kPaletteIcon);
    SetFlags(kPaletteFlags);
    SetWantsServices(1, 1);
    {
        CPlugLoader own(owner);
        Str255 title { 0 };
        if (StringHandle text = GetString(kTitleText))
            std::memcpy(title, *text, size_t((*text)[0]) + 1);
        SetPaletteTitle(title);
    }
    CPane* main = GetMainPane();
    short width = 0, height = 0;
    main->GetLengths(&width, &height);
    scrollPane = new CBetterScrollPane(
        main, this, width, height > 0 ? height : 1, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scrollPane->FitToEnclosure(true, true);
    if (CScrollBar* bar = scrollPane->GetVScrollBar()) {
        const Rect outwards = { -1, 1, 1, 1 };
        bar->ChangeSize(&outwards, false);
    }
    short scrollWidth = 0, scrollHeight = 0;
    scrollPane->GetLengths(&scrollWidth, &scrollHeight);
    dropPane = new SSDragDropPane(scrollPane, this, scrollWidth, scrollHeight);
    if (!dropPane)
        Failure(memFullErr, 0);
    dropPane->FitToEnclosure(true, true);
    scrollPane->InstallPanorama(dropPane);
    dropPane->SetDefaults(Width(dropPane), SSPalettePane::kPaneHeight);
    dropPane->SetWantsClicks(true);
    // The panes come after the drop pane is set up, since AddSSPane puts them into it and takes
    // their width from it.
    BuildUI();
    askBeforeRestore = true;
}

void SS_Palette::BuildUI()
{
    dropPane->Hide();
    // The loop relies on delete taking the pane out of dropPane's subviews. Pane pointers obtained
    // before BuildUI are dead after it.
    while (dropPane->CountSubviews() > 0) {
        CView* pane = dropPane->GetSubviewList()->NthItem(dropPane->CountSubviews());
        delete pane;
    }
    for (short position = 1; position <= module->GetNumStates(); ++position)
        AddSSPane(position);
    dropPane->Show();
}

void SS_Palette::AddSSPane(short position)
{
    auto* pane = new SSPalettePane(dropPane, this, Width(dropPane));
    // This dependency is what brings the pane's edit notice to ProviderChanged.
    DependUpon(pane);
    CBetterString name;
    const bool valid = module->GetStateName(position, name);
    pane->SetStateInfo(position, name);
    pane->UpdateButtonName(module->FindFKeyIndex(module->GetStateFunctionKey(position)));
    pane->SetValid(valid);
}

SSPalettePane* SS_Palette::PaneAt(short position) const
{
    // Position 0, the searches' answer for no match, gives null here, so EditState needs no test
    // of its own for it.
    if (!dropPane || position < 1 || position > dropPane->CountSubviews())
        return nullptr;
    return dynamic_cast<SSPalettePane*>(dropPane->GetSubviewList()->NthItem(position));
}

void SS_Palette::FlashButton(short position, unsigned char)
{
    if (SSPalettePane* pane = PaneAt(position))
        pane->FlashButton();
}

Handle SS_Palette::GetNewStateDialog(short dialogID, Handle state)
{
    std::unique_ptr<MStateSaver> saver;
    if (state) {
        saver = std::make_unique<MStateSaver>();
        saver->RestoreFromHandle(state);
    }
    SS_StateDialog dialog(dialogID, saver.get(), gApplication);
    // The saver is gone before the dialog runs, so the dialog must have taken what it needs in its
    // constructor. The result is a new handle that the caller owns: NewClicked gives it to the
    // list, EditState disposes of it after copying.
    saver.reset();
    if (dialog.DoChangeableModalDialog(kDialogOK, false) != kDialogOK)
        return nullptr;
    return dialog.GetStateSaver()->SaveToHandle();
}

void SS_Palette::NewClicked()
{
    PrepareResources();
    ScopeGuard cleanUp([this] { CleanUpResources(); });
    Handle made = GetNewStateDialog(kStateDialog, nullptr);
    if (!made)
        return;
    // Appending comes first, because GetNumStates then gives the new state's position for its
    // pane.
    module->AppendNewState(made);
    AddSSPane(module->GetNumStates());
    module->SavePrefs();
}

void SS_Palette::KickedIn()
{
    CPIPalette::KickedIn();
    dropPane->RemakeDragReceiver();
}

void SS_Palette::DeleteStateNamed(const unsigned char* name)
{
    const short position = module->FindStateByName(CBetterString(name));
    if (position == 0)
        return;
    module->DeleteState(position);
    // All panes are made again because each state behind the deleted one has moved down by one
    // position.
    BuildUI();
    module->SavePrefs();
}

void SS_Palette::DoCommand(long command)
{
    if (SSPalettePane::IsRestoreCommand(command, module->GetNumStates())) {
        // The command number carries the position: the base plus 3 restores state 3.
        const short position = short(command - SSPalettePane::kRestoreCommandBase);
        CBenchMainDocument* document = module->FrontDocument();
        bool restore = true;
        if (module->GetConfirmState(position) && askBeforeRestore) {
            CBetterString name;
            module->GetStateName(position, name);
            Str255 text;
            name.GetPStr(text);
            ParamText(text, nullptr, nullptr, nullptr);
            ShowCursor();
            CPlugLoader own(module);
            restore = CautionAlert(kConfirmAlert, nullptr) == kConfirmRestoreItem;
        }
        if (restore)
            module->RestoreStateByID(position, false, document);
    }
    // The base class gets restore commands as well, even after the user declines; a restore that
    // fails leaves before this line.
    CPIPalette::DoCommand(command);
}

void SS_Palette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == SSPalettePane::kEditChange && info) {
        EditState(static_cast<const unsigned char*>(info));
        return;
    }
    CPIPalette::ProviderChanged(provider, reason, info);
}

void SS_Palette::EditState(const unsigned char* name)
{
    const short position = module->FindStateByName(CBetterString(name));
    SSPalettePane* pane = PaneAt(position);
    if (!pane)
        return;
    if (!pane->IsValid()) {
        pane->Refresh();
        return;
    }
    Handle edited = nullptr;
    {
        CPlugLoader own(module);
        edited = GetNewStateDialog(kStateDialog, module->GetState(position));
    }
    if (!edited)
        return;
    ScopeGuard dispose([edited] { DisposeHandle(edited); });
    Handle own = module->GetState(position);
    const Size size = GetHandleSize(edited);
    // The new bytes go into the list's existing handle, so the list needs no change. If the resize
    // fails, the old state is still whole. The handle is dereferenced only after the resize, which
    // may move the block.
    SetHandleSize(own, size);
    if (MemError() != noErr)
        Failure(MemError(), 0);
    std::memcpy(*own, *edited, size_t(size));
    CBetterString newName;
    // The name and key are read back from the stored record, as the edit may have changed both.
    module->GetStateName(position, newName);
    pane->SetStateInfo(position, newName);
    pane->UpdateButtonName(module->FindFKeyIndex(module->GetStateFunctionKey(position)));
    pane->Refresh();
    module->SavePrefs();
}
