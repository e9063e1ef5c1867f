/*
 * Helpers for Dialog Manager dialogs: they read and write item values and texts, filter typing,
 * run radio groups, and draw, move and refresh items. Most work starts from KindOf, which decides
 * whether an item is handled as a control, an edit text or a static text. Two lists are shared
 * state: gFieldInfo holds the field types for one dialog at a time, and gExtraDialogInfo holds the
 * radio buttons of several dialogs, told apart by their DialogRef. A dialog with radio groups goes
 * through InitFunkyDialog before its clicks are handled and through DisposeFunkyDialog while it
 * still exists.
 */
#include "views/DialogUtils.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CGenericWindowSaver.h"
#include "views/DrawingUtilities.h"
#include "views/PortClosing.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UInt8 kInfinitySign = 0xB0;
constexpr short kBeepTicks = 1;
constexpr long kMaxControlText = 32768;
constexpr short kLongestText = 32767;
constexpr MenuID kDetachedMenuID = -12345;
enum : short { kWidthItem = 4, kHeightItem = 6 };
// Dialog positions are kept under the dialog's id plus this.
constexpr short kDialogLocationBase = 7000;
constexpr short kSwatchSize = 8;
// The most swatches a colour table is drawn with (a row of them stays within 16-bit coordinates).
constexpr long kMostSwatches = 4096;

// Carries no dialog, so item numbers of two dialogs would be confused; NewFieldInfo empties the
// list before another dialog fills it.
struct FieldInfo {
    short item;
    short fieldType;
};

// One button found by InitRadioGroups. The group is never 0 here, because a title that gives 0 is
// not registered; GroupOf uses 0 for buttons without a record.
struct RadioRecord {
    DialogRef dialog;
    short item;
    short unused;
    short group;
};

// The typed fields of the dialog being shown.
std::vector<FieldInfo>* gFieldInfo = nullptr;
// Radio groups of every registered dialog.
std::vector<RadioRecord>* gExtraDialogInfo = nullptr;

DialogItemType KindOf(DialogRef dialog, short item)
{
    DialogItemType kind = 0;
    Handle handle = nullptr;
    GetDialogItem(dialog, item, &kind, &handle, nullptr);
    // The disable bit is dropped so that callers can compare kinds directly, whether or not the
    // item is enabled. Code that writes the kind back must read it again, as SetUniversalUserItem
    // does.
    return DialogItemType(kind & ~itemDisable);
}

Handle HandleOf(DialogRef dialog, short item)
{
    Handle handle = nullptr;
    GetDialogItem(dialog, item, nullptr, &handle, nullptr);
    return handle;
}

bool IsControlItem(DialogRef dialog, short item)
{
    // Tests the bit instead of the whole value, since buttons, check boxes, radio buttons and
    // resource controls each add their own number to ctrlItem.
    return (KindOf(dialog, item) & ctrlItem) != 0;
}

bool IsTextItem(DialogRef dialog, short item)
{
    DialogItemType kind = KindOf(dialog, item);
    return kind == statText || kind == editText;
}

bool IsRadioButton(DialogRef dialog, short item)
{
    return KindOf(dialog, item) == ctrlItem + radCtrl;
}

// The item's control; a failure with the Control Manager's error when it has none.
ControlRef ControlOf(DialogRef dialog, short item)
{
    ControlRef control = nullptr;
    FailIfOSErr(GetDialogItemAsControl(dialog, item, &control));
    return control;
}

