/*
 * Shows sample line thicknesses with an "Other..." row below them and keeps the pen width and
 * height picked there. A press follows the mouse until release; a sample row then sets both sizes
 * to its own number, while the last row opens a dialog that takes width and height separately. The
 * highlighted row is stored beside the sizes, and Draw marks a sample from that row alone, not
 * from the sizes.
 */
#include "CLineSelectorPane.h"

#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"

#include <algorithm>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr Pattern kGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
constexpr short kRowHeight = 10;

} // namespace

CLineSelectorPane::CLineSelectorPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
}

void CLineSelectorPane::GetLineSizes(short* width, short* height) const
{
    *width = itsWidth;
    *height = itsHeight;
}

void CLineSelectorPane::SetLineSizes(short width, short height, short row)
{
    // The row is not compared with the sizes, so the caller must pass one that fits them, or
    // kOtherRow for a size without a sample.
    if (width < 0 || width > kLargestSize || height < 0 || height > kLargestSize || row < 0 || row > kOtherRow)
        return;
    itsWidth = width;
    itsHeight = height;
    itsRow = row;
    Refresh();
}

short CLineSelectorPane::RowAt(short v)
{
    // A v of 37 gives row 3. The clamp matters while dragging, when the mouse can be above the
    // pane or far below it.
    return std::clamp<short>(short(v / kRowHeight), 0, kOtherRow);
}

namespace {

enum : DialogItemIndex { kOK = 1, kCancel = 2, kWidthField = 3, kHeightField = 5 };

Handle ItemHandle(DialogRef dialog, DialogItemIndex item)
{
    DialogItemType type;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    return handle;
}

void SetField(DialogRef dialog, DialogItemIndex item, long value)
{
    Str255 text;
    NumToString(value, text);
    SetDialogItemText(ItemHandle(dialog, item), text);
}

long FieldValue(DialogRef dialog, DialogItemIndex item)
{
    Str255 text;
    GetDialogItemText(ItemHandle(dialog, item), text);
    long value = 0;
    StringToNum(text, &value);
    return value;
}

} // namespace

void CLineSelectorPane::DoLineSizeDialog()
{
    // The -1 places the dialog in front of all other windows.
    DialogRef dialog = GetNewDialog(kLineSizeDialog, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog)
        return;
    SetField(dialog, kWidthField, itsWidth);
    SetField(dialog, kHeightField, itsHeight);
    // The range 0 to 32767 selects the whole text, so typing replaces it.
    SelectDialogItemText(dialog, kWidthField, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    for (;;) {
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        if (hit == kCancel)
            break;
        if (hit != kOK)
            continue;
        // Kept as long until checked: 70000 cut down to a short would become 4464 and hide how
        // large the entry was.
        const long width = FieldValue(dialog, kWidthField);
        const long height = FieldValue(dialog, kHeightField);
        // Width is looked at first, so when both are too large the height is caught on the next
        // OK.
        const DialogItemIndex tooLarge
            = width > kLargestSize ? kWidthField : (height > kLargestSize ? kHeightField : 0);
        if (tooLarge) {
            SetField(dialog, tooLarge, kLargestSize);
            SelectDialogItemText(dialog, tooLarge, 0, 32767);
            DrawDialog(dialog);
            SysBeep(0);
            continue;
        }
        // A negative entry closes the dialog and keeps the old sizes and row.
        if (width >= 0 && height >= 0) {
            itsWidth = short(width);
            itsHeight = short(height);
            // Even a typed 3 by 3 counts as the other row, so no sample is marked.
            itsRow = kOtherRow;
        }
        break;
    }
    DisposeDialog(dialog);
    Refresh();
}

void CLineSelectorPane::DoClick(Point, short, long)
{
    if (itsRow == kOtherRow)
        itsRow = 0;
    // The body runs at least once, so a quick click still picks a row. Drawing only on a change of
    // row avoids flicker while the mouse rests.
    do {
        Point mouse;
        GetMouse(&mouse);
        const short row = RowAt(mouse.v);
        if (row != itsRow) {
            itsRow = row;
            Draw(nullptr);
        }
    } while (StillDown());
    if (itsRow < kSampleRows) {
        // The row number is the thickness: row 3 gives a 3 by 3 pen.
        itsWidth = itsHeight = itsRow;
        Refresh();
        return;
    }
    DoLineSizeDialog();
}

void CLineSelectorPane::Draw(const Rect*)
{
    RGBBackColor(&kWhite);
    RGBForeColor(&kBlack);
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    for (short r = 0; r < kSampleRows; ++r) {
        const short top = short(5 + kRowHeight * r);
        // Row 3 runs from 35 to 38. Row 0 would have no height, so it gets one pixel and is drawn
        // in grey to stand for no line.
        const Rect line { top, 12, short(top + std::max<short>(r, 1)), short(12 + width - 17) };
        if (r == 0)
            FillRect(&line, &kGrey);
        else
            PaintRect(&line);
        if (r == itsRow) {
            // The mark is a character of font 0, the system font, so font and size are set before
            // it is drawn.
            TextFont(0);
            TextSize(12);
            MoveTo(1, short(10 + kRowHeight * r));
            DrawChar(char(18));
        }
    }
    TextFont(3);
    TextSize(9);
    // Below the last sample, where RowAt answers kOtherRow.
    MoveTo(4, 74);
    // A Pascal string: the first byte is the length and must match the eight characters after it.
    static const unsigned char kOther[] = "\x08Other...";
    DrawString(kOther);
}
