/*
 * Shows and changes the text settings: font, size, style, justification, fill and drop shadow.
 * Draw paints three pop-up boxes and a sample line; DoClick finds the box that was hit, runs its
 * menu through PopUpAMenu, stores the choice and calls Changed, which broadcasts it and redraws.
 * Menu item numbers are turned into settings and back by simple offsets, so the menus' order and
 * this code must agree. Two modal dialogs take a size that is not listed and the shadow's offsets.
 * The shadow dialog works on a separate sample pair, so cancelling leaves the real shadow alone.
 */
#include "CTextPickerPane.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CModule.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/TextEdit.h"
#include "toolbox/ui/Windows.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr RGBColor kRed { 65535, 0, 0 };
constexpr Pattern kGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
// In menu order: item n of the size menu is entry n - 1, so SizeToItem, ItemToSize and the menu
// depend on this order.
constexpr short kSizes[] = { 7, 9, 10, 12, 14, 18, 24, 36, 48, 60, 72 };
constexpr short kListedSizes = short(std::size(kSizes));
constexpr short kStyleBits = 7;
constexpr short kBoxLeft = 28, kBoxWidth = 68, kBoxHeight = 14;
constexpr short kLabelFont = 3, kLabelSize = 9;
// The literal is split after the length byte because a hex escape takes in every hex digit that
// follows: joined to the word, \x04 would swallow the F.
constexpr unsigned char kFontLabel[] = "\x04"
                                       "Font";
constexpr unsigned char kStyleLabel[] = "\x05"
                                        "Style";
constexpr unsigned char kSizeLabel[] = "\x04"
                                       "Size";
constexpr unsigned char kStyleSample[] = "\x04"
                                         "This";
constexpr char kPaneSample[] = "AaBbCcDdEeFf";
// Split for the same reason: A, B, a and b are all hex digits.
constexpr unsigned char kShadowSample[] = "\x04"
                                          "ABab";
constexpr short kWholeText = 32767;

// The pane whose shadow dialog is up, for the dialog's sample (a window's reference constant holds no pointer).
const CTextPickerPane* gShadowPane = nullptr;

enum : DialogItemIndex { kOK = 1, kCancel = 2 };
enum : DialogItemIndex { kSampleItem = 3, kShadowFrameItem = 4, kShadowHItem = 5, kShadowVItem = 6 };
enum : DialogItemIndex { kSizeField = 4, kSizeFrameItem = 6 };

// BoxAt(2) is 2 to 16 down and 28 to 96 across.
Rect BoxAt(short top)
{
    return Rect { top, kBoxLeft, short(top + kBoxHeight), short(kBoxLeft + kBoxWidth) };
}

long FieldNumber(DialogRef dialog, DialogItemIndex item)
{
    Str255 text;
    BetterGetIText(dialog, item, text);
    // Starts at 0 so that the result is defined even if the conversion writes nothing.
    long value = 0;
    StringToNum(text, &value);
    return value;
}

void SetFieldNumber(DialogRef dialog, DialogItemIndex item, long value)
{
    Str255 text;
    NumToString(value, text);
    BetterSetIText(dialog, item, text);
}

// A dialog shown with the application's dialog count raised, and everything put back however it ends.
class ShownDialog {
public:
    // Takes over the dialog: the destructor disposes it, so the caller must not. Copying is ruled
    // out because two copies would dispose it twice and lower the count twice.
    ShownDialog(DialogRef dialog, CModule* module)
        : itsDialog(dialog)
        , itsModule(module)
    {
        NewFieldInfo();
        StdDialogSetup(dialog);
        if (itsModule)
            itsModule->DialogUp();
    }
    ~ShownDialog()
    {
        DisposeFieldInfo();
        DisposeDialog(itsDialog);
        if (itsModule)
            itsModule->DialogDown();
    }
    ShownDialog(const ShownDialog&) = delete;
    ShownDialog& operator=(const ShownDialog&) = delete;

    void Show() const
    {
        ShowWindow(GetDialogWindow(itsDialog));
        SelectWindow(GetDialogWindow(itsDialog));
        OutlineDialogItem(itsDialog, kOK);
    }
    DialogItemIndex Next(ModalFilterUPP filter) const
    {
        DialogItemIndex hit = 0;
        // Zero or less names no item, so waiting goes on until a real one is hit.
        while (hit <= 0)
            QXModalDialog(filter, &hit);
        return hit;
    }

private:
    DialogRef itsDialog;
    CModule* itsModule;
};

} // namespace

