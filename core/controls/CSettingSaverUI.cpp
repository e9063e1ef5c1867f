/*
 * Connects a store of settings sets to a list, a name field and two buttons. The store's
 * directory, the strings in names and the list's array of pointers to them run in step, so one
 * position means the same set in all three. A row the user picks arrives in ProviderChanged, is
 * shown by Choose and handed to the owner by Load; New and Save go the other way through WriteSet,
 * where the owner fills a handle during the broadcast. The choosing flag keeps selections made by
 * Choose from being taken for picks.
 */
#include "controls/CSettingSaverUI.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CButton.h"
#include "controls/CMyStringListBox.h"
#include "controls/CValidatedText.h"
#include "foundation/CArray.h"
#include "foundation/CBetterString.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <string>

TCL_DEFINE_CLASS_INFO(CSettingSaverUI)

namespace {

enum : size_t { kTemplateSignature = 22, kTemplateSaveAlways = 26 };
enum : short { kListBottomSpace = 78, kFieldFromBottom = 56, kFieldHeight = 16, kButtonHeight = 20 };
enum : short { kButtonGap = 16, kGrowth = 8, kSmallSystemFont = 1 };
enum : long { kNameFieldType = 0 };

CBetterString UntitledName(long number)
{
    return CBetterString(("untitled " + std::to_string(number)).c_str());
}

} // namespace

CSettingSaverUI::CSettingSaverUI() = default;

CSettingSaverUI::CSettingSaverUI(CView* enclosure, CBureaucrat* supervisor, OSType signature, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    CommonInit(signature);
}

CSettingSaverUI::~CSettingSaverUI() = default;

void CSettingSaverUI::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    CommonInit(OSType(toolbox::LoadBE32(viewTemplate + kTemplateSignature)));
    // Has to follow CommonInit, whose first Choose clears savePossible; the template's byte can
    // then set it again.
    SetSaveAlwaysPossible(viewTemplate[kTemplateSaveAlways] != 0);
}

void CSettingSaverUI::CommonInit(OSType signature)
{
    // The store must exist before the controls, because MakeControls fills the list from it. When
    // the constructor calls this, NewSaver and NewList are this class's own; a derived pane's
    // versions are reached when it runs after construction, as from IViewTemp.
    saver.reset(NewSaver(signature));
    MakeControls();
    UpdateControlStates();
}

void CSettingSaverUI::MakeControls()
{
    SetWantsClicks(true);
    // With a height of 200 the list takes 122 pixels from 1, the field 16 from 144 and the buttons
    // the last 20 from 180.
    auto* scrollPane = new CBetterScrollPane(this, this, short(width - 2), short(height - kListBottomSpace), 1, 1,
        sizELASTIC, sizELASTIC, false, true, false);
    list = NewList(scrollPane);
    scrollPane->InstallPanorama(list);
    list->SetSelectionFlags(CTable::kSingleCellOnly);
    list->SetCanBeGopher(true);
    list->SetDrawActiveBorder(true);
    list->SetArray(new CArray(sizeof(CBetterString*)), true);
    PopulateList();

    nameField = new CValidatedText(this, this, short(width - 4), kFieldHeight, 2, short(height - kFieldFromBottom),
        sizELASTIC, sizFIXEDBOTTOM, -1, false, false, CSettingSaver::kLongestName, 0, 0, 0, false, 0, kNameFieldType);
    for (char extra : { ' ', '_', '#', ',' })
        nameField->AllowChar(UInt8(extra));
    nameField->Disable();

    // At width 216 each button is 100 wide, New from 0 and Save from 116; an odd width makes the
    // gap 17.
    short buttonWidth = short((width - kButtonGap) / 2);
    short buttonTop = short(height - kButtonHeight);
    CBetterString newTitle(kButtonTitles, kNewTitle);
    CBetterString saveTitle(kButtonTitles, kSaveTitle);
    Str255 title;
    newTitle.GetPStr(title);
    newButton = new CButton(buttonWidth, kButtonHeight, 0, buttonTop, title, true, pushButProc, this, this);
    newButton->SetClickCmd(kNewCommand);
    saveTitle.GetPStr(title);
    saveButton = new CButton(
        buttonWidth, kButtonHeight, short(width - buttonWidth), buttonTop, title, true, pushButProc, this, this);
    saveButton->SetClickCmd(kSaveCommand);

    // A Rect lists top, left, bottom, right, so only the bottom side gets the 8. The subpanes were
    // placed by the height before this.
    Rect grow { 0, 0, kGrowth, 0 };
    ChangeSize(&grow, false);
    Choose(-1, true);
}

CSettingSaver* CSettingSaverUI::NewSaver(OSType signature)
{
    return new CSettingSaver(signature);
}

CMyStringListBox* CSettingSaverUI::NewList(CView* enclosure)
{
    return new CMyStringListBox(enclosure, this);
}

void CSettingSaverUI::RemoveAllRows()
{
    while (!names.empty())
        RemoveRow(long(names.size()) - 1);
}

void CSettingSaverUI::PopulateList()
{
    for (long position = 0; position < saver->CountEntries(); ++position) {
        Str255 name;
        saver->GetNameOfPos(position, name);
        AppendRow(name);
    }
}

void CSettingSaverUI::AppendRow(ConstStr255Param name)
{
    // The list's array holds the pointer, not the text. Each string has its own allocation, so it
    // stays put when names grows.
    names.push_back(std::make_unique<CBetterString>(name));
    CBetterString* row = names.back().get();
    list->GetArray()->Add(&row);
}

