/*
 * Builds pop-up menus whose items are pattern swatches in a grid, and runs them through one menu
 * definition function. NewPatMenu makes a record and a custom menu and enters both in a static
 * table; CPatMDEFFunction receives only the menu, so it finds the record there and works out the
 * grid again for each message. Drawing, hit testing and highlighting share the same cell
 * arithmetic, with items counted from 1 row by row. The PopUp functions differ just in kind and
 * colours and leave the life of the menu to PopUpPatternMenu.
 */
#include "views/PatternMenus.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <map>

namespace {

constexpr short kCellSide = 32;
// A 32-pixel cell and a 2-pixel gap; the gap equals kInside, so the margin is even on all sides.
constexpr short kPitch = 34;
constexpr short kInside = 2;
constexpr short kColumns = 6;
constexpr short kBlackAndWhiteCount = 36;
constexpr short kScreenInset = 4;
constexpr short kThemeSavvy = 0x7473;
// The ring starts 2 pixels outside the cell and is 3 thick, so it fills the gap and covers the
// cell's 1-pixel frame.
constexpr short kHiliteOutset = 2;
constexpr short kHilitePen = 3;
constexpr short kBoxInset = 6;
constexpr short kBoxArrowWidth = 20;

// The record of each pattern menu, by its menu.
std::map<MenuRef, CPatMenuRecord**>& Records()
{
    static std::map<MenuRef, CPatMenuRecord**> records;
    return records;
}

CPatMenuRecord** RecordOf(MenuRef menu)
{
    auto found = Records().find(menu);
    return found == Records().end() ? nullptr : found->second;
}

short CountOf(Handle list)
{
    // A list too short to hold its two-byte count is taken as empty.
    return list && GetHandleSize(list) >= 2 ? toolbox::LoadSignedBE16(*list) : 0;
}

// Columns and rows of a record's grid.
void GridOf(const CPatMenuRecord& record, short* columns, short* rows)
{
    short total = record.kind == kColourPatternMenu ? CountOf(record.colourPatternList) : kBlackAndWhiteCount;
    *columns = record.kind == kColourPatternMenu ? std::min<short>(total, kColumns) : kColumns;
    // CellRect divides by the column count, so an empty or missing list still gets a grid of one
    // cell. A list of 4 gives 4 columns and 1 row.
    if (*columns < 1)
        *columns = 1;
    *rows = std::max<short>(short(total / *columns), 1);
}

Rect CellRect(const Rect& menuRect, short columns, short item)
{
    // With 6 columns item 8 is in row 1, column 1, so its cell begins 2 + 34 = 36 pixels from the
    // menu's left and top.
    short row = short((item - 1) / columns), column = short((item - 1) % columns);
    short left = short(menuRect.left + kInside + column * kPitch), top = short(menuRect.top + kInside + row * kPitch);
    return Rect { top, left, short(top + kCellSide), short(left + kCellSide) };
}

// The item of the cell under the point, 0 outside the menu or in the margins between cells.
short ItemAt(const Rect& menuRect, short columns, short rows, Point point)
{
    if (!PtInRect(point, &menuRect))
        return 0;
    short h = short(point.h - menuRect.left - kInside), v = short(point.v - menuRect.top - kInside);
    // Division rounds toward zero, so without this test a point in the left or top margin would
    // count as column or row 0.
    if (h < 0 || v < 0)
        return 0;
    short column = short(h / kPitch), row = short(v / kPitch);
    // The remainder tells cell from gap: at h = 70 it is 2, inside column 2; at h = 67 it is 33,
    // in the gap after column 1.
    if (column >= columns || row >= rows || h % kPitch >= kCellSide || v % kPitch >= kCellSide)
        return 0;
    return short(row * columns + column + 1);
}

void FillCell(const CPatMenuRecord& record, const Rect& cell, short item)
{
    Pattern pattern;
    switch (record.kind) {
    case kSystemPatternMenu:
        // List 0 is the system's own pattern list.
        GetIndPattern(&pattern, 0, item);
        FillRect(&cell, &pattern);
        break;
    case kListPatternMenu:
        GetIndPattern(&pattern, record.listID, item);
        FillRect(&cell, &pattern);
        break;
    case kColourPatternMenu:
        // Without a pattern the cell keeps the erased ground and just gets its frame. The pattern
        // is a fresh copy each time, so it is disposed of after filling.
        if (PixPatHandle colourPattern = GetIndCPattern(record.listID, item)) {
            FillCRect(&cell, colourPattern);
            DisposePixPat(colourPattern);
        }
        break;
    case kColourisedPatternMenu:
        GetIndPattern(&pattern, record.listID, item);
        RGBForeColor(&record.fore);
        RGBBackColor(&record.back);
        FillRect(&cell, &pattern);
        // DrawPatMenu frames the cell right after this and needs black again.
        ForeColor(blackColor);
        BackColor(whiteColor);
        break;
    default:
        break;
    }
}

// Keeps a menu rectangle on the main screen, 4 pixels inside it.
void KeepOnScreen(Rect* r)
{
    Rect screen = (**GetMainDevice()).gdRect;
    InsetRect(&screen, kScreenInset, kScreenInset);
    // The menu is shifted whole, not shrunk: on a screen 1024 wide the limit is 1020, so a right
    // edge at 1100 moves it 80 pixels left.
    if (r->right > screen.right)
        OffsetRect(r, short(screen.right - r->right), 0);
    if (r->bottom > screen.bottom)
        OffsetRect(r, 0, short(screen.bottom - r->bottom));
}

// Makes the menu, tracks it and frees it again within the call, so no pattern menu outlives its
// choice.
long PopUpPatternMenu(Point where, unsigned short kind, short listID, short value, RGBColor* fore, RGBColor* back)
{
    CPatMenuRecord** record = NewPatMenu(kPatternMenuID, kind, listID, value);
    if (!record)
        return 0;
    // Runs after the choice is made and also when something raises. The menu leaves the menu list
    // before it is freed, so the list never holds a dead menu.
    struct Disposer {
        CPatMenuRecord** record;
        ~Disposer()
        {
            DeleteMenu(kPatternMenuID);
            DisposePatMenu(record);
        }
    } disposer { record };
    if (fore)
        SetPatForeColour(record, fore);
    if (back)
        SetPatBackColour(record, back);
    // -1 puts the menu among the submenus and pop-ups, where PopUpMenuSelect looks for it, and not
    // in the menu bar.
    InsertMenu((**record).menu, -1);
    return PopUpMenuSelect((**record).menu, where.v, where.h, 1);
}

} // namespace

