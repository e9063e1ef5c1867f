/*
 * Draws a filter wheel's positions as rows and turns clicks in them into a chosen position, a
 * rename, another filter or a selection. DoClick finds the row and the part under the mouse, and
 * the part decides which method runs next. A chosen position is stored in itsCurrentItem and
 * broadcast; moving the wheel is left to whoever receives the broadcast. Cells count from 0 while
 * filters and itsCurrentItem count from 1, so code that crosses between them adds or takes away 1.
 * For copying, FilterInfoText describes the selected rows and CopyFilterInfoToClipboard puts that
 * text on the clipboard.
 */
#include "CFilterwheelArrayPane.h"

#include "FilterColours.h"
#include "FilterLists.h"
#include "FilterNameDialog.h"
#include "FilterRowGeometry.h"
#include "foundation/ColourConversions.h"
#include "foundation/CPtrArray.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/base/TextUtils.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CPaneBorder.h"
#include "views/CScrollPane.h"
#include "controls/CTableBorder.h"

#include <cmath>
#include <cstring>

extern CPtrArray<COpticalFilter>* gFilterList;

TCL_DEFINE_CLASS_INFO(CFilterwheelArrayPane)

using namespace filter_rows;

namespace {

// Horizontal layout of a row. In a full row FindHitPartInCell gives the number 0 to 15, the
// element 16 to 45 and the name everything from 51 on; a compact row has no number, so its element
// covers 0 to 29. kFullLeft and kCompactLeft place the drawn element instead.
enum : short { kNumberWidth = 16, kElementWidth = 30, kNameGap = 5, kFullLeft = 26, kCompactLeft = 4 };
// How far from the row's left a press stays alive in TrackFilter: 46 is the number and the element
// together (16 + 30), 30 is the element alone.
enum : short { kTrackWidth = 46, kCompactTrackWidth = 30 };
enum : short { kRowFont = 1, kRowSize = 9 };
// The lines of a filter's description on the clipboard.
enum : short {
    // These are indexes into the kInfoTexts list, so their values must follow the order of its
    // strings.
    kNameLine = 1, kTypeLine = 2, kWavelengthLine = 3, kTransmissionLine = 4, kPositionLine = 5, kDeviceLine = 6,
    kWordWavelength = 7, kWordNeutralDensity = 8, kWordKind1 = 9, kWordKind0 = 10
};
constexpr char kReturn = 13;
constexpr long kActiveBorder = 512, kInactiveBorder = 256;

void UseRowFont()
{
    TextFont(kRowFont);
    TextSize(kRowSize);
    TextFace(normal);
}

// 0 stands for a type without a word; FilterInfoText then writes the type line with its label
// alone.
short TypeWord(OpFilterType type)
{
    switch (type) {
    case kFilterKind0:
        return kWordKind0;
    case kFilterKind1:
        return kWordKind1;
    case kWavelengthFilter:
        return kWordWavelength;
    case kNeutralDensityFilter:
        return kWordNeutralDensity;
    default:
        return 0;
    }
}

// Tells the two types whose GetWavelength(0) is shown as a number, in nanometres for the one and
// per cent for the other.
bool MeasuresLight(OpFilterType type)
{
    return type == kWavelengthFilter || type == kNeutralDensityFilter;
}

} // namespace

CFilterwheelArrayPane::CFilterwheelArrayPane()
    : CArrayPane()
{
    SetCanBeGopher(false);
}

CFilterwheelArrayPane::CFilterwheelArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CArrayPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , itsClickSelects(false)
{
    SetCanBeGopher(false);
    // Inside a scroll pane this pane installs itself as the panorama to be scrolled; any other
    // enclosure is left as it is.
    if (auto* scroller = dynamic_cast<CScrollPane*>(enclosure))
        scroller->InstallPanorama(this);
}

void CFilterwheelArrayPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CArrayPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // The flag comes from the template, so it can be read only after the inherited call.
    itsCompact = GetDrawActiveBorder();
    SetCanBeGopher(false);
}

// Shows the focus on the border of the enclosing pane. Without the active-border flag or a
// CTableBorder there, the inherited behaviour stands. Otherwise CBureaucrat is called directly,
// past CArrayPane, and a refusal returns before the border is touched, so the border does not show
// a change of focus that did not happen.
Boolean CFilterwheelArrayPane::BecomeGopher(Boolean become)
{
    auto* enclosure = dynamic_cast<CPane*>(itsEnclosure);
    auto* border = enclosure ? dynamic_cast<CTableBorder*>(enclosure->GetBorder()) : nullptr;
    if (!GetDrawActiveBorder() || !border)
        return CArrayPane::BecomeGopher(become);
    if (!CBureaucrat::BecomeGopher(become))
        return false;
    enclosure->Prepare(true);
    border->SetBorderFlags(become ? kActiveBorder : kInactiveBorder);
    enclosure->RefreshBorder();
    return true;
}

COpticalFilter* CFilterwheelArrayPane::GetCellFilter(Point cell)
{
    auto* filters = static_cast<CPtrArray<COpticalFilter>*>(itsArray);
    // The list counts from 1, so row 2 gives item 3. Callers must expect null, also while no array
    // is set.
    if (!filters || cell.v < 0 || cell.v >= filters->GetNumItems())
        return nullptr;
    return filters->NthItem(cell.v + 1);
}

short CFilterwheelArrayPane::GetCurrentItem()
{
    return itsCurrentItem;
}

Rect CFilterwheelArrayPane::CellQDRect(Point cell)
{
    return CellDrawingRect(this, cell);
}

void CFilterwheelArrayPane::SetCurrentItem(short item)
{
    if (item < 1 || !itsArray || item > itsArray->GetNumItems() || item == itsCurrentItem)
        return;
    const short old = itsCurrentItem;
    // Stored before the redraw, because DrawCell compares the row with itsCurrentItem: the old row
    // then loses its selector and the new one gains it. A hidden pane keeps the new value for its
    // next drawing.
    itsCurrentItem = item;
    if (!ReallyVisible())
        return;
    Prepare(true);
    for (short row : { old, item }) {
        // The old item may lie past the end when the array has become shorter, so both rows are
        // checked.
        if (row >= 1 && row <= GetRowCount())
            DrawOneCell(Point { short(row - 1), 0 }, true);
    }
}

// Draws the row at once instead of waiting for an update. The column in cell is ignored, since
// rows are addressed through column 0.
void CFilterwheelArrayPane::RedrawCellNow(Point cell)
{
    if (!ReallyVisible() || cell.v < 0 || cell.v >= GetRowCount())
        return;
    Prepare(true);
    DrawOneCell(Point { cell.v, 0 }, true);
}

Rect CFilterwheelArrayPane::ElementRect(const Rect& row) const
{
    return ElementSquare(row, itsCompact ? kCompactLeft : kFullLeft);
}

short CFilterwheelArrayPane::FindHitPartInCell(LongRect* cellRect, LongPt* where)
{
    const LongRect& r = *cellRect;
    const long h = where->h, v = where->v;
    if (v < r.top || v >= r.bottom)
        return kNoPart;
    // In a compact row numberRight equals r.left, which leaves the number's range empty, so
    // kNumberPart cannot come from there.
    const long numberRight = r.left + (itsCompact ? 0 : kNumberWidth);
    if (h >= r.left && h < numberRight)
        return kNumberPart;
    const long elementRight = numberRight + kElementWidth;
    if (h >= numberRight && h < elementRight)
        return kElementPart;
    // With r.left 0 and r.right 200 the name spans 51 to 196 across and 2 to 14 below the top. It
    // is tested before the pop-up icon and so wins where the two overlap, in rows less than 29
    // high.
    if (!itsCompact && h >= elementRight + kNameGap && h < r.right - 3 && v >= r.top + 2 && v < r.top + 15)
        return kNamePart;
    if (!itsCompact && h >= r.right - 16 && h < r.right - 3 && v >= r.bottom - 14 && v < r.bottom - 4)
        return kPopUpPart;
    return kNoPart;
}

