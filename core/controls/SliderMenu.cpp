/*
 * Provides a pop-up menu that is a slider, by way of a custom menu definition. NewSliderMenu
 * creates the record and the menu and files the pair in Records, where SliderMDEFFunction looks
 * the record up for each message it handles. Slider positions travel through the Menu Manager as
 * item numbers, value + 1, since item 0 means no choice: FindItem turns the mouse position into an
 * item, and HiliteItem turns the item back into a value, stores it, redraws and calls the action
 * procedure. PopUpSliderMenuSelect undoes the same offset in its result.
 */
#include "controls/SliderMenu.h"

#include "controls/WidgetText.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr short kDefaultWidth = 31;
constexpr short kDefaultHeight = 125;
constexpr short kPopUpWidth = 35;
constexpr short kPopUpHeight = 133;
constexpr short kScreenMargin = 4;
constexpr short kValueTextSpace = 15;
constexpr short kTrackTop = 11;
constexpr short kTrackReserve = 33;
constexpr short kSideSlack = 20;
constexpr short kVerticalSlack = 10000;
constexpr short kGeneva = 3;
constexpr short kValueTextSize = 9;
constexpr short kMessageLimit = 12;
constexpr SInt16 kThemeSavvy = 0x7473;

// The record of each slider menu. A menu item's reference constant holds only 32 bits, too few for the
// record's address, so menus find their records here.
std::map<MenuRef, SliderMenuHandle>& Records()
{
    static std::map<MenuRef, SliderMenuHandle> records;
    return records;
}

SliderMenuHandle RecordOf(MenuRef menu)
{
    auto found = Records().find(menu);
    return found == Records().end() ? nullptr : found->second;
}

// Draws into an off-screen world of the rectangle's size when the port has no buffer of its own, copying the
// result back when it goes.
class MenuDrawing {
public:
    explicit MenuDrawing(const Rect& box)
        : target(box)
    {
        GetGWorld(&port, &device);
        // With a buffered port, or when the off-screen world cannot be made, world stays null and
        // drawing goes straight to the port. The world takes the target's own coordinates, so the
        // caller draws with the same rectangle either way.
        if (QDIsPortBuffered(port))
            return;
        if (NewGWorld(&world, 0, &target, nullptr, nullptr, 0) != noErr || !world) {
            world = nullptr;
            return;
        }
        SetGWorld(world, nullptr);
        LockPixels(GetGWorldPixMap(world));
    }
    ~MenuDrawing()
    {
        if (world) {
            SetGWorld(port, device);
            // CopyBits tints the image with the port's colours unless they are black and white.
            ForeColor(blackColor);
            BackColor(whiteColor);
            CopyBits(
                GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &target, &target, srcCopy, nullptr);
            DisposeGWorld(world);
        }
        QDFlushPortBuffer(port, nullptr);
    }
    MenuDrawing(const MenuDrawing&) = delete;
    MenuDrawing& operator=(const MenuDrawing&) = delete;

private:
    Rect target;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GWorldPtr world = nullptr;
};

void FindItem(SliderMenuHandle record, const Rect& menuRect, Point hitPt, MDEFFindItemData* data)
{
    Rect area = menuRect;
    // The slack keeps the slider following a drag that leaves the menu by up to 20 pixels sideways
    // or 10000 up or down; the vertical sums are held within the range of a short.
    area.left = short(area.left - kSideSlack);
    area.right = short(area.right + kSideSlack);
    area.top = short(std::max(-32767, area.top - kVerticalSlack));
    area.bottom = short(std::min(32767, area.bottom + kVerticalSlack));
    MenuTrackingData& tracking = data->trackingData;
    if (!PtInRect(hitPt, &area)) {
        tracking.itemSelected = tracking.itemUnderMouse = 0;
        return;
    }
    short menuHeight = short(menuRect.bottom - menuRect.top);
    // At the default height of 125 the offset runs from 0 to 92; a hit 50 below the top gives 50 -
    // 11 = 39.
    long offset = std::clamp<long>(hitPt.v - menuRect.top - kTrackTop, 0, std::max(0, menuHeight - kTrackReserve));
    ThemeTrackDrawInfo info;
    FillInSliderTrackInfo(record, &menuRect, &info, false);
    SInt32 value = info.min;
    GetThemeTrackLiveValue(&info, SInt32(offset), &value);
    tracking.itemSelected = tracking.itemUnderMouse = MenuItemIndex(value + 1);
    tracking.itemRect = menuRect;
}