// An edit text is read from its TextEdit record and can exceed 255 characters. Other items go
// through a Pascal string, which cannot.
std::string TextOfItem(DialogRef dialog, short item)
{
    Handle handle = HandleOf(dialog, item);
    if (KindOf(dialog, item) == editText) {
        TEHandle te = reinterpret_cast<TEHandle>(handle);
        CharsHandle chars = TEGetText(te);
        // The length is held within the handle's size, so the copy cannot run past the characters
        // actually stored.
        long length = chars && *chars ? std::min<long>((**te).teLength, GetHandleSize(chars)) : 0;
        return std::string(chars && *chars ? *chars : "", size_t(std::max<long>(length, 0)));
    }
    Str255 text;
    GetDialogItemText(handle, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Chooses the route by kind: a control, an edit text or anything else, which takes a Pascal string
// of at most 255 characters. Whichever is used, the item is redrawn at once, and if it has the
// keyboard focus its whole text is selected, so that the next key typed replaces it.
void SetTextOfItem(DialogRef dialog, short item, const std::string& text)
{
    Handle handle = HandleOf(dialog, item);
    if (IsControlItem(dialog, item)) {
        ControlRef control = reinterpret_cast<ControlRef>(handle);
        // A control that does not take edit text, such as a button, refuses this tag; the text
        // then becomes its title.
        if (SetControlData(control, kControlEditTextPart, kControlEditTextTextTag, Size(text.size()), text.data())
            != noErr) {
            Str255 title;
            CBetterString(text.c_str()).GetPStr(title);
            SetControlTitle(control, title);
        }
    } else if (KindOf(dialog, item) == editText) {
        TEHandle te = reinterpret_cast<TEHandle>(handle);
        // Selecting up to the largest 16-bit position covers the whole text, so the delete empties
        // the field before the insert.
        SelectDialogItemText(dialog, item, 0, kLongestText);
        TEDelete(te);
        TEInsert(text.data(), long(text.size()), te);
    } else {
        Str255 pascal;
        CBetterString(text.c_str()).GetPStr(pascal);
        SetDialogItemText(handle, pascal);
    }
    if (GetDialogKeyboardFocusItem(dialog) == item)
        SelectDialogItemText(dialog, item, 0, kLongestText);
    DrawDialogItem(dialog, item);
}

// Judges one character without looking at its place in the text, so a decimal field lets "1-2" or
// "1.2.3" be typed. GetFPItem then reads only the leading number, 1 and 1.2.
bool Accepts(short fieldType, UInt8 ch)
{
    bool digit = ch >= '0' && ch <= '9';
    switch (fieldType) {
    case kFieldDigits:
        return digit;
    case kFieldDecimal:
        return digit || ch == '.' || ch == '-';
    case kFieldLetters:
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    case kFieldInteger:
        return digit || ch == '-';
    case kFieldUnsignedDecimal:
        return digit || ch == '.';
    default:
        return true;
    }
}

short FieldTypeOf(short item)
{
    short type = kFieldAny;
    if (gFieldInfo) {
        // The loop runs to the end on purpose: when an item was given a type more than once, the
        // latest entry wins.
        for (const FieldInfo& info : *gFieldInfo) {
            if (info.item == item)
                type = info.fieldType;
        }
    }
    return type;
}

// The result points into the vector, so it must not be kept across a call that adds or removes
// records.
const RadioRecord* FindRadioRecord(DialogRef dialog, short item)
{
    if (!gExtraDialogInfo)
        return nullptr;
    for (const RadioRecord& record : *gExtraDialogInfo) {
        if (record.dialog == dialog && record.item == item)
            return &record;
    }
    return nullptr;
}

short GroupOf(DialogRef dialog, short item)
{
    const RadioRecord* record = FindRadioRecord(dialog, item);
    return record ? record->group : short(0);
}

// The longest decimal number the text begins with: sign, digits, point, digits, exponent.
double LeadingDecimal(const std::string& text)
{
    // The number's extent is found by hand because strtod alone also accepts forms such as "0x10",
    // "inf" and "nan". Here "0x10" gives 0, "12.5e3kg" gives 12500 and ".5" gives 0.5.
    size_t end = 0;
    auto digits = [&] {
        size_t start = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end > start;
    };
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    bool whole = digits();
    bool fraction = false;
    if (end < text.size() && text[end] == '.') {
        ++end;
        fraction = digits();
    }
    // A sign or point without a digit is not a number: "-" and "." give 0.
    if (!whole && !fraction)
        return 0.0;
    // A point without digits after it is given back, so "5." is read as "5". In "5.e3" the scan
    // then stands on the point, finds no exponent and answers 5.
    if (!fraction && text[end - 1] == '.')
        --end;
    size_t mantissaEnd = end;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        ++end;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        // An exponent without digits is dropped as a whole: "3e+" gives 3.
        if (!digits())
            end = mantissaEnd;
    }
    return std::strtod(text.substr(0, end).c_str(), nullptr);
}

// Matches user items at most 1 pixel wide or high, which stand for separator lines. The box is
// filled only when the item is a user item.
bool IsThinUserItem(DialogRef dialog, short item, Rect* box)
{
    if (KindOf(dialog, item) != userItem)
        return false;
    *box = DialogItemBox(dialog, item);
    return box->right - box->left <= 1 || box->bottom - box->top <= 1;
}

} // namespace

