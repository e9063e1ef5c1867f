/*
 * Shows the readings for the pixel under the mouse as rows of text and marks its entry in a map of
 * the colour table. Draw rebuilds the whole pane and ends in UpdateInfo with force set; the
 * palette's UpdateMouse calls UpdateInfo alone, which then rewrites a colour component only when
 * it differs from the one kept in last. The index comes from the palette, so GetMouseColour has to
 * run before UpdateInfo for colour and index to describe the same pixel. Texts, last values and
 * the outline are kept up to date while the pane is hidden; only the drawing depends on
 * ReallyVisible.
 */
#include "CColourInfoPane.h"

#include "CPixPIModule.h"
#include "CPixPIPalette.h"

#include "controls/MUtils.h"
#include "foundation/CBetterString.h"
#include "foundation/ColourConversions.h"
#include "image/CDensityCalibration.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <cstdio>

namespace {

enum : short { kGeneva = 3, kTextSize = 9, kSourceOr = 1, kSourceCopy = 0 };
// DrawLabels adds 0 to 2 to the hue and red entries, so each of them needs its three strings in a
// row in the list.
enum : short { kHueLabel = 1, kRedLabel = 4, kIndexLabel = 8, kUncalibratedLabel = 9 };
enum : short { kLabelLeft = 5, kFirstLabelLine = 18, kLineStep = 12, kFourthLine = 66, kLabelMargin = 80 };
enum : short { kLowerLine = 100, kUpperLine = 50, kMapPicture = 8170, kPanesLeft = 100 };
// Rect members run top, left, bottom, right and Point members v, h, so the map starts 106 down and
// 5 across.
constexpr Rect kFirstValueBox { 8, 60, 22, 99 };
constexpr Rect kMapArea { 104, 4, 186, 166 };
constexpr Point kMapOrigin { 106, 5 };
constexpr Pattern kGreyPattern { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
constexpr unsigned char kDegreeSign = 0xA1;
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr short kRightJustified = -1;

UInt16 HighByte(UInt16 v)
{
    return UInt16(v >> 8);
}

} // namespace

CColourInfoPane::CColourInfoPane(
    CView* enclosure, CPixPIPalette* aPalette, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, aPalette, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , palette(aPalette)
{
    SetWantsClicks(true);
}

std::string CColourInfoPane::ValueText(double value, short mode, long maximum, bool degreeSuffix)
{
    char text[32];
    // The %g format keeps six significant digits: whole values up to 65535 print in full, while a
    // calibrated 1234.5678 prints as 1234.57.
    if (mode == kNumberMode || mode == kIndexMode || mode == kCalibratedMode) {
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    if (mode == kHexMode) {
        // Only the low 16 bits are shown, padded to four digits: 255 becomes $00FF.
        std::snprintf(text, sizeof text, "$%04X", unsigned(long(value) & 0xFFFF));
        return text;
    }
    // The cast truncates: 128 of 255 is 50.19 and shows as 50. A maximum of zero or less gives 0
    // and avoids the division.
    std::snprintf(text, sizeof text, "%ld", maximum > 0 ? long(value * 100.0 / double(maximum)) : 0L);
    std::string shownText = text;
    shownText += degreeSuffix ? char(kDegreeSign) : '%';
    return shownText;
}

// Sixteen cells to a row, 10 apart across and 5 apart down. Index 37 of 256 falls in column 5 of
// row 2, so its cell runs from 116 to 120 down and from 55 to 64 across. The arithmetic has to
// match the loop in DrawCPalette, or the outline would miss the painted cell.
Rect CColourInfoPane::CellOf(long index, long tableSize)
{
    const short side = short(tableSize < 32 ? 9 : 4);
    const short h = short((index % 16) * 10 + kMapOrigin.h), v = short((index / 16) * 5 + kMapOrigin.v);
    return Rect { v, h, short(v + side), short(h + 9) };
}

void CColourInfoPane::SetDisplayMode(short mode)
{
    if (mode == displayMode)
        return;
    displayMode = mode;
    // The same colour now needs other labels and texts, which UpdateInfo would skip as unchanged;
    // Draw gets them written by passing force.
    Refresh();
}

bool CColourInfoPane::IndexItemsEnabled() const
{
    return palette->GetMouseIndex() != CPixPIPalette::kNoIndex;
}

void CColourInfoPane::DrawNumStr(double value, Rect* box, bool degreeSuffix, short justification, size_t row)
{
    // Recorded before the visibility test, so ShownText also answers for a hidden pane.
    shown[row] = ValueText(value, displayMode, maxPixelValue, degreeSuffix);
    if (!ReallyVisible())
        return;
    TextMode(kSourceCopy);
    // The box is cleared first because a shorter text would leave the ends of a longer one
    // standing.
    EraseRect(box);
    MUtils::DrawThemeText(CBetterString(shown[row].c_str()), CRect(*box), justification, kThemeCurrentPortFont,
        kThemeStateActive, false, false);
}

void CColourInfoPane::DrawLabels()
{
    const short list = palette->Module()->GetResBase();
    for (short n = 0; n < 3; ++n) {
        MoveTo(kLabelLeft, short(kFirstLabelLine + n * kLineStep));
        DrawIndString(list, short(kHueLabel + n), false);
    }
    // In calibrated mode the fourth line stays empty here, since its label is the calibration's
    // unit, which DrawCalibrated writes along with the value.
    if (displayMode == kIndexMode) {
        MoveTo(kLabelLeft, kFourthLine);
        DrawIndString(list, kIndexLabel, false);
    } else if (displayMode != kCalibratedMode) {
        for (short n = 0; n < 3; ++n) {
            MoveTo(kLabelLeft, short(kFourthLine + n * kLineStep));
            DrawIndString(list, short(kRedLabel + n), false);
        }
    }
}

void CColourInfoPane::Draw(const Rect*)
{
    if (!ReallyVisible())
        return;
    CPlugLoader own(palette->Module());
    Rect frame { 0, 0, height, width };
    CPaneBuffer buffer(this, &frame);
    CDrawingEnvironment environment;
    RGBColor background;
    GetBackColor(&background);
    // Taken over before DrawCPalette, which chooses between picture and table by this depth.
    pixelDepth = palette->GetPixDepth();
    RGBForeColor(&kBlack);
    TextFont(kGeneva);
    TextSize(kTextSize);
    TextFace(0);
    TextMode(kSourceOr);
    EraseRect(&frame);
    DrawLabels();
    PenPat(&kGreyPattern);
    PenMode(patCopy);
    PenSize(1, 1);
    MoveTo(3, kLowerLine);
    Line(short(width - 8), 0);
    // The upper line stops short of the magnifier in a wide palette.
    MoveTo(3, kUpperLine);
    Line(short(std::min(width - kLabelMargin, kPanesLeft - 8)), 0);
    // PaintRect and FrameRect use the pen's pattern and mode, so the grey pattern must be gone
    // before the map and the outline are drawn.
    PenNormal();
    DrawCPalette();
    RGBColor colour;
    palette->GetMouseColour(&colour, false);
    // Text in copy mode fills behind its letters with the back colour, so the one read at the
    // start is set again before the values are written.
    RGBBackColor(&background);
    RGBForeColor(&kBlack);
    UpdateInfo(&colour, true);
}

void CColourInfoPane::DrawCalibrated(long index, Rect* box)
{
    CDrawingEnvironment saved;
    FontInfo font;
    // The label box is built around the baseline from the current font's ascent and descent, so
    // the font must be set before this call, as UpdateInfo does.
    GetFontInfo(&font);
    Rect label { short(kFourthLine - font.ascent), kLabelLeft, short(kFourthLine + font.descent),
        short(width - kLabelMargin) };
    const bool visible = ReallyVisible();
    if (visible) {
        EraseRect(&label);
        // This pen position serves the DrawIndString of the uncalibrated case further down; the
        // calibrated case draws into boxes instead.
        MoveTo(kLabelLeft, kFourthLine);
        TextMode(kSourceCopy);
    }
    CLayer* layer = palette->GetLayer();
    CDensityCalibration* calibration = layer ? layer->GetDensityCalibration() : nullptr;
    if (calibration && calibration->IsCalibrated()) {
        const double mapped = calibration->GetMappedValueFor(double(index));
        CBetterString units = calibration->GetOutputUnits();
        units += ":";
        shownLabel = std::string(units.View());
        if (visible) {
            const CBetterString cut = MUtils::GetTruncatedThemeText(
                units, short(width - kLabelMargin), 0, kThemeCurrentPortFont, kThemeStateActive);
            MUtils::DrawThemeText(cut, CRect(label), 0, kThemeCurrentPortFont, kThemeStateActive, false, false);
        }
        // The mapped value gets a line of its own, 14 pixels under the unit, and is kept as row 4;
        // the raw index of the uncalibrated case is row 3, beside its label.
        Rect below = label;
        OffsetRect(&below, 0, 14);
        shown[4] = ValueText(mapped, kNumberMode, maxPixelValue, false);
        if (visible) {
            EraseRect(&below);
            MUtils::DrawThemeText(CBetterString(shown[4].c_str()), CRect(below), 1, kThemeCurrentPortFont,
                kThemeStateActive, false, false);
        }
        return;
    }
    shownLabel = CBetterString(palette->Module()->GetResBase(), kUncalibratedLabel).View();
    if (visible)
        DrawIndString(palette->Module()->GetResBase(), kUncalibratedLabel, false);
    DrawNumStr(double(index), box, false, kRightJustified, 3);
}

void CColourInfoPane::UpdateInfo(const RGBColor* colour, bool force)
{
    const bool visible = ReallyVisible();
    if (visible)
        Prepare(true);
    // QuickDraw components have 16 bits. With a maximum of 255 or less their high byte is shown,
    // so 0x80FF reads 128; above that the full value is used, as for a 12-bit layer with a maximum
    // of 4095.
    const bool bytes = maxPixelValue <= 255;
    const UInt16 rgb[3] = { bytes ? HighByte(colour->red) : colour->red,
        bytes ? HighByte(colour->green) : colour->green, bytes ? HighByte(colour->blue) : colour->blue };
    RGBColor widened = *colour;
    if (bytes) {
        for (UInt16* c : { &widened.red, &widened.green, &widened.blue })
            *c = UInt16(*c | (*c << 8));
    }
    HSVColor hsv;
    FastRGB2HSV(&widened, &hsv);
    if (bytes) {
        hsv.hue = HighByte(hsv.hue);
        hsv.saturation = HighByte(hsv.saturation);
        hsv.value = HighByte(hsv.value);
    }
    if (visible) {
        TextFont(kGeneva);
        TextSize(kTextSize);
        TextFace(0);
        TextMode(kSourceCopy);
    }
    Rect box = kFirstValueBox;
    const UInt16 values[3] = { hsv.hue, hsv.saturation, hsv.value };
    for (size_t row = 0; row < 3; ++row) {
        // Without force, unchanged rows are left alone, which saves drawing on each mouse move.
        if (force || values[row] != last[row])
            DrawNumStr(values[row], &box, row == 0, kRightJustified, row);
        OffsetRect(&box, 0, kLineStep);
    }
    // Skips the blank line between the groups: the box top goes from 8 to 56, level with the label
    // baseline at 66.
    OffsetRect(&box, 0, kLineStep);
    const long index = palette->GetMouseIndex();
    if (displayMode == kIndexMode) {
        shown[3].clear();
        if (index != CPixPIPalette::kNoIndex)
            DrawNumStr(index, &box, false, kRightJustified, 3);
    } else if (displayMode == kCalibratedMode) {
        if (index != CPixPIPalette::kNoIndex)
            DrawCalibrated(index, &box);
    } else {
        for (size_t row = 3; row < kRows; ++row) {
            if (force || rgb[row - 3] != last[row])
                DrawNumStr(rgb[row - 3], &box, false, kRightJustified, row);
            OffsetRect(&box, 0, kLineStep);
        }
    }
    // Red, green and blue are stored in index and calibrated mode too, although their rows are not
    // shown there. Returning to a mode that shows them therefore relies on the forced update from
    // Draw.
    last = { hsv.hue, hsv.saturation, hsv.value, rgb[0], rgb[1], rgb[2] };
    HilitePaletteEntry();
}

void CColourInfoPane::DrawCPalette()
{
    if (pixelDepth > 15) {
        if (PicHandle picture = GetPicture(kMapPicture)) {
            Rect at;
            QDGetPictureBounds(picture, &at);
            // Moves the picture's own frame to the top left of the map area without changing its
            // size.
            OffsetRect(&at, short(kMapArea.left - at.left), short(kMapArea.top - at.top));
            DrawPicture(picture, &at);
            ReleaseResource(reinterpret_cast<Handle>(picture));
        }
        return;
    }
    CTabHandle table = palette->GetColourTable();
    if (!table)
        return;
    EraseRect(&kMapArea);
    // A colour table's ctSize is the number of its last entry, not a count, hence the inclusive
    // loop below and the + 1 elsewhere.
    const long n = (**table).ctSize;
    const bool deep = palette->IsDeep();
    long rows = (n + 1) / 16;
    const short cellHeight = short(rows < 2 ? 9 : 4);
    if (rows < 2)
        rows = 1;
    // Cells of a deep layer fill the whole 10-pixel pitch and take one more pixel in height, so
    // with 256 entries they join into an unbroken ramp; other tables keep a gap.
    const short cellWidth = short(deep ? 10 : 9), shownHeight = short(deep ? cellHeight + 1 : cellHeight);
    for (long entry = 0; entry <= n; ++entry) {
        const short h = short((entry % 16) * 10 + kMapOrigin.h), v = short((entry / 16) * 5 + kMapOrigin.v);
        const Rect cell { v, h, short(v + shownHeight), short(h + cellWidth) };
        RGBForeColor(&(**table).ctTable[entry].rgb);
        PaintRect(&cell);
    }
    RGBForeColor(&kBlack);
    // The painting has wiped out the old outline. An empty one makes HilitePaletteEntry draw again
    // even if the index is the same, and framing it draws nothing.
    outline = Rect {};
}

void CColourInfoPane::HilitePaletteEntry()
{
    const long index = palette->GetMouseIndex();
    CTabHandle table = palette->GetColourTable();
    // A deep layer's index is a stored value of up to 65535, not a table entry, and its map has no
    // gaps for a frame.
    if (index == CPixPIPalette::kNoIndex || !table || palette->IsDeep())
        return;
    Rect cell = CellOf(index, (**table).ctSize + 1);
    // Grows the cell by one pixel on each side so that the frame lies in the gaps. Drawing the old
    // frame in the background colour then removes it without touching the neighbouring cells.
    InsetRect(&cell, -1, -1);
    if (EqualRect(&cell, &outline))
        return;
    if (ReallyVisible()) {
        RGBColor background;
        GetBackColor(&background);
        RGBForeColor(&background);
        FrameRect(&outline);
        RGBForeColor(&kBlack);
        FrameRect(&cell);
    }
    outline = cell;
}

void CColourInfoPane::DoClick(Point hitPt, short, long)
{
    if (hitPt.v > kLowerLine - 1)
        return;
    CPlugLoader own(palette->Module());
    const short id = palette->Module()->GetResBase();
    MenuRef menu = GetMenu(id);
    if (!menu)
        return;
    // PopUpMenuSelect needs the menu in the menu list; -1 inserts it there without adding it to
    // the menu bar.
    InsertMenu(menu, -1);
    CheckMenuItem(menu, displayMode, true);
    if (!IndexItemsEnabled()) {
        DisableMenuItem(menu, kIndexMode);
        DisableMenuItem(menu, kCalibratedMode);
    }
    // Members are v, then h: the menu opens near the click's height but at a fixed 10 pixels from
    // the left.
    Point where { short(hitPt.v - 8), 10 };
    LocalToGlobal(&where);
    // The display mode doubles as the item number, so the current mode's item opens at the given
    // place. The low word of the result is the item chosen, and 0 means that nothing was.
    const SInt32 chosen = PopUpMenuSelect(menu, where.v, where.h, displayMode);
    const short item = short(chosen & 0xFFFF);
    if (chosen != 0 && item != displayMode)
        SetDisplayMode(item);
    // Taken out of the list before it is disposed, so that the list does not keep a dead menu.
    DeleteMenu(GetMenuID(menu));
    DisposeMenu(menu);
}