void HiliteItem(SliderMenuHandle record, Rect* menuRect, const MDEFHiliteItemData* data)
{
    // Item 0 means that nothing is selected: the last value stays, and nothing is redrawn or
    // reported. Item 41 stores 40.
    if (data->newItem == 0)
        return;
    (**record).value = long(data->newItem) - 1;
    DrawSliderMenu(record, menuRect, true);
    if (SliderMenuActionProcPtr action = (**record).actionProc) {
        // The action procedure may change the current port, so it is put back for the Menu
        // Manager.
        CGrafPtr port;
        GDHandle device;
        GetGWorld(&port, &device);
        action((**record).value, (**record).refCon);
        SetGWorld(port, device);
    }
}

void PlacePopUp(Rect* menuRect, Point hitPt)
{
    // The placement message carries the top in h and the left in v.
    Rect r { hitPt.h, hitPt.v, short(hitPt.h + kPopUpHeight), short(hitPt.v + kPopUpWidth) };
    Rect screen = (**GetMainDevice()).gdRect;
    InsetRect(&screen, kScreenMargin, kScreenMargin);
    // On a screen from 0 to 800 the inset edge is 796: a left of 780 gives a right of 815, so the
    // box moves by -19 to 761.
    if (r.right > screen.right)
        OffsetRect(&r, short(screen.right - r.right), 0);
    if (r.bottom > screen.bottom)
        OffsetRect(&r, 0, short(screen.bottom - r.bottom));
    *menuRect = r;
}

} // namespace

// ---- The record ----------------------------------------------------------------------------------------------

SliderMenuHandle NewSliderMenu(short menuID, long refCon, unsigned long flags)
{
    // Cleared memory means no action procedure and an empty suffix until the setters are called. A
    // null return means out of memory; a menu that cannot be made goes to Failure instead, after
    // the record is released.
    auto record = reinterpret_cast<SliderMenuHandle>(NewHandleClear(sizeof(SliderMenuRecord)));
    if (!record)
        return nullptr;
    MenuDefSpec definition {};
    definition.defType = kMenuDefProcPtr;
    definition.u.defProc = NewMenuDefUPP(SliderMDEFFunction);
    MenuRef menu = nullptr;
    if (OSStatus error = CreateCustomMenu(&definition, MenuID(menuID), 0, &menu)) {
        DisposeHandle(reinterpret_cast<Handle>(record));
        Failure(error, 0);
    }
    SliderMenuRecord& r = **record;
    r.menu = menu;
    r.flags = flags;
    r.bounds = Rect { 0, 0, kDefaultHeight, kDefaultWidth };
    r.refCon = refCon;
    r.minimum = 0;
    r.maximum = 100;
    r.value = 0;
    // Must come before CalcMenuSize: the size message finds the record only through this entry and
    // is ignored without it.
    Records()[menu] = record;
    CalcMenuSize(menu);
    return record;
}

void DisposeSliderMenu(SliderMenuHandle record)
{
    if (!record)
        return;
    // The entry goes first, so messages sent while the menu is disposed of find no record; the
    // menu is read from the record before its handle is freed.
    Records().erase((**record).menu);
    DisposeMenu((**record).menu);
    DisposeHandle(reinterpret_cast<Handle>(record));
}

void SetSliderRefCon(SliderMenuHandle record, long refCon)
{
    if (record)
        (**record).refCon = refCon;
}

void SetSliderActionProc(SliderMenuHandle record, SliderMenuActionProcPtr actionProc)
{
    if (record)
        (**record).actionProc = actionProc;
}

void SetSliderValue(SliderMenuHandle record, long value)
{
    if (record)
        (**record).value = value;
}

void SetSliderMinimum(SliderMenuHandle record, long minimum)
{
    if (record)
        (**record).minimum = minimum;
}

void SetSliderMaximum(SliderMenuHandle record, long maximum)
{
    if (record)
        (**record).maximum = maximum;
}

void SetSliderDimensions(SliderMenuHandle record, short width, short height)
{
    if (!record)
        return;
    (**record).bounds = Rect { 0, 0, height, width };
    CalcMenuSize((**record).menu);
}

void SetSliderUnitsSuffix(SliderMenuHandle record, ConstStr255Param suffix)
{
    if (!record || !suffix)
        return;
    // Str15 holds 15 characters after the length byte, so a suffix of 20 is cut to its first 15.
    unsigned char length = std::min<unsigned char>(suffix[0], sizeof(Str15) - 1);
    (**record).unitsSuffix[0] = length;
    std::memcpy((**record).unitsSuffix + 1, suffix + 1, length);
}

long GetSliderValue(SliderMenuHandle record)
{
    return record ? (**record).value : 0;
}

long GetSliderMinimum(SliderMenuHandle record)
{
    return record ? (**record).minimum : 0;
}

long GetSliderMaximum(SliderMenuHandle record)
{
    return record ? (**record).maximum : 0;
}

