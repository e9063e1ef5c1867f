/*
 * Shows a list of measures as rows under a strip of sortable headings, and lets them be renamed,
 * sorted, deleted and written out as text. The definitions decide the columns, the list supplies
 * the values, and ProviderChanged turns notices from both, from the layers, the headings and the
 * name editor into layout, sorting or redrawing. The list works out one row at a time and
 * calculatedRow remembers which, so code that changes values or row order resets it to -1. Sorting
 * and deleting first cancel the dependency on the list, then call SetArray and rebuild the
 * selection. Rows and columns count from 0, but NthItem, GetColInfo and heading IDs count from 1.
 */
#include "CMeasureTable.h"

#include "CColDefList.h"
#include "CColInfo.h"
#include "CDelMeasureTask.h"
#include "CMeasureDirector.h"
#include "CMeasureList.h"
#include "CMeasureOverlay.h"
#include "CMeasurements.h"
#include "CSortHeadingPane.h"

#include "shared/entry/TextFileChoice.h"

#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "foundation/CException.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "foundation/TextFileLines.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/FileItems.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CNavSession.h"
#include "views/CPanorama.h"
#include "views/CWindow.h"

#include "controls/CPopupEditText.h"
#include "foundation/CVariable.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Appearance.h"
#include "views/CPaneBorder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kRowHeight = 16;
constexpr short kColumnWidth = 60;
constexpr short kHeadingHeight = 12;
constexpr short kUndoNames = 4; // the undo names' string list, from the resource base
constexpr short kSaveDialogTitle = 2; // item of the module's string list
constexpr char kLineEnd = '\r';
// Raised by Delimiter when the custom delimiter is empty, because CleanCell cannot work with one.
constexpr short kEmptyDelimiter = paramErr;
constexpr short kCellFont = 3, kCellFontSize = 9;
constexpr short kTextLeft = 5; // pixels from the cell's left edge
constexpr short kSwatchGap = 2;
constexpr short kCurrentBorderPen = 2;
constexpr short kNameEditorLineWidth = 4096;
// The reason the name editor gives when an edit ends; the info that comes with it is the new text.
constexpr long kNameEdited = 'PETc';
// Where the name editor is parked between edits, hidden as well, since it is kept for the next
// one.
const LongRect kOutOfSight { -1000, -1000, -999, -999 };

} // namespace

// The heading strip is required: UpdateHeadingPanes fails with memFullErr without one. The columns
// must be laid out before the headings are made, as the headings take their widths and visibility
// from them.
CMeasureTable::CMeasureTable(CView* enclosure, CMeasureDirector* supervisor, CBenchMainDocument* imageDocument,
    CPanorama* headingStrip, CMeasureList* measures, CColDefList* columnDefinitions)
    : CBetterArrayPane(enclosure, supervisor, 100, 100, 0, 0, sizELASTIC, sizELASTIC)
    , director(supervisor)
    , document(imageDocument)
    , headings(headingStrip)
    , list(measures)
    , definitions(columnDefinitions)
{
    FitToEnclosure(true, true);
    SetDefaults(kColumnWidth, kRowHeight);
    SetColDragArea(3);
    if (gMeasurements)
        DependUpon(gMeasurements);
    DependUpon(definitions);
    // Rows show their layer's name and values: they follow its renaming and removal.
    if (document && document->GetLayerManager()) {
        layerManager = document->GetLayerManager();
        DependUpon(layerManager);
    }
    SetArray(list, false);
    InitTableColumns();
    UpdateHeadingPanes();
}

CMeasureTable::~CMeasureTable()
{
    // The overlay depends on this table, so it is deleted while the table is still whole.
    overlay.reset();
}

void CMeasureTable::SetOverlay(CMeasureOverlay* newOverlay)
{
    overlay.reset(newOverlay);
}

void CMeasureTable::DoClick(Point hitPt, short modifiers, long when)
{
    // The guard clears the flag even when the base class's handling of the click throws; otherwise
    // IsClicking would stay true.
    clicking = true;
    ScopeGuard done([this] { clicking = false; });
    CBetterArrayPane::DoClick(hitPt, modifiers, when);
}

