/*
 * Lets the user pick one of the application's registered palettes and brings it forward when the
 * task runs. Saving the dialog packs the palette's signature and title into a handle attached to
 * the task data; restoring and running unpack it and look the palette up by signature alone. The
 * title serves to name a palette that is no longer registered. Menu items and the palette list
 * must keep the same order, since the dialog converts between them by adding or taking away a
 * fixed offset.
 */
#include "automation/MSelectPaletteAutoTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CKVPalette.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/DialogUtils.h"

#include <cstring>

namespace {

enum : short { kPaletteChoice = 1, kDescriptionList = 171 };
enum : short { kUnknownItem = 1, kFirstPaletteItem = 3 };
const long kPaletteNotFound = 1039;
const short kSignatureSize = 4;
const char kUnknownPalette[] = "Unknown Palette";

// The first palette of the list with the signature, and its position (from 0), or null.
CKVPalette* FindBySignature(const CPtrArray<CKVPalette>& palettes, UInt32 signature, long* position)
{
    // The toolbox list counts from 1 while the position handed back counts from 0, so the first
    // palette gives position 0.
    for (long index = 1; index <= palettes.GetNumItems(); ++index) {
        CKVPalette* palette = palettes.NthItem(index);
        if (UInt32(palette->GetSignature()) == signature) {
            if (position)
                *position = index - 1;
            return palette;
        }
    }
    return nullptr;
}

CBetterString TitleOf(CKVPalette* palette)
{
    Str255 title;
    palette->GetPaletteTitle(title);
    return CBetterString(title);
}

} // namespace

MSelectPaletteAutoTask::MSelectPaletteAutoTask()
    : MBuiltInAutoTask(5, 404, 'XTRA', 3)
{
}

const CPtrArray<CKVPalette>* MSelectPaletteAutoTask::PaletteList()
{
    return gApplication ? gApplication->GetRegisteredPalettes() : nullptr;
}

void MSelectPaletteAutoTask::BuildPaletteMenu(MenuRef menu)
{
    if (!menu)
        return;
    // Items left from an earlier filling would shift the palettes away from the numbers that
    // saving and restoring reckon with.
    if (short count = short(CountMenuItems(menu)); count > 0)
        DeleteMenuItems(menu, 1, UInt32(count));
    BetterAppendMenu(menu,
        reinterpret_cast<ConstStr255Param>("\x0F"
                                           "Unknown Palette"));
    DisableMenuItem(menu, kUnknownItem);
    BetterAppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01-"));
    const CPtrArray<CKVPalette>* palettes = PaletteList();
    // A missing list ends the loop at once and leaves the menu with its two fixed items.
    for (long index = 1; palettes && index <= palettes->GetNumItems(); ++index) {
        Str255 title;
        palettes->NthItem(index)->GetPaletteTitle(title);
        BetterAppendMenu(menu, title);
    }
}

Handle MSelectPaletteAutoTask::NewPrivateData(UInt32 signature, ConstStr255Param title)
{
    // Four bytes of signature, the length byte and the characters: a title of 6 characters makes
    // 11 bytes.
    Handle data = NewHandle(kSignatureSize + 1 + title[0]);
    FailIfNull(data);
    // Stored in a fixed byte order, which ReadPrivateData relies on when it loads the signature.
    toolbox::StoreBE32(*data, signature);
    std::memcpy(*data + kSignatureSize, title, size_t(title[0]) + 1);
    return data;
}

Boolean MSelectPaletteAutoTask::ReadPrivateData(Handle data, UInt32* signature, Str255 title)
{
    const long size = data ? GetHandleSize(data) : 0;
    // The length byte must be there before it can be read; the second test then makes sure that
    // the characters it promises are there too. Both outputs stay untouched when either test
    // fails, and a length of at most 255 fits the Str255.
    if (size < kSignatureSize + 1)
        return false;
    const UInt8 length = UInt8((*data)[kSignatureSize]);
    if (size < kSignatureSize + 1 + length)
        return false;
    *signature = toolbox::LoadBE32(*data);
    std::memcpy(title, *data + kSignatureSize, size_t(length) + 1);
    return true;
}

void MSelectPaletteAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CView* enclosure = dialog->GetEnclosure();
    AddParameterDescriptionToDialog(
        CBetterString(kDescriptionList, 1), enclosure, dialog, kStandardRowWidth, 1, kLayoutAbove);
    MenuRef menu = NewMenu(CBetterPopupPane::kNoResourceMenuID, reinterpret_cast<ConstStr255Param>("\x05title"));
    FailIfNull(menu);
    // Until the menu is filled a failure must dispose of it. The guard is dismissed just before
    // the menu is handed to the pop-up control, so that it is not disposed of while the control
    // uses it.
    ScopeGuard dispose([&] { DisposeMenu(menu); });
    BuildPaletteMenu(menu);
    dispose.Dismiss();
    AddPopupControlToDialog(
        kPaletteChoice, menu, CBetterString(), kUnknownItem, enclosure, dialog, data, 0, kStandardRowWidth, 0);
}

void MSelectPaletteAutoTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const short value = dialog->GetControlValue(short(GetSetupDialogItemIDBase() + kPaletteChoice));
    const CPtrArray<CKVPalette>* palettes = PaletteList();
    // Item 3 is palette 1, hence the 2 taken away. With "Unknown Palette" selected nothing is
    // saved, so the stored choice of an absent palette outlives a visit to the dialog.
    if (value < kFirstPaletteItem || !palettes || value - 2 > palettes->GetNumItems())
        return;
    CKVPalette* palette = palettes->NthItem(value - 2);
    Str255 title;
    palette->GetPaletteTitle(title);
    // Made before the name is changed: if the memory cannot be had, the name and the task data
    // both stay as they were.
    Handle chosen = NewPrivateData(UInt32(palette->GetSignature()), title);
    itsPaletteName = title;
    data->AttachTaskData(chosen);
}

void MSelectPaletteAutoTask::RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const short item = short(GetSetupDialogItemIDBase() + kPaletteChoice);
    UInt32 signature = 0;
    Str255 title;
    if (!ReadPrivateData(data->GetTaskData(), &signature, title)) {
        dialog->SetControlValue(item, kUnknownItem);
        return;
    }
    long position = 0;
    const CPtrArray<CKVPalette>* palettes = PaletteList();
    if (CKVPalette* palette = palettes ? FindBySignature(*palettes, signature, &position) : nullptr) {
        itsPaletteName = TitleOf(palette);
        // Position 0 is item 3, the first one after "Unknown Palette" and the separator.
        dialog->SetControlValue(item, short(position + kFirstPaletteItem));
        return;
    }
    // The data is readable but its palette is not registered, so item 1 is reworded with the
    // stored title, as in "Unknown Palette (Brushes)", to show what was chosen.
    auto* popup = dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(item));
    CBetterString missing(kUnknownPalette);
    missing += " (";
    missing += CBetterString(title);
    missing += ")";
    itsPaletteName = missing;
    if (popup && popup->GetMacMenu()) {
        Str255 text;
        missing.GetPStr(text);
        SetMenuItemText(popup->GetMacMenu(), kUnknownItem, text);
    }
    dialog->SetControlValue(item, kUnknownItem);
}

CBetterString MSelectPaletteAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    // The name comes from the last save or restore of the dialog; the task data is not unpacked
    // here.
    const bool named = data->params.FindByParamID(kPaletteChoice) && itsPaletteName.length() > 0;
    itsDescription = "Bring \"%1\" to the top";
    itsDescription.Replace(CBetterString("%1"), named ? itsPaletteName : CBetterString(kUnknownPalette));
    return itsDescription;
}

void MSelectPaletteAutoTask::DoTask(MAutomatorTaskData* data)
{
    const CPtrArray<CKVPalette>* palettes = PaletteList();
    QX_ASSERT(palettes);
    UInt32 signature = 0;
    Str255 title;
    // Unreadable data and an unregistered palette end in the same failure, 1039.
    if (!ReadPrivateData(data->GetTaskData(), &signature, title))
        Failure(kPaletteNotFound, 0);
    CKVPalette* palette = FindBySignature(*palettes, signature, nullptr);
    if (!palette)
        Failure(kPaletteNotFound, 0);
    palette->MakeAvailableToUser(false);
}
