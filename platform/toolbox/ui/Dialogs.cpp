/*
 * Builds dialogs and alerts from item lists, draws them and turns events into item hits.
 * MakeDialog parses the list, makes a hidden window and has AddItems create a control, edit record
 * or text handle per item; gDialogs and gItemHandles then lead from a window or item handle back
 * to its owner. ModalDialog offers each event to the caller's filter, then StdFilterProc, then
 * DialogSelect, until an item is hit. Alerts go through the same path after the stage word has
 * decided on beeps and drawing. ParamText has to come before a dialog is made, since static text
 * is substituted at that moment.
 */
#include "toolbox/ui/Dialogs.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/DialogItemList.h"
#include "toolbox/ui/DialogItemStyles.h"
#include "toolbox/ui/WindowPositions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One item together with the object that stands for it. At most one of control, edit and text is
// set, depending on the kind; functions test these pointers in place of the kind.
struct DialogItem {
    toolbox::DialogItemSpec spec;
    ControlRef control = nullptr;
    TEHandle edit = nullptr;
    Handle text = nullptr; // static text, after parameter substitution
    UserItemUPP draw = nullptr;
    bool hidden = false;
    // Copied out of the table when the item is made, so the table isn't needed for later drawing.
    std::optional<toolbox::DialogItemStyle> style; // of a text item, from the dialog's 'ictb'
};

} // namespace

struct OpaqueDialogPtr {
    WindowRef window = nullptr;
    // Held by pointer because gItemHandles keeps the address of each DialogItem. Growing the
    // vector moves the pointers but leaves the items where they are.
    std::vector<std::unique_ptr<DialogItem>> items;
    DialogItemIndex defaultItem = kStdOkItemIndex;
    // 0 names no item, so Escape and Command-period then press nothing.
    DialogItemIndex cancelItem = 0;
    // Either -1 or the number, from 1, of an item that has an edit record. SetFocus and the
    // editing calls use that record without a null test, so keep this true wherever focus is set.
    DialogItemIndex focus = -1;
    SInt16 alertIcon = -1; // kStopIcon, kNoteIcon or kCautionIcon in an alert
    bool tracksCursor = false;
};

namespace {

constexpr UInt32 kModalSleepTicks = 6;
constexpr UInt8 kEnterChar = 0x03;
constexpr UInt8 kTabChar = 0x09;
constexpr UInt8 kReturnChar = 0x0D;
constexpr UInt8 kEscapeChar = 0x1B;
constexpr SInt16 kBeepTicks = 30;
constexpr Rect kAlertIconBox = { 10, 20, 42, 52 };
constexpr SInt16 kRingOutset = 4;
constexpr SInt16 kRingPen = 3;
constexpr SInt16 kRingCorner = 16;

// Filled by MakeDialog and emptied by DisposeDialog. A window that isn't a key here is not treated
// as a dialog.
std::map<WindowRef, DialogRef> gDialogs;
// What each item handle given out by GetDialogItem belongs to, so the item text calls can tell.
std::map<Handle, DialogItem*> gItemHandles;
// The texts for ^0 to ^3. They last from one dialog to the next until ParamText replaces them.
std::array<std::string, 4> gParams;
// The alert that gAlertStage counts for. NextStage starts again at stage 0 when another alert ID
// comes along.
SInt16 gAlertID = 0;
SInt16 gAlertStage = 0;
// An answer set in advance by AnswerNextAlert; 0 means none. NoteAlertDrawn uses it up.
DialogItemIndex gNextAlertAnswer = 0;
toolbox::ShownAlert gLastAlert;

UInt8 Kind(const DialogItem& item)
{
    return item.spec.type & 0x7F;
}

bool Enabled(const DialogItem& item)
{
    return !(item.spec.type & itemDisable);
}

// Item numbers count from 1, so item 1 is at index 0. A null dialog, 0, -1 or a number past the
// end gives null, and callers rely on this to pass an unset focus or cancel item straight in.
DialogItem* ItemAt(DialogRef dialog, DialogItemIndex itemNo)
{
    if (!dialog || itemNo < 1 || size_t(itemNo) > dialog->items.size())
        return nullptr;
    return dialog->items[size_t(itemNo) - 1].get();
}

Rect Outset(const Rect& r, SInt16 by)
{
    return Rect { SInt16(r.top - by), SInt16(r.left - by), SInt16(r.bottom + by), SInt16(r.right + by) };
}

// The top and left edges belong to the rectangle, the bottom and right edges don't, so a point on
// the border of two touching items hits one of them.
bool Contains(const Rect& r, Point pt)
{
    return pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right;
}

std::string FromPascal(ConstStr255Param text)
{
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

void ToPascal(const std::string& text, Str255 out)
{
    // The length byte can't count beyond 255, so longer text is cut here.
    size_t length = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.data(), length);
}

// ^0..^3 replaced by the parameter texts, cut to 255 characters. A parameter's own ^0..^3 are replaced too, once:
// a message given as ^0 may hold the numbers given as ^1..^3.
std::string Substitute(const std::string& text, bool inParameter = false)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A caret at the end of the text, or before a character other than 0 to 3, is copied as it
        // stands.
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            const std::string& parameter = gParams[size_t(text[i + 1] - '0')];
            // With ^0 set to "file ^1" and ^1 set to "A", the text "Copy ^0" becomes "Copy file
            // A". Inside a parameter the replacement is inserted raw, which ends the recursion
            // even when a parameter names itself.
            result += inParameter ? parameter : Substitute(parameter, true);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result.substr(0, 255);
}

Handle TextHandle(const std::string& text)
{
    // The handle is exactly as long as the text, with no length byte or terminator; HandleText
    // takes the length back from the handle's size.
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty())
        std::memcpy(*h, text.data(), text.size());
    return h;
}

std::string HandleText(Handle h)
{
    if (!h || !*h)
        return {};
    return std::string(*h, size_t(GetHandleSize(h)));
}

std::string EditText(TEHandle te)
{
    CharsHandle chars = TEGetText(te);
    if (!chars || !*chars)
        return {};
    // The length comes from the edit record's teLength, not from the size of the characters'
    // handle.
    return std::string(*chars, size_t(std::max<short>((**te).teLength, 0)));
}