// ---- Item values and texts ---------------------------------------------------------------------------------

long GetItemValue(DialogRef dialog, short item)
{
    // Controls answer their value and texts the number they hold; other kinds give -1, which a
    // caller cannot tell from a real -1.
    if (IsControlItem(dialog, item))
        return GetControlValue(ControlOf(dialog, item));
    if (!IsTextItem(dialog, item))
        return -1;
    Str255 text;
    CBetterString(TextOfItem(dialog, item).c_str()).GetPStr(text);
    long value = 0;
    StringToNum(text, &value);
    return value;
}

void SetItemValue(DialogRef dialog, short item, long value)
{
    if (IsControlItem(dialog, item)) {
        SetControlValue(ControlOf(dialog, item), SInt16(value));
        return;
    }
    if (!IsTextItem(dialog, item))
        return;
    // Only text items get here; a control's value has been set above, cut to 16 bits.
    Str255 text;
    NumToString(value, text);
    SetDialogItemText(HandleOf(dialog, item), text);
    // The new text is drawn over the old one's place, which a shorter text would not cover.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    Rect box = DialogItemBox(dialog, item);
    EraseRect(&box);
    SetPort(saved);
    DrawDialogItem(dialog, item);
}

void BetterGetIText(DialogRef dialog, short item, CBetterString& text)
{
    if (IsControlItem(dialog, item)) {
        // A control's text is fetched into a fixed buffer of 32768 bytes. The reported size may
        // exceed what fitted, so it is capped before the copy. A control without edit text raises
        // its error here.
        std::string buffer(size_t(kMaxControlText), '\0');
        Size actual = 0;
        OSErr err = GetControlData(ControlOf(dialog, item), kControlEditTextPart, kControlEditTextTextTag,
            Size(buffer.size()), buffer.data(), &actual);
        FailIfOSErr(err);
        text.SetFromPtr(buffer.data(), std::min<long>(actual, kMaxControlText));
        return;
    }
    std::string value = TextOfItem(dialog, item);
    text.SetFromPtr(value.data(), long(value.size()));
}

void BetterGetIText(DialogRef dialog, short item, unsigned char* text)
{
    CBetterString value;
    BetterGetIText(dialog, item, value);
    value.GetPStr(text);
}

void BetterSetIText(DialogRef dialog, short item, const CBetterString& text)
{
    SetTextOfItem(dialog, item, std::string(text.View()));
}