Boolean CMeasureTable::BecomeGopher(Boolean become)
{
    const Boolean became = CBetterArrayPane::BecomeGopher(become);
    // Only gaining the keyboard matters here. A table that gives it up leaves its overlay alone,
    // and Deactivate decides about hiding.
    if (became && become && overlay) {
        overlay->Show();
        overlay->DoNewTableSelection();
    }
    return became;
}

void CMeasureTable::Deactivate()
{
    CBetterArrayPane::Deactivate();
    CWindow* window = GetWindow();
    // A table in a window that is still visible keeps its overlay shown, so switching to another
    // window does not take the drawing off the image.
    if (overlay && !(window && window->IsVisible()))
        overlay->Hide();
}

void CMeasureTable::Dawdle(SInt32* maxSleep)
{
    CBetterArrayPane::Dawdle(maxSleep);
    if (overlay && overlay->IsAnimated() && gGopher == this) {
        overlay->Animate();
        // A sleep of 1 brings the next idle call soon, so the animation keeps moving; tables
        // without the keyboard leave the sleep as the base class set it.
        if (maxSleep)
            *maxSleep = 1;
    }
}

// Lays out all columns afresh, so widths and visibility the user chose are replaced by those of
// the definitions. Missing columns are appended one at a time, each after the last. Surplus ones
// are removed from the end, but one column stays even when there are no definitions.
void CMeasureTable::InitTableColumns()
{
    for (long i = 0; i < definitions->GetNumItems(); ++i) {
        if (GetColCount() < i + 1)
            AddCol(1, short(GetColCount() - 1));
        ApplyDefinition(short(i));
    }
    while (GetColCount() > definitions->GetNumItems() && GetColCount() > 1)
        DeleteCol(1, short(GetColCount() - 1));
}

void CMeasureTable::ApplyDefinition(short column)
{
    const CColDef* definition = definitions->NthItem(column + 1);
    SetTrueColWidth(column, definition->GetWidth());
    ShowHideCol(column, !(definition->GetFlags() & kColumnHidden));
}

// The column count shows whether the table was in step before the change: one fewer than the
// definitions after an insertion, one more after a deletion, equal after an edit. With 5 columns
// and 6 definitions, an insertion at position 3 adds a column after column 1 and sets up the new
// column 2; position 1 passes -1 and so adds in front. A position of 0, used when the notice
// carried none, is out of range and leads to the full layout, as does deleting the last
// definition.
void CMeasureTable::FollowDefinition(long reason, long position)
{
    const long count = definitions->GetNumItems();
    const bool inRange = position >= 1 && position <= std::max(count, long(GetColCount()));
    if (inRange && reason == kArrayItemInserted && GetColCount() == count - 1 && position <= count) {
        AddCol(1, short(position - 2));
        ApplyDefinition(short(position - 1));
    } else if (inRange && reason == kArrayItemDeleted && GetColCount() == count + 1 && count > 0) {
        DeleteCol(1, short(position - 1));
    } else if (inRange && reason == kColumnDefinitionChanged && GetColCount() == count && position <= count) {
        ApplyDefinition(short(position - 1));
    } else {
        InitTableColumns();
    }
}

void CMeasureTable::UpdateHeadingPanes()
{
    if (!headings)
        Failure(memFullErr, 0);
    while (headings->CountSubviews() > 0) {
        CView* old = headings->GetNthSubview(headings->CountSubviews());
        headings->RemoveSubview(old);
        delete old;
    }
    // The pane it pointed to has just been deleted. Until a heading is clicked again,
    // DoSortReversed only flips the direction and sorts nothing.
    sortHeading = nullptr;
    long position = 0;
    // Hidden columns get no pane, so the ID carries the definition's number rather than the pane's
    // place in the strip, and DoSortReversed sorts by that ID. Visible columns 60 and 40 wide give
    // panes at 1 and 61 with widths 59 and 39, which leaves a pixel between neighbours.
    for (short i = 0; i < definitions->GetNumItems(); ++i) {
        if (!IsColVisible(i))
            continue;
        const short width = GetTrueColWidth(i);
        auto* heading = new CSortHeadingPane(headings, this, short(width - 1), kHeadingHeight, short(position + 1), 3);
        heading->SetID(i + 1);
        heading->SetMaxWidth(width);
        heading->SetText(definitions->NthItem(i + 1)->GetName());
        position += width;
    }
    headings->Refresh();
    BroadcastChange(kTableChanged, nullptr);
}