void CFilterwheelArrayPane::DoClick(Point hitPt, short modifiers, long when)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    LongRect aperture;
    GetAperture(&aperture);
    if (!PtInLongRect(&framePt, &aperture))
        return;
    Point cell;
    FindHitCell(&framePt, &cell);
    // A click below the last row goes on to CArrayPane only where clicks select; in a palette it
    // does nothing.
    if (cell.v < 0 || cell.v >= GetRowCount()) {
        if (itsClickSelects)
            CArrayPane::DoClick(hitPt, modifiers, when);
        return;
    }
    LongRect cellRect;
    GetCellRect(cell, &cellRect);
    const short part = FindHitPartInCell(&cellRect, &framePt);
    Rect row = CellQDRect(cell);
    // In a palette plain clicks move the wheel and never select; Shift or Command selects rows for copying.
    const bool selects = itsClickSelects || (modifiers & (shiftKey | cmdKey)) != 0;
    switch (part) {
    case kNamePart:
        if (gClicks == 2 && !itsCompact) {
            DoSetName(cell, &row);
            // Clearing the count keeps the next press from being taken as part of the same double
            // click.
            gClicks = 0;
        } else if (selects) {
            CArrayPane::DoClick(hitPt, modifiers, when);
        }
        break;
    case kPopUpPart:
        DoFilterPopUpMenu(cell);
        gClicks = 0;
        break;
    case kElementPart:
    case kNumberPart:
        // In a compact pane the element is just another part of the row to select by, as no
        // position can be chosen there.
        if (part == kElementPart && itsCompact) {
            if (selects)
                CArrayPane::DoClick(hitPt, modifiers, when);
            break;
        }
        // Runs for a row without a filter too; DrawFilterElement accepts null and draws the blank
        // element.
        if (TrackFilter(GetCellFilter(cell), &row, hitPt)) {
            SetCurrentItem(short(cell.v + 1));
            short chosen = itsCurrentItem;
            // Sent also when the current position is clicked again, although SetCurrentItem
            // ignores that. Receivers get the address of a local copy, so they must read the
            // position during the broadcast.
            BroadcastChange(kPositionChosen, &chosen);
        }
        gClicks = 0;
        break;
    default:
        if (selects)
            CArrayPane::DoClick(hitPt, modifiers, when);
        break;
    }
}

Boolean CFilterwheelArrayPane::TrackFilter(COpticalFilter* filter, Rect* rect, Point)
{
    Rect sensitive = *rect;
    InsetRect(&sensitive, 1, 1);
    sensitive.right = short(sensitive.left + (itsCompact ? kCompactTrackWidth : kTrackWidth));
    Rect element = ElementRect(*rect);
    Prepare(true);
    // Tracking starts as inside, because the press that led here hit the element or the number.
    bool inside = true;
    DrawFilterElement(filter, &element, true, false);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        const bool now = PtInRect(mouse, &sensitive);
        // Redraws only when the mouse crosses the edge, so a held button does not make the element
        // flicker.
        if (now != inside) {
            inside = now;
            Prepare(true);
            DrawFilterElement(filter, &element, inside, false);
        }
    }
    // Where the release happened, read while it is still queued.
    Point mouse;
    GetMouse(&mouse);
    inside = PtInRect(mouse, &sensitive);
    // Takes the mouse-up out of the event queue, so it has to come after the position has been
    // read.
    WaitMouseUp();
    Prepare(true);
    DrawFilterElement(filter, &element, false, false);
    return inside;
}