void BetterSetIText(DialogRef dialog, short item, const unsigned char* text)
{
    SetTextOfItem(dialog, item, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

float GetFPItem(DialogRef dialog, short item)
{
    CBetterString text;
    BetterGetIText(dialog, item, text);
    // The infinity sign reads as NaN. SetFPItem writes that sign for a NaN or an infinity, so both
    // come back as NaN, and callers must test for it before calculating.
    if (text.length() > 0 && UInt8(text[0]) == kInfinitySign)
        return std::nanf("");
    return float(LeadingDecimal(std::string(text.View())));
}

void SetFPItem(DialogRef dialog, short item, float value, short digits)
{
    if (!std::isfinite(value)) {
        const unsigned char infinity[] = { 1, kInfinitySign };
        BetterSetIText(dialog, item, infinity);
        SysBeep(kBeepTicks);
        return;
    }
    char text[64];
    // A negative digit count is taken as 0: 2.5 with 1 digit gives "2.5", and with -1 it is
    // written without a point. Text beyond 63 characters is cut.
    std::snprintf(text, sizeof text, "%.*f", int(std::max<short>(digits, 0)), double(value));
    BetterSetIText(dialog, item, CBetterString(text));
}

// Works on the fixed items 4 and 6, so it suits only dialogs that keep width and height there;
// GetRDFields reads the same two.
void SetRDFields(DialogRef dialog, short width, short height)
{
    SetItemValue(dialog, kWidthItem, width);
    SetItemValue(dialog, kHeightItem, height);
}

void GetRDFields(DialogRef dialog, short* width, short* height)
{
    *width = short(GetItemValue(dialog, kWidthItem));
    *height = short(GetItemValue(dialog, kHeightItem));
}

void HandleCheckBoxes(DialogRef dialog, short item)
{
    // Any value other than 0 turns to 0, so a check box in the mixed state is cleared by a click.
    if (item >= 1 && KindOf(dialog, item) == ctrlItem + chkCtrl)
        SetItemValue(dialog, item, GetItemValue(dialog, item) ? 0 : 1);
}

// ---- Controls --------------------------------------------------------------------------------------------------

OSErr HiliteCtlItem(DialogRef dialog, short item, short hilite)
{
    ControlRef control = nullptr;
    OSErr err = GetDialogItemAsControl(dialog, item, &control);
    if (err == noErr)
        HiliteControl(control, ControlPartCode(hilite));
    return err;
}

OSErr DisableItem(DialogRef dialog, short item, unsigned char active)
{
    // A non-zero active enables the item and 0 greys it, despite the method's name.
    return HiliteCtlItem(dialog, item, active ? kControlNoPart : kControlInactivePart);
}

OSErr EnableDialogControl(DialogRef dialog, short item)
{
    return HiliteCtlItem(dialog, item, kControlNoPart);
}

OSErr DisableDialogControl(DialogRef dialog, short item)
{
    return HiliteCtlItem(dialog, item, kControlInactivePart);
}

void GreyOutItem(DialogRef dialog, short item)
{
    ControlRef control = ControlOf(dialog, item);
    if (GetControlHilite(control) != kControlInactivePart)
        HiliteControl(control, kControlInactivePart);
}

void UngreyOutItem(DialogRef dialog, short item)
{
    ControlRef control = ControlOf(dialog, item);
    // An active item is left alone, so calling this repeatedly does not disturb the user's
    // selection. Only a change back to active selects the text.
    if (GetControlHilite(control) == kControlNoPart)
        return;
    HiliteControl(control, kControlNoPart);
    SelectDialogItemText(dialog, item, 0, kLongestText);
}

void BetterSetCtlMax(DialogRef dialog, short item, short maximum)
{
    SetControlMaximum(ControlOf(dialog, item), maximum);
}

MenuRef GetDialogPopUpMenu(DialogRef dialog, short item)
{
    return GetControlPopupMenuHandle(ControlOf(dialog, item));
}

// Gives the pop-up a menu of its own, so that changes to its items no longer reach the menu it
// started with. Just the title and the item texts are copied: marks, command keys and disabled
// states are not carried over. A control without a menu raises paramErr.
void DetachDialogPopup(DialogRef dialog, short item)
{
    ControlRef control = ControlOf(dialog, item);
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (!menu)
        Failure(paramErr, 0);
    Str255 title;
    GetMenuTitle(menu, title);
    MenuRef copy = NewMenu(kDetachedMenuID, title);
    FailIfNull(copy);
    for (UInt16 n = 1; n <= CountMenuItems(menu); ++n) {
        Str255 text;
        GetMenuItemText(menu, n, text);
        BetterAppendMenu(copy, text);
    }
    // The owned tag hands the copy to the control, which disposes of it from then on. If the
    // control refuses, the copy still belongs to this function and is disposed of here.
    if (SetControlData(control, kControlMenuPart, kControlPopupButtonOwnedMenuRefTag, sizeof copy, &copy) != noErr)
        DisposeMenu(copy);
}

void SetDialogFontStyle(DialogRef dialog, short font, short size)
{
    ControlFontStyleRec style {};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = font;
    style.size = size;
    for (short item = 1; item <= CountDITL(dialog); ++item) {
        if (IsTextItem(dialog, item) && IsControlItem(dialog, item))
            SetControlFontStyle(ControlRef(HandleOf(dialog, item)), &style);
    }
    // The font belongs to the port, so the dialog's port is made current for the change and the
    // caller's is put back.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    TextFont(font);
    TextSize(size);
    SetPort(saved);
}

void OffsetDialogItem(DialogRef dialog, short item, short dh, short dv)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    Rect box = DialogItemBox(dialog, item);
    Rect erased = box;
    // Item 1, normally the default button, is cleared 4 pixels beyond its box to take in the ring
    // around it; others need 1. This has to happen before the move, while the box still tells the
    // old place.
    InsetRect(&erased, item == 1 ? -4 : -1, item == 1 ? -4 : -1);
    EraseRect(&erased);
    InvalWindowRect(GetDialogWindow(dialog), &erased);
    MoveDialogItem(dialog, item, SInt16(box.left + dh), SInt16(box.top + dv));
    DrawDialogItem(dialog, item);
    SetPort(saved);
}

// ---- Typed edit fields ---------------------------------------------------------------------------------------

void NewFieldInfo()
{
    delete gFieldInfo;
    gFieldInfo = new std::vector<FieldInfo>;
}

void DisposeFieldInfo()
{
    delete gFieldInfo;
    gFieldInfo = nullptr;
}

void SetEditFieldType(DialogRef dialog, short item, short fieldType)
{
    // Plain edit text items alone are recorded; for other kinds the call does nothing, and their
    // characters all pass.
    if (KindOf(dialog, item) != editText)
        return;
    if (!gFieldInfo)
        gFieldInfo = new std::vector<FieldInfo>;
    gFieldInfo->push_back(FieldInfo { item, fieldType });
}

Boolean PassCharToField(DialogRef dialog, unsigned char ch)
{
    // Control characters and delete pass whatever the field's type; otherwise Return, Tab, the
    // arrows and Backspace would be refused in a digits field.
    if (ch < 32 || ch == 127)
        return true;
    if (Accepts(FieldTypeOf(GetDialogKeyboardFocusItem(dialog)), ch))
        return true;
    SysBeep(kBeepTicks);
    return false;
}

// ---- Radio groups ------------------------------------------------------------------------------------------------

Boolean ParseRadioButtonTitle(unsigned char* title, short* group, unsigned char* on)
{
    *group = 0;
    *on = false;
    std::string text(reinterpret_cast<const char*>(title + 1), title[0]);
    size_t slashes = std::string::npos;
    // Finds the first "//" with something after it; a title that merely ends in "//" is not
    // marked. "Left//2*" gives group 2, switched on, and the title is shortened in place to
    // "Left".
    for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at + 1)) {
        if (at + 2 < text.size()) {
            slashes = at;
            break;
        }
    }
    if (slashes == std::string::npos)
        return false;
    long number = 0;
    size_t at = slashes + 2;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        number = number * 10 + (text[at++] - '0');
    *group = short(number);
    *on = at < text.size() && text[at] == '*';
    title[0] = UInt8(slashes);
    // Without digits the group is 0 and the answer false, although the title has been cut by then.
    // InitRadioGroups ignores the cut copy, so the control keeps its full title.
    return *group != 0;
}

