/*
 * Runs a Dialog Manager dialog by pairing each of its items with a CDialogItem and a copy of its
 * text, both stored at the item number minus one. Calls that take an item number check its range
 * and kind first, so a wrong number gives a neutral result. DoItemHit and CommitEdits turn the
 * user's actions into broadcasts from the matching CDialogItem, while the setters here broadcast
 * nothing.
 */
#include "controls/CToolboxDialogDirector.h"

#include "foundation/Failure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Significant digits of a number shown in a field.
enum { kFieldDigits = 10 };

} // namespace

CToolboxDialogDirector::CToolboxDialogDirector(short dlogID, CDirectorOwner* supervisor, CPlugIn*, CClassRegistry*)
    : CDialogDirector(supervisor)
{
    itsDialog = GetNewDialog(dlogID, nullptr, WindowRef(-1));
    if (!itsDialog)
        Failure(resNotFound, 0);
    HideWindow(GetDialogWindow(itsDialog));
    short count = short(CountDITL(itsDialog));
    for (short n = 1; n <= count; ++n) {
        itsItems.push_back(std::make_unique<CDialogItem>(n));
        DependUpon(itsItems.back().get());
        // Must follow the push_back above: ItemText checks the number against CountItems, which is
        // the size of itsItems, and would return an empty string for an item not yet added.
        committedTexts.push_back(ItemText(n));
    }
}

CToolboxDialogDirector::~CToolboxDialogDirector()
{
    // The items are still alive here, because members are destroyed only after the destructor's
    // body.
    for (auto& item : itsItems)
        CancelDependency(item.get());
}

DialogItemType CToolboxDialogDirector::ItemKind(short item) const
{
    // userItem is 0, so an item out of range fails both the control test and the text tests of the
    // callers.
    if (item < 1 || item > CountItems())
        return userItem;
    DialogItemType kind = userItem;
    Handle handle = nullptr;
    GetDialogItem(itsDialog, item, &kind, &handle, nullptr);
    // A disabled item carries itemDisable (128) on top of its kind. Without the mask a disabled
    // edit field would read 16 + 128 = 144 and not equal editText.
    return DialogItemType(kind & ~itemDisable);
}

Handle CToolboxDialogDirector::ItemHandle(short item) const
{
    if (item < 1 || item > CountItems())
        return nullptr;
    Handle handle = nullptr;
    GetDialogItem(itsDialog, item, nullptr, &handle, nullptr);
    return handle;
}

std::string CToolboxDialogDirector::ItemText(short item) const
{
    DialogItemType kind = ItemKind(item);
    if (kind != editText && kind != statText)
        return {};
    Str255 text;
    GetDialogItemText(ItemHandle(item), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

short CToolboxDialogDirector::GetControlValue(short item) const
{
    // Buttons, check boxes, radio buttons and resource controls are ctrlItem (4) plus 0 to 3, so
    // testing the one bit accepts all four.
    if (!(ItemKind(item) & ctrlItem))
        return 0;
    return ::GetControlValue(ControlRef(ItemHandle(item)));
}

void CToolboxDialogDirector::SetControlValue(short item, short value)
{
    if (ItemKind(item) & ctrlItem)
        ::SetControlValue(ControlRef(ItemHandle(item)), value);
}

void CToolboxDialogDirector::SetControlState(short item, Boolean enabled)
{
    if (ItemKind(item) & ctrlItem)
        HiliteControl(ControlRef(ItemHandle(item)), enabled ? kControlNoPart : kControlInactivePart);
}

CBetterString CToolboxDialogDirector::GetTextItemText(short item) const
{
    std::string text = ItemText(item);
    CBetterString result;
    result.SetFromPtr(text.data(), long(text.size()));
    return result;
}

void CToolboxDialogDirector::SetTextItemText(short item, const CBetterString& text)
{
    DialogItemType kind = ItemKind(item);
    if (kind != editText && kind != statText)
        return;
    Str255 pascal;
    text.GetPStr(pascal);
    SetDialogItemText(ItemHandle(item), pascal);
    // Reads the text back from the item, so the copy matches what the dialog really holds and
    // CommitEdits does not take this change for a user's edit.
    committedTexts[size_t(item - 1)] = ItemText(item);
}

double CToolboxDialogDirector::GetFPValue(short item) const
{
    return double(GetTextItemText(item));
}

void CToolboxDialogDirector::SetFPValue(short item, double value)
{
    char text[64];
    // The g format drops trailing zeros and turns to an exponent for large values: 2.5 gives
    // "2.5", 12345678901 gives "1.23456789e+10".
    std::snprintf(text, sizeof text, "%.*g", int(kFieldDigits), value);
    SetTextItemText(item, CBetterString(text));
}

void CToolboxDialogDirector::RedrawSubview(short item)
{
    if (item < 1 || item > CountItems())
        return;
    Rect box;
    GetDialogItem(itsDialog, item, nullptr, nullptr, &box);
    InvalWindowRect(GetDialogWindow(itsDialog), &box);
}

long CToolboxDialogDirector::DoChangeableModalDialog(long okCommand, Boolean)
{
    return DoModalDialog(okCommand);
}

short CToolboxDialogDirector::ItemNumberOf(const CCollaborator* provider) const
{
    for (const auto& item : itsItems) {
        if (item.get() == provider)
            return item->GetItemNo();
    }
    // Item numbers start at 1, so 0 cannot be mistaken for an item.
    return 0;
}

CDialogItem* CToolboxDialogDirector::GetItem(short item) const
{
    return item >= 1 && item <= CountItems() ? itsItems[size_t(item - 1)].get() : nullptr;
}

void CToolboxDialogDirector::DoItemHit(short item)
{
    DialogItemType kind = ItemKind(item);
    if (kind == ctrlItem + chkCtrl) {
        // The box is toggled before the broadcast, so dependents that ask for its value get the
        // new one. Any nonzero value becomes 0.
        SetControlValue(item, short(GetControlValue(item) ? 0 : 1));
        GetItem(item)->BroadcastChange(kControlChanged, nullptr);
    } else if (kind == ctrlItem + resCtrl && GetControlPopupMenuHandle(ControlRef(ItemHandle(item)))) {
        // The choice lives on the stack, so dependents may use the pointer only during the
        // broadcast.
        short choice = GetControlValue(item);
        GetItem(item)->BroadcastChange(kPopupChanged, &choice);
    }
}

void CToolboxDialogDirector::CommitEdits()
{
    DialogItemIndex focus = GetDialogKeyboardFocusItem(itsDialog);
    // Only the field with the keyboard focus is compared.
    if (focus < 1 || focus > CountItems() || ItemKind(focus) != editText)
        return;
    std::string text = ItemText(focus);
    if (text == committedTexts[size_t(focus - 1)])
        return;
    // Stored before the broadcast, so a further commit made by a dependent finds no difference and
    // does not broadcast the same edit again.
    committedTexts[size_t(focus - 1)] = text;
    GetItem(focus)->BroadcastChange(kTextChanged, nullptr);
}