void CMeasureTable::DetachList()
{
    CancelDependency(list);
}

void CMeasureTable::AttachList()
{
    SetArray(list, false);
    RowsChanged();
}

void CMeasureTable::RowsChanged()
{
    // The row worked out last may now hold another measure, so it must be calculated again before
    // a cell is drawn.
    calculatedRow = -1;
    SetArray(list, false);
    Refresh();
    BroadcastChange(kTableChanged, nullptr);
}

Boolean CMeasureTable::IsRowSelected(long row) const
{
    // Column 0 answers for the whole row, because SelectRect and DeselectRect widen what they are
    // given to full rows.
    return IsSelected(Point { short(row), 0 });
}

void CMeasureTable::SelectRect(const Rect* cells, Boolean extend, Boolean redraw)
{
    // Whatever cells are asked for, the selection covers every column. Callers here can therefore
    // pass a rectangle one column wide.
    Rect rows = *cells;
    rows.left = 0;
    rows.right = GetColCount();
    CBetterArrayPane::SelectRect(&rows, extend, redraw);
}

void CMeasureTable::DeselectRect(const Rect* cells, Boolean redraw)
{
    Rect rows = *cells;
    rows.left = 0;
    rows.right = GetColCount();
    CBetterArrayPane::DeselectRect(&rows, redraw);
}

// GetColText and the columns' variables take no row: they give the values of the row the list
// calculated last. Call this before reading either; drawing the cells of one row then costs a
// single calculation.
void CMeasureTable::CalculateRow(long row)
{
    if (row != calculatedRow) {
        list->CalculateRow(row);
        calculatedRow = row;
    }
}

void CMeasureTable::GetCellText(Point cell, short width, StringPtr text)
{
    CalculateRow(cell.v);
    CBetterString value;
    list->GetColText(cell.h, width, value);
    value.GetPStr(text);
}

RGBColor CMeasureTable::SwatchColour(CLayer* layer, long value)
{
    CGWorld* image = layer ? layer->GetImage() : nullptr;
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        // Scales a value of the image's bit depth to the 16 bits of a colour component: at 12
        // bits, 4095 shifted by 4 gives 65520.
        const auto grey = UInt16(std::clamp(value, 0L, 65535L) << (16 - deep->GetBitsDepth()));
        return { grey, grey, grey };
    }
    if (image && image->GetDepth() == 8 && image->GetColours()) {
        CTabHandle table = image->GetColours();
        // ctSize is the index of the last entry, not the number of entries, hence the comparison
        // with <=. A value outside the table falls through to the grey below.
        if (value >= 0 && value <= (*table)->ctSize)
            return (*table)->ctTable[value].rgb;
    }
    // Without a usable layer, or for other kinds of image, the value is shown as an 8-bit grey:
    // 200 becomes 51200, and values beyond 0 to 255 are held at the ends.
    const auto grey = UInt16(std::clamp(value, 0L, 255L) << 8);
    return { grey, grey, grey };
}