CTextPickerPane::CTextPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
    itsFontMenu = GetMenu(kFontMenu);
    if (itsFontMenu) {
        // The menu is filled with the installed fonts, and the font named by its first item is the
        // one to start with. Without the menu itsFont is left alone.
        AppendResMenu(itsFontMenu, 'FONT');
        Str255 name;
        GetMenuItemText(itsFontMenu, 1, name);
        GetFNum(name, &itsFont);
    }
    itsStyleMenu = GetMenu(kStyleMenu);
    itsSizeMenu = GetMenu(kSizeMenu);
}

CTextPickerPane::~CTextPickerPane()
{
    for (MenuRef menu : { itsFontMenu, itsStyleMenu, itsSizeMenu })
        DisposeMenu(menu);
}

// ---- Settings ------------------------------------------------------------------------------------------------

void CTextPickerPane::SetPortTextAttribs()
{
    TextFont(itsFont);
    TextSize(itsSize);
    TextFace(StyleParameter(itsStyle));
    TextMode(srcOr);
}

void CTextPickerPane::GetDropShadow(short* h, short* v) const
{
    *h = itsShadowH;
    *v = itsShadowV;
}

void CTextPickerPane::GetSampleShadow(short* h, short* v) const
{
    *h = itsSampleH;
    *v = itsSampleV;
}

// Inside, justification is 0, 1 or 2, as the menu items follow each other. 0 and 1 already are
// TextEdit's left and centre; right is -1 there, so 2 is translated.
short CTextPickerPane::GetJustify() const
{
    return itsJust == 2 ? short(teFlushRight) : itsJust;
}

short CTextPickerPane::GetTextFill() const
{
    return itsFill;
}

CTextPickerPane::Attributes CTextPickerPane::GetAttributes() const
{
    // Gives the inner 0 to 2 justification and not GetJustify's value, so the result can go
    // straight back into SetAttributes.
    return { itsFont, itsSize, itsStyle, itsJust, itsShadowH, itsShadowV, itsFill };
}

// A size, justification or fill out of range leaves the old value in place, while shadow offsets
// are limited and spare style bits dropped. The pane is redrawn but nothing is broadcast. The font
// menu's current item is not changed here; that is SetFontItem's part.
void CTextPickerPane::SetAttributes(const Attributes& a)
{
    itsFont = a.font;
    if (a.size >= 1 && a.size <= kLargestSize)
        itsSize = a.size;
    // Keeps the low seven bits: 200 & 127 is 72.
    itsStyle = short(a.style & ((1 << kStyleBits) - 1));
    if (a.justification >= 0 && a.justification <= 2)
        itsJust = a.justification;
    SetShadow(a.shadowH, a.shadowV, false);
    if (a.fill >= 1 && a.fill <= 4)
        itsFill = a.fill;
    Refresh();
}

void CTextPickerPane::SetFontItem(short item)
{
    if (itsFontMenu && item >= 1 && item <= CountMenuItems(itsFontMenu))
        itsFontItem = item;
}

// Both offsets are held within kLargestShadow either way. sample picks the pair the dialog's
// preview uses; otherwise the real shadow is set.
void CTextPickerPane::SetShadow(short h, short v, bool sample)
{
    h = std::clamp<short>(h, -kLargestShadow, kLargestShadow);
    v = std::clamp<short>(v, -kLargestShadow, kLargestShadow);
    (sample ? itsSampleH : itsShadowH) = h;
    (sample ? itsSampleV : itsShadowV) = v;
}

// Ignores case and searches from the end, so of two equal names the later item is found. 0 means
// there is no such font or no menu.
short CTextPickerPane::FindFontMenuItem(ConstStr255Param name) const
{
    if (!itsFontMenu || !name)
        return 0;
    for (short item = short(CountMenuItems(itsFontMenu)); item >= 1; --item) {
        Str255 text;
        GetMenuItemText(itsFontMenu, item, text);
        // Lengths are compared first, so a name that merely begins like another does not match.
        if (text[0] == name[0]
            && strncasecmp(reinterpret_cast<const char*>(text + 1), reinterpret_cast<const char*>(name + 1), text[0])
                == 0)
            return item;
    }
    return 0;
}