void InitFunkyDialog(DialogRef dialog)
{
    if (!gExtraDialogInfo)
        gExtraDialogInfo = new std::vector<RadioRecord>;
    InitRadioGroups(dialog);
}

void InitRadioGroups(DialogRef dialog)
{
    if (!gExtraDialogInfo)
        gExtraDialogInfo = new std::vector<RadioRecord>;
    for (short item = 1; item <= CountDITL(dialog); ++item) {
        if (!IsRadioButton(dialog, item))
            continue;
        ControlRef control = ControlOf(dialog, item);
        Str255 title;
        GetControlTitle(control, title);
        short group = 0;
        unsigned char on = false;
        if (!ParseRadioButtonTitle(title, &group, &on))
            continue;
        gExtraDialogInfo->push_back(RadioRecord { dialog, item, 0, group });
        // Writing the shortened title back hides the mark from the user, and also keeps a second
        // call from registering the button twice, since its title no longer parses.
        SetControlTitle(control, title);
        if (on)
            SetControlValue(control, 1);
    }
}

void ProcessRadioButtonGroupClick(DialogRef dialog, short item)
{
    // A button that is already on stays on, so a click can never leave its group empty.
    if (!IsRadioButton(dialog, item) || GetItemValue(dialog, item) != 0)
        return;
    short group = GroupOf(dialog, item);
    for (short other = 1; other <= CountDITL(dialog); ++other) {
        // Buttons without a record share group 0, so the unmarked radio buttons of a dialog act as
        // one group.
        if (other != item && IsRadioButton(dialog, other) && GroupOf(dialog, other) == group)
            SetControlValue(ControlOf(dialog, other), 0);
    }
    SetItemValue(dialog, item, 1);
}