void CMeasureTable::DrawCell(Point cell, const Rect* rect)
{
    // Needed before the swatch as well as the text, since the swatch reads the column's variable
    // directly.
    CalculateRow(cell.v);
    Rect textArea = *rect;
    CColInfo* column = list->GetColInfo(short(cell.h + 1));
    const CVariable* value = column ? column->GetVar() : nullptr;
    // A value that is not a number gets no swatch, and its text then has the full width of the
    // cell.
    if (column && (column->GetFlags() & kColumnSwatch) && value && !std::isnan(value->GetAsDouble())) {
        const short side = short(rect->bottom - rect->top);
        const RGBColor colour = SwatchColour(list->GetMeasureLayer(), long(value->GetAsDouble()));
        // The triangle fills the lower right half of a square at the cell's right end. In a cell
        // 16 high, the text area ends 18 pixels before the right edge: 16 for the square and 2 for
        // the gap.
        PolyHandle triangle = OpenPoly();
        MoveTo(rect->right, rect->top);
        LineTo(rect->right, rect->bottom);
        LineTo(short(rect->right - side), rect->bottom);
        LineTo(rect->right, rect->top);
        ClosePoly();
        RGBForeColor(&colour);
        PaintPoly(triangle);
        KillPoly(triangle);
        ForeColor(blackColor);
        textArea.right = short(rect->right - side - kSwatchGap);
    }
    TextFont(kCellFont);
    TextSize(kCellFontSize);
    TextFace(normal);
    Str255 text;
    GetCellText(cell, short(textArea.right - textArea.left - textIndent.h), text);
    if (text[0] == 0)
        return;
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ScopeGuard restore([saved] {
        SetClip(saved);
        DisposeRgn(saved);
    });
    Rect clip;
    // The new clip is kept within the bounds of the old one, so text does not spill outside the
    // part being drawn. The guard above puts the old region back and disposes of the copy.
    SectRect(&textArea, &(*saved)->rgnBBox, &clip);
    ClipRect(&clip);
    MoveTo(short(rect->left + kTextLeft), short(rect->top + textIndent.v));
    SetThemeTextColor(kThemeTextColorDialogActive, sBitDepth, sDeviceHasColor);
    DrawString(text);
}

void CMeasureTable::Scroll(long hDelta, long vDelta, Boolean redraw)
{
    CBetterArrayPane::Scroll(hDelta, vDelta, redraw);
    if (!headings)
        return;
    LongPt at;
    GetPosition(&at);
    short hScale, vScale;
    GetScales(&hScale, &vScale);
    // The strip follows sideways only, so its vertical position stays 0. The table's position is
    // in scroll units and is multiplied by the scale to get the strip's: position 3 at a scale of
    // 20 gives 60.
    LongPt headingsAt { 0, at.h * hScale };
    headings->ScrollTo(&headingsAt, redraw);
}

void CMeasureTable::RefreshByLayer(CLayer* layer)
{
    if (!layer)
        return;
    for (long n = 1; n <= list->GetNumItems(); ++n)
        if (list->NthItem(n)->GetLayer() == layer->GetLayerID()) {
            // Refresh redraws the whole table, so the first row on that layer settles it.
            Refresh();
            return;
        }
}

void CMeasureTable::DoDblClick(Point cell, short modifiers, long when)
{
    CColInfo* column = list->GetColInfo(short(cell.h + 1));
    if (column && column->GetExpression() == "name" && cell.v >= 0 && cell.v < list->GetNumItems()) {
        DoEditName(cell);
        return;
    }
    CBetterArrayPane::DoDblClick(cell, modifiers, when);
}

void CMeasureTable::DoEditName(Point cell)
{
    // The editor lies beside the table's scroll pane, not inside the table: a table that gives up the keyboard
    // deactivates what it holds, which would end the edit as it begins.
    auto* beside = dynamic_cast<CPane*>(GetEnclosure() ? GetEnclosure()->GetEnclosure() : nullptr);
    if (!beside)
        return;
    if (!nameEditor) {
        // Made on first use: it joins the application's event hooks, which are there once the program runs.
        nameEditor = new CPopupEditText(
            beside, this, 1, 1, -1000, -1000, sizFIXEDLEFT, sizFIXEDTOP, kNameEditorLineWidth, true);
        nameEditor->SetFontSize(kCellFontSize);
    }
    DeselectAll(true);
    // The measure is remembered rather than its row, because rows may be sorted or deleted before
    // the edit ends.
    editedMeasure = list->NthItem(cell.v + 1);
    LongRect box;
    GetCellRect(cell, &box);
    box.left += textIndent.h;
    box.right -= textIndent.h;
    Rect inWindow;
    // The cell's box is in the table's frame but the editor lives in another pane, so the box goes
    // through window coordinates to reach that pane's frame.
    FrameToWindR(&box, &inWindow);
    beside->WindToFrameR(&inWindow, &box);
    nameEditor->Position(&box, true);
    nameEditor->Show();
    nameEditor->SetInitString(editedMeasure->GetName());
    nameEditor->BecomeGopher(true);
}