// The current port's text settings, put back when it goes.
class SavedTextState {
public:
    SavedTextState()
    {
        GetPort(&mPort);
        mFont = GetPortTextFont(mPort);
        mFace = GetPortTextFace(mPort);
        mSize = GetPortTextSize(mPort);
        mMode = GetPortTextMode(mPort);
        GetForeColor(&mFore);
        GetBackColor(&mBack);
    }
    // These setters act on whichever port is current and mPort is not made current again. Code
    // inside the scope must therefore leave the port as it found it, or the settings land in
    // another port.
    ~SavedTextState()
    {
        TextFont(mFont);
        TextFace(mFace);
        TextSize(mSize);
        TextMode(mMode);
        RGBForeColor(&mFore);
        RGBBackColor(&mBack);
    }
    SavedTextState(const SavedTextState&) = delete;
    SavedTextState& operator=(const SavedTextState&) = delete;

private:
    GrafPtr mPort = nullptr;
    short mFont = 0;
    Style mFace = 0;
    short mSize = 0;
    short mMode = 0;
    RGBColor mFore {};
    RGBColor mBack {};
};

// Changes only what the flags name, in the current port. Callers hold a SavedTextState around it
// so the settings don't leak into the items drawn next.
void ApplyTextStyle(const toolbox::DialogItemStyle& style)
{
    using S = toolbox::DialogItemStyle;
    // A font given by name wins over kFont, because the record's font word then holds the name's
    // offset and is no font number.
    if (style.flags & S::kFontByName) {
        Str255 name;
        ToPascal(style.fontName, name);
        short number = 0;
        GetFNum(name, &number);
        TextFont(number);
    } else if (style.flags & S::kFont) {
        TextFont(style.font);
    }
    if (style.flags & S::kFace)
        TextFace(style.face);
    // The size is relative here and may be negative: a port at 12 with a size of -3 gives 9. This
    // is tested before kSize, so with both flags set the sum is used.
    if (style.flags & S::kAddSize) {
        GrafPtr port = nullptr;
        GetPort(&port);
        TextSize(SInt16(GetPortTextSize(port) + style.size));
    } else if (style.flags & S::kSize) {
        TextSize(style.size);
    }
    if (style.flags & S::kForeColor)
        RGBForeColor(&style.foreColor);
    if (style.flags & S::kBackColor)
        RGBBackColor(&style.backColor);
    if (style.flags & S::kMode)
        TextMode(style.mode);
}

// The style of a text item from the 'ictb' table (null: none); a malformed entry gives none.
std::optional<toolbox::DialogItemStyle> StyleOf(Handle table, size_t itemNo, UInt8 kind)
{
    std::optional<toolbox::DialogItemStyle> style;
    if (table && *table && (kind == statText || kind == editText))
        toolbox::DialogItemStyles::ReadItem(*table, size_t(GetHandleSize(table)), itemNo, style);
    return style;
}

// Deactivates the old field before the new one is activated, so that two fields don't show a
// selection at once. With -1, as NextEditItem gives when it finds nothing, the old field is
// deactivated and none follows.
void SetFocus(DialogRef dialog, DialogItemIndex itemNo)
{
    if (DialogItem* old = ItemAt(dialog, dialog->focus))
        TEDeactivate(old->edit);
    dialog->focus = itemNo;
    if (DialogItem* now = ItemAt(dialog, itemNo))
        TEActivate(now->edit);
}

// Makes the control, edit record or text handle for an item and enters it in gItemHandles, which
// the item text calls search. The item must already be the last in dialog->items and the dialog's
// port must be current; AddItems sees to both.
void MakeItemObject(DialogRef dialog, DialogItem& item)
{
    const auto& spec = item.spec;
    Str255 title;
    ToPascal(spec.text, title);
    UInt8 kind = Kind(item);
    // Buttons, check boxes and radio buttons have consecutive kinds, so the distance from ctrlItem
    // is the procID: kind 5 gives 1, a check box.
    if (kind >= ctrlItem + btnCtrl && kind <= ctrlItem + radCtrl) {
        SInt16 procID = SInt16(kind - ctrlItem);
        item.control = NewControl(dialog->window, &spec.bounds, title, true, 0, 0, 1, procID, 0);
        gItemHandles[reinterpret_cast<Handle>(item.control)] = &item;
    } else if (kind == ctrlItem + resCtrl) {
        item.control = GetNewControl(spec.resourceID, dialog->window);
        if (item.control) {
            // The item list decides the place; the rectangle in the control's own template is
            // overridden.
            SetControlBounds(item.control, &spec.bounds);
            gItemHandles[reinterpret_cast<Handle>(item.control)] = &item;
        }
    } else if (kind == editText) {
        // TENew takes font, face, size and mode from the current port, so the style has to be
        // applied first. The record keeps them, which is why DrawItem applies no style to a field.
        SavedTextState saved;
        if (item.style)
            ApplyTextStyle(*item.style);
        item.edit = TENew(&spec.bounds, &spec.bounds);
        if (item.edit) {
            TESetText(spec.text.data(), long(spec.text.size()), item.edit);
            gItemHandles[reinterpret_cast<Handle>(item.edit)] = &item;
            if (dialog->focus < 0) {
                // The item has just been appended, so the size of the list is its own number.
                dialog->focus = DialogItemIndex(dialog->items.size());
                TESetSelect(0, teMaxLength, item.edit); // typing replaces the first field's text
            }
        }
    } else if (kind == statText) {
        // Substitution happens once, here. A later ParamText does not change this item, and text
        // given through SetDialogItemText is not substituted.
        item.text = TextHandle(Substitute(spec.text));
        if (item.text)
            gItemHandles[item.text] = &item;
    }
}

// Appends the items one at a time, numbering on from those already there. It leaves the dialog's
// port current.
void AddItems(DialogRef dialog, const std::vector<toolbox::DialogItemSpec>& specs, Handle styles = nullptr)
{
    SetPortWindowPort(dialog->window);
    for (const toolbox::DialogItemSpec& spec : specs) {
        dialog->items.push_back(std::make_unique<DialogItem>());
        DialogItem& item = *dialog->items.back();
        item.spec = spec;
        // The size after push_back is the item's number from 1, which is how the style table
        // counts as well.
        item.style = StyleOf(styles, dialog->items.size(), Kind(item));
        MakeItemObject(dialog, item);
    }
}

// A missing or purged handle fails in the same way as a malformed list, so callers need just one
// test.
bool ParseItems(Handle items, std::vector<toolbox::DialogItemSpec>& specs)
{
    return items && *items && toolbox::DialogItemList::Parse(*items, size_t(GetHandleSize(items)), specs);
}