short GetSelectedButtonInGroup(DialogRef dialog, short group)
{
    if (!gExtraDialogInfo)
        return 0;
    // Searches from the latest record back, so if several buttons of the group are on, the last
    // one registered is answered. 0 means that none is on.
    for (auto record = gExtraDialogInfo->rbegin(); record != gExtraDialogInfo->rend(); ++record) {
        if (record->dialog == dialog && record->group == group && IsRadioButton(dialog, record->item)
            && GetItemValue(dialog, record->item) == 1)
            return record->item;
    }
    return 0;
}

void DisposeFunkyDialog(DialogRef dialog)
{
    if (gExtraDialogInfo) {
        // Records must go with their dialog: a later dialog could be given the same DialogRef and
        // would inherit its groups. The list itself is freed with its last record.
        std::erase_if(*gExtraDialogInfo, [dialog](const RadioRecord& record) { return record.dialog == dialog; });
        if (gExtraDialogInfo->empty()) {
            delete gExtraDialogInfo;
            gExtraDialogInfo = nullptr;
        }
    }
    TellPortClosing(reinterpret_cast<GrafPtr>(GetDialogPort(dialog)));
}

// ---- User items and drawing ----------------------------------------------------------------------------------

void SetUniversalUserItem(DialogRef dialog, short item, UserItemProcPtr proc)
{
    if (KindOf(dialog, item) != userItem)
        return;
    Rect box = DialogItemBox(dialog, item);
    DialogItemType kind = 0;
    // The kind is read again with its disable bit, which KindOf drops, so that installing the
    // procedure does not change whether the item is enabled. The UPP made here is released by
    // DisposeUserItem.
    GetDialogItem(dialog, item, &kind, nullptr, nullptr);
    SetDialogItem(dialog, item, kind, reinterpret_cast<Handle>(NewUserItemUPP(proc)), &box);
}