void CMeasureTable::EndNameEditing(const char* text)
{
    CMeasure* measure = editedMeasure;
    // Cleared before the editor is hidden, so a second end notice arriving meanwhile finds no
    // measure and changes nothing.
    editedMeasure = nullptr;
    LongRect away = kOutOfSight;
    nameEditor->Position(&away, false);
    nameEditor->Hide();
    // Looks the measure up by its pointer alone, without touching it, since it may have been
    // deleted during the edit; an index below 1 means it is no longer in the list and the text is
    // dropped. Index 3 selects row 2, which DoEditName had deselected along with the rest.
    const long index = measure ? list->Offset(measure) + 1 : 0;
    if (index < 1)
        return;
    measure->SetName(CBetterString(text ? text : ""));
    Rect row = { short(index - 1), 0, short(index), 1 };
    SelectRect(&row, false, true);
    calculatedRow = -1;
    if (director)
        director->SetChanged(true);
    Refresh();
}

void CMeasureTable::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Any notice may mean changed values, so the next cell drawn calculates its row again.
    calculatedRow = -1;
    if (layerManager && provider == layerManager) {
        // The manager passes on every change of its layers; only these concern the rows.
        if (reason == kLayerRemoved || reason == kLayerNameChanged)
            RefreshByLayer(static_cast<CLayer*>(info));
        else if (reason == kLayersRemovedAll)
            Refresh();
        return;
    }
    if (nameEditor && provider == nameEditor && reason == kNameEdited) {
        EndNameEditing(static_cast<const char*>(info));
        return;
    }
    // What info holds depends on the notice: here the column number itself, but a pointer to a
    // long for items inserted into or deleted from the definitions, a layer for the layer manager
    // and text for the name editor. Check the reason before using it.
    const long column = reinterpret_cast<long>(info);
    if (reason == kSortHeadingClicked || reason == kSortHeadingOptionClicked) {
        auto* heading = dynamic_cast<CSortHeadingPane*>(provider);
        for (long n = 1; n <= headings->CountSubviews(); ++n)
            if (auto* other = dynamic_cast<CSortHeadingPane*>(headings->GetNthSubview(n)); other && other != heading)
                other->SetSelected(false, 0);
        // An option click sorts the other way this once and leaves sortReversed as it is, so the
        // next plain click uses the usual direction.
        DoSort(short(column), reason == kSortHeadingOptionClicked ? !sortReversed : sortReversed);
        sortHeading = heading;
        return;
    }
    if (provider == definitions && (reason == kArrayItemInserted || reason == kArrayItemDeleted)) {
        FollowDefinition(reason, info ? *static_cast<const long*>(info) : 0);
        UpdateHeadingPanes();
        Refresh();
        return;
    }
    if (provider == definitions && reason == kColumnDefinitionChanged) {
        FollowDefinition(reason, column);
        UpdateHeadingPanes();
        Refresh();
        return;
    }
    if (reason == kPrefsChanged) {
        Refresh();
        return;
    }
    if (provider == list && reason == kArrayItemInserted) {
        // A new measure is not put in by sort order, so the heading no longer describes the rows
        // and loses its mark.
        if (sortHeading)
            sortHeading->SetSelected(false, 0);
        sortHeading = nullptr;
        CBetterArrayPane::ProviderChanged(provider, reason, info);
        BroadcastChange(kTableChanged, nullptr);
        return;
    }
    CBetterArrayPane::ProviderChanged(provider, reason, info);
}

Boolean CMeasureTable::DoMiniMenuCommand(long command)
{
    if (command != gRB + kSortReversedCommand)
        return false;
    DoSortReversed();
    return true;
}

void CMeasureTable::DoSortReversed()
{
    sortReversed = !sortReversed;
    if (sortHeading)
        DoSort(short(sortHeading->GetID()), sortReversed);
}