CPatMenuRecord** NewPatMenu(short menuID, unsigned short kind, short listID, short value)
{
    // Cleared memory leaves colourPatternList null for the kinds without one, which DisposePatMenu
    // relies on.
    auto record = reinterpret_cast<CPatMenuRecord**>(NewHandleClear(sizeof(CPatMenuRecord)));
    if (!record)
        return nullptr;
    MenuDefSpec definition {};
    definition.defType = kMenuDefProcPtr;
    definition.u.defProc = NewMenuDefUPP(CPatMDEFFunction);
    MenuRef menu = nullptr;
    // Failure does not come back here, so the procedure pointer and the record are freed before it
    // is called.
    if (OSStatus error = CreateCustomMenu(&definition, MenuID(menuID), 0, &menu)) {
        DisposeMenuDefUPP(definition.u.defProc);
        DisposeHandle(reinterpret_cast<Handle>(record));
        Failure(error, 0);
    }
    CPatMenuRecord& fields = **record;
    fields.menu = menu;
    fields.kind = kind;
    fields.listID = listID;
    fields.value = value;
    fields.fore = RGBColor { 0, 0, 0 };
    fields.back = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    if (kind == kColourPatternMenu)
        fields.colourPatternList = GetCPatternList(listID);
    // CalcMenuSize calls CPatMDEFFunction, which needs the table entry and the filled-in fields to
    // answer the size, so both come first.
    Records()[menu] = record;
    CalcMenuSize(menu);
    return record;
}

void DisposePatMenu(CPatMenuRecord** record)
{
    if (!record)
        return;
    CPatMenuRecord& fields = **record;
    if (fields.menu) {
        Records().erase(fields.menu);
        MenuDefSpec definition {};
        // The procedure pointer can be reached only through the menu, so it is fetched before the
        // menu goes and freed after it.
        GetMenuDefinition(fields.menu, &definition);
        DisposeMenu(fields.menu);
        DisposeMenuDefUPP(definition.u.defProc);
    }
    if (fields.colourPatternList)
        ReleaseResource(fields.colourPatternList);
    DisposeHandle(reinterpret_cast<Handle>(record));
}

void SetPatForeColour(CPatMenuRecord** record, RGBColor* colour)
{
    (**record).fore = *colour;
}

void SetPatBackColour(CPatMenuRecord** record, RGBColor* colour)
{
    (**record).back = *colour;
}

void DrawPatMenu(CPatMenuRecord** record, Rect* menuRect, short columns, short rows)
{
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
    EraseRect(menuRect);
    short items = short(columns * rows);
    for (short item = 1; item <= items; ++item) {
        Rect cell = CellRect(*menuRect, columns, item);
        FillCell(**record, cell, item);
        FrameRect(&cell);
    }
}

