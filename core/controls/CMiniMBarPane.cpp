/*
 * Runs a small menu bar inside a window pane: it draws the titles, tracks the mouse across them
 * with pop-up menus and sends the chosen command to the supervisor. Menus live in the bartender's
 * table, and barTable lists the rows that have a title, in bar order. Submenus get IDs from a
 * table shared by the bars, so that two bars can load the same submenu resource without a clash. A
 * click goes from DoClick through the menu update to TrackMenuBar, which opens one menu after
 * another through TrackMenu. While a menu is open, a timer callback watches the mouse through the
 * static region gCurrMBarRgn, so only one bar can track at a time.
 */
#include "controls/CMiniMBarPane.h"

#include "foundation/CBureaucrat.h"
#include "foundation/Failure.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CDrawingEnvironment.h"
#include "views/CWindow.h"

#include <algorithm>
#include <vector>

// Each used entry holds the mapped menu ID in its high 16 bits and the submenu's resource ID in
// its low 16 bits; zero marks a free entry. The table is shared, so a bar touches only the entries
// listed in its own ownEntries.
long CMiniMBarPane::gHierMenuPIInsertTable[kHierTableSize] = {};
// Non-null only during TrackMenu; the timer callback does nothing without it.
RgnHandle CMiniMBarPane::gCurrMBarRgn = nullptr;
MenuTitleDrawingUPP CMiniMBarPane::sMTitleUPP = NewMenuTitleDrawingUPP(CMiniMBarPane::MTitleDrawingCallback);

namespace {

constexpr short kTitleFont = 3;
constexpr short kTitleSize = 9;
constexpr short kTitleStyle = bold;
constexpr char kDefaultCheckMark = char(0xC3);
constexpr short kFirstTitleLeft = 8;
constexpr short kTitlePadding = 25;
constexpr short kBarOverhang = 6;
constexpr short kAquaMenuDrop = 4;
// The first item's top below the menu box's top: the box's frame.
constexpr short kMenuItemsInset = 1;
constexpr ThemeBrush kTitleBackgroundBrush = 54;
constexpr EventTimerInterval kTrackInterval = 0.02;
// The menu layout and drawing of the system the bar imitates: the Aqua layout on a recent HIToolbox.
constexpr bool kAquaMenuLayout = true;
constexpr bool kHIToolboxAbove130 = true;

const RGBColor kBlueHilite { 0x2B00, 0x5F00, 0xAD00 };
const RGBColor kGraphiteHilite { 0x5000, 0x5B00, 0x6E00 };

// What the title-drawing procedure draws (its 32-bit data cannot carry a pointer).
struct TitleDrawing {
    // Borrowed from the caller's stack, so it is valid only during the DrawThemeMenuTitle call in
    // HiliteTitle.
    const unsigned char* title;
    bool active;
    bool hilite;
};
TitleDrawing gTitleDrawing {};

// Holds one reference to a string and releases it on leaving the scope; null is allowed. Copying
// is forbidden because two owners would release the same reference twice.
class CFStringOwner {
public:
    explicit CFStringOwner(CFStringRef string)
        : string(string)
    {
    }
    ~CFStringOwner()
    {
        if (string)
            CFRelease(string);
    }
    CFStringOwner(const CFStringOwner&) = delete;
    CFStringOwner& operator=(const CFStringOwner&) = delete;
    CFStringRef Get() const { return string; }

private:
    CFStringRef string;
};

// Returns the width in h and the height in v, or zeros if the string cannot be made. The text is
// measured in the current port's font, so SetTitleFont has to run first.
Point TextExtent(ConstStr255Param text, ThemeDrawState state)
{
    CFStringOwner string(CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman));
    Point extent { 0, 0 };
    SInt16 baseline = 0;
    if (string.Get())
        GetThemeTextDimensions(string.Get(), kThemeCurrentPortFont, state, false, &extent, &baseline);
    return extent;
}