// The selection belongs to row numbers, not to measures, so it is carried through the sort as
// marks on the measures. If rows 0 and 2 are selected and their measures end up in rows 4 and 1,
// rows 1 and 4 are selected afterwards. The list and the overlay are both disconnected meanwhile,
// so neither the table nor the overlay reacts to a half-sorted state.
void CMeasureTable::DoSort(short column, Boolean reversed)
{
    for (long row = 0; row < list->GetNumItems(); ++row)
        list->NthItem(row + 1)->SetMarked(IsRowSelected(row));
    DetachList();
    if (overlay)
        overlay->CancelDependency(this);
    // Runs on leaving the function, also when sorting throws, so the table is never left detached
    // from its list or with marks still set. The overlay is connected again first, so that any
    // notice sent while the selection is rebuilt reaches it.
    ScopeGuard attach([this] {
        if (overlay)
            overlay->DependUpon(this);
        SetArray(list, false);
        DeselectAll(false);
        for (long row = 0; row < list->GetNumItems(); ++row) {
            CMeasure* measure = list->NthItem(row + 1);
            if (measure->IsMarked()) {
                measure->SetMarked(false);
                Rect cells = { short(row), 0, short(row + 1), 1 };
                // Extends the selection, as each marked row must add to those already selected.
                SelectRect(&cells, true, false);
            }
        }
        calculatedRow = -1;
        Refresh();
    });
    list->SortOnCol(column, reversed);
    // The rows are saved in their order.
    if (director)
        director->SetChanged(true);
}

void CMeasureTable::DelSelectedMeasures()
{
    Str255 name;
    GetIndString(name, short(gRB + kUndoNames), 1);
    auto task = std::make_unique<CDelMeasureTask>(list, name);
    long lowest = -1;
    DetachList();
    // Goes from the last row up, so taking a measure out does not shift the rows still to be
    // visited. The selection stays readable by the old row numbers because the list is detached.
    // After the loop, lowest is the topmost selected row.
    for (long row = list->GetNumItems() - 1; row >= 0; --row) {
        if (!IsRowSelected(row))
            continue;
        task->AddMeasure(row + 1);
        lowest = row;
    }
    SetArray(list, false);
    DeselectAll(false);
    calculatedRow = -1;
    if (lowest >= 0 && list->GetNumItems() > 0) {
        // Selects the row that moved into the place of the topmost deleted one, or the new last
        // row. Deleting rows 1 and 3 of 5 selects row 1; deleting rows 3 and 4 leaves 3 rows and
        // selects row 2.
        const long keep = std::min(lowest, list->GetNumItems() - 1);
        Rect cells = { short(keep), 0, short(keep + 1), 1 };
        SelectRect(&cells, false, false);
    }
    if (task->CountMeasures() > 0) {
        // Hands the task over so the deletion can be undone. With nothing selected the task is
        // simply deleted here, and the document is not marked as changed.
        Notify(task.release());
        if (director)
            director->SetChanged(true);
    }
    // Numbering starts again at 1 once the table is empty.
    if (list->GetNumItems() == 0)
        list->SetNextMeasure(1);
    Refresh();
    BroadcastChange(kTableChanged, nullptr);
}

std::string CMeasureTable::Delimiter(const TMeasurePanelPrefs& prefs) const
{
    if (prefs.tabDelimited)
        return "\t";
    if (prefs.customDelimiter[0] == 0)
        Failure(kEmptyDelimiter, 0);
    // The custom delimiter is a Pascal string, with its length in the first byte and the
    // characters after it.
    return std::string(reinterpret_cast<const char*>(prefs.customDelimiter + 1), prefs.customDelimiter[0]);
}

// The delimiter must not be empty: an empty one would match everywhere without moving on, and the
// loop would not end. A delimiter of several characters becomes a single space, so with a comma
// and a space as delimiter, "a, b" followed by CR and "c" comes out as "a b c".
std::string CMeasureTable::CleanCell(std::string text, const std::string& delimiter) const
{
    // A delimiter or line end inside a cell would shift the columns or rows that follow: each becomes a space.
    std::string clean;
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, delimiter.size(), delimiter) == 0) {
            clean += ' ';
            at += delimiter.size();
            continue;
        }
        clean += text[at] == '\r' || text[at] == '\n' ? ' ' : text[at];
        ++at;
    }
    return clean;
}

