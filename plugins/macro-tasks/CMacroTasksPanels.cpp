// The tasks' set-up panels inside the runner's set-up dialog: Enter copies the record into the items, Click
// follows a clicked item, Accept copies the items back.

#include "CMacroTasks.h"

#include "CKeyWaitTaskDlg.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "files/CNavigation.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/TextEdit.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// Moves the settings of the tasks' panels between a record held in a handle and the items of a
// dialog. An Enter method fills the items, then usually sets itemHit and calls its own Click
// method, so that enabling follows the same rules on opening as on a click. Click switches radio
// buttons and enables what depends on them, and Accept writes the items back as bytes. Choices
// made in a further dialog, such as a file, a folder or a key, go into setup->settings at once
// instead of waiting for Accept. Most methods reach the record through Record, which may replace
// the handle; the subroutine task keeps an alias there instead.
constexpr size_t kPathBufferSize = 256;
constexpr short kBoxPatternBlack = 1, kBoxPatternGrey = 4;

// The record of the panel's task, made with its defaults when the setup record has none (or a short one).
UInt8* Record(taskSetupRec* setup)
{
    // A record that fails the check is replaced, not patched, so what it held is lost. The
    // returned pointer goes straight into the handle's block: it holds only until the block moves
    // or is replaced, so take it again after anything that can do either.
    if (!CMacroTasks::UsableData(setup->settings, setup->header[0])) {
        Handle fresh = CMacroTasks::NewDefaultData(setup->header[0]);
        if (setup->settings)
            DisposeHandle(setup->settings);
        setup->settings = fresh;
    }
    return reinterpret_cast<UInt8*>(*setup->settings);
}

// Goes through a Pascal string, whose length byte allows 255 characters at most. An item without a
// text handle is passed over.
void SetText(const taskSetupRec* setup, short item, const std::string& text)
{
    Handle handle = PanelTextHandle(setup, item);
    if (!handle)
        return;
    Str255 pascal;
    CBetterString(text.c_str()).GetPStr(pascal);
    SetDialogItemText(handle, pascal);
}

// An empty name field shows two double quotes with the insertion point between them.
void QuoteEmptyText(const taskSetupRec* setup, short item)
{
    Handle handle = PanelTextHandle(setup, item);
    if (!handle)
        return;
    Str255 shown;
    GetDialogItemText(handle, shown);
    // Text that is already there is left alone, so only a field with length 0 gets the quotes.
    if (shown[0] != 0)
        return;
    // The first byte is the Pascal length, 2, followed by the two quote characters. Selecting from
    // 1 to 1 then puts the insertion point after the first quote.
    SetDialogItemText(handle, reinterpret_cast<ConstStr255Param>("\x02\"\""));
    SelectDialogItemText(setup->dialog, PanelItem(setup, item), 1, 1);
}

// Draws the frame and clears everything more than 2 pixels inside it, so the contents of a box
// have to be drawn after this call.
void FrameBox(DialogRef dialog, DialogItemIndex item, short pattern)
{
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    PenState saved;
    GetPenState(&saved);
    // The guard puts the pen back on every way out, so the pattern does not leak into whatever the
    // dialog draws next.
    ScopeGuard restore([&] { SetPenState(&saved); });
    Pattern frame;
    GetIndPattern(&frame, 0, pattern);
    PenPat(&frame);
    FrameRect(&box);
    InsetRect(&box, 2, 2);
    EraseRect(&box);
}

void DrawBlackBox(DialogRef dialog, DialogItemIndex item)
{
    FrameBox(dialog, item, kBoxPatternBlack);
}

// The open task's folder box: a grey frame, and the folder's path in small type wrapped inside it.
void DrawPathBox(DialogRef dialog, DialogItemIndex item)
{
    // The frame comes first because FrameBox erases the inside of the box and would wipe out the
    // text.
    FrameBox(dialog, item, kBoxPatternGrey);
    if (!gMacroTasks)
        return;
    // A drawing procedure gets only the dialog and the item number, so the path has to come from
    // the module object, where RedrawPath left it.
    const std::string& path = gMacroTasks->GetPanelPath();
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    InsetRect(&box, 4, 2);
    TextFont(3);
    TextSize(9);
    TETextBox(path.data(), long(path.size()), &box, teFlushLeft);
}

} // namespace

