/*
 * Shows a colour table as a pop-up menu of swatches, and draws the selector box that displays a
 * current colour. PopUpColourTable builds a custom menu, tracks it and copies out the chosen
 * colour. Meanwhile the Menu Manager calls ColourMenuDefinition, which finds the menu's record in
 * a shared map and then sizes, places, draws or hit-tests the grid. The grid is worked out afresh
 * from the table at each message, so drawing and hit-testing agree. A record has to be in the map
 * before its menu is measured.
 */
#include "views/ColourPopUp.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Windows.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <map>

// The colour StandardColourUserItem paints, held in a global because a user item procedure
// receives only the dialog and the item number.
RGBColor gCurrentPopUpColour = { 0xDDDD, 0xDDDD, 0xDDDD };

namespace {

constexpr short kBoxInset = 6;
constexpr short kArrowRoom = 20;
constexpr short kScreenInset = 4;
constexpr short kThemeSavvy = 0x7473; // 'ts'
constexpr short kFewestColumnsForSmallCells = 10;
constexpr short kSmallCell = 12;
constexpr short kLargeCell = 17;
constexpr short kSwatchInset = 2;
// Below this Gestalt version there is no Color QuickDraw, so ScreenGrid settles for two colours
// without asking for a main device.
constexpr SInt32 kFirstColourQuickDraw = 0x0100;

// The definition procedure is given only a MenuRef; this map leads from it to the record with the
// table and the mark.
std::map<MenuRef, ColourMenuHandle>& Records()
{
    static std::map<MenuRef, ColourMenuHandle> records;
    return records;
}

ColourMenuHandle RecordOf(MenuRef menu)
{
    auto found = Records().find(menu);
    return found == Records().end() ? nullptr : found->second;
}

// Colours and columns without a table: what the main screen shows.
void ScreenGrid(short* colours, short* columns)
{
    SInt32 version = 0;
    if (Gestalt(gestaltQuickdrawVersion, &version) != noErr || version < kFirstColourQuickDraw) {
        *colours = 2;
        *columns = 2;
        return;
    }
    GDHandle screen = GetMainDevice();
    // Columns stay above zero even with no colours, because ColourGridOf divides by them; the grid
    // then has no rows.
    if (!screen) {
        *colours = 0;
        *columns = 9;
        return;
    }
    switch ((**(**screen).gdPMap).pixelSize) {
    case 4:
        *colours = 16;
        *columns = 4;
        break;
    case 8:
    case 16:
    case 32:
        *colours = 81;
        *columns = 9;
        break;
    default:
        *colours = 2;
        *columns = 2;
        break;
    }
}

short ColumnsFor(short colours)
{
    switch (colours) {
    case 16:
        return 4;
    case 256:
        return 16;
    case 2:
        return 2;
    default:
        return 9;
    }
}

Rect SwatchRect(const Rect& menuRect, const ColourGrid& grid, short item)
{
    Rect swatch = ColourCellRect(menuRect, grid, item);
    // Large swatches sit 2 pixels inside their cells, which leaves a border for the 2-pixel frame
    // of the mark. Small ones fill the cell, and the mark covers their edge.
    if (grid.columns < kFewestColumnsForSmallCells)
        InsetRect(&swatch, kSwatchInset, kSwatchInset);
    return swatch;
}

void DrawGrid(const ColourMenuRecord& record, const Rect& menuRect)
{
    DrawThemeMenuBackground(&menuRect, kThemeMenuTypePopUp);
    // Without a table there are no colours to paint, though the menu still has the size ScreenGrid
    // gave it.
    if (!record.table)
        return;
    ColourGrid grid = ColourGridOf(record.table);
    PenNormal();
    for (short item = 1; item <= grid.colours; ++item) {
        Rect swatch = SwatchRect(menuRect, grid, item);
        RGBForeColor(&(**record.table).ctTable[item - 1].rgb);
        PaintRect(&swatch);
        ForeColor(grid.columns >= kFewestColumnsForSmallCells ? whiteColor : blackColor);
        FrameRect(&swatch);
    }
    ForeColor(blackColor);
    // A mark of 0 means none. The frame is drawn after all the swatches so that no neighbour
    // paints over it.
    if (record.markItem >= 1 && record.markItem <= grid.columns * grid.rows) {
        Rect mark = ColourCellRect(menuRect, grid, record.markItem);
        PenSize(2, 2);
        FrameRect(&mark);
        PenNormal();
    }
}

// The menu rectangle at the wanted top-left, moved left and up to stay 4 pixels inside the main screen.
Rect PlacedRect(const ColourGrid& grid, short top, short left)
{
    Rect r { top, left, short(top + grid.cell * grid.rows), short(left + grid.cell * grid.columns) };
    if (GDHandle screen = GetMainDevice()) {
        Rect bounds = (**screen).gdRect;
        InsetRect(&bounds, kScreenInset, kScreenInset);
        // The shift is never positive. On a screen 800 wide the inset right edge is 796, so a menu
        // reaching 830 moves by -34, while one ending at 700 stays.
        OffsetRect(&r, short(std::min(0, bounds.right - r.right)), short(std::min(0, bounds.bottom - r.bottom)));
    }
    return r;
}

} // namespace