std::string CMeasureTable::PutMeasureHeadings()
{
    const TMeasurePanelPrefs& prefs = gMeasurements->GetPanelPrefs();
    const std::string delimiter = Delimiter(prefs);
    std::string line;
    const short columns = short(list->CountColumns());
    for (short c = 0; c < columns; ++c) {
        if (IsColVisible(c))
            line += CleanCell(std::string(definitions->NthItem(c + 1)->GetName().View()), delimiter);
        // Delimiters are placed by the same rule as in PutMeasuresAsText, so headings stay above
        // their cells. Change the two together.
        if (c + 1 < columns && IsColVisible(c))
            line += delimiter;
    }
    return line + kLineEnd;
}

std::string CMeasureTable::PutMeasuresAsText(Boolean selectedOnly)
{
    const TMeasurePanelPrefs& prefs = gMeasurements->GetPanelPrefs();
    const std::string delimiter = Delimiter(prefs);
    std::string text = prefs.exportHeadings ? PutMeasureHeadings() : std::string();
    const short columns = short(list->CountColumns());
    for (long row = 0; row < list->GetNumItems(); ++row) {
        if (selectedOnly && !IsRowSelected(row))
            continue;
        list->CalculateRow(row);
        for (short c = 0; c < columns; ++c) {
            if (!IsColVisible(c))
                continue;
            CColInfo* column = list->GetColInfo(short(c + 1));
            CBetterString cell;
            // Unless the preferences ask for the time as shown, this column is written in seconds
            // taken from the measure itself, not as the table's text.
            if (!prefs.layerTimeAsShown && column->GetExpression() == "layerTime") {
                list->NthItem(row + 1)->GetLayerTimestampInSeconds(cell, document);
            } else {
                list->GetColText(c, 0, cell);
            }
            text += CleanCell(std::string(cell.View()), delimiter);
            if (c + 1 < columns)
                text += delimiter;
        }
        text += kLineEnd;
    }
    // The loop made the list calculate rows without going through CalculateRow, so the remembered
    // row no longer matches what the list holds.
    calculatedRow = -1;
    return text;
}

void CMeasureTable::CopySelectedMeasures()
{
    const std::string text = PutMeasuresAsText(true);
    if (text.empty() || !gClipboard)
        return;
    // The memory is obtained before the clipboard is emptied, so a failure here leaves the old
    // contents in place.
    Handle data = NewHandle(Size(text.size()));
    FailIfNull(data);
    std::copy(text.begin(), text.end(), *data);
    gClipboard->EmptyScrap();
    gClipboard->PutData('TEXT', data);
    DisposeHandle(data);
}

void CMeasureTable::SaveMeasuresAsText(const MFileSpec& file)
{
    const std::string text = WithFileLineEnds(PutMeasuresAsText(false));
    // The file takes its name only when whole, a new one as an old one: an interrupted save leaves no part of it.
    MFileSpec target(file);
    FailIfOSErr(toolbox::FileItems::Replace(target.GetIntendedPathName(), text.data(), text.size(), 'TEXT', 'XCEL'));
}

Boolean CMeasureTable::PickFileName(MFileSpec& file)
{
    // The window's title is offered as the file name; without a window there is no suggestion.
    CFStringRef name = nullptr;
    Str255 title;
    if (director && director->GetWindow()) {
        director->GetWindow()->GetTitle(title);
        name = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
    }
    return PickTextFileForSave(file, 'TEXT', CNavSession::IndexedString(gRB, kSaveDialogTitle), name);
}

void CMeasureTable::SaveMeasuresAsText()
{
    MFileSpec file;
    if (PickFileName(file))
        SaveMeasuresAsText(file);
}

// Writes the number of columns, then for each definition its name, width, visibility and two zero
// longs. The name is preceded by its length and followed by a zero byte that the length does not
// count: "Area" is written as 4 and then 5 bytes. RestoreVitalColInfo reads the same sequence, so
// both must change together.
void CMeasureTable::SaveVitalColInfo(CStream& stream)
{
    stream.PutLong(SInt32(GetColCount()));
    for (long n = 1; n <= definitions->GetNumItems(); ++n) {
        CBetterString name(definitions->NthItem(n)->GetName());
        stream.PutLong(SInt32(name.length()));
        stream.PutRaw(static_cast<const char*>(name), name.length() + 1);
        const short column = short(n - 1);
        stream.PutShort(column < GetColCount() ? GetTrueColWidth(column) : definitions->NthItem(n)->GetWidth());
        stream.PutChar(column < GetColCount() && IsColVisible(column) ? 1 : 0);
        stream.PutLong(0);
        stream.PutLong(0);
    }
}