void CFilterwheelArrayPane::DrawFilterElement(COpticalFilter* filter, Rect* rect, unsigned char hilite, unsigned char)
{
    using namespace filter_colours;
    Rect oval = *rect;
    const OpFilterType type = filter ? filter->GetType() : kFilterKind0;
    PenNormal();
    // A missing filter and the two kinds without a measured value share one look: a grey frame
    // with a bar across it.
    if (!filter || type == kFilterKind0 || type == kFilterKind1) {
        RGBForeColor(hilite ? &kVeryLightGrey : &kWhite);
        PaintOval(&oval);
        RGBForeColor(&kLightGrey);
        PenSize(2, 3);
        // The pen hangs below and to the right of its point, so the bar starts one pixel higher:
        // an oval from 10 to 40 gives 24, and the bar covers 24 to 26. For the same reason the
        // line ends 7 short of the right edge; the pen's width of 2 leaves 5 free on both sides.
        const short middle = short((oval.top + oval.bottom) / 2 - 1);
        MoveTo(short(oval.left + 5), middle);
        LineTo(short(oval.right - 7), middle);
        PenNormal();
        RGBForeColor(&kLightGrey);
    } else {
        RGBForeColor(&kBlack);
    }
    FrameOval(&oval);
    InsetRect(&oval, 1, 1);
    if (filter && MeasuresLight(type)) {
        if (!filter->HasColour()) {
            const float wavelength = filter->GetWavelength(0);
            // NaN fails the comparison, so it is asked for separately and counts as visible. 380
            // is still visible, 379 is ultraviolet.
            const bool visible = std::isnan(wavelength) || wavelength >= float(kUltravioletBelow);
            RGBForeColor(visible ? &kVeryDarkBrown : &kNewMidnightBlue);
            PaintOval(&oval);
            const short icon = short(ResBase() + (visible ? kFilterIconOffset : kUltravioletIconOffset));
            PlotColourIconCentred(icon, oval, hilite);
        } else {
            RGBColor colour;
            filter->GetColour(&colour);
            // Halving the three components darkens the element while it is pressed; the rim below
            // is worked out from this colour and darkens with it.
            if (hilite) {
                colour.red /= 2;
                colour.green /= 2;
                colour.blue /= 2;
            }
            RGBForeColor(&colour);
            PaintOval(&oval);
            HSVColor hsv;
            FastRGB2HSV(&colour, &hsv);
            // The rim is a quarter of the full range darker than the fill. Without the test a
            // value of 10000 would wrap round to 59152 and give a bright rim.
            hsv.value = hsv.value > 16384 ? UInt16(hsv.value - 16384) : UInt16(0);
            RGBColor darker;
            FastHSV2RGB(&hsv, &darker);
            RGBForeColor(&darker);
            Rect inner = oval;
            InsetRect(&inner, 1, 1);
            FrameOval(&inner);
        }
    }
    // TrackFilter calls this without a SavedDrawing, so the foreground colour must be left black
    // here.
    RGBForeColor(&kBlack);
}

void CFilterwheelArrayPane::DrawRowNumber(short number, const Rect& element)
{
    FontInfo info;
    // Set before measuring, because the widths and the ascent depend on the face, and taken back
    // at the end, because DrawFilterText draws next with the same font settings.
    TextFace(bold);
    GetFontInfo(&info);
    Str255 digits;
    NumToString(number, digits);
    const short width = StringWidth(digits), blank = CharWidth(' ');
    // Right-aligned against the element, so that 9 and 10 end at the same place.
    MoveTo(short(element.left - width - blank + 2), short(element.top + info.ascent + 4));
    DrawString(digits);
    TextFace(normal);
}