// ---- Task 1 ----

void CMacroTasks::EnterSetupViewLayer(taskSetupRec* setup)
{
    const UInt8* record = Record(setup);
    const short mode = short(toolbox::LoadBE16(record));
    const short radios[] = { 1, 2, 3, 9 };
    // Items 1, 2, 3 and 9 stand for modes 1 to 4. Item 9 also takes a mode outside that range: a
    // stored 7 matches none of n + 1 = 1 to 4, but at n == 3 the range test turns item 9 on, so
    // one button is lit for any record.
    for (short n = 0; n < 4; ++n)
        SetPanelValue(setup, radios[n], mode == n + 1 || (n == 3 && (mode < 1 || mode > 4)));
    SetPanelValue(setup, 4, record[2] ? 1 : 0);
    // Item 4 is no radio button, so this simulated click leaves the mode just shown alone and only
    // works out the enabling.
    setup->itemHit = PanelItem(setup, 4);
    ClickSetupViewLayer(setup);
    SetPanelValue(setup, 5, toolbox::LoadBE16(record + 4));
}

// Item 4 is read as it stands and not switched here, so its new value must be set before the call.
// Item 5 and parameter 1 follow it on every click, whichever item was hit.
void CMacroTasks::ClickSetupViewLayer(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit == 1 || hit == 2 || hit == 3 || hit == 9)
        for (short radio : { 1, 2, 3, 9 })
            SetPanelValue(setup, radio, radio == hit);
    const bool byProperty = PanelValue(setup, 4) != 0;
    EnablePanelItem(setup, 5, byProperty);
    EnablePanelParam(setup, 1, byProperty);
}

void CMacroTasks::AcceptSetupViewLayer(taskSetupRec* setup)
{
    UInt8* record = Record(setup);
    // Item 9 is not read: mode 4 is what remains when items 1 to 3 are off.
    const short mode = PanelValue(setup, 1) ? 1 : PanelValue(setup, 2) ? 2 : PanelValue(setup, 3) ? 3 : 4;
    toolbox::StoreBE16(record, UInt16(mode));
    record[2] = PanelValue(setup, 4) ? 1 : 0;
    toolbox::StoreBE16(record + 4, UInt16(PanelValue(setup, 5)));
}

// ---- Task 2 ----

void CMacroTasks::EnterSetupNewLayer(taskSetupRec* setup)
{
    SetPanelValue(setup, 1, Record(setup)[0] ? 1 : 0);
}

void CMacroTasks::AcceptSetupNewLayer(taskSetupRec* setup)
{
    // Any non-zero item value is stored as 1, so the byte holds just 0 or 1 afterwards.
    Record(setup)[0] = PanelValue(setup, 1) ? 1 : 0;
}

// ---- Task 3 ----

void CMacroTasks::EnterSetupGetInfo(taskSetupRec* setup)
{
    const UInt8* record = Record(setup);
    // Item n, byte n - 1 and parameter n belong together: item 3 shows byte 2 and enables
    // parameter 3.
    for (short n = 1; n <= 5; ++n)
        SetPanelValue(setup, n, record[n - 1] ? 1 : 0);
    ClickSetupGetInfo(setup);
}

// All five parameters are worked out again whichever item was hit, which is why Enter can call
// this without setting itemHit.
void CMacroTasks::ClickSetupGetInfo(taskSetupRec* setup)
{
    for (short n = 1; n <= 5; ++n)
        EnablePanelParam(setup, n, PanelValue(setup, n) != 0);
}

void CMacroTasks::AcceptSetupGetInfo(taskSetupRec* setup)
{
    UInt8* record = Record(setup);
    for (short n = 1; n <= 5; ++n)
        record[n - 1] = PanelValue(setup, n) ? 1 : 0;
}

// ---- Task 4 ----