// The menu IDs of an 'MBXR' (with offset: its submenu ID offset, then 6 bytes before the count) or of an 'MBAR'
// (a count, then the IDs); as many as the resource holds.
std::vector<short> ReadMenuIDs(Handle resource, size_t skip, short* offset)
{
    toolbox::BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    if (offset)
        *offset = short(in.Word());
    in.Skip(skip);
    short count = short(in.Word());
    std::vector<short> ids;
    for (short i = 0; i < count && in.Ok(); ++i) {
        short id = short(in.Word());
        // A word read past the end of the resource is dropped here, so a count larger than the
        // data yields only the IDs really present.
        if (in.Ok())
            ids.push_back(id);
    }
    return ids;
}

// The first free entry of the shared submenu table; failure 361 when all are taken.
short FreeHierEntry()
{
    // The entry found is not reserved: until the caller stores a nonzero value in it, a second
    // call returns the same index.
    long* table = CMiniMBarPane::gHierMenuPIInsertTable;
    long* free = std::find(table, table + CMiniMBarPane::kHierTableSize, 0L);
    if (free == table + CMiniMBarPane::kHierTableSize)
        Failure(CMiniMBarPane::kTooManySubmenus, 0);
    return short(free - table);
}

} // namespace

CMiniMBarPane::CMiniMBarPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, short menuBarID, unsigned char isTheme)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizELASTIC, sizFIXEDTOP)
    , CBartender(0)
    , titleFont(kTitleFont)
    , titleSize(kTitleSize)
    , titleStyle(kTitleStyle)
    , menuFont(kTitleFont)
    , menuSize(kTitleSize)
    , barCount(0)
    , theme(isTheme)
    , checkMark(kDefaultCheckMark)
    , currentTitle(-1)
    , submenuIDOffset(0)
    , barTable {}
{
    if (enclosure)
        enclosure->Prepare(false);
    try {
        BuildMenus(menuBarID);
    } catch (...) {
        // The bartender part disposes of the menus; the shared IDs taken so far are given back here.
        ReleaseSubmenuIDs();
        throw;
    }
    SetWantsClicks(true);
}

CMiniMBarPane::~CMiniMBarPane()
{
    ReleaseSubmenuIDs();
}

// Takes this bar's submenus out of the Menu Manager's list before freeing their entries, because
// the ID to delete is read from the entry. Clearing ownEntries makes a second call harmless.
void CMiniMBarPane::ReleaseSubmenuIDs()
{
    for (short k : ownEntries) {
        ::DeleteMenu(short(gHierMenuPIInsertTable[k] >> 16));
        gHierMenuPIInsertTable[k] = 0;
    }
    ownEntries.clear();
}

// An 'MBXR' is preferred to an 'MBAR' of the same ID; with neither, the bar stays empty. The
// submenu offset must be known before the first menu is added, since ExtractHierMenus uses it. An
// 'MBAR' has none, so the offset stays 0.
void CMiniMBarPane::BuildMenus(short id)
{
    std::vector<short> ids;
    if (Handle mbxr = GetResource('MBXR', id)) {
        ids = ReadMenuIDs(mbxr, 6, &submenuIDOffset);
        ReleaseResource(mbxr);
    } else if (Handle mbar = GetResource('MBAR', id)) {
        ids = ReadMenuIDs(mbar, 0, nullptr);
        ReleaseResource(mbar);
    }
    for (short menuID : ids)
        AddMiniMBarMenu(menuID, true);
}

void CMiniMBarPane::AddMiniMBarMenu(short menuID, unsigned char inBar)
{
    CBartender::AddMenu(menuID, false, hierMenu);
    // A submenu, or a menu beyond kBarSize titles, is still in the bartender's table but gets no
    // title.
    if (inBar && barCount < kBarSize) {
        // The inherited lookup takes the ID literally. The override would translate it, and could
        // find a submenu made from the same resource instead.
        short index = CBartender::FindMenuIndex(menuID);
        if (index >= 0)
            barTable[barCount++] = index;
    }
    if (ReallyVisible()) {
        Refresh();
        if (CWindow* window = GetWindow())
            window->Update();
    }
}

void CMiniMBarPane::AddMenu(short menuID, Boolean, short)
{
    AddMiniMBarMenu(menuID, true);
}