ColourGrid ColourGridOf(CTabHandle table)
{
    ColourGrid grid {};
    if (table) {
        grid.colours = short((**table).ctSize + 1);
        grid.columns = ColumnsFor(grid.colours);
    } else {
        ScreenGrid(&grid.colours, &grid.columns);
    }
    // A last row that is not full is a row all the same, so that every colour can be chosen.
    grid.rows = short((grid.colours + grid.columns - 1) / grid.columns);
    grid.cell = grid.columns >= kFewestColumnsForSmallCells ? kSmallCell : kLargeCell;
    return grid;
}

Rect ColourCellRect(const Rect& menuRect, const ColourGrid& grid, short item)
{
    // Items count from 1, row by row. With 4 columns, item 10 lies in row 9 / 4 = 2 and column 9 %
    // 4 = 1, both from 0.
    short row = short((item - 1) / grid.columns);
    short column = short((item - 1) % grid.columns);
    short top = short(menuRect.top + row * grid.cell);
    short left = short(menuRect.left + column * grid.cell);
    return Rect { top, left, short(top + grid.cell), short(left + grid.cell) };
}

short ColourItemAt(const Rect& menuRect, const ColourGrid& grid, Point point)
{
    // The test on the cell size also guards the divisions below.
    if (!PtInRect(point, &menuRect) || grid.cell <= 0)
        return 0;
    short column = short((point.h - menuRect.left) / grid.cell);
    short row = short((point.v - menuRect.top) / grid.cell);
    if (column >= grid.columns || row >= grid.rows)
        return 0;
    short item = short(row * grid.columns + column + 1);
    // Blank cells after the last colour answer 0: with 20 colours in 9 columns, the third cell of
    // the last row would be item 21.
    return item <= grid.colours ? item : 0;
}

void ColourMenuDefinition(short message, MenuRef menu, Rect* rect, Point point, short* item)
{
    // Messages that come before the record is entered or after it is erased are ignored.
    ColourMenuHandle record = RecordOf(menu);
    if (!record)
        return;
    ColourGrid grid = ColourGridOf((**record).table);
    switch (message) {
    case kMenuDrawMsg:
        DrawGrid(**record, *rect);
        break;
    case kMenuSizeMsg:
        SetMenuWidth(menu, short(grid.cell * grid.columns));
        SetMenuHeight(menu, short(grid.cell * grid.rows));
        break;
    case kMenuPopUpMsg:
        // The top comes in h and the left in v.
        *rect = PlacedRect(grid, point.h, point.v);
        SetMenuWidth(menu, short(rect->right - rect->left));
        SetMenuHeight(menu, short(rect->bottom - rect->top));
        break;
    case kMenuThemeSavvyMsg:
        *item = kThemeSavvy;
        break;
    case kMenuFindItemMsg: {
        short found = ColourItemAt(*rect, grid, point);
        // With nothing found the rectangle passed is that of item 1, since ColourCellRect has no
        // cell for item 0.
        AnswerFoundMenuItem(item, found, ColourCellRect(*rect, grid, found ? found : short(1)));
        break;
    }
    case kMenuHiliteItemMsg: {
        // For this message item points to a highlight record, not to an item number. The whole
        // grid is redrawn, which removes the old mark, so the previous item is not needed.
        auto* data = reinterpret_cast<MDEFHiliteItemData*>(item);
        (**record).markItem = short(data->newItem);
        DrawGrid(**record, *rect);
        break;
    }
    default:
        break;
    }
}

// The table remains the caller's: the record only refers to it, so it must outlive the menu. A
// failure part way disposes of what was made before it is reported.
ColourMenuHandle NewColourMenu(short menuID, CTabHandle table)
{
    MenuDefSpec definition {};
    definition.defType = kMenuDefProcPtr;
    definition.u.defProc = NewMenuDefUPP(ColourMenuDefinition);
    MenuRef menu = nullptr;
    if (OSStatus error = CreateCustomMenu(&definition, MenuID(menuID), 0, &menu)) {
        DisposeMenuDefUPP(definition.u.defProc);
        Failure(error, 0);
    }
    auto record = reinterpret_cast<ColourMenuHandle>(NewHandleClear(sizeof(ColourMenuRecord)));
    if (!record) {
        DisposeMenu(menu);
        DisposeMenuDefUPP(definition.u.defProc);
        Failure(memFullErr, 0);
    }
    **record = ColourMenuRecord { menu, table, 0 };
    // Entered before CalcMenuSize, whose size message would otherwise find no record and leave the
    // menu unmeasured.
    Records()[menu] = record;
    CalcMenuSize(menu);
    return record;
}

