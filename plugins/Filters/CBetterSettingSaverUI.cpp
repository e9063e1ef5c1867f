/*
 * Adapts the general settings pane to a list that starts with read-only rows. NewSaver and NewList
 * supply the store and list that know about built-in entries, and AttachDataTool gives both the
 * same count. The overrides for commands, menus, save notices and controls then test
 * SelectedIsDefaultEntry to hold back changes on those rows. The selection is written to the
 * preferences on destruction and read back by LoadLastSelection.
 */
#include "CBetterSettingSaverUI.h"

#include "CItalicsListBox.h"

#include "controls/CValidatedText.h"
#include "foundation/CException.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/events/Events.h"
#include "views/CBartender.h"

TCL_DEFINE_CLASS_INFO(CBetterSettingSaverUI)

CBetterSettingSaverUI::CBetterSettingSaverUI() = default;

// The selection is saved here because the base class, with its store and list, is still whole
// until this body ends.
CBetterSettingSaverUI::~CBetterSettingSaverUI()
{
    WriteLastSelection();
}

// GetBetterSaver casts to this type without a check, so an override must return a
// CBetterSettingSaver or a class derived from it. NewList has the same tie to the cast in
// AttachDataTool.
CSettingSaver* CBetterSettingSaverUI::NewSaver(OSType signature)
{
    return new CBetterSettingSaver(signature);
}

CMyStringListBox* CBetterSettingSaverUI::NewList(CView* enclosure)
{
    return new CItalicsListBox(enclosure, this);
}

void CBetterSettingSaverUI::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CSettingSaverUI::IViewTemp(enclosure, supervisor, viewTemplate);
    SetSaveAlwaysPossible(false);
}

// The order matters: the store takes the tool first so that its count is right, the list learns
// how many rows are built in, and only then are the rows made again.
void CBetterSettingSaverUI::AttachDataTool(CPersistentDataTool* tool)
{
    GetBetterSaver()->AttachDataTool(tool);
    builtInCount = SInt16(GetBetterSaver()->CountPersistentEntries());
    static_cast<CItalicsListBox*>(GetList())->SetPersistentEntries(builtInCount);
    RemoveAllRows();
    PopulateList();
    UpdateControlStates();
}

CPersistentDataTool* CBetterSettingSaverUI::GetDataTool() const
{
    return GetSaver() ? GetBetterSaver()->GetDataTool() : nullptr;
}

bool CBetterSettingSaverUI::SelectedIsDefaultEntry() const
{
    // With no row selected SelectedRow is -1, which is below the count even when there are no
    // built-in entries.
    return SelectedRow() < builtInCount;
}

void CBetterSettingSaverUI::ScrollToSelection()
{
    GetList()->ScrollToSelection();
}

// The stored position counts the built-in entries too, so the data tool has to be attached first.
// A record of another size, a -1 or a position past the end of the list leaves the selection
// alone.
void CBetterSettingSaverUI::LoadLastSelection()
{
    Handle record = GetPrefResource(GetSaver()->GetSignature(), kLastSelectionID, kUserPrefLevel);
    if (!record)
        return;
    ScopeGuard dispose([record] { DisposeHandle(record); });
    if (GetHandleSize(record) != kLastSelectionBytes)
        return;
    const long position = long(SInt32(toolbox::LoadBE32(*record)));
    if (position < 0 || position >= GetSaver()->CountEntries())
        return;
    Choose(position, true);
    ScrollToSelection();
    Load(position);
}

// Runs from the destructor, so it must not let a failure out; without a store, a list or memory it
// simply writes nothing. The cleared handle supplies the zero reserved bytes.
void CBetterSettingSaverUI::WriteLastSelection() noexcept
{
    if (!GetSaver() || !GetList())
        return;
    Handle record = NewHandleClear(kLastSelectionBytes);
    if (!record)
        return;
    toolbox::StoreBE32(*record, UInt32(SInt32(SelectedRow())));
    // The record is disposed of here only when it could not be stored.
    if (TryUpdateOrAddPrefResource(GetSaver()->GetSignature(), kLastSelectionID, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

void CBetterSettingSaverUI::DoCommand(long command)
{
    if (command == kClearCommand && SelectedIsDefaultEntry()) {
        SysBeep(1);
        return;
    }
    CSettingSaverUI::DoCommand(command);
}

void CBetterSettingSaverUI::UpdateMenus()
{
    CSettingSaverUI::UpdateMenus();
    // This follows the base call so that the base cannot enable the command again. DoCommand makes
    // the same test for a clear command that arrives some other way.
    if (gBartender && SelectedIsDefaultEntry())
        gBartender->DisableCmd(kClearCommand);
}

void CBetterSettingSaverUI::SavePossibleNotify()
{
    if (!SelectedIsDefaultEntry())
        CSettingSaverUI::SavePossibleNotify();
}

// The base sets the controls first; the name field is then disabled, since a built-in entry cannot
// be renamed.
void CBetterSettingSaverUI::UpdateControlStates()
{
    CSettingSaverUI::UpdateControlStates();
    if (GetNameField() && SelectedIsDefaultEntry())
        GetNameField()->Disable();
}