void CFilterwheelArrayPane::DrawFilterText(COpticalFilter* filter, const Rect& row, const Rect& element)
{
    FontInfo info;
    GetFontInfo(&info);
    Str255 name;
    filter->GetName(name);
    const short left = short(element.right + 10);
    MoveTo(left, short(element.top + info.ascent - 2));
    // Keeps 3 pixels free at the row's right: with the element ending at 46 and the row at 200,
    // the text starts at 56 and may be 141 wide.
    DrawTruncated(name, short(row.right - 3 - left));
    const OpFilterType type = filter->GetType();
    if (!MeasuresLight(type))
        return;
    CBetterString value(double(filter->GetWavelength(0)), CBetterString::kFixedFormat, 1);
    value += type == kWavelengthFilter ? " nm" : " %";
    Str255 text;
    value.GetPStr(text);
    MoveTo(left, element.bottom);
    DrawTruncated(text, short(row.right - 3 - left));
}

void CFilterwheelArrayPane::DrawCell(Point cell, const Rect* rect)
{
    SavedDrawing saved;
    const Rect row = *rect;
    // Everything after this draws over a blank row, so the selector of a row that is no longer
    // current disappears here.
    EraseRect(&row);
    Rect element = ElementRect(row);
    COpticalFilter* filter = GetCellFilter(cell);
    DrawFilterElement(filter, &element, false, false);
    RGBForeColor(&filter_colours::kLightGrey);
    MoveTo(row.left, short(row.bottom - 1));
    LineTo(short(row.right - 1), short(row.bottom - 1));
    RGBForeColor(&filter_colours::kBlack);
    UseRowFont();
    if (!itsCompact) {
        DrawRowNumber(short(cell.v + 1), element);
        DrawSmallIcon(kSmallIconList, kPopUpIcon, PopUpIconRect(row));
    }
    if (filter)
        DrawFilterText(filter, row, element);
    if (!itsCompact && cell.v + 1 == itsCurrentItem) {
        Rect r = row;
        DrawSelector(cell, &r, true);
    }
}

void CFilterwheelArrayPane::Hilite(const Rect* cells, Boolean on)
{
    CArrayPane::Hilite(cells, on);
    if (IsPrinting())
        return;
    // Inverting the element's inside once more gives it back its own colours.
    for (short row = cells->top; row < cells->bottom; ++row) {
        const Point cell { row, 0 };
        if (!GetCellFilter(cell))
            continue;
        // DrawFilterElement paints inside a frame one pixel wide, so the same inset applies here
        // and the frame stays inverted with the row.
        Rect inside = ElementRect(CellQDRect(cell));
        InsetRect(&inside, 1, 1);
        InvertOval(&inside);
    }
}

void CFilterwheelArrayPane::DrawSelector(Point cell, Rect* rect, unsigned char on)
{
    if (!ReallyVisible())
        return;
    if (on) {
        PlotColourIcon(kSelectorIcon, short(rect->left + 1), short(rect->top + 7));
        return;
    }
    // The fields of a Rect run top, left, bottom, right: this is a strip 15 wide that spares the
    // top and bottom pixel lines of the row.
    Rect strip { short(rect->top + 1), rect->left, short(rect->bottom - 1), short(rect->left + 15) };
    EraseRect(&strip);
    // Erasing also wiped out the selection's inversion in the strip, so a selected row gets it
    // back.
    if (IsSelected(Point { cell.v, 0 }))
        InvertRect(&strip);
}

void CFilterwheelArrayPane::DoSetName(Point cell, Rect* rect)
{
    COpticalFilter* filter = GetCellFilter(cell);
    if (!filter)
        return;
    Str255 name;
    filter->GetName(name);
    SetNamePrompt(kFilterNamePrompt);
    // The dialog edits the buffer in place, and the filter takes the text only when the dialog
    // returns true.
    if (SetNameDialog(name, rect))
        filter->SetName(name);
    RefreshCell(cell);
}

Boolean CFilterwheelArrayPane::SetNameDialog(unsigned char* text, Rect* rect)
{
    return RunSetNameDialog(this, text, rect);
}

