/*
 * Makes, draws and disposes of menus whose items are swatches of a colour table. The Menu Manager
 * hands a definition only the menu, so a map keyed by the menu holds the record it is drawn from.
 * NewCTableMenuOf creates the menu, files its record and asks for the size; after that the Menu
 * Manager drives PalMDEFFunction, which looks up the record, works out the grid and serves the
 * message. Drawing, hit testing and sizing rest on the same pitch and margin, so a change to
 * either affects them together.
 */
#include "views/ColourTableMenus.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <map>

namespace {

constexpr short kSwatch = 14;
constexpr short kPitch = 16;
constexpr short kInside = 2;
constexpr short kMostColumns = 16;
constexpr short kScreenInset = 4;
constexpr short kThemeSavvy = 0x7473;

std::map<MenuRef, CTableMenuRecord*>& Records()
{
    static std::map<MenuRef, CTableMenuRecord*> records;
    return records;
}

CTableMenuRecord* RecordOf(MenuRef menu)
{
    auto found = Records().find(menu);
    return found == Records().end() ? nullptr : found->second;
}

// ctSize is the index of the last entry, so a table with ctSize 15 has 16 colours. A missing table
// counts 0, which keeps the drawing loop from touching it.
short CountOf(const CTableMenuRecord& record)
{
    return record.table ? short((**record.table).ctSize + 1) : 0;
}

// Rounds the row count up: 20 colours give 16 columns and 2 rows. Both results are at least 1, so
// an empty table still gives a menu one cell large.
void GridOf(const CTableMenuRecord& record, short* columns, short* rows)
{
    short count = CountOf(record);
    *columns = std::max<short>(std::min(count, kMostColumns), 1);
    *rows = std::max<short>(short((count + *columns - 1) / *columns), 1);
}

Rect CellRect(const Rect& menuRect, short columns, short item)
{
    // With 16 columns, item 18 falls in row 1, column 1, so its cell starts 18 pixels (2 + 16)
    // right of and below the menu's corner.
    short row = short((item - 1) / columns), column = short((item - 1) % columns);
    short left = short(menuRect.left + kInside + column * kPitch), top = short(menuRect.top + kInside + row * kPitch);
    return Rect { top, left, short(top + kSwatch), short(left + kSwatch) };
}

short ItemAt(const CTableMenuRecord& record, const Rect& menuRect, short columns, Point point)
{
    if (!PtInRect(point, &menuRect))
        return 0;
    // The inverse of CellRect. The last 2 pixels of each pitch are gap: a point 17 pixels from the
    // left gives h 15, which is not below 14, and finds no item.
    short h = short(point.h - menuRect.left - kInside), v = short(point.v - menuRect.top - kInside);
    if (h < 0 || v < 0 || h % kPitch >= kSwatch || v % kPitch >= kSwatch || h / kPitch >= columns)
        return 0;
    short item = short((v / kPitch) * columns + h / kPitch + 1);
    return item <= CountOf(record) ? item : 0;
}

void DrawSwatches(const CTableMenuRecord& record, const Rect& menuRect, short columns)
{
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
    EraseRect(&menuRect);
    for (short item = 1; item <= CountOf(record); ++item) {
        Rect cell = CellRect(menuRect, columns, item);
        RGBForeColor(&(**record.table).ctTable[item - 1].rgb);
        PaintRect(&cell);
        ForeColor(blackColor);
        FrameRect(&cell);
    }
}

} // namespace

MenuRef NewCTableMenu(short ctabID, short menuID)
{
    return NewCTableMenuOf(GetCTable(ctabID), menuID);
}

MenuRef NewCTableMenuOf(CTabHandle table, short menuID)
{
    MenuDefSpec definition {};
    definition.defType = kMenuDefProcPtr;
    definition.u.defProc = NewMenuDefUPP(PalMDEFFunction);
    MenuRef menu = nullptr;
    if (OSStatus error = CreateCustomMenu(&definition, MenuID(menuID), 0, &menu)) {
        DisposeMenuDefUPP(definition.u.defProc);
        DisposeCTable(table);
        Failure(error, 0);
    }
    // The record must be filed before CalcMenuSize: the size message finds its grid through the
    // map, and PalMDEFFunction ignores a menu that has no record.
    Records()[menu] = new CTableMenuRecord { menu, table, 1 };
    CalcMenuSize(menu);
    return menu;
}

void DisposeCTableMenu(MenuRef menu)
{
    if (!menu)
        return;
    // The definition can be read only while the menu exists, and its procedure and record are kept
    // until the menu is gone, in case disposal still calls them. Afterwards the menu serves merely
    // as a key.
    MenuDefSpec definition {};
    GetMenuDefinition(menu, &definition);
    DisposeMenu(menu);
    DisposeMenuDefUPP(definition.u.defProc);
    if (CTableMenuRecord* record = RecordOf(menu)) {
        Records().erase(menu);
        if (record->table)
            DisposeCTable(record->table);
        delete record;
    }
}

void GetCTableMenuItemColour(MenuRef menu, short item, RGBColor* out)
{
    CTableMenuRecord* record = RecordOf(menu);
    if (!record || !record->table || item < 1 || item > CountOf(*record))
        return;
    *out = (**record->table).ctTable[item - 1].rgb;
}

void PalMDEFFunction(short message, MenuRef menu, Rect* rect, Point point, short* item)
{
    CTableMenuRecord* record = RecordOf(menu);
    if (!record)
        return;
    short columns, rows;
    GridOf(*record, &columns, &rows);
    switch (message) {
    case kMenuDrawMsg:
        DrawSwatches(*record, *rect, columns);
        break;
    case kMenuSizeMsg:
        SetMenuWidth(menu, short(kPitch * columns + kInside));
        SetMenuHeight(menu, short(kPitch * rows + kInside));
        break;
    case kMenuPopUpMsg: {
        // The top comes in h and the left in v.
        *rect = Rect { point.h, point.v, short(point.h + kPitch * rows + kInside),
            short(point.v + kPitch * columns + kInside) };
        Rect screen = (**GetMainDevice()).gdRect;
        InsetRect(&screen, kScreenInset, kScreenInset);
        // Shifts only left or up: with a right limit of 1020, a menu ending at 1050 moves 30
        // pixels left, and one that fits stays put.
        OffsetRect(
            rect, short(std::min(0, screen.right - rect->right)), short(std::min(0, screen.bottom - rect->bottom)));
        break;
    }
    case kMenuThemeSavvyMsg:
        *item = kThemeSavvy;
        break;
    case kMenuFindItemMsg: {
        short found = ItemAt(*record, *rect, columns, point);
        AnswerFoundMenuItem(item, found, CellRect(*rect, columns, found ? found : short(1)));
        break;
    }
    case kMenuHiliteItemMsg: {
        auto* data = reinterpret_cast<MDEFHiliteItemData*>(item);
        // The ring reaches 1 pixel outside its cell, so the whole grid is erased and redrawn to
        // remove it.
        if (data->previousItem)
            DrawSwatches(*record, *rect, columns);
        if (data->newItem) {
            Rect ring = CellRect(*rect, columns, short(data->newItem));
            InsetRect(&ring, -1, -1);
            PenSize(2, 2);
            FrameRect(&ring);
            PenNormal();
        }
        break;
    }
    default:
        break;
    }
}