void CSettingSaverUI::RemoveRow(long position)
{
    if (position < 0 || position >= long(names.size()))
        return;
    // Array items count from 1, so row 0 is item 1. The item goes before its string, or the list
    // would briefly point to a deleted one.
    list->GetArray()->DeleteItem(position + 1);
    names.erase(names.begin() + position);
}

long CSettingSaverUI::SelectedRow() const
{
    // The search for the next selected cell starts after the first row.
    Point cell { 0, 0 };
    if (!list || !(list->IsSelected(cell) || list->GetSelect(true, &cell)))
        return -1;
    return cell.v;
}

void CSettingSaverUI::UpdateControlStates()
{
    if (!nameField || !saveButton)
        return;
    if (SelectedRow() < 0) {
        nameField->SetTextString(reinterpret_cast<ConstStr255Param>("\000"));
        nameField->Disable();
        saveButton->Disable();
        return;
    }
    nameField->Enable();
    if (savePossible)
        saveButton->Enable();
    else
        saveButton->Disable();
}

void CSettingSaverUI::AfterChoice()
{
    // The chosen set and the owner's settings now count as equal, so Save waits for
    // SavePossibleNotify unless it is always possible.
    savePossible = saveAlwaysPossible;
    UpdateControlStates();
}

void CSettingSaverUI::Choose(long position, Boolean select)
{
    // The old value is put back rather than false, so that a nested call does not lift the outer
    // one's guard; this happens after an exception too.
    Boolean wasChoosing = choosing;
    choosing = true;
    ScopeGuard restore([this, wasChoosing] { choosing = wasChoosing; });
    if (position < 0 || position >= saver->CountEntries()) {
        if (select)
            list->DeselectAll(true);
        nameField->SetTextString(reinterpret_cast<ConstStr255Param>("\000"));
    } else {
        Str255 name;
        saver->GetNameOfPos(position, name);
        nameField->SetTextString(name);
        nameField->Enable();
        Point row { SInt16(position), 0 };
        if (select) {
            list->SelectCell(row, false, true);
            list->ScrollToSelection();
        }
        list->RefreshCell(row);
    }
    AfterChoice();
}

void CSettingSaverUI::Load(long position)
{
    Handle data = nullptr;
    // A set without a record broadcasts nothing.
    if (saver->ReadData(position, &data) && data) {
        ScopeGuard dispose([data] { DisposeHandle(data); });
        try {
            BroadcastChange(kSetLoaded, data);
        } catch (...) {
            // The owner may have taken part of the set: what it holds now is not what a save would have stored.
            AfterChoice();
            throw;
        }
    }
    AfterChoice();
}

void CSettingSaverUI::Save(long position)
{
    WriteSet(position);
    AfterChoice();
}

bool CSettingSaverUI::WriteSet(long position)
{
    // The owner must resize this same handle, since a different one could not come back through
    // the broadcast. The guard disposes of it if the owner throws or the store refuses it.
    Handle data = NewHandle(0);
    if (!data)
        return false;
    ScopeGuard dispose([data] { DisposeHandle(data); });
    BroadcastChange(kSetSaving, data);
    if (!saver->WriteData(position, data))
        return false;
    dispose.Dismiss();
    return true;
}

void CSettingSaverUI::SetSaveAlwaysPossible(Boolean always)
{
    saveAlwaysPossible = always;
    if (always)
        savePossible = true;
    UpdateControlStates();
}

void CSettingSaverUI::SavePossibleNotify()
{
    savePossible = true;
    UpdateControlStates();
}

void CSettingSaverUI::DoCommand(long command)
{
    switch (command) {
    case kSaveCommand:
        Save(SelectedRow());
        return;
    case kNewCommand: {
        // Numbered after the rows, even when a set of that name exists already.
        Str255 name;
        // With three rows the new name is untitled 4.
        UntitledName(long(names.size()) + 1).GetPStr(name);
        // The set is listed only once its settings are stored: a failure leaves the sets as they were.
        long position = saver->AddNameOfPos(name);
        ScopeGuard unlisted([this, position] { saver->DeletePos(position); });
        if (!WriteSet(position))
            return;
        unlisted.Dismiss();
        saver->CommitDir();
        // The row must be in the list before Choose can select it. No kSetLoaded follows, as the
        // set was just made from the owner's settings.
        AppendRow(name);
        Choose(position, true);
        nameField->BecomeGopher(true);
        nameField->SelectAll(true);
        Refresh();
        return;
    }
    case kClearCommand: {
        long position = SelectedRow();
        if (position < 0)
            return;
        // Store and rows drop the same position, so later sets move up by one in both. The owner's
        // settings are left alone.
        saver->DeletePos(position);
        saver->CommitDir();
        RemoveRow(position);
        Choose(-1, true);
        return;
    }
    }
    CPane::DoCommand(command);
}

void CSettingSaverUI::RenameSelected()
{
    long position = SelectedRow();
    if (position < 0)
        return;
    Str255 name;
    nameField->GetTextString(name);
    // Cut as the store cuts it, so the row shows the name that is kept.
    if (name[0] > CSettingSaver::kLongestName)
        name[0] = CSettingSaver::kLongestName;
    saver->SetNameOfPos(position, name, true);
    *names[size_t(position)] = name;
    list->RefreshCell(Point { SInt16(position), 0 });
}

void CSettingSaverUI::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == list && reason == kTableSelectionChanged) {
        if (choosing)
            return;
        long position = SelectedRow();
        // The list has already selected the row, so Choose only shows its name. With no row
        // selected the field is emptied and nothing is loaded.
        Choose(position, false);
        if (position >= 0)
            Load(position);
        UpdateControlStates();
        return;
    }
    if (provider == nameField && reason == kValidatedTextChanged) {
        RenameSelected();
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}