void CMacroTasks::EnterSetupSetInfo(taskSetupRec* setup)
{
    const UInt8* record = Record(setup);
    SetPanelValue(setup, 1, record[0] ? 1 : 0);
    // Byte 1 packs four check boxes: bit 0x01 is item 2, 0x02 item 3, 0x04 item 4 and 0x08 item
    // 10. AcceptSetupSetInfo must use the same bits.
    SetPanelValue(setup, 2, (record[1] & 0x01) ? 1 : 0);
    SetPanelValue(setup, 3, (record[1] & 0x02) ? 1 : 0);
    SetPanelValue(setup, 4, (record[1] & 0x04) ? 1 : 0);
    SetPanelValue(setup, 10, (record[1] & 0x08) ? 1 : 0);
    SetPanelValue(setup, 12, record[2] ? 1 : 0);
    // A stored 0 is shown as choice 1, and so is a type of 0 below; Accept then stores the 1.
    SetPanelValue(setup, 13, record[3] ? record[3] : 1);
    // The type has its low byte first, unlike the modes read with LoadBE16. A type of 300 is
    // 0x012C and lies as 2C 01.
    const UInt16 type = UInt16(record[4] | (record[5] << 8));
    SetPanelValue(setup, 5, type ? type : 1);
    ClickSetupSetInfo(setup);
}

void CMacroTasks::ClickSetupSetInfo(taskSetupRec* setup)
{
    // The position in this list is the parameter number, not the item number: item 10 is fourth
    // and enables parameter 4, while item 4 only governs item 5.
    const short enabling[] = { 1, 2, 3, 10 };
    for (short n = 0; n < 4; ++n)
        EnablePanelParam(setup, short(n + 1), PanelValue(setup, enabling[n]) != 0);
    EnablePanelItem(setup, 5, PanelValue(setup, 4) != 0);
    EnablePanelItem(setup, 13, PanelValue(setup, 12) != 0);
}

void CMacroTasks::AcceptSetupSetInfo(taskSetupRec* setup)
{
    UInt8* record = Record(setup);
    record[0] = PanelValue(setup, 1) ? 1 : 0;
    // With items 2 and 4 on and 3 and 10 off this gives 0x01 | 0x04 = 0x05.
    record[1] = UInt8((PanelValue(setup, 2) ? 0x01 : 0) | (PanelValue(setup, 3) ? 0x02 : 0)
        | (PanelValue(setup, 4) ? 0x04 : 0) | (PanelValue(setup, 10) ? 0x08 : 0));
    record[2] = PanelValue(setup, 12) ? 1 : 0;
    record[3] = UInt8(PanelValue(setup, 13));
    const UInt16 type = UInt16(PanelValue(setup, 5));
    record[4] = UInt8(type & 0xFF);
    record[5] = UInt8(type >> 8);
}

// ---- Task 11 ----

void CMacroTasks::EnterSetupSubroutine(taskSetupRec* setup)
{
    // Installed before the test for an alias, so the box gets its frame even when no file has been
    // chosen yet.
    SetUniversalUserItem(setup->dialog, PanelItem(setup, 3), DrawBlackBox);
    // This task's settings are the alias itself, so Record must not be called here: it would check
    // the handle as a byte record and could replace it.
    auto* alias = reinterpret_cast<AliasHandle>(setup->settings);
    if (!alias || !*alias)
        return;
    Str63 name = { 0 };
    // Reads the target's name out of the alias without resolving it, so the name can be shown even
    // when the file is gone.
    FailIfOSErr(GetAliasInfo(alias, asiAliasName, name));
    SetText(setup, 4, std::string(reinterpret_cast<const char*>(name + 1), name[0]));
}

void CMacroTasks::ClickSetupSubroutine(taskSetupRec* setup)
{
    if (PanelHit(setup) == 2)
        ChooseSubroutineFile(setup);
}