// Drops the lookup entries first, so that a handle the application still holds is no longer found
// once its memory is gone. Erasing a null key that isn't there does nothing. The control itself is
// left alone: DisposeDialog disposes of the whole window, while ShortenDITL must dispose of each
// control separately.
void ForgetItem(DialogItem& item)
{
    gItemHandles.erase(reinterpret_cast<Handle>(item.control));
    gItemHandles.erase(reinterpret_cast<Handle>(item.edit));
    gItemHandles.erase(item.text);
    if (item.edit)
        TEDispose(item.edit);
    if (item.text)
        DisposeHandle(item.text);
}

void InvalidateItem(DialogRef dialog, const DialogItem& item)
{
    // An edit field's frame and the default button's ring lie outside the item.
    Rect box = Outset(item.spec.bounds, kRingOutset);
    InvalWindowRect(dialog->window, &box);
}

// Gives the item new bounds, with its control or text record.
void PlaceItem(DialogRef dialog, DialogItem& item, const Rect& bounds)
{
    InvalidateItem(dialog, item);
    item.spec.bounds = bounds;
    if (item.control) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(dialog->window);
        MoveControl(item.control, bounds.left, bounds.top);
        SizeControl(item.control, SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top));
        SetPort(saved);
    } else if (item.edit) {
        (**item.edit).destRect = bounds;
        (**item.edit).viewRect = bounds;
        // New line breaks are needed, since the width the text wraps to may have changed.
        TECalText(item.edit);
    }
    InvalidateItem(dialog, item);
}

// Draws what DrawControls does not. The number must be that of an existing item, and the dialog's
// port must already be current; DrawDialog takes care of both.
void DrawItem(DialogRef dialog, DialogItemIndex itemNo)
{
    DialogItem& item = *ItemAt(dialog, itemNo);
    if (item.hidden)
        return;
    if (item.edit) {
        // A disabled field draws its frame and text dimmed.
        SavedTextState saved;
        if (!Enabled(item))
            SetThemeTextColor(kThemeTextColorDialogInactive, 32, true);
        // The frame lies 3 outside the field, within the 4 that InvalidateItem adds, so a redraw
        // of the item covers it.
        Rect frame = Outset(item.spec.bounds, 3);
        FrameRect(&frame);
        // The field may hold a selection inverted before the dialog first showed: start from a clean box,
        // or drawing the text over that band and inverting it again would leave the box blank.
        EraseRect(&item.spec.bounds);
        TEUpdate(&item.spec.bounds, item.edit);
    } else if (item.text) {
        // The text is copied out of the handle first, so drawing doesn't depend on the block
        // staying where it is.
        std::string text = HandleText(item.text);
        SavedTextState saved;
        if (item.style)
            ApplyTextStyle(*item.style);
        TETextBox(text.data(), long(text.size()), &item.spec.bounds, teFlushDefault);
    } else if (Kind(item) == userItem && item.draw) {
        item.draw(dialog, itemNo);
    }
}

// The ring around the default button, when that is a push button that shows.
bool RingBox(DialogRef dialog, Rect* ring)
{
    const DialogItem* item = ItemAt(dialog, dialog->defaultItem);
    if (!item || item->hidden || Kind(*item) != ctrlItem + btnCtrl)
        return false;
    *ring = Outset(item->spec.bounds, kRingOutset);
    return true;
}

void DrawDefaultRing(DialogRef dialog)
{
    Rect ring {};
    if (!RingBox(dialog, &ring))
        return;
    // The pen draws inside the rectangle, so an outset of 4 less a pen of 3 leaves one pixel clear
    // between button and ring.
    PenSize(kRingPen, kRingPen);
    FrameRoundRect(&ring, kRingCorner, kRingCorner);
    // The pen size belongs to the port and would otherwise thicken the lines drawn next.
    PenNormal();
}

void InvalidateRing(DialogRef dialog)
{
    Rect ring {};
    if (RingBox(dialog, &ring))
        InvalWindowRect(dialog->window, &ring);
}

void PaintIn(const RGBColor& color, const Rect& r, bool oval)
{
    RGBForeColor(&color);
    oval ? PaintOval(&r) : PaintRect(&r);
}

// Takes left, top, right, bottom within the icon and returns a Rect in the dialog, whose fields
// run top, left, bottom, right. The stop bar (7, 13, 25, 19) becomes top 23, left 27, bottom 29,
// right 45.
Rect IconPart(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    const Rect& box = kAlertIconBox;
    return Rect { SInt16(box.top + top), SInt16(box.left + left), SInt16(box.top + bottom), SInt16(box.left + right) };
}

// Our own plain alert icons, 32 by 32: a red disc with a bar (stop), a blue disc with an "i" (note), a
// yellow triangle with an exclamation mark (caution).
void DrawAlertIcon(SInt16 icon)
{
    const RGBColor red = { 0xC000, 0x1000, 0x1000 };
    const RGBColor blue = { 0x2000, 0x5000, 0xC000 };
    const RGBColor yellow = { 0xF000, 0xC800, 0x1000 };
    const RGBColor white = { 0xFFFF, 0xFFFF, 0xFFFF };
    const RGBColor black = { 0, 0, 0 };
    RGBColor saved {};
    // The icon is painted by changing the port's foreground colour, which is put back at the end
    // for whatever is drawn afterwards.
    GetForeColor(&saved);
    if (icon == kStopIcon) {
        PaintIn(red, kAlertIconBox, true);
        PaintIn(white, IconPart(7, 13, 25, 19), false);
    } else if (icon == kNoteIcon) {
        PaintIn(blue, kAlertIconBox, true);
        PaintIn(white, IconPart(14, 6, 18, 10), false);
        PaintIn(white, IconPart(14, 12, 18, 26), false);
    } else if (icon == kCautionIcon) {
        RGBForeColor(&yellow);
        // The lines up to ClosePoly are recorded and not drawn. The outline ends where it began,
        // and the polygon is freed once painted.
        PolyHandle triangle = OpenPoly();
        MoveTo(kAlertIconBox.left + 16, kAlertIconBox.top);
        LineTo(kAlertIconBox.left + 32, kAlertIconBox.top + 31);
        LineTo(kAlertIconBox.left, kAlertIconBox.top + 31);
        LineTo(kAlertIconBox.left + 16, kAlertIconBox.top);
        ClosePoly();
        PaintPoly(triangle);
        KillPoly(triangle);
        PaintIn(black, IconPart(14, 9, 18, 22), false);
        PaintIn(black, IconPart(14, 24, 18, 28), false);
    }
    RGBForeColor(&saved);
}

// An edit field that can take the keyboard focus: shown and enabled.
bool Editable(const DialogItem& item)
{
    return item.edit && !item.hidden && Enabled(item);
}