void CMiniMBarPane::InsertInBar(short menuID, short)
{
    AddMiniMBarMenu(menuID, true);
}

// Removing a row shifts the later ones: with titles on rows 0, 1 and 2, removing row 1 moves the
// last menu to row 1. The bar is therefore rebuilt by looking up each kept ID again after the
// removal.
void CMiniMBarPane::RemoveMenu(short menuID)
{
    short index = FindMenuIndex(menuID);
    // The bar keeps the menus by their place in the table, which closes up when rows go: keep their IDs.
    std::vector<short> kept;
    for (short i = 0; i < barCount; ++i) {
        if (barTable[i] != index && barTable[i] >= 0 && barTable[i] < numMenus)
            kept.push_back(Row(barTable[i])->menuID);
    }
    CBartender::RemoveMenu(menuID);
    // The IDs of submenus that went with it are free again.
    std::erase_if(ownEntries, [this](short k) {
        if (CBartender::FindMenuIndex(short(gHierMenuPIInsertTable[k] >> 16)) >= 0)
            return false;
        gHierMenuPIInsertTable[k] = 0;
        return true;
    });
    barCount = 0;
    std::fill(std::begin(barTable), std::end(barTable), short(0));
    for (short id : kept) {
        short row = CBartender::FindMenuIndex(id);
        if (row >= 0)
            barTable[barCount++] = row;
    }
    Refresh();
}

// Changes no pixels itself. Titles are measured in this font whenever they are drawn or
// hit-tested, so their widths and click areas change with it.
void CMiniMBarPane::SetMBarFont(short font, short size, short style)
{
    titleFont = font;
    titleSize = size;
    titleStyle = style;
}

// The font is applied when a menu is next opened, and the mark when CheckMarkCmd next sets one;
// items already marked keep their old character.
void CMiniMBarPane::SetMenuFont(short font, short size, char mark)
{
    menuFont = font;
    menuSize = size;
    checkMark = mark;
}

MenuHandle CMiniMBarPane::GetRealMenu(short id)
{
    return FindMacMenu(id);
}

// Translates a submenu's resource ID to the mapped ID that its menu carries. An ID without an
// entry of this bar comes back unchanged, so top-level menus and IDs already mapped pass through.
short CMiniMBarPane::GetRealMenuID(short id)
{
    if (id == 0)
        return 0;
    for (short k : ownEntries) {
        long entry = gHierMenuPIInsertTable[k];
        if (short(entry & 0xFFFF) == id)
            return short(entry >> 16);
    }
    return id;
}

short CMiniMBarPane::FindMenuIndex(short menuID)
{
    return CBartender::FindMenuIndex(GetRealMenuID(menuID));
}

// An index outside the bar gives 0, which is also a valid row, so callers must check the index
// themselves, as TitleOf and TrackMenu do.
short CMiniMBarPane::BarIndexToMenuIndex(short index)
{
    return index >= 0 && index < barCount ? barTable[index] : 0;
}

// The reverse of GetRealMenuID; 0 means that the menu is not one of this bar's mapped submenus.
short CMiniMBarPane::ResourceIDOfMapped(short mappedID) const
{
    for (short k : ownEntries) {
        long entry = gHierMenuPIInsertTable[k];
        if (short(entry >> 16) == mappedID)
            return short(entry & 0xFFFF);
    }
    return 0;
}

void CMiniMBarPane::CheckMarkCmd(long command, Boolean check)
{
    short menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    FindMenuItem(command, &menuID, &menu, &item);
    // The cast to unsigned char matters for marks above 0x7F: a signed 0xC3 would widen to 0xFFC3.
    if (menu && item > 0)
        SetItemMark(menu, item, check ? CharParameter(static_cast<unsigned char>(checkMark)) : CharParameter(noMark));
}