// Size 12 is the fourth entry and gives item 4; a size that is not listed, such as 11, gives
// kOtherSizeItem.
short CTextPickerPane::SizeToItem() const
{
    for (short i = 0; i < kListedSizes; ++i) {
        if (kSizes[i] == itsSize)
            return short(i + 1);
    }
    return kOtherSizeItem;
}

short CTextPickerPane::ItemToSize(short item)
{
    // 0 stands for an item without a listed size; DoClick tests for it before storing.
    return item >= 1 && item <= kListedSizes ? kSizes[item - 1] : 0;
}

// A style item flips its bit, so choosing it again takes it off: item 3 flips bit 1, value 2.
// Plain clears all the styles at once. Fill and justification items replace the old value, as just
// one of each can hold.
void CTextPickerPane::ItemToStyle(short item)
{
    if (item == kPlainItem)
        itsStyle = 0;
    else if (item >= 2 && item <= 9)
        itsStyle = short(itsStyle ^ (1 << (item - 2)));
    else if (item >= kFirstFillItem && item <= kLastFillItem)
        itsFill = short(item - 11);
    else if (item >= kFirstJustItem && item <= kLastJustItem)
        itsJust = short(item - kFirstJustItem);
}

// Wipes the old marks and sets them afresh from the settings, the reverse of ItemToStyle. Style 3,
// bold and italic, marks items 2 and 3; fill 2 marks item 13.
void CTextPickerPane::SetStyleChecks()
{
    if (!itsStyleMenu)
        return;
    const short count = short(CountMenuItems(itsStyleMenu));
    for (short item = 1; item < count; ++item)
        SetItemMark(itsStyleMenu, item, noMark);
    if (itsStyle == 0)
        SetItemMark(itsStyleMenu, kPlainItem, kMark);
    for (short bit = 0; bit < kStyleBits; ++bit) {
        if (itsStyle & (1 << bit))
            SetItemMark(itsStyleMenu, short(bit + 2), kMark);
    }
    SetItemMark(itsStyleMenu, short(itsJust + kFirstJustItem), kMark);
    SetItemMark(itsStyleMenu, short(itsFill + 11), kMark);
}

// Sizes the current font really has are shown outlined in the size menu and the others plain. The
// answer depends on the font, so DoClick calls this each time before the menu opens.
void CTextPickerPane::CheckRealFonts()
{
    if (!itsSizeMenu)
        return;
    const short count = short(CountMenuItems(itsSizeMenu));
    for (short item = 1; item < count; ++item)
        SetItemStyle(
            itsSizeMenu, item, RealFont(itsFont, ItemToSize(item)) ? StyleParameter(outline) : StyleParameter(normal));
    SetItemStyle(itsSizeMenu, kOtherSizeItem, normal);
}