void CMacroTasks::ChooseSubroutineFile(taskSetupRec* setup)
{
    constexpr OSType kSequenceFileType = 'Wkjn';
    CNavigation navigation;
    MFileSpec chosen;
    unsigned long type = kSequenceFileType;
    // Cancelling leaves the alias chosen before in place.
    if (!navigation.PickSingleFileToOpen(chosen, &type))
        return;
    const FSRef target = chosen.GetResolvedFSRef(false);
    AliasHandle alias = nullptr;
    // The new alias is made before the old one is disposed, so a failure here leaves the settings
    // as they were.
    FailIfOSErr(FSNewAlias(nullptr, &target, &alias));
    if (setup->settings)
        DisposeHandle(setup->settings);
    setup->settings = reinterpret_cast<Handle>(alias);
    // Entering the panel again shows the new file's name.
    EnterSetupSubroutine(setup);
}

// ---- Task 12 ----

void CMacroTasks::EnterSetupOpenDocument(taskSetupRec* setup)
{
    const UInt8* record = Record(setup);
    SetUniversalUserItem(setup->dialog, PanelItem(setup, 6), DrawPathBox);
    RedrawPath(setup);
    QuoteEmptyText(setup, 5);
    SetPanelValue(setup, 2, record[2] ? 1 : 0);
    // Only a stored 4 selects item 4; any other mode opens the panel with item 1. The click below
    // then sets both buttons and everything that depends on them.
    setup->itemHit = PanelItem(setup, short(toolbox::LoadBE16(record)) == 4 ? 4 : 1);
    ClickSetupOpenDocument(setup);
}

// Works out the path once and keeps it in panelPath, so that drawing the box needs no file access.
// A folder that is not set or no longer exists leaves the path empty.
void CMacroTasks::RedrawPath(taskSetupRec* setup)
{
    const FSSpec stored = StoredFolder(setup->settings);
    panelPath.clear();
    // A parent of 0 together with an empty name means that no folder has been stored.
    if (stored.parID != 0 || stored.name[0] != 0) {
        MFileSpec folder(stored);
        if (folder.DoesExist())
            panelPath = folder.GetPathName();
    }
    // Cuts the path to 255 bytes: one of 300 loses its last 45, while the min keeps one of 40 from
    // being padded.
    panelPath.resize(std::min<size_t>(panelPath.size(), kPathBufferSize - 1));
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(setup->dialog, PanelItem(setup, 6), &kind, &handle, &box);
    // Nothing is drawn here: the box is marked as out of date, and its drawing procedure shows the
    // new path at the next update.
    InvalWindowRect(GetDialogWindow(setup->dialog), &box);
}

void CMacroTasks::ClickSetupOpenDocument(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit == 1 || hit == 4) {
        SetPanelValue(setup, 1, hit == 1);
        SetPanelValue(setup, 4, hit == 4);
        // The name, the path box and the folder button only matter when opening by name, so they
        // follow item 4.
        for (short item : { 5, 6, 7 })
            EnablePanelItem(setup, item, hit == 4);
        EnablePanelParam(setup, 5, hit == 4);
        return;
    }
    if (hit != 7)
        return;
    CNavigation navigation;
    MFileSpec folder;
    if (!navigation.PickFolder(folder))
        return;
    // Called for its effect alone: it makes sure that settings holds a record of the right size
    // before the folder is written into it.
    Record(setup);
    StoreFolder(setup->settings, folder.GetResolvedFSSpec(false));
    RedrawPath(setup);
}

void CMacroTasks::AcceptSetupOpenDocument(taskSetupRec* setup)
{
    UInt8* record = Record(setup);
    // With neither button on, the stored mode stays as it is. The folder is not handled here
    // because the click on item 7 has already stored it.
    if (PanelValue(setup, 1))
        toolbox::StoreBE16(record, 1);
    else if (PanelValue(setup, 4))
        toolbox::StoreBE16(record, 4);
    record[2] = PanelValue(setup, 2) ? 1 : 0;
}

// ---- Task 20 ----