// Gives each submenu of the menu a mapped ID. AddMiniMBarMenu may come back here for the submenu's
// own submenus, so nested levels are mapped before their parent.
void CMiniMBarPane::ExtractHierMenus(MenuHandle menu, short menuIndex)
{
    for (short item = short(CountMenuItems(menu)); item >= 1; --item) {
        CharParameter key = 0;
        GetItemCmd(menu, item, &key);
        if (key != hMenuCmd)
            continue;
        Row(menuIndex)->menuFlags |= kHasSubmenus;
        MenuID reference = 0;
        GetMenuItemHierarchicalID(menu, MenuItemIndex(item), &reference);
        if (reference == 0)
            continue;
        // Refused before anything is added, so that a failure leaves the shared table as it was.
        FreeHierEntry();
        // With an offset of 1000, an item that refers to submenu 5 loads menu 1005.
        short id = short(reference + submenuIDOffset);
        AddMiniMBarMenu(id, false);
        // The submenu's own submenus may have taken entries meanwhile.
        short k = FreeHierEntry();
        short mapped = short(kFirstMappedID + k);
        // UInt16 keeps a negative resource ID out of the high half: -2 is stored as 0xFFFE,
        // whereas its sign extension would overwrite the mapped ID.
        gHierMenuPIInsertTable[k] = (long(mapped) << 16) | UInt16(id);
        ownEntries.push_back(k);
        // The row still carries the resource ID here, while the new entry already maps it, so the
        // override would search for a mapped ID that no row has yet.
        short row = CBartender::FindMenuIndex(id);
        if (row >= 0) {
            MenuHandle submenu = Row(row)->macMenu;
            // The menu, its row and the parent item must all carry the same mapped ID: the Menu
            // Manager finds a submenu by the item's reference, and the bartender finds it by the
            // row.
            SetMenuID(submenu, mapped);
            Row(row)->menuID = mapped;
            Row(row)->menuFlags |= kIsSubmenu;
            SetMenuItemHierarchicalID(menu, MenuItemIndex(item), mapped);
            ::InsertMenu(submenu, hierMenu);
        }
    }
}

// DoClick makes this pane the gopher, so the update request enters the chain of command here and
// is passed on to the supervisor.
void CMiniMBarPane::UpdateMenus()
{
    if (itsSupervisor)
        itsSupervisor->UpdateMenus();
}

bool CMiniMBarPane::TitleOf(short index, Str255 title)
{
    short row = BarIndexToMenuIndex(index);
    if (index < 0 || index >= barCount || !menuTable || row >= numMenus || !Row(row)->macMenu)
        return false;
    GetMenuTitle(Row(row)->macMenu, title);
    return true;
}

void CMiniMBarPane::SetTitleFont()
{
    TextFont(titleFont);
    TextSize(titleSize);
    TextFace(StyleParameter(titleStyle));
}

// Titles lie side by side from x = 8, each as wide as its text plus 25. Texts 30 and 40 wide give
// 8 to 63 and 63 to 128. For an index without a title, such as -1, rect is left untouched, so
// callers set it beforehand.
void CMiniMBarPane::GetTitleRect(short index, Rect* rect)
{
    if (!rect || !menuTable)
        return;
    SetTitleFont();
    short x = kFirstTitleLeft;
    for (short i = 0; i < barCount && i <= index; ++i) {
        Str255 title;
        if (!TitleOf(i, title))
            continue;
        short titleWidth = short(TextExtent(title, kThemeStateActive).h + kTitlePadding);
        if (i == index)
            *rect = Rect { 0, x, height, short(x + titleWidth) };
        x = short(x + titleWidth);
    }
}

// Returns the bar index of the title under pt, in pane coordinates, or -1 over the rest of the
// bar; rect is set only on a hit.
short CMiniMBarPane::GetPtInIndex(Point pt, Rect* rect)
{
    for (short i = 0; i < barCount; ++i) {
        Str255 title;
        if (!TitleOf(i, title))
            continue;
        Rect r;
        GetTitleRect(i, &r);
        if (PtInRect(pt, &r)) {
            if (rect)
                *rect = r;
            return i;
        }
    }
    return -1;
}