// The next (or, backwards, previous) editable text item after the focus, wrapping around.
DialogItemIndex NextEditItem(DialogRef dialog, bool backwards)
{
    DialogItemIndex count = DialogItemIndex(dialog->items.size());
    DialogItemIndex start = dialog->focus > 0 ? dialog->focus : 0;
    for (DialogItemIndex step = 1; step <= count; ++step) {
        DialogItemIndex offset = backwards ? DialogItemIndex(count - step) : step;
        // With the focus on item 2 of 5 this visits 3, 4, 5, 1, 2 forwards and 1, 5, 4, 3, 2
        // backwards. The focused item comes last, so a lone field is found again and Tab reselects
        // its text.
        DialogItemIndex candidate = DialogItemIndex((start - 1 + offset) % count + 1);
        const DialogItem* item = ItemAt(dialog, candidate);
        if (Editable(*item))
            return candidate;
    }
    return -1;
}

// Gives true only when the key went into a field, with that field as the item hit. Command keys
// and Tab are dealt with here but report no hit.
bool KeyInDialog(DialogRef dialog, const EventRecord& event, DialogItemIndex* itemHit)
{
    UInt8 ch = UInt8(event.message & charCodeMask);
    if (event.modifiers & cmdKey) {
        // Command-A selects the whole of the field being typed in, so that the next typing replaces it.
        DialogItem* focus = ItemAt(dialog, dialog->focus);
        if ((ch == 'a' || ch == 'A') && focus && Editable(*focus))
            TESetSelect(0, teMaxLength, focus->edit);
        // Other Command keys end here as well, so they don't get typed into the field as letters.
        return false;
    }
    if (ch == kTabChar) {
        DialogItemIndex next = NextEditItem(dialog, event.modifiers & shiftKey);
        if (next > 0) {
            SetFocus(dialog, next);
            // The whole field is selected, so typing after a Tab replaces what was there.
            TESetSelect(0, teMaxLength, ItemAt(dialog, next)->edit);
        }
        return false;
    }
    // A disabled field takes no typing, even when it was given the focus.
    DialogItem* focus = ItemAt(dialog, dialog->focus);
    if (!focus || !Editable(*focus))
        return false;
    TEKey(CharParameter(ch), focus->edit);
    *itemHit = dialog->focus;
    return true;
}

// Finds the first item under the click and lets it track the mouse. Where items overlap, the
// lowest number wins.
bool ClickInDialog(DialogRef dialog, const EventRecord& event, DialogItemIndex* itemHit)
{
    SetPortWindowPort(dialog->window);
    // The event holds global coordinates and item bounds are local to the window. GlobalToLocal
    // converts for the current port, so the port is set first.
    Point local = event.where;
    GlobalToLocal(&local);
    for (DialogItemIndex i = 1; size_t(i) <= dialog->items.size(); ++i) {
        DialogItem& item = *ItemAt(dialog, i);
        // A disabled item with nothing to track (a frame drawn by a user item, a label, a disabled field) lets the
        // click through to the items laid over it.
        if (item.hidden || !Contains(item.spec.bounds, local) || (!Enabled(item) && !item.control))
            continue;
        if (item.control) {
            // Zero means the mouse was let go outside the control, which counts as no hit.
            if (!TrackControl(item.control, local, nullptr))
                return false;
        } else if (item.edit) {
            // The focus moves before TEClick, so that the click lands in an already active field.
            if (dialog->focus != i)
                SetFocus(dialog, i);
            TEClick(local, (event.modifiers & shiftKey) != 0, item.edit);
        }
        *itemHit = i;
        // A disabled item with a control still tracks the mouse, but its click is not reported as
        // a hit.
        return Enabled(item);
    }
    return false;
}

void ActivateDialog(DialogRef dialog, bool active)
{
    // The focus number stays as it is while the window is inactive, so the same field wakes up
    // again afterwards.
    if (DialogItem* focus = ItemAt(dialog, dialog->focus))
        active ? TEActivate(focus->edit) : TEDeactivate(focus->edit);
}

// The I-beam over a shown edit field, else the arrow.
void TrackCursor(DialogRef dialog)
{
    Point where = toolbox::MouseLocation();
    Rect content {};
    GetWindowBounds(dialog->window, kWindowContentRgn, &content);
    // The mouse is in global coordinates; taking off the content's top left corner makes it
    // comparable with item bounds without changing the port.
    Point local = { SInt16(where.v - content.top), SInt16(where.h - content.left) };
    bool inField = std::any_of(dialog->items.begin(), dialog->items.end(),
        [&](const auto& item) { return item->edit && !item->hidden && Contains(item->spec.bounds, local); });
    SetThemeCursor(inField ? kThemeIBeamCursor : kThemeArrowCursor);
}

// A push button item that is shown and can be pressed: enabled, and its control not dimmed.
bool Pressable(DialogRef dialog, DialogItemIndex itemNo)
{
    const DialogItem* item = ItemAt(dialog, itemNo);
    return item && !item->hidden && Enabled(*item) && (!item->control || IsControlActive(item->control));
}

// The fields of an 'ALRT' resource, filled by ReadAlert. stages holds four nibbles, one per stage,
// which NextStage picks apart.
struct AlertTemplate {
    Rect bounds {};
    SInt16 itemsID = 0;
    UInt16 stages = 0;
    UInt16 position = 0;
};

bool ReadAlert(SInt16 alertID, AlertTemplate& alert)
{
    Handle h = GetResource('ALRT', alertID);
    if (!h || !*h)
        return false;
    toolbox::BigEndianReader in(*h, size_t(GetHandleSize(h)));
    alert.bounds = in.ReadRect();
    alert.itemsID = SInt16(in.Word());
    alert.stages = in.Word();
    alert.position = toolbox::ReadTemplatePosition(in, 0);
    // One test after all the reads, so a template that is cut short is refused as a whole.
    return in.Ok();
}

// The stage's nibble of the stages word; the stage advances to at most the fourth.
UInt16 NextStage(SInt16 alertID, UInt16 stages)
{
    // Only showing the same alert repeatedly moves through the stages; another alert in between
    // starts them over.
    if (alertID != gAlertID) {
        gAlertID = alertID;
        gAlertStage = 0;
    }
    // The lowest nibble is the first stage. A stages word of 0x7654 gives 4, 5, 6, 7 and then 7
    // for each further showing.
    UInt16 nibble = (stages >> (4 * gAlertStage)) & 0xF;
    if (gAlertStage < 3)
        ++gAlertStage;
    return nibble;
}