// Columns are matched by name, not by position, so a layout still applies after definitions have
// been added or moved. Saved names without a definition are read and skipped, and columns the
// stream does not mention keep their state.
void CMeasureTable::RestoreVitalColInfo(CStream& stream)
{
    const SInt32 count = stream.GetLong();
    if (count < 0)
        Failure(paramErr, 0);
    for (SInt32 n = 0; n < count; ++n) {
        const SInt32 length = stream.GetLong();
        // Checked before memory is set aside for the name. The length must be less than what
        // remains, not equal to it, because the zero byte is read too.
        if (length < 0 || length >= stream.Remaining())
            Failure(paramErr, 0);
        std::string name(size_t(length) + 1, '\0');
        stream.GetRaw(name.data(), length + 1);
        name.resize(size_t(length));
        const short width = stream.GetShort();
        const Boolean visible = stream.GetChar() != 0;
        // The two longs are not used but must be read, or the next column's name would start in
        // the wrong place.
        stream.GetLong();
        stream.GetLong();
        for (long d = 1; d <= definitions->GetNumItems(); ++d)
            if (definitions->NthItem(d)->GetName() == name.c_str() && d - 1 < GetColCount()) {
                // A width outside 1 to 1999 is ignored, so a damaged value cannot make a column
                // vanish or grow huge; the visibility is still applied.
                if (width > 0 && width < 2000)
                    SetTrueColWidth(short(d - 1), width);
                ShowHideCol(short(d - 1), visible);
                break;
            }
    }
    UpdateHeadingPanes();
}

// Gives the column counted from 0, or -1 when all are hidden.
short CMeasureTable::LastVisibleCol()
{
    for (short c = short(GetColCount() - 1); c >= 0; --c)
        if (IsColVisible(c))
            return c;
    return -1;
}

void CMeasureTable::MakeCurrent(Boolean becomeCurrent)
{
    auto* scroller = dynamic_cast<CPane*>(GetEnclosure());
    // A repeated call must do nothing: making a current table current again would keep the thick
    // border as the old one and lose the original.
    if (becomeCurrent == current || !scroller)
        return;
    current = becomeCurrent;
    if (current) {
        // The pane gives up its border and the table owns it while current, then hands it back
        // through release when another table takes over.
        keptBorder.reset(scroller->ReleaseBorder());
        auto* border = new CPaneBorder(CPaneBorder::kFramed);
        border->SetPenSize(kCurrentBorderPen, kCurrentBorderPen);
        scroller->SetBorder(border);
    } else {
        scroller->SetBorder(keptBorder.release());
    }
}

long CMeasureTable::GetZoomWidth()
{
    long width = 0;
    for (short c = 0; c < GetColCount(); ++c)
        if (IsColVisible(c))
            width += GetTrueColWidth(c);
    return width;
}

void CMeasureTable::DoCommand(long command)
{
    switch (command) {
    case kSaveTextCommand:
        SaveMeasuresAsText();
        return;
    case kCopyTextCommand:
        CopySelectedMeasures();
        return;
    case kClearCommand:
        DelSelectedMeasures();
        return;
    default:
        CBetterArrayPane::DoCommand(command);
    }
}

void CMeasureTable::UpdateMenus()
{
    CBetterArrayPane::UpdateMenus();
    if (!gMeasurements)
        return;
    // Clearing, copying and deselecting need selected cells, while saving writes every row and so
    // needs only a list that is not empty.
    if (HasSelectedCells()) {
        gMeasurements->EnableCommand(kClearCommand);
        gMeasurements->EnableCommand(kDeselectAllCommand);
        gMeasurements->EnableCommand(kCopyTextCommand);
    }
    if (list->GetNumItems() > 0)
        gMeasurements->EnableCommand(kSaveTextCommand);
}