void DisposeColourMenu(ColourMenuHandle record)
{
    if (!record)
        return;
    MenuRef menu = (**record).menu;
    MenuDefSpec definition {};
    // The procedure pointer is read while the menu still exists, and freed only after the menu
    // that uses it is gone.
    GetMenuDefinition(menu, &definition);
    Records().erase(menu);
    DisposeMenu(menu);
    DisposeMenuDefUPP(definition.u.defProc);
    DisposeHandle(reinterpret_cast<Handle>(record));
}

long PopUpColourTable(Point where, CTabHandle table, RGBColor* chosen, short markItem)
{
    ColourMenuHandle record = NewColourMenu(kColourPopUpMenuID, table);
    (**record).markItem = markItem;
    MenuRef menu = (**record).menu;
    // hierMenu puts the menu in the menu list without a title in the menu bar, as PopUpMenuSelect
    // requires.
    InsertMenu(menu, hierMenu);
    long choice = PopUpMenuSelect(menu, where.v, where.h, 1);
    DeleteMenu(kColourPopUpMenuID);
    DisposeColourMenu(record);
    short item = short(choice & 0xFFFF);
    // The high word of the choice is the menu ID and the low word the item. When nothing is
    // chosen, the caller's colour is left as it was.
    if (table && chosen && (choice >> 16) == kColourPopUpMenuID && item >= 1 && item <= (**table).ctSize + 1)
        *chosen = (**table).ctTable[item - 1].rgb;
    return choice;
}

long PopUpColourPalette(Point where, short tableID, RGBColor* chosen, short markItem)
{
    CTabHandle table = GetCTable(tableID);
    // A missing table gives 0, the same answer as a menu closed without a choice.
    if (!table)
        return 0;
    long choice = PopUpColourTable(where, table, chosen, markItem);
    // The chosen colour has been copied out by now, so the table can go.
    DisposeCTable(table);
    return choice;
}

void DrawStandardColourSelector(const Rect* r, const RGBColor* colour, bool pressed, bool enabled)
{
    ThemeDrawState state = !enabled ? kThemeStateInactive : pressed ? kThemeStatePressed : kThemeStateActive;
    RGBColor fore;
    GetForeColor(&fore);
    EraseRect(r);
    ThemeButtonDrawInfo info { state, kThemeButtonOff, kThemeAdornmentNone };
    DrawThemeButton(r, kThemePopupButton, &info, nullptr, nullptr, nullptr, 0);
    Rect box = *r;
    InsetRect(&box, kBoxInset, kBoxInset);
    // Room at the right for the button's arrow: a selector 80 wide and 24 high gets a colour box
    // from 6 to 54, 12 high.
    box.right = short(box.right - kArrowRoom);
    DrawThemeEditTextFrame(&box, state);
    RGBForeColor(colour);
    PaintRect(&box);
    RGBForeColor(&fore);
}

void InvertStandardColourSelector(const Rect*) { }

void StandardColourUserItem(DialogRef dialog, DialogItemIndex item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    // A plain user item has no control of its own: it is as active as its window.
    ControlRef control = nullptr;
    bool enabled = true;
    // The mask drops the disabled bit, so a disabled user item still counts as a plain one and is
    // not asked for a control.
    if ((type & 0x7F) != userItem) {
        if (OSErr error = GetDialogItemAsControl(dialog, item, &control))
            Failure(error, 0);
        QX_ASSERT(control);
        enabled = IsControlActive(control);
    }
    bool active = IsWindowHilited(GetDialogWindow(dialog)) && enabled;
    DrawStandardColourSelector(&box, &gCurrentPopUpColour, false, active);
}

void UpdateDialogItem(DialogRef dialog, DialogItemIndex item)
{
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetPortDialogPort(dialog);
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    RgnHandle savedClip = NewRgn();
    RgnHandle area = NewRgn();
    GetClip(savedClip);
    RectRgn(area, &box);
    // Clipping to the item's box keeps the update from drawing over its neighbours.
    ClipRect(&box);
    UpdateDialog(dialog, area);
    // The clip belongs to the dialog's port, so it is put back before the port is switched.
    SetClip(savedClip);
    DisposeRgn(area);
    DisposeRgn(savedClip);
    SetPort(savedPort);
}