// Keeps what the alert says for LastAlert. The ID is stored before the items are parsed, so a
// malformed list still records the alert, with no texts.
void RecordAlert(SInt16 alertID, Handle items)
{
    gLastAlert = toolbox::ShownAlert { alertID, {} };
    std::vector<toolbox::DialogItemSpec> specs;
    if (!ParseItems(items, specs))
        return;
    // Static text is kept as the user would read it, parameters filled in; the texts of other
    // kinds are kept raw.
    for (const toolbox::DialogItemSpec& spec : specs)
        gLastAlert.itemTexts.push_back((spec.type & 0x7F) == statText ? Substitute(spec.text) : spec.text);
}

// Shows one alert as a modal dialog and gives the item hit, or -1 when the dialog can't be made,
// for instance because its item list is absent or malformed.
DialogItemIndex RunAlert(const AlertTemplate& alert, UInt16 stage, ModalFilterUPP filter, SInt16 icon)
{
    Handle items = GetResource('DITL', alert.itemsID);
    const Str255 noTitle = { 0 };
    // Made hidden and in front of all windows. It is moved into place before it shows, and it has
    // to be in front because ModalDialog works on the front window.
    DialogRef dialog = NewColorDialog(nullptr, &alert.bounds, noTitle, false, dBoxProc, WindowRef(-1), false, 0, items);
    if (!dialog)
        return -1;
    toolbox::PlaceWindow(dialog->window, alert.position);
    ShowWindow(dialog->window);
    dialog->alertIcon = icon;
    // Bit 0x8 of the stage swaps the roles: Return then presses item 2 and Escape item 1.
    bool cancelIsDefault = stage & 0x8;
    SetDialogDefaultItem(dialog, cancelIsDefault ? kStdCancelItemIndex : kStdOkItemIndex);
    // An alert with a single item gets no cancel item, so Escape leaves it open.
    if (CountDITL(dialog) >= 2)
        SetDialogCancelItem(dialog, cancelIsDefault ? kStdOkItemIndex : kStdCancelItemIndex);
    DialogItemIndex hit = 0;
    ModalDialog(filter, &hit);
    DisposeDialog(dialog);
    return hit;
}

} // namespace

namespace {

// The common path for dialogs from resources and from code. The list is parsed before the window
// is made, so a bad list gives null and leaves no window behind.
DialogRef MakeDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items, Handle styles)
{
    std::vector<toolbox::DialogItemSpec> specs;
    if (!boundsRect || !ParseItems(items, specs))
        return nullptr;
    // Always made invisible, whatever the caller asked for, so that the window isn't seen before
    // its items exist.
    WindowRef window = NewCWindow(dStorage, boundsRect, title, false, procID, behind, goAwayFlag, refCon);
    if (!window)
        return nullptr;
    SetWindowKind(window, dialogKind);
    DialogRef dialog = new OpaqueDialogPtr;
    dialog->window = window;
    // Entered before the items are made, so the window can already be recognised as a dialog by
    // then.
    gDialogs[window] = dialog;
    AddItems(dialog, specs, styles);
    if (visible)
        ShowWindow(window);
    return dialog;
}

} // namespace

// ---- Making and disposing ----------------------------------------------------------------------------

DialogRef GetNewDialog(SInt16 dialogID, void* dStorage, WindowRef behind)
{
    // The template is read in order: bounds, procID, four flag bytes, refCon, item list ID, a
    // length-prefixed title and then the position. Nothing is created until the title has been
    // read in full.
    Handle h = GetResource('DLOG', dialogID);
    if (!h || !*h)
        return nullptr;
    toolbox::BigEndianReader in(*h, size_t(GetHandleSize(h)));
    Rect bounds = in.ReadRect();
    SInt16 procID = SInt16(in.Word());
    const UInt8* flags = in.Take(4);
    SInt32 refCon = SInt32(in.Long());
    SInt16 itemsID = SInt16(in.Word());
    const UInt8* titleLength = in.Take(1);
    const UInt8* title = titleLength ? in.Take(*titleLength) : nullptr;
    if (!in.Ok() || !title)
        return nullptr;
    Str255 pascalTitle;
    ToPascal(std::string(reinterpret_cast<const char*>(title), *titleLength), pascalTitle);
    UInt16 position = toolbox::ReadTemplatePosition(in, 0);
    // Asks for a hidden window even when flags[0] says visible; it is shown below, after
    // PlaceWindow, so it doesn't jump on the screen. flags[2] is the close box. The style table
    // shares the dialog's ID, unlike the item list, whose ID is in the template.
    DialogRef dialog = MakeDialog(dStorage, &bounds, pascalTitle, false, procID, behind, flags[2] != 0, refCon,
        GetResource('DITL', itemsID), GetResource('ictb', dialogID));
    if (dialog) {
        toolbox::PlaceWindow(dialog->window, position);
        if (flags[0] != 0)
            ShowWindow(dialog->window);
    }
    return dialog;
}

DialogRef NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items)
{
    // A dialog built in code has no style table, so its text items use the port's own settings.
    return MakeDialog(dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, items, nullptr);
}

DialogRef NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items)
{
    return NewColorDialog(dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, items);
}

void DisposeDialog(DialogRef theDialog)
{
    if (!theDialog)
        return;
    // Items go first, while the window still exists. The window is then taken out of gDialogs
    // before it is disposed of, so no lookup can lead to a dialog being torn down.
    for (auto& item : theDialog->items)
        ForgetItem(*item);
    gDialogs.erase(theDialog->window);
    DisposeWindow(theDialog->window);
    delete theDialog;
}

WindowRef GetDialogWindow(DialogRef dialog)
{
    return dialog ? dialog->window : nullptr;
}

CGrafPtr GetDialogPort(DialogRef dialog)
{
    return dialog ? GetWindowPort(dialog->window) : nullptr;
}

void SetPortDialogPort(DialogRef dialog)
{
    if (dialog)
        SetPortWindowPort(dialog->window);
}

DialogRef GetDialogFromWindow(WindowRef window)
{
    auto found = gDialogs.find(window);
    return found == gDialogs.end() ? nullptr : found->second;
}

// ---- Items -------------------------------------------------------------------------------------------

void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box)
{
    // When there is no such item the outputs are left as they were, so callers should set them
    // beforehand. Each output may be null if it isn't wanted.
    const DialogItem* found = ItemAt(theDialog, itemNo);
    if (!found)
        return;
    if (itemType)
        *itemType = found->spec.type;
    // The handle's real type depends on the item: a control, an edit record, a text handle, or for
    // a user item its draw procedure. The first three can be passed to the item text calls.
    if (item) {
        if (found->control)
            *item = reinterpret_cast<Handle>(found->control);
        else if (found->edit)
            *item = reinterpret_cast<Handle>(found->edit);
        else if (found->text)
            *item = found->text;
        else
            *item = reinterpret_cast<Handle>(found->draw);
    }
    if (box)
        *box = found->spec.bounds;
}

void SetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item, const Rect* box)
{
    DialogItem* found = ItemAt(theDialog, itemNo);
    if (!found)
        return;
    if (box)
        found->spec.bounds = *box;
    // An item keeps the kind it was made with (its control or text record); only the enable flag and a
    // user item's draw procedure change.
    if (Kind(*found) == userItem)
        found->draw = reinterpret_cast<UserItemUPP>(item);
    bool wasEnabled = Enabled(*found);
    // Only the 0x80 bit is taken from itemType. The old state is read just before, because the
    // next test compares the two.
    found->spec.type = UInt8(Kind(*found) | (itemType & itemDisable));
    if (!found->edit || wasEnabled == Enabled(*found))
        return;
    // A field that is disabled gives up the keyboard focus; either way it is redrawn in its new look.
    if (!Enabled(*found) && theDialog->focus == itemNo)
        SetFocus(theDialog, NextEditItem(theDialog, false));
    InvalidateItem(theDialog, *found);
}

void GetDialogItemText(Handle item, Str255 text)
{
    if (!text)
        return;
    // Set first, so a handle that isn't in gItemHandles gives an empty string.
    text[0] = 0;
    auto found = gItemHandles.find(item);
    if (found == gItemHandles.end())
        return;
    DialogItem& owner = *found->second;
    if (owner.control)
        GetControlTitle(owner.control, text);
    else if (owner.edit)
        ToPascal(EditText(owner.edit), text);
    else
        ToPascal(HandleText(owner.text), text);
}

void SetDialogItemText(Handle item, ConstStr255Param text)
{
    // The handle alone says which item is meant; an unknown or already forgotten one is ignored.
    auto found = gItemHandles.find(item);
    if (found == gItemHandles.end() || !text)
        return;
    DialogItem& owner = *found->second;
    if (owner.control) {
        SetControlTitle(owner.control, text);
    } else if (owner.edit) {
        TESetText(text + 1, text[0], owner.edit);
    } else {
        // Resized in place, so the handle, which is also the key in gItemHandles, stays the same.
        // If the memory can't be had, nothing is copied.
        SetHandleSize(owner.text, text[0]);
        if (MemError() == noErr && text[0])
            std::memcpy(*owner.text, text + 1, text[0]);
    }
}

void SelectDialogItemText(DialogRef theDialog, DialogItemIndex itemNo, SInt16 strtSel, SInt16 endSel)
{
    DialogItem* item = ItemAt(theDialog, itemNo);
    if (!item || !item->edit)
        return;
    // Moves the focus even to a disabled field. KeyInDialog checks again before typing, so such a
    // field can show a selection but takes no keys.
    if (theDialog->focus != itemNo)
        SetFocus(theDialog, itemNo);
    TESetSelect(strtSel, endSel, item->edit);
}

DialogItemIndex CountDITL(DialogRef theDialog)
{
    return theDialog ? DialogItemIndex(theDialog->items.size()) : 0;
}

// Adds items to an existing dialog, numbered after the present ones. The item coordinates are
// shifted as method asks; the window keeps its size, so a caller that appends right or below has
// to enlarge it.
void AppendDITL(DialogRef theDialog, Handle theHandle, SInt16 method)
{
    std::vector<toolbox::DialogItemSpec> specs;
    if (!theDialog || !ParseItems(theHandle, specs))
        return;
    Rect port {};
    GetWindowBounds(theDialog->window, kWindowContentRgn, &port);
    SInt16 dh = method == appendDITLRight ? SInt16(port.right - port.left) : 0;
    SInt16 dv = method == appendDITLBottom ? SInt16(port.bottom - port.top) : 0;
    // A negative method names an item to place the new ones against: -3 shifts them by the left
    // and top of item 3. If there is no such item they are laid over the dialog unshifted.
    if (const DialogItem* anchor = method < 0 ? ItemAt(theDialog, DialogItemIndex(-method)) : nullptr) {
        dh = anchor->spec.bounds.left;
        dv = anchor->spec.bounds.top;
    }
    for (auto& spec : specs) {
        // With item 3 at left 20, top 50, a new item at left 5, top 5 ends up at left 25, top 55.
        spec.bounds.left += dh;
        spec.bounds.right += dh;
        spec.bounds.top += dv;
        spec.bounds.bottom += dv;
    }
    AddItems(theDialog, specs);
}

void ShortenDITL(DialogRef theDialog, DialogItemIndex numberItems)
{
    if (!theDialog || numberItems <= 0)
        return;
    // Asking for more items than there are removes them all.
    size_t count = std::min(size_t(numberItems), theDialog->items.size());
    for (size_t n = 0; n < count; ++n) {
        DialogItem& item = *theDialog->items.back();
        // Done while the item still exists, since its bounds say which area to redraw.
        InvalidateItem(theDialog, item);
        ForgetItem(item);
        if (item.control)
            DisposeControl(item.control);
        theDialog->items.pop_back();
    }
    // A focus of -1 turns into a huge number here, so a dialog without focus takes this branch as
    // well.
    if (size_t(theDialog->focus) > theDialog->items.size()) {
        // Cleared first because the focused item is already gone: SetFocus would otherwise look up
        // an old number.
        theDialog->focus = -1;
        if (!theDialog->items.empty())
            SetFocus(theDialog, NextEditItem(theDialog, false));
    }
}

void HideDialogItem(DialogRef theDialog, DialogItemIndex itemNo)
{
    DialogItem* item = ItemAt(theDialog, itemNo);
    if (!item || item->hidden)
        return;
    // Set before the focus moves, so that NextEditItem passes over this item.
    item->hidden = true;
    if (item->control)
        HideControl(item->control);
    if (theDialog->focus == itemNo)
        SetFocus(theDialog, NextEditItem(theDialog, false));
    InvalidateItem(theDialog, *item);
}

void ShowDialogItem(DialogRef theDialog, DialogItemIndex itemNo)
{
    DialogItem* item = ItemAt(theDialog, itemNo);
    if (!item || !item->hidden)
        return;
    // A field shown again does not get the focus back; that takes a click, Tab or
    // SelectDialogItemText.
    item->hidden = false;
    if (item->control)
        ShowControl(item->control);
    InvalidateItem(theDialog, *item);
}