void CMacroTasks::EnterSetupInput(taskSetupRec* setup)
{
    const UInt8* record = Record(setup);
    // A non-zero first byte selects item 1, with which DoInputTask starts from the answer
    // variable's own value. Item 2 makes it use parameter 3, which is therefore enabled for item 2
    // only.
    setup->itemHit = PanelItem(setup, record[0] ? 1 : 2);
    QuoteEmptyText(setup, 4);
    ClickSetupInput(setup);
}

void CMacroTasks::ClickSetupInput(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit != 1 && hit != 2)
        return;
    SetPanelValue(setup, 1, hit == 1);
    SetPanelValue(setup, 2, hit == 2);
    EnablePanelParam(setup, 3, hit == 2);
}

void CMacroTasks::AcceptSetupInput(taskSetupRec* setup)
{
    Record(setup)[0] = PanelValue(setup, 1) ? 1 : 0;
}

// ---- Task 27 ----

void CMacroTasks::EnterSetupKeyWait(taskSetupRec* setup)
{
    const UInt8* record = Record(setup);
    const short mode = short(toolbox::LoadBE16(record));
    SetPanelValue(setup, 1, mode == 1);
    SetPanelValue(setup, 2, mode == 2);
    EnablePanelItem(setup, 3, false);
    EnablePanelItem(setup, 4, false);
    SetUniversalUserItem(setup->dialog, PanelItem(setup, 4), DrawBlackBox);
    // Byte 4 is the name's length and the name starts at byte 5. Its 255 possible bytes end just
    // before byte 260, the flag for a defined key.
    const std::string name(reinterpret_cast<const char*>(record + 5), record[4]);
    SetText(setup, 5, name.empty() ? " No Key Defined " : name);
    // No item counts as clicked, so the call below keeps the stored mode and does not open the key
    // dialog.
    setup->itemHit = 0;
    ClickSetupKeyWait(setup);
}

void CMacroTasks::ClickSetupKeyWait(taskSetupRec* setup)
{
    UInt8* record = Record(setup);
    const short hit = PanelHit(setup);
    // A click on either radio button decides the mode; with any other hit the stored one stands,
    // and the items are set to match it.
    const short mode = hit == 1 ? 1 : hit == 2 ? 2 : short(toolbox::LoadBE16(record));
    SetPanelValue(setup, 1, mode == 1);
    SetPanelValue(setup, 2, mode == 2);
    EnablePanelItem(setup, 3, mode == 2);
    EnablePanelItem(setup, 4, mode == 2);
    toolbox::StoreBE16(record, UInt16(mode));
    // Choosing item 2 drops a defined flag that has nothing behind it, with name length 0 and key
    // code 0. Otherwise DoKeyWait would wait for key 0.
    if (hit == 2 && record[260] && record[4] == 0 && record[2] == 0)
        record[260] = 0;
    else if (hit != 1 && hit != 2 && mode == 2)
        record[260] = record[2] != 0 && record[3] != 0;
    if (hit != 3)
        return;
    CKeyWaitTaskDlg dialog(short(gRB + kMacroKeyWaitDialog), gApplication, GetPlugIn());
    // Any other way out of the dialog leaves the key defined before untouched.
    if (dialog.DoModalDialog(kOKCommand) != CKeyWaitTaskDlg::kKeyPressed)
        return;
    InitCursor();
    // The pointer is taken again because the record's block may have moved while the dialog was
    // running.
    record = Record(setup);
    record[260] = 1;
    record[2] = dialog.GetKeyCode();
    record[3] = dialog.GetKeyChar();
    // The limit of 255 fits both the length byte and the space before byte 260; a longer name
    // would run over the flag.
    const std::string name = KeyString(record[2], record[3]).substr(0, 255);
    record[4] = UInt8(name.size());
    std::memcpy(record + 5, name.data(), name.size());
    SetText(setup, 5, name);
}

void CMacroTasks::AcceptSetupKeyWait(taskSetupRec* setup)
{
    UInt8* record = Record(setup);
    // Only the mode is written: the key, its name and the flag were stored when the key was
    // pressed.
    if (PanelValue(setup, 1))
        toolbox::StoreBE16(record, 1);
    else if (PanelValue(setup, 2))
        toolbox::StoreBE16(record, 2);
}