void CMiniMBarPane::Draw(const Rect*)
{
    // The background reaches 6 pixels beyond both sides: a pane 200 wide is painted from -6 to
    // 206.
    Rect bar { 0, short(-kBarOverhang), height, short(width + kBarOverhang) };
    DrawThemeMenuBarBackground(&bar, kThemeMenuBarNormal, 1);
    for (short i = 0; i < barCount; ++i)
        HiliteTitle(i, false);
}

// Draws one title in either state. An index of -1 draws nothing, which TrackMenuBar relies on when
// no title is open yet.
void CMiniMBarPane::HiliteTitle(short index, unsigned char hilite)
{
    Str255 title;
    if (!TitleOf(index, title))
        return;
    SetTitleFont();
    bool active = IsActive() && IsViewEnabled();
    ThemeMenuState state = hilite ? kThemeMenuSelected : active ? kThemeMenuActive : kThemeMenuDisabled;
    Rect bar { 0, 0, height, width };
    Rect titleRect;
    GetTitleRect(index, &titleRect);
    if (!kAquaMenuLayout) {
        ++bar.bottom;
        ++titleRect.bottom;
    }
    if (kHIToolboxAbove130) {
        if (!hilite) {
            ::SetThemeBackground(kTitleBackgroundBrush, 32, true);
            EraseRect(&titleRect);
        } else {
            // The copied identifier belongs to this code, so the owner releases it after the
            // comparisons. A theme other than the two named keeps the port's current foreground
            // colour.
            CFStringRef identifier = nullptr;
            CopyThemeIdentifier(&identifier);
            CFStringOwner owner(identifier);
            if (identifier && CFStringCompare(identifier, CFSTR("com.apple.theme.appearance.aqua.blue"), 0) == 0)
                RGBForeColor(&kBlueHilite);
            else if (identifier
                && CFStringCompare(identifier, CFSTR("com.apple.theme.appearance.aqua.graphite"), 0) == 0)
                RGBForeColor(&kGraphiteHilite);
            PaintRect(&titleRect);
        }
    }
    // The drawing procedure runs inside DrawThemeMenuTitle and reads its input here. The record is
    // cleared afterwards because title points into this method's frame.
    gTitleDrawing = TitleDrawing { title, active, hilite != 0 };
    DrawThemeMenuTitle(&bar, &titleRect, state, 0, sMTitleUPP, 0);
    gTitleDrawing = TitleDrawing {};
}

void CMiniMBarPane::MTitleDrawingCallback(const Rect* bounds, SInt16, Boolean, SInt32)
{
    if (!bounds || !gTitleDrawing.title)
        return;
    ThemeDrawState state = gTitleDrawing.hilite ? kThemeStatePressed
        : gTitleDrawing.active                  ? kThemeStateActive
                                                : kThemeStateInactive;
    Point extent = TextExtent(gTitleDrawing.title, state);
    // Centres the text vertically: in bounds 20 high, text 12 high starts 4 below the top.
    short top = short(bounds->top + (bounds->bottom - bounds->top - extent.v) / 2);
    Rect textBox { top, bounds->left, short(top + extent.v), short(bounds->left + extent.h) };
    CFStringOwner string(CFStringCreateWithPascalString(nullptr, gTitleDrawing.title, kCFStringEncodingMacRoman));
    if (string.Get())
        DrawThemeTextBox(string.Get(), kThemeCurrentPortFont, state, false, &textBox, 0, nullptr);
    // The arrow, 7 wide and 4 high, starts 2 pixels after the text, within the padding that
    // GetTitleRect adds to the text's width.
    short arrowLeft = short(bounds->left + extent.h + 2);
    short arrowTop = short(bounds->top + (bounds->bottom - bounds->top - 4) / 2);
    Rect arrow { arrowTop, arrowLeft, short(arrowTop + 4), short(arrowLeft + 7) };
    DrawThemePopupArrow(&arrow, kThemeArrowDown, kThemeArrow7pt, state, nullptr, 0);
}