// Answers the Menu Manager's messages. A menu without a record is ignored, which leaves the
// caller's rectangle and item untouched.
void CPatMDEFFunction(short message, MenuRef menu, Rect* rect, Point point, short* item)
{
    CPatMenuRecord** record = RecordOf(menu);
    if (!record)
        return;
    short columns, rows;
    GridOf(**record, &columns, &rows);
    switch (message) {
    case kMenuDrawMsg:
        DrawPatMenu(record, rect, columns, rows);
        break;
    case kMenuSizeMsg:
        // Six columns give 34 * 6 + 2 = 206 pixels: each cell with its gap, and the margin at the
        // far side.
        SetMenuWidth(menu, short(kPitch * columns + kInside));
        SetMenuHeight(menu, short(kPitch * rows + kInside));
        break;
    case kMenuPopUpMsg:
        // The pop-up message carries the top in h and the left in v.
        *rect = Rect { point.h, point.v, short(point.h + kPitch * rows + kInside),
            short(point.v + kPitch * columns + kInside) };
        KeepOnScreen(rect);
        break;
    case kMenuThemeSavvyMsg:
        *item = kThemeSavvy;
        break;
    case kMenuFindItemMsg: {
        short found = ItemAt(*rect, columns, rows, point);
        // With no item found, cell 1 stands in for the rectangle, since item 0 has no cell.
        AnswerFoundMenuItem(item, found, CellRect(*rect, columns, found ? found : short(1)));
        break;
    }
    case kMenuHiliteItemMsg: {
        // For this message the item pointer leads to a record of the previous and the new item,
        // not to an item number.
        auto* data = reinterpret_cast<MDEFHiliteItemData*>(item);
        // The old ring lies partly outside its cell, so the whole grid is redrawn to remove it
        // before the new one is drawn.
        if (data->previousItem)
            DrawPatMenu(record, rect, columns, rows);
        if (data->newItem) {
            Rect ring = CellRect(*rect, columns, short(data->newItem));
            InsetRect(&ring, -kHiliteOutset, -kHiliteOutset);
            PenSize(kHilitePen, kHilitePen);
            FrameRect(&ring);
            PenNormal();
        }
        break;
    }
    default:
        break;
    }
}

long PopUpBWPatternMenu(Point where, short listID, short value)
{
    return PopUpPatternMenu(where, listID != 0 ? kListPatternMenu : kSystemPatternMenu, listID, value, nullptr, nullptr);
}

long PopUpCPatternMenu(Point where, short listID, short value)
{
    return PopUpPatternMenu(where, kColourPatternMenu, listID, value, nullptr, nullptr);
}

long PopUpBWColourisedMenu(Point where, short listID, short value, RGBColor* fore, RGBColor* back)
{
    return PopUpPatternMenu(where, kColourisedPatternMenu, listID, value, fore, back);
}

Handle GetCPatternList(short id)
{
    return GetResource('PPT#', id);
}

short GetIndCPatternID(short listID, short index)
{
    Handle list = GetCPatternList(listID);
    // The count takes the first two bytes, so id n lies at offset 2 * n: the third id is bytes 6
    // and 7 and needs a size of at least 8.
    if (!list || index < 1 || index > CountOf(list) || GetHandleSize(list) < 2 + 2 * index)
        return 0;
    return toolbox::LoadSignedBE16(*list + 2 * index);
}

PixPatHandle GetIndCPattern(short listID, short index)
{
    short id = GetIndCPatternID(listID, index);
    // The caller owns the pattern and disposes of it.
    return id ? GetPixPat(id) : nullptr;
}

void DrawPatternPopUpBox(Rect* r, short listID, short index, bool pressed, bool enabled)
{
    ThemeDrawState state = !enabled ? kThemeStateInactive : pressed ? kThemeStatePressed : kThemeStateActive;
    ThemeButtonDrawInfo info { state, kThemeButtonOff, kThemeAdornmentNone };
    DrawThemeButton(r, kThemePopupButton, &info, nullptr, nullptr, nullptr, 0);
    Rect swatch = *r;
    InsetRect(&swatch, kBoxInset, kBoxInset);
    // Leaves room for the button's arrow: a box 100 wide has a swatch of 100 - 12 - 20 = 68.
    swatch.right = short(swatch.right - kBoxArrowWidth);
    RGBColor fore;
    GetForeColor(&fore);
    DrawThemeEditTextFrame(&swatch, state);
    if (PixPatHandle pattern = GetIndCPattern(listID, index)) {
        FillCRect(&swatch, pattern);
        DisposePixPat(pattern);
    }
    RGBForeColor(&fore);
}