void DisposeUserItem(DialogRef dialog, short item)
{
    if (KindOf(dialog, item) != userItem)
        return;
    DisposeUserItemUPP(reinterpret_cast<UserItemUPP>(HandleOf(dialog, item)));
}

void FrameGrayRectUserItem(DialogRef dialog, short item)
{
    Rect box = DialogItemBox(dialog, item);
    if (box.right - box.left < 8) {
        box.right = SInt16(box.left + 2);
        DrawThemeSeparator(&box, kThemeStateActive);
    } else if (box.bottom - box.top > 7) {
        DrawThemePrimaryGroup(&box, kThemeStateActive);
    } else {
        box.bottom = SInt16(box.top + 2);
        DrawThemeSeparator(&box, kThemeStateActive);
    }
}

void FrameRectUserItem(DialogRef dialog, short item)
{
    FrameGrayRectUserItem(dialog, item);
}

void FrameGreyRectWithClip(DialogRef dialog, short item)
{
    Rect box = DialogItemBox(dialog, item);
    Rect grown = box;
    InsetRect(&grown, -2, -2);
    toolbox::OwnedRegion clip;
    RectRgn(clip.get(), &grown);
    toolbox::OwnedRegion other;
    // Cuts every other item that overlaps the box out of the clip, so the frame is not drawn
    // through a title lying on its edge or through the items inside it.
    for (short n = 1; n <= CountDITL(dialog); ++n) {
        Rect otherBox = DialogItemBox(dialog, n);
        Rect common;
        if (n == item || !SectRect(&otherBox, &box, &common))
            continue;
        RectRgn(other.get(), &otherBox);
        DiffRgn(clip.get(), other.get(), clip.get());
    }
    // The saver must exist before SetClip, so that it holds the caller's clip and not the reduced
    // one.
    ClipSaver savedClip;
    SetClip(clip.get());
    EngraveRect(&box);
}

void MakeEmbossedLines(DialogRef dialog)
{
    for (short item = 1; item <= CountDITL(dialog); ++item) {
        Rect box;
        if (!IsThinUserItem(dialog, item, &box))
            continue;
        // A box with no width or height is widened to 1 pixel so that it is not empty. It still
        // passes the thin test, which is how RemoveEmbossedLines finds it again to release its
        // procedure.
        box.right = SInt16(std::max<int>(box.right, box.left + 1));
        box.bottom = SInt16(std::max<int>(box.bottom, box.top + 1));
        SetDialogItem(dialog, item, userItem, reinterpret_cast<Handle>(NewUserItemUPP(FrameGrayRectUserItem)), &box);
    }
}

void RemoveEmbossedLines(DialogRef dialog)
{
    for (short item = 1; item <= CountDITL(dialog); ++item) {
        Rect box;
        if (IsThinUserItem(dialog, item, &box))
            DisposeUserItem(dialog, item);
    }
}

void DrawDialogItem(DialogRef dialog, short item)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortDialogPort(dialog);
    Rect box = DialogItemBox(dialog, item);
    // An empty box would give an empty update region and draw nothing; grown by 1 on each side, a
    // box with no width becomes 2 pixels wide.
    if (EmptyRect(&box))
        InsetRect(&box, -1, -1);
    RgnHandle area = NewRgn();
    RectRgn(area, &box);
    UpdateDialog(dialog, area);
    DisposeRgn(area);
    SetPort(saved);
}

void StdDialogSetup(DialogRef dialog)
{
    SetDialogDefaultItem(dialog, kStdOkItemIndex);
    SetDialogCancelItem(dialog, kStdCancelItemIndex);
    SetDialogTracksCursor(dialog, true);
}

void Add3DDialogEffects(DialogRef)
{
}

void OutlineDialogItem(DialogRef, short)
{
}

void DrawGreyItem(DialogRef, short)
{
}

void UpdateGreyedItems(DialogRef)
{
}

void EditFieldDecorator(DialogRef, short)
{
}