void CTextPickerPane::Changed(short mode)
{
    // Listeners get a pointer to this call's own parameter, so they must read it during the
    // broadcast and not keep it.
    BroadcastChange(kTextChanged, &mode);
    Refresh();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

Rect CTextPickerPane::FontBox()
{
    return BoxAt(2);
}

Rect CTextPickerPane::StyleBox()
{
    return BoxAt(18);
}

Rect CTextPickerPane::SizeBox()
{
    return BoxAt(34);
}

// Draws one box: frame, drop shadow, clipped text and triangle. The caller sets font and size;
// style applies to the text alone and is set back to normal afterwards.
void CTextPickerPane::DrawPopBox(const Rect& box, ConstStr255Param text, short style)
{
    RGBForeColor(&kBlack);
    FrameRect(&box);
    // A rectangle's right and bottom edges lie just outside its frame, so these lines form a
    // one-pixel shadow there, starting two pixels in.
    MoveTo(short(box.left + 2), box.bottom);
    LineTo(box.right, box.bottom);
    LineTo(box.right, short(box.top + 2));
    Rect inside = box;
    InsetRect(&inside, 1, 1);
    EraseRect(&inside);
    Rect textBox = inside;
    textBox.left = short(textBox.left + 11);
    {
        RgnHandle saved = NewRgn();
        GetClip(saved);
        // Ends with this block, so the triangle below is drawn under the caller's clip again.
        ScopeGuard restore([&] {
            SetClip(saved);
            DisposeRgn(saved);
        });
        ClipRect(&textBox);
        TextFace(StyleParameter(style));
        Str255 shown;
        // TruncString shortens its string in place, so it gets a copy. The face is set before it
        // because the style changes the text's width.
        std::memcpy(shown, text, size_t(text[0]) + 1);
        TruncString(short(inside.right - inside.left - 10), shown, smTruncEnd);
        TETextBox(shown + 1, shown[0], &textBox, teJustLeft);
        TextFace(normal);
    }
    // The pop-up triangle, pointing down.
    const short left = short(inside.right - 9), top = short(inside.top + 4);
    // Each row starts a pixel further in and ends a pixel sooner: 7, 5, 3 and 1 pixels wide.
    for (short row = 0; row < 4; ++row) {
        MoveTo(short(left + row), short(top + row));
        LineTo(short(left + 6 - row), short(top + row));
    }
}

void CTextPickerPane::Draw(const Rect*)
{
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    TextFont(kLabelFont);
    TextSize(kLabelSize);
    TextFace(normal);
    MoveTo(3, 13);
    DrawString(kFontLabel);
    MoveTo(3, 29);
    DrawString(kStyleLabel);
    MoveTo(3, 45);
    DrawString(kSizeLabel);
    Str255 name;
    GetFontName(itsFont, name);
    DrawPopBox(FontBox(), name, normal);
    DrawPopBox(StyleBox(), kStyleSample, itsStyle);
    Str255 size;
    NumToString(itsSize, size);
    DrawPopBox(SizeBox(), size, normal);

    Rect sample = all;
    InsetRect(&sample, 2, 2);
    sample.top = short(SizeBox().bottom + 3);
    // The sample starts at 34 + 14 + 3 = 51 and ends 2 above the pane's bottom, so a pane 53 high
    // or less has none.
    if (sample.bottom <= sample.top)
        return;
    PenPat(&kGrey);
    FrameRect(&sample);
    PenNormal();
    Rect inside = sample;
    InsetRect(&inside, 2, 2);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    // The sample is drawn in the user's font, size and style, so the clip and the label settings
    // are put back after it.
    ScopeGuard restore([&] {
        SetClip(saved);
        DisposeRgn(saved);
        TextFont(kLabelFont);
        TextSize(kLabelSize);
        TextFace(normal);
    });
    ClipRect(&inside);
    SetPortTextAttribs();
    TETextBox(kPaneSample, long(std::strlen(kPaneSample)), &inside, teJustLeft);
}

// ---- Menus ---------------------------------------------------------------------------------------------------

short CTextPickerPane::PopUpAMenu(MenuRef menu, const Rect& box, short item)
{
    if (!menu)
        return 0;
    Rect inside = box;
    InsetRect(&inside, 1, 1);
    InvertRect(&inside);
    // Inverting the same rectangle twice restores it. Prepare comes first because InvertRect works
    // in whatever port is current once the menu has closed.
    ScopeGuard unhighlight([&] {
        Prepare(true);
        InvertRect(&inside);
    });
    // PopUpMenuSelect wants global coordinates and places the given item at this point, so the
    // current choice appears over the box.
    Point where { short(inside.top), short(inside.left) };
    LocalToGlobal(&where);
    SetMenuFont(menu, kLabelFont, kLabelSize, char(kMark));
    // A menu must be in the menu list to pop up; -1 puts it there without a title in the menu bar.
    // DeleteMenu takes it out again but does not dispose it, so it can be used next time.
    InsertMenu(menu, -1);
    const SInt32 chosen = PopUpMenuSelect(menu, where.v, where.h, item);
    DeleteMenu(GetMenuID(menu));
    // The high word is the menu's ID, 0 when nothing was chosen, and the low word the item:
    // 0x00800003 is item 3 of menu 128.
    return chosen >> 16 ? short(chosen & 0xFFFF) : 0;
}

// A box whose menu could not be loaded ignores clicks.
void CTextPickerPane::DoClick(Point hitPt, short, long)
{
    const Rect fontBox = FontBox(), styleBox = StyleBox(), sizeBox = SizeBox();
    if (PtInRect(hitPt, &fontBox) && itsFontMenu) {
        SetItemMark(itsFontMenu, itsFontItem, kMark);
        const short chosen = PopUpAMenu(itsFontMenu, FontBox(), itsFontItem);
        // Unmarked before itsFontItem changes, otherwise the old item would keep its mark.
        SetItemMark(itsFontMenu, itsFontItem, noMark);
        if (chosen > 0) {
            itsFontItem = chosen;
            Str255 name;
            GetMenuItemText(itsFontMenu, chosen, name);
            GetFNum(name, &itsFont);
            Changed(kFontChanged);
        }
        return;
    }
    if (PtInRect(hitPt, &styleBox) && itsStyleMenu) {
        SetStyleChecks();
        const short chosen = PopUpAMenu(itsStyleMenu, StyleBox(), kPlainItem);
        if (chosen == kShadowItem) {
            DropShadowDialog(kShadowDialog);
            Refresh();
        } else if (chosen > 0) {
            ItemToStyle(chosen);
            Changed(kStyleChanged);
        }
        return;
    }
    if (PtInRect(hitPt, &sizeBox) && itsSizeMenu) {
        CheckRealFonts();
        // Kept in a local because the choice can change itsSize, and the mark must come off the
        // same item it was put on.
        const short current = SizeToItem();
        SetItemMark(itsSizeMenu, current, kMark);
        const short chosen = PopUpAMenu(itsSizeMenu, SizeBox(), current);
        SetItemMark(itsSizeMenu, current, noMark);
        if (chosen <= 0)
            return;
        if (chosen == kOtherSizeItem)
            DoOtherFontSize();
        else if (ItemToSize(chosen))
            itsSize = ItemToSize(chosen);
        Changed(kSizeChanged);
    }
}

// ---- Dialogs -------------------------------------------------------------------------------------------------

void CTextPickerPane::DoDropDialog()
{
    DropShadowDialog(kShadowDialog);
}

void CTextPickerPane::DoOtherFontSize()
{
    // The supervisor need not be a module; if it is not, the dialog runs without a loader and
    // without raising a dialog count.
    CModule* module = dynamic_cast<CModule*>(GetSupervisor());
    std::optional<CPlugLoader> own;
    if (module)
        own.emplace(module);
    DialogRef dialog = GetNewDialog(kSizeDialog, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog)
        return;
    // Locals go in reverse order: the frame item first, then the dialog with ShownDialog, then the
    // loader. Keep this order when adding guards, as DisposeUserItem needs a dialog that still
    // exists.
    ShownDialog shown(dialog, module);
    SetFieldNumber(dialog, kSizeField, itsSize);
    SetEditFieldType(dialog, kSizeField, kFieldDigits);
    SelectDialogItemText(dialog, kSizeField, 0, kWholeText);
    SetUniversalUserItem(dialog, kSizeFrameItem, EditFieldDecorator);
    ScopeGuard frame([&] { DisposeUserItem(dialog, kSizeFrameItem); });
    shown.Show();
    for (;;) {
        const DialogItemIndex hit = shown.Next(nullptr);
        if (hit == kCancel)
            return;
        if (hit != kOK)
            continue;
        // A size the Font Manager cannot draw keeps the dialog open.
        const long size = FieldNumber(dialog, kSizeField);
        // Tested as a long before it is narrowed: 70000 cast to short would be 4464 and could pass
        // for a typed size.
        if (size >= 1 && size <= kLargestSize) {
            itsSize = short(size);
            return;
        }
        SysBeep(1);
        // The nearest allowed size is put in the field, 1 for a typed 0, and selected so that the
        // next key replaces it.
        SetFieldNumber(dialog, kSizeField, std::clamp<long>(size, 1, kLargestSize));
        SelectDialogItemText(dialog, kSizeField, 0, kWholeText);
    }
}

// True when OK was hit; false on cancel or when the dialog cannot be had. The sample pair starts
// at the real shadow and follows the typing, and only OK writes the real one.
bool CTextPickerPane::DropShadowDialog(short dialogID)
{
    CModule* module = dynamic_cast<CModule*>(GetSupervisor());
    std::optional<CPlugLoader> own;
    if (module)
        own.emplace(module);
    DialogRef dialog = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog)
        return false;
    ShownDialog shown(dialog, module);
    itsSampleH = itsShadowH;
    itsSampleV = itsShadowV;
    gShadowPane = this;
    ScopeGuard forget([] { gShadowPane = nullptr; });
    SetFieldNumber(dialog, kShadowHItem, itsShadowH);
    SetFieldNumber(dialog, kShadowVItem, itsShadowV);
    SetEditFieldType(dialog, kShadowHItem, kFieldDigits);
    SetEditFieldType(dialog, kShadowVItem, kFieldDigits);
    SelectDialogItemText(dialog, kShadowHItem, 0, kWholeText);
    SetUniversalUserItem(dialog, kSampleItem, ShadowSampleUserItem);
    SetUniversalUserItem(dialog, kShadowFrameItem, EditFieldDecorator);
    ScopeGuard items([&] {
        DisposeUserItem(dialog, kSampleItem);
        DisposeUserItem(dialog, kShadowFrameItem);
    });
    shown.Show();
    for (;;) {
        const DialogItemIndex hit = shown.Next(gDialogFilter);
        switch (hit) {
        case kShadowHItem:
        case kShadowVItem:
            // A hit in either field reads both again, since the sample needs the pair. The upper
            // limit comes before the cast: 40000 as a short would be -25536 and flip the shadow to
            // the other side.
            SetShadow(short(std::min<long>(FieldNumber(dialog, kShadowHItem), kLargestShadow)),
                short(std::min<long>(FieldNumber(dialog, kShadowVItem), kLargestShadow)), true);
            DrawDialogItem(dialog, kSampleItem);
            break;
        case kOK:
            SetShadow(short(std::min<long>(FieldNumber(dialog, kShadowHItem), kLargestShadow)),
                short(std::min<long>(FieldNumber(dialog, kShadowVItem), kLargestShadow)), false);
            return true;
        case kCancel:
            return false;
        default:
            break;
        }
    }
}