long GetSliderRefCon(SliderMenuHandle record)
{
    return record ? (**record).refCon : 0;
}

MenuRef GetSliderMenuHandle(SliderMenuHandle record)
{
    return record ? (**record).menu : nullptr;
}

// PopUpMenuSelect needs the menu in the menu list, so it is inserted just for the call. The result
// holds the menu ID in the high word and the value in the low one: menu 5 with item 41 gives 5 *
// 65536 + 40 = 327720. 0 means nothing was chosen.
long PopUpSliderMenuSelect(SliderMenuHandle record, Point where)
{
    if (!record)
        return 0;
    MenuRef menu = (**record).menu;
    InsertMenu(menu, hierMenu);
    SInt32 choice = PopUpMenuSelect(menu, where.v, where.h, 1);
    DeleteMenu(GetMenuID(menu));
    if (choice == 0)
        return 0;
    return (long(GetMenuID(menu)) << 16) | ((choice & 0xFFFF) - 1);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void FillInSliderTrackInfo(SliderMenuHandle record, const Rect* bounds, ThemeTrackDrawInfo* info, Boolean pressed)
{
    *info = ThemeTrackDrawInfo {};
    // FindItem and DrawSliderMenu both take the track from here, so the place hit and the thumb
    // drawn agree.
    info->kind = kThemeMediumSlider;
    info->bounds = *bounds;
    // The value text needs the lowest 15 pixels: a bottom of 125 becomes 110 for the track.
    if ((**record).flags & kSliderMenuShowValue)
        info->bounds.bottom = short(info->bounds.bottom - kValueTextSpace);
    info->min = SInt32((**record).minimum);
    info->max = SInt32((**record).maximum);
    info->value = SInt32((**record).value);
    info->reserved = 0;
    info->attributes = kThemeTrackShowThumb | kThemeTrackRightToLeft;
    info->enableState = kThemeTrackActive;
    info->trackInfo.slider.thumbDir = 0;
    info->trackInfo.slider.pressState = pressed ? kThemeThumbPressed : 0;
}

void DrawSliderMenu(SliderMenuHandle record, const Rect* bounds, Boolean pressed)
{
    CDrawingEnvironment saved;
    // Destroyed before saved, and on the early return as well, so the finished image reaches the
    // port in either case.
    MenuDrawing drawing(*bounds);
    EraseRect(bounds);
    DrawThemeMenuBackground(bounds, kThemeMenuTypeHierarchical);
    ThemeTrackDrawInfo info;
    FillInSliderTrackInfo(record, bounds, &info, pressed);
    DrawThemeTrack(&info, nullptr, nullptr, 0);
    if (!((**record).flags & kSliderMenuShowValue))
        return;
    Str255 number;
    NumToString((**record).value, number);
    CBetterString text(number);
    text += CBetterString((**record).unitsSuffix);
    TextFont(kGeneva);
    TextSize(kValueTextSize);
    TextFace(normal);
    TextMode(srcOr);
    FontInfo font;
    GetFontInfo(&font);
    short width = WidgetTextWidth(text);
    // Edges 0 and 31 with text 13 wide give 15 - 6 = 9.
    short left = short((bounds->left + bounds->right) / 2 - width / 2);
    short baseline = short(bounds->bottom - 14 + font.ascent);
    Rect box { short(baseline - font.ascent), left, short(baseline + font.descent), short(left + width) };
    DrawWidgetText(text, box, teFlushLeft, kThemeStateActive);
}

// ---- The menu definition -------------------------------------------------------------------------------------

void SliderMDEFFunction(short message, MenuRef menu, Rect* menuRect, Point hitPt, short* whichItem)
{
    if (!menu || message >= kMessageLimit)
        return;
    SliderMenuHandle record = RecordOf(menu);
    if (!record)
        return;
    switch (message) {
    case kMenuDrawMsg:
        DrawSliderMenu(record, menuRect, false);
        break;
    case kMenuSizeMsg:
        SetMenuWidth(menu, short((**record).bounds.right - (**record).bounds.left));
        SetMenuHeight(menu, short((**record).bounds.bottom - (**record).bounds.top));
        break;
    case kMenuPopUpMsg:
        PlacePopUp(menuRect, hitPt);
        break;
    case kMenuThemeSavvyMsg:
        *whichItem = kThemeSavvy;
        break;
    // For this message and the next, whichItem carries the address of a data record, not of an
    // item number.
    case kMenuFindItemMsg:
        FindItem(record, *menuRect, hitPt, reinterpret_cast<MDEFFindItemData*>(whichItem));
        break;
    case kMenuHiliteItemMsg:
        HiliteItem(record, menuRect, reinterpret_cast<const MDEFHiliteItemData*>(whichItem));
        break;
    default:
        break;
    }
}