// ---- Positions and other functions ---------------------------------------------------------------------------

void SaveDialogLocation(DialogRef dialog, short id)
{
    // Does nothing without a window saver or a dialog. RestoreDialogLocation adds the same base,
    // so id 128 is kept and found as 7128.
    if (gWindowSaver && dialog)
        gWindowSaver->SaveWindow(GetDialogWindow(dialog), short(id + kDialogLocationBase));
}

void RestoreDialogLocation(DialogRef dialog, short id)
{
    if (gWindowSaver && dialog)
        gWindowSaver->RestoreWindow(GetDialogWindow(dialog), short(id + kDialogLocationBase));
}

void GetWStructRect(WindowRef window, Rect* r)
{
    // The Window Manager measures hidden windows as well: no need to show one off screen to measure it.
    GetWindowBounds(window, kWindowStructureRgn, r);
}

void DrawCTabInRect(Rect* r, CTabHandle table)
{
    if (!r || !table || !*table)
        return;
    long count = std::min<long>((**table).ctSize + 1L, kMostSwatches);
    if (count < 1)
        return;
    RGBColor savedFore;
    GetForeColor(&savedFore);
    // The swatches are recorded as one row of 8-pixel squares and then scaled into r by
    // DrawPicture: 256 colours make a picture 2048 by 8, whatever the size of r.
    Rect frame { 0, 0, kSwatchSize, SInt16(count * kSwatchSize) };
    PicHandle picture = OpenPicture(&frame);
    if (!picture)
        return;
    for (long n = 0; n < count; ++n) {
        Rect swatch { 0, SInt16(n * kSwatchSize), kSwatchSize, SInt16((n + 1) * kSwatchSize) };
        RGBForeColor(&(**table).ctTable[n].rgb);
        PaintRect(&swatch);
    }
    ClosePicture();
    // The colour is restored after the picture is closed, so that the change is not recorded in
    // it.
    RGBForeColor(&savedFore);
    DrawPicture(picture, r);
    KillPicture(picture);
}

void GetScrapDimensions(short* width, short* height)
{
    *width = 0;
    *height = 0;
    Handle data = nullptr;
    if (!gClipboard || !gClipboard->GetData('PICT', &data) || !data)
        return;
    Rect frame;
    QDGetPictureBounds(reinterpret_cast<PicHandle>(data), &frame);
    // The clipboard's data is a handle this function must release, and only after the picture's
    // bounds have been read from it.
    DisposeHandle(data);
    *width = SInt16(frame.right - frame.left);
    *height = SInt16(frame.bottom - frame.top);
}

void BetterAppendMenu(MenuRef menu, const unsigned char* text)
{
    // AppendMenu treats characters such as "/", "(" and ";" as commands. A placeholder is appended
    // first and then given the real text, which is taken literally, so "Cut/Copy" appears as
    // written.
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\001x"));
    SetMenuItemText(menu, short(CountMenuItems(menu)), text);
}

void GetIndVSize(short id, short index, short* h, short* v)
{
    Handle resource = GetResource('VSIZ', id);
    if (!resource || !*resource)
        return;
    toolbox::BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    short count = short(in.Word());
    // An index outside the list, or a resource too short for its count, gives 0 by 0. A missing
    // resource or a cut-off entry leaves h and v as the caller set them, so they should be
    // initialised beforehand.
    if (!in.Ok() || index > count || index < 1) {
        *h = 0;
        *v = 0;
        return;
    }
    // Entries are two words, width then height, after the count. For index 3 this skips 8 bytes,
    // so reading goes on at offset 10.
    in.Take(size_t(index - 1) * 4);
    short width = short(in.Word());
    short height = short(in.Word());
    if (!in.Ok())
        return;
    *h = width;
    *v = height;
}

Boolean PICTOnClipboard()
{
    return false;
}

Rect DialogItemBox(DialogRef dialog, short item)
{
    Rect box {};
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}