// The item's number from 1, or -1 when no field has the focus or the dialog is null.
DialogItemIndex GetDialogKeyboardFocusItem(DialogRef dialog)
{
    return dialog ? dialog->focus : -1;
}

OSErr GetDialogItemAsControl(DialogRef inDialog, SInt16 inItemNo, ControlRef* outControl)
{
    const DialogItem* item = ItemAt(inDialog, inItemNo);
    if (!item || !outControl)
        return paramErr;
    *outControl = item->control;
    // For an item without a control the output is set to null as well as the error being given.
    return item->control ? OSErr(noErr) : OSErr(errItemNotControl);
}

TEHandle GetDialogTextEditHandle(DialogRef dialog)
{
    const DialogItem* focus = ItemAt(dialog, GetDialogKeyboardFocusItem(dialog));
    return focus ? focus->edit : nullptr;
}

OSErr SetDialogTracksCursor(DialogRef theDialog, Boolean tracks)
{
    if (!theDialog)
        return paramErr;
    theDialog->tracksCursor = tracks;
    return noErr;
}

void MoveDialogItem(DialogRef inDialog, DialogItemIndex inItemNo, SInt16 inHoriz, SInt16 inVert)
{
    DialogItem* item = ItemAt(inDialog, inItemNo);
    if (!item)
        return;
    const Rect& box = item->spec.bounds;
    // The size is kept. Moving an item at top 10, left 20, bottom 30, right 80 to horizontal 100,
    // vertical 50 gives top 50, left 100, bottom 70, right 160.
    Rect moved = { inVert, inHoriz, SInt16(inVert + box.bottom - box.top), SInt16(inHoriz + box.right - box.left) };
    PlaceItem(inDialog, *item, moved);
}

void SizeDialogItem(DialogRef inDialog, DialogItemIndex inItemNo, SInt16 inWidth, SInt16 inHeight)
{
    DialogItem* item = ItemAt(inDialog, inItemNo);
    // A negative size is refused, as it would put the right or bottom edge before its opposite.
    if (!item || inWidth < 0 || inHeight < 0)
        return;
    const Rect& box = item->spec.bounds;
    Rect sized = { box.top, box.left, SInt16(box.top + inHeight), SInt16(box.left + inWidth) };
    PlaceItem(inDialog, *item, sized);
}

OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem)
{
    if (!theDialog)
        return paramErr;
    // Called on both sides of the change: the first marks the old button's ring to be cleared, the
    // second the new one's to be drawn.
    InvalidateRing(theDialog);
    theDialog->defaultItem = newItem;
    InvalidateRing(theDialog);
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem)
{
    if (!theDialog)
        return paramErr;
    theDialog->cancelItem = newItem;
    return noErr;
}

// ---- Events and drawing ------------------------------------------------------------------------------

Boolean StdFilterProc(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit)
{
    // Everything but key presses and repeats is left to the caller.
    if (!theDialog || !theEvent || (theEvent->what != keyDown && theEvent->what != autoKey))
        return false;
    UInt8 ch = UInt8(theEvent->message & charCodeMask);
    DialogItemIndex pressed = 0;
    // With Command held, Return and Enter press nothing here.
    if ((ch == kReturnChar || ch == kEnterChar) && !(theEvent->modifiers & cmdKey))
        pressed = theDialog->defaultItem;
    else if (ch == kEscapeChar || (ch == '.' && (theEvent->modifiers & cmdKey)))
        pressed = theDialog->cancelItem;
    // Still 0 for other keys, which names no item. When the button is hidden or dimmed, false lets
    // the key go on, and in ModalDialog it may then reach the focused field.
    if (!Pressable(theDialog, pressed))
        return false;
    *itemHit = pressed;
    return true;
}

ModalFilterUPP GetStdFilterProc()
{
    return StdFilterProc;
}

Boolean IsDialogEvent(const EventRecord* theEvent)
{
    if (!theEvent)
        return false;
    // For these events the message holds the window, which need not be the front one.
    if (theEvent->what == updateEvt || theEvent->what == activateEvt)
        return GetDialogFromWindow(reinterpret_cast<WindowRef>(theEvent->message)) != nullptr;
    if (theEvent->what == mouseDown) {
        WindowRef window = nullptr;
        // Only clicks in the content count, so dragging and closing the window are not dialog
        // events.
        return FindWindow(theEvent->where, &window) == inContent && GetDialogFromWindow(window);
    }
    // Keys belong to the front window. Null events count as dialog events too while a dialog is in
    // front.
    return GetDialogFromWindow(FrontWindow()) != nullptr;
}

Boolean DialogSelect(const EventRecord* theEvent, DialogRef* theDialog, DialogItemIndex* itemHit)
{
    // Nothing below tests for a null dialog, because IsDialogEvent has already found one for this
    // event.
    if (!IsDialogEvent(theEvent) || !theDialog || !itemHit)
        return false;
    switch (theEvent->what) {
    case updateEvt: {
        DialogRef dialog = GetDialogFromWindow(reinterpret_cast<WindowRef>(theEvent->message));
        // Drawing between BeginUpdate and EndUpdate is clipped to the part that needs it, and the
        // update is marked as done.
        BeginUpdate(dialog->window);
        DrawDialog(dialog);
        EndUpdate(dialog->window);
        return false;
    }
    case activateEvt:
        ActivateDialog(
            GetDialogFromWindow(reinterpret_cast<WindowRef>(theEvent->message)), theEvent->modifiers & activeFlag);
        return false;
    case mouseDown: {
        WindowRef window = nullptr;
        FindWindow(theEvent->where, &window);
        *theDialog = GetDialogFromWindow(window);
        // theDialog is set even when the click hits nothing, so it means something only when the
        // result is true.
        return ClickInDialog(*theDialog, *theEvent, itemHit);
    }
    case keyDown:
    case autoKey:
        *theDialog = GetDialogFromWindow(FrontWindow());
        return KeyInDialog(*theDialog, *theEvent, itemHit);
    default:
        return false;
    }
}