void CMiniMBarPane::MTrackTimerCallback(EventLoopTimerRef, void*)
{
    if (!gCurrMBarRgn)
        return;
    Point mouse;
    GetGlobalMouse(&mouse);
    if (!PtInRgn(mouse, gCurrMBarRgn))
        return;
    // PopUpMenuSelect keeps control while its menu is open. A posted mouseUp makes it return
    // although the button is still held, and TrackMenuBar then goes on to the title under the
    // mouse.
    if (StillDown())
        PostEvent(mouseUp, 0);
    else if (!kAquaMenuLayout)
        PostEvent(keyDown, 0x1B);
}

// Returns the menu ID in the high word and the item in the low word, or 0 when nothing was chosen.
// PopUpMenuSelect needs the menu in the Menu Manager's list, so it is inserted as a hierMenu just
// for the tracking.
long CMiniMBarPane::TrackMenu(Point, short index, Rect* titleRect)
{
    short row = BarIndexToMenuIndex(index);
    if (index < 0 || index >= barCount || !titleRect || row >= numMenus || !Row(row)->macMenu)
        return 0;
    MenuHandle menu = Row(row)->macMenu;
    ::InsertMenu(menu, hierMenu);
    Prepare(true);
    ::SetMenuFont(menu, menuFont, menuSize);
    const Point where = MenuPlace(menu, *titleRect);

    // The bar outside the title, global: the mouse there ends the pop-up so that the next title can open.
    struct Tracking {
        // The destructor cleans up on every exit, including an exception from a failed timer
        // installation. The timer goes first, since it uses both the UPP and the region.
        MenuHandle menu;
        EventLoopTimerUPP upp = nullptr;
        EventLoopTimerRef timer = nullptr;
        ~Tracking()
        {
            if (timer)
                RemoveEventLoopTimer(timer);
            if (upp)
                DisposeEventLoopTimerUPP(upp);
            if (gCurrMBarRgn)
                DisposeRgn(gCurrMBarRgn);
            gCurrMBarRgn = nullptr;
            ::DeleteMenu(GetMenuID(menu));
        }
    } tracking { menu };
    Rect paneRect { 0, 0, height, width };
    Point paneTopLeft { 0, 0 }, paneBottomRight { height, width };
    Point titleTopLeft { titleRect->top, titleRect->left }, titleBottomRight { titleRect->bottom, titleRect->right };
    for (Point* p : { &paneTopLeft, &paneBottomRight, &titleTopLeft, &titleBottomRight })
        LocalToGlobal(p);
    paneRect = Rect { paneTopLeft.v, paneTopLeft.h, paneBottomRight.v, paneBottomRight.h };
    Rect titleGlobal { titleTopLeft.v, titleTopLeft.h, titleBottomRight.v, titleBottomRight.h };
    gCurrMBarRgn = NewRgn();
    RgnHandle title = NewRgn();
    // If the second region cannot be made, gCurrMBarRgn stays empty; the menu still works, but
    // moving to another title does not end it.
    if (gCurrMBarRgn && title) {
        RectRgn(gCurrMBarRgn, &paneRect);
        RectRgn(title, &titleGlobal);
        DiffRgn(gCurrMBarRgn, title, gCurrMBarRgn);
    }
    if (title)
        DisposeRgn(title);
    tracking.upp = NewEventLoopTimerUPP(MTrackTimerCallback);
    if (OSStatus error
        = InstallEventLoopTimer(GetCurrentEventLoop(), 0, kTrackInterval, tracking.upp, this, &tracking.timer))
        Failure(error, 0);
    return PopUpMenuSelect(menu, where.v, where.h, 1);
}