// The callback gets just the dialog and the item, so it finds the pane through gShadowPane and
// draws nothing when no shadow dialog is up.
void CTextPickerPane::ShadowSampleUserItem(DialogRef dialog, DialogItemIndex item)
{
    if (gShadowPane)
        gShadowPane->DrawShadowSample(DialogItemBox(dialog, item));
}

// Turns the sample text into a region, so the same shape can be painted twice: shifted for the
// shadow, then in place for the text. It uses the pane's font, size and style with the sample
// offsets, so the typed numbers show before they are accepted.
void CTextPickerPane::DrawShadowSample(const Rect& box) const
{
    if (EmptyRect(&box))
        return;
    PenState pen;
    GetPenState(&pen);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    ScopeGuard restore([&] {
        SetClip(savedClip);
        DisposeRgn(savedClip);
        SetPenState(&pen);
        RGBForeColor(&kBlack);
    });
    ClipRect(&box);
    toolbox::OwnedRegion text;
    try {
        Rect bounds = box;
        // The offscreen world starts at 0, 0; OffsetRgn below brings the region back. In a box
        // with its left edge at 20, text drawn from 4 ends up at 24.
        OffsetRect(&bounds, short(-box.left), short(-box.top));
        CGWorld bits(&bounds, 1, nullptr, 0);
        bits.Clear();
        {
            CGWLocker drawing(bits, true);
            TextFont(itsFont);
            TextSize(itsSize);
            TextFace(StyleParameter(itsStyle));
            TextMode(srcOr);
            MoveTo(4, short(bounds.bottom - 10));
            DrawString(kShadowSample);
        }
        CGWLocker lock(bits, false);
        BitMapToRegion(text.get(), bits.GetPortBits());
        OffsetRgn(text.get(), box.left, box.top);
    } catch (...) {
        // If the text cannot be made, the region is empty and the sample shows just its white
        // ground and frame.
        SetEmptyRgn(text.get());
    }
    toolbox::OwnedRegion shadow;
    CopyRgn(text.get(), shadow.get());
    OffsetRgn(shadow.get(), itsSampleH, itsSampleV);
    RGBBackColor(&kWhite);
    EraseRect(&box);
    RGBForeColor(&kBlack);
    // The shadow is painted first so that the red text lies over it where they overlap.
    PaintRgn(shadow.get());
    RGBForeColor(&kRed);
    PaintRgn(text.get());
    RGBForeColor(&kBlack);
    Rect frame = box;
    Frame3DRect(&frame, false);
    FrameRect(&box);
}