void ModalDialog(ModalFilterUPP modalFilter, DialogItemIndex* itemHit)
{
    // Looked up once: the dialog has to be the front window when the call begins. Otherwise it
    // returns at once and leaves itemHit unchanged.
    DialogRef dialog = GetDialogFromWindow(FrontWindow());
    if (!dialog || !itemHit)
        return;
    for (;;) {
        if (dialog->tracksCursor)
            TrackCursor(dialog);
        EventRecord event {};
        // Wakes after at most kModalSleepTicks even when nothing happens, so the cursor is
        // followed and the filter runs regularly.
        bool got = WaitNextEvent(everyEvent, &event, kModalSleepTicks, nullptr);
        DialogItemIndex hit = 0;
        // The caller's filter comes first and may change the event; the standard keys are tried
        // only if it gives false. Both also run when no event arrived.
        if ((modalFilter && modalFilter(dialog, &event, &hit)) || StdFilterProc(dialog, &event, &hit)) {
            *itemHit = hit;
            return;
        }
        if (!got)
            continue;
        DialogRef target = nullptr;
        if (IsDialogEvent(&event)) {
            // A hit in another dialog's window is acted on there but doesn't end this one.
            if (DialogSelect(&event, &target, &hit) && target == dialog) {
                *itemHit = hit;
                return;
            }
        } else if (event.what == updateEvt) {
            // Other windows are redrawn by the application once the dialog is gone.
            BeginUpdate(reinterpret_cast<WindowRef>(event.message));
            EndUpdate(reinterpret_cast<WindowRef>(event.message));
        }
    }
}

void DrawDialog(DialogRef theDialog)
{
    if (!theDialog)
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(theDialog->window);
    // Controls first, then the remaining items in number order, then the ring and the alert icon,
    // so later ones lie on top.
    DrawControls(theDialog->window);
    for (DialogItemIndex i = 1; size_t(i) <= theDialog->items.size(); ++i)
        DrawItem(theDialog, i);
    DrawDefaultRing(theDialog);
    if (theDialog->alertIcon >= 0)
        DrawAlertIcon(theDialog->alertIcon);
    SetPort(saved);
}

// The region is ignored and the whole dialog is drawn.
void UpdateDialog(DialogRef theDialog, RgnHandle)
{
    DrawDialog(theDialog);
}

void DialogCut(DialogRef theDialog)
{
    // The four editing calls all work on the focused field and do nothing when there is none or
    // the dialog is null.
    if (DialogItem* focus = ItemAt(theDialog, GetDialogKeyboardFocusItem(theDialog)))
        TECut(focus->edit);
}

void DialogCopy(DialogRef theDialog)
{
    if (DialogItem* focus = ItemAt(theDialog, GetDialogKeyboardFocusItem(theDialog)))
        TECopy(focus->edit);
}

void DialogPaste(DialogRef theDialog)
{
    if (DialogItem* focus = ItemAt(theDialog, GetDialogKeyboardFocusItem(theDialog)))
        TEPaste(focus->edit);
}

void DialogDelete(DialogRef theDialog)
{
    if (DialogItem* focus = ItemAt(theDialog, GetDialogKeyboardFocusItem(theDialog)))
        TEDelete(focus->edit);
}

// ---- Alerts ------------------------------------------------------------------------------------------

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3)
{
    ConstStr255Param params[] = { param0, param1, param2, param3 };
    // A null parameter leaves the earlier text in place; to clear one, pass an empty string.
    for (size_t i = 0; i < gParams.size(); ++i)
        if (params[i])
            gParams[i] = FromPascal(params[i]);
}

namespace {

DialogItemIndex ShowAlert(SInt16 alertID, ModalFilterUPP modalFilter, SInt16 icon)
{
    AlertTemplate alert;
    if (!ReadAlert(alertID, alert))
        return -1;
    // The stage advances at every call that finds its template, even when the nibble then says not
    // to draw.
    UInt16 stage = NextStage(alertID, alert.stages);
    // The low two bits are the number of beeps and 0x4 says whether to draw: a nibble of 5 beeps
    // once and shows the alert, 2 beeps twice and gives -1.
    for (UInt16 beep = 0; beep < (stage & 0x3); ++beep)
        SysBeep(kBeepTicks);
    if (!(stage & 0x4))
        return -1;
    // A prepared answer takes the place of the dialog. The alert is recorded either way, so
    // LastAlert also works for alerts that were never drawn.
    if (DialogItemIndex answer = toolbox::NoteAlertDrawn(alertID, GetResource('DITL', alert.itemsID)))
        return answer;
    return RunAlert(alert, stage, modalFilter, icon);
}

toolbox::AlertRoutine gAlertRoutine = nullptr;

DialogItemIndex AlertOrRoutine(SInt16 alertID, ModalFilterUPP modalFilter, SInt16 icon)
{
    // An installed routine takes over completely: the template is not read here, and neither beeps
    // nor stages happen unless it sees to them.
    return gAlertRoutine ? gAlertRoutine(alertID, modalFilter, icon) : ShowAlert(alertID, modalFilter, icon);
}

} // namespace

DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter)
{
    // -1 means no icon; DrawDialog draws one only from 0 up.
    return AlertOrRoutine(alertID, modalFilter, -1);
}

DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter)
{
    return AlertOrRoutine(alertID, modalFilter, kStopIcon);
}

DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter)
{
    return AlertOrRoutine(alertID, modalFilter, kNoteIcon);
}

DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter)
{
    return AlertOrRoutine(alertID, modalFilter, kCautionIcon);
}

void ResetAlertStage()
{
    // gAlertID is kept, so the same alert simply begins again at its first stage.
    gAlertStage = 0;
}

SInt16 GetAlertStage()
{
    // Counts from 0 and has already moved on: after an alert's first showing it is 1, and it stops
    // at 3.
    return gAlertStage;
}

namespace toolbox {

void AnswerNextAlert(DialogItemIndex item)
{
    // Stays pending past alerts whose stage draws nothing, as those never reach NoteAlertDrawn.
    // Passing 0 withdraws it.
    gNextAlertAnswer = item;
}

DialogItemIndex NoteAlertDrawn(SInt16 alertID, Handle items)
{
    RecordAlert(alertID, items);
    DialogItemIndex answer = gNextAlertAnswer;
    // Cleared as it is handed out, so it answers one alert only; 0 tells ShowAlert to run the
    // dialog.
    gNextAlertAnswer = 0;
    return answer;
}

void SetAlertRoutine(AlertRoutine routine)
{
    // Null brings back the built-in alerts.
    gAlertRoutine = routine;
}

void SetAlertIcon(DialogRef dialog, SInt16 icon)
{
    if (dialog)
        dialog->alertIcon = icon;
}

const ShownAlert& LastAlert()
{
    // Refers to the shared record, which the next recorded alert or ForgetLastAlert overwrites;
    // copy it to keep it longer.
    return gLastAlert;
}

void ForgetLastAlert()
{
    gLastAlert = ShownAlert {};
}

} // namespace toolbox