void CFilterwheelArrayPane::LocateDialog(DialogRef dialog, Rect* rect)
{
    LocateNameDialog(this, dialog, rect);
}

void CFilterwheelArrayPane::DoFilterPopUpMenu(Point cell)
{
    MenuRef menu = GetMenu(short(ResBase() + kMenuOffset));
    if (!menu || !gFilterList)
        return;
    const short menuID = GetMenuID(menu);
    // The menu must leave the menu list before it is disposed of, or the list would keep a dead
    // handle. DeleteMenu takes the ID, which is why that was read beforehand.
    ScopeGuard dispose([&] {
        DeleteMenu(menuID);
        DisposeMenu(menu);
    });
    BuildFilterMenu(gFilterList, menu);
    // -1 puts the menu among the pop-up and submenus, not in the menu bar.
    InsertMenu(menu, -1);
    Prepare(true);
    const short chosen = PopUpBelowIcon(menu, PopUpIconRect(CellQDRect(cell)));
    COpticalFilter* filter = GetCellFilter(cell);
    // The chosen item number is used as a place in gFilterList; a result below 1 means that
    // nothing was chosen, and the row stays as it is.
    if (chosen < 1 || chosen > gFilterList->GetNumItems() || !filter)
        return;
    // The row keeps its own filter object, which takes over the chosen one's contents; the pointer
    // in the pane's array does not change.
    filter->Clone(gFilterList->NthItem(chosen));
    RefreshCell(cell);
}

CBetterString CFilterwheelArrayPane::FilterInfoText(const unsigned char* deviceName)
{
    CBetterString text;
    Point cell { 0, 0 };
    // Tries row 0 itself, then asks for the next selected row. The loop starts at the row found
    // and tests every later one, so a selection with gaps works too.
    if (!GetSelect(false, &cell) && !GetSelect(true, &cell))
        return text;
    for (; cell.v < GetRowCount(); ++cell.v) {
        COpticalFilter* filter = GetCellFilter(cell);
        if (!filter || !IsSelected(cell))
            continue;
        CBetterString name;
        filter->GetName(&name);
        const OpFilterType type = filter->GetType();
        text += ListText(kInfoTexts, kNameLine);
        text += name;
        text += kReturn;
        text += ListText(kInfoTexts, kTypeLine);
        if (const short word = TypeWord(type))
            text += ListText(kInfoTexts, word);
        text += kReturn;
        if (MeasuresLight(type)) {
            text += ListText(kInfoTexts, type == kWavelengthFilter ? kWavelengthLine : kTransmissionLine);
            text += CBetterString(double(filter->GetWavelength(0)), CBetterString::kGeneralFormat, 0);
            text += type == kWavelengthFilter ? " nm" : " %";
            text += kReturn;
        }
        text += ListText(kInfoTexts, kPositionLine);
        text += long(cell.v + 1);
        text += kReturn;
        text += ListText(kInfoTexts, kDeviceLine);
        text += deviceName;
        text += kReturn;
        // The second return leaves a blank line after each filter's description.
        text += kReturn;
    }
    return text;
}

void CFilterwheelArrayPane::CopyFilterInfoToClipboard(unsigned char* deviceName)
{
    const CBetterString text = FilterInfoText(deviceName);
    if (text.View().empty() || !gClipboard)
        return;
    const std::string_view bytes = text.View();
    Handle data = NewHandle(Size(bytes.size()));
    FailIfNull(data);
    // The handle stays with this method and is disposed of on return as well as when a later call
    // fails.
    ScopeGuard dispose([&] { DisposeHandle(data); });
    // The block is relocatable, but copying into it moves no memory, so it need not be locked.
    std::memcpy(*data, bytes.data(), bytes.size());
    // The old contents go only once the new text is ready, so a failed allocation leaves the
    // clipboard as it was.
    gClipboard->EmptyScrap();
    gClipboard->PutData('TEXT', data);
}