// Returns the global point for the top of the menu's first item. With a title from 700 to 720, a
// screen bottom of 768, a menu bar 22 high and a menu 100 high, there are 44 pixels below and 674
// above, so the menu opens at 700 - 4 - 100 + 1 = 597. If it fits on neither side, the roomier one
// wins, and a tie goes below.
Point CMiniMBarPane::MenuPlace(MenuHandle menu, const Rect& titleRect)
{
    const short drop = kAquaMenuLayout ? kAquaMenuDrop : 0;
    Point below { titleRect.bottom, titleRect.left };
    Point above { titleRect.top, titleRect.left };
    LocalToGlobal(&below);
    LocalToGlobal(&above);
    below.v = short(below.v + drop);
    ::CalcMenuSize(menu);
    // Valid only after CalcMenuSize, which in turn must follow the SetMenuFont in TrackMenu
    // because the font decides the item heights.
    const short height = ::GetMenuHeight(menu);
    const Rect& screen = (**GetMainDevice()).gdRect;
    const int roomBelow = screen.bottom - below.v;
    const int roomAbove = above.v - drop - (screen.top + GetMBarHeight());
    // A menu that does not fit below its title opens above it, as a menu bar's at the foot of the screen does,
    // rather than being pushed up over the title, where the click that opened it would land on an item.
    if (height > roomBelow && roomAbove > roomBelow)
        return Point { short(above.v - drop - height + kMenuItemsInset), above.h };
    return below;
}

// Follows the mouse until the button is up and returns the last menu's result. On return,
// currentTitle is the title still highlighted, or -1; DoClick needs it to place and unhighlight
// that title.
long CMiniMBarPane::TrackMenuBar(Point pt)
{
    currentTitle = -1;
    Rect tracked { 0, 0, 0, 0 };
    long result = 0;
    for (;;) {
        // While the mouse stays on the title whose menu has just closed, nothing is reopened. The
        // empty starting rectangle contains no point, so the first pass always looks for a title.
        if (!PtInRect(pt, &tracked)) {
            Rect r { 0, 0, 0, 0 };
            short index = GetPtInIndex(pt, &r);
            if (index != currentTitle) {
                HiliteTitle(currentTitle, false);
                if (index == -1) {
                    tracked = Rect { 0, 0, 0, 0 };
                } else {
                    HiliteTitle(index, true);
                    result = TrackMenu(pt, index, &r);
                    // The pop-up may leave another drawing state behind, and both GetMouse and the
                    // title drawing work in the current port's coordinates.
                    Prepare(true);
                    tracked = r;
                }
                currentTitle = index;
            }
        }
        if (!StillDown())
            break;
        GetMouse(&pt);
    }
    return result;
}

void CMiniMBarPane::DoClick(Point hitPt, short, long)
{
    CDrawingEnvironment environment;
    {
        // The chain of command enables and marks commands through the bartender of the menus being updated.
        struct Swap {
            // The saved values are restored at the end of this block, before tracking starts, and
            // also if the update throws.
            CBureaucrat* gopher = gGopher;
            CBartender* bartender = gBartender;
            ~Swap()
            {
                gGopher = gopher;
                gBartender = bartender;
            }
        } swap;
        gGopher = this;
        gBartender = this;
        UpdateAllMenus();
    }
    CView::ForceNextPrepare();
    Prepare(true);
    long r = TrackMenuBar(hitPt);
    if (r != 0) {
        Rect title { 0, 0, 0, 0 };
        GetTitleRect(currentTitle, &title);
        Point topLeft { title.top, title.left }, bottomRight { title.bottom, title.right };
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        gDialogZoomRect = Rect { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
        // A result of 0x00C80003 means menu 200, item 3.
        short menuID = short(r >> 16), item = short(r & 0xFFFF);
        long command = FindCmdNumber(menuID, item);
        // A negative command stands for an item without a command number and encodes its menu and
        // item. The mapped ID depends on which entries were free, so the stable resource ID
        // replaces it: item 3 of resource 130 gives -(130 * 65536 + 3) = -8519683. Menus that are
        // not mapped keep their command.
        if (command < 0) {
            if (short resourceID = ResourceIDOfMapped(menuID))
                command = -(long(resourceID) * 65536 + item);
        }
        if (command != 0 && itsSupervisor)
            itsSupervisor->DoCommand(command);
    }
    // The command may have drawn elsewhere, so the pane is prepared again before its title is
    // redrawn.
    Prepare(true);
    HiliteTitle(currentTitle, false);
    // SetTitleFont left the title style in the port; later text must not inherit it.
    TextFace(normal);
    CView::ForceNextPrepare();
}
