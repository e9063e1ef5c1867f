#include "app/CWindowStacker.h"

#include "app/CDoranthApp.h"
#include "app/PreferencePanels.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

enum : short { kStaggerMargin = 2, kColumnGap = 12, kStaggerStepRight = 8, kStaggerStepDown = 16, kStepsPerColumn = 5 };
enum : short { kStackStepRight = 18, kStackStepDown = 16, kStackedPerRound = 8, kStackMargin = 9 };
enum : short { kTileGap = 3, kTileTop = 23, kTileTitleRoom = 20, kTiledColumnWidth = 303 };
enum : short { kFloaterInset = 4, kFloaterTop = 20, kFloaterRoom = 223 };
// Beside the palettes: the gap kept from them, and the least room that is worth keeping clear.
enum : short { kPaletteGap = 6, kLeastRoomWidth = 240, kLeastRoomHeight = 150 };
// How near an edge of the room a palette counts as lying along it.
enum : short { kEdgeSlack = 16 };
// The byte of the new-window record that asks to centre new windows.
enum : size_t { kCentreFlagOffset = 1 };
enum : short { kOKItem = 1, kCancelItem = 2, kFirstModeItem = 3, kLastModeItem = 6, kFloatersItem = 9 };
enum : short { kCheckBoxItemKind = ctrlItem + chkCtrl, kModeFrameOutset = 3, kModeFrameWidth = 3 };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

long Area(const Rect& r)
{
    return long(Width(r)) * Height(r);
}

// Room enough for a window to be worth placing there.
bool Roomy(const Rect& r)
{
    return Width(r) >= kLeastRoomWidth && Height(r) >= kLeastRoomHeight;
}

// A window that stacking and tiling arrange: shown, neither modal nor floating.
bool Arranged(CWindow* window)
{
    return window && window->IsVisible() && !window->IsModal() && !window->IsFloating();
}

// The 3-pixel frame 3 pixels outside a mode item, in the foreground colour or (erasing) the background's.
void FrameModeItem(DialogRef dialog, short item, bool show)
{
    SetPortDialogPort(dialog);
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    InsetRect(&box, -(kModeFrameOutset + kModeFrameWidth), -(kModeFrameOutset + kModeFrameWidth));
    RGBColor foreground;
    GetForeColor(&foreground);
    if (!show) {
        RGBColor background;
        GetBackColor(&background);
        RGBForeColor(&background);
    }
    PenSize(kModeFrameWidth, kModeFrameWidth);
    FrameRect(&box);
    PenNormal();
    RGBForeColor(&foreground);
}

// The framework's windows as they stand on the screen, the front one first.
std::vector<CWindow*> WindowsFrontToBack()
{
    std::vector<CWindow*> windows;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        if (CWindow* framework = GetTCLWindowFromMacWindow(window))
            windows.push_back(framework);
    }
    return windows;
}

ControlRef ItemControl(DialogRef dialog, short item)
{
    ControlRef control = nullptr;
    return GetDialogItemAsControl(dialog, item, &control) == noErr ? control : nullptr;
}

// The frames of the shown palettes, global.
std::vector<Rect> ShownPalettes()
{
    std::vector<Rect> palettes;
    for (long n = 1; gDesktop && n <= gDesktop->GetNumWindows(); ++n) {
        CWindow* window = gDesktop->NthWindow(n);
        if (!window || !window->IsVisible() || !window->IsFloating())
            continue;
        palettes.emplace_back();
        CDecorator::GetWindowStructBoundsRect(window, &palettes.back());
    }
    return palettes;
}

// Palettes in a row along the room's top or bottom edge, no taller than a quarter of it (as the icons of iconised
// palettes line up), take their strip off the room and are then out of the way of everything beside them.
std::vector<Rect> TakeEdgeRows(Rect& room, const std::vector<Rect>& palettes)
{
    std::vector<Rect> others;
    short bottom = room.bottom;
    short top = room.top;
    for (const Rect& palette : palettes) {
        const bool low = Height(palette) <= Height(room) / 4;
        if (low && palette.bottom >= room.bottom - kEdgeSlack)
            bottom = std::min(bottom, short(palette.top - kPaletteGap));
        else if (low && palette.top <= room.top + kEdgeSlack)
            top = std::max(top, short(palette.bottom + kPaletteGap));
        else
            others.push_back(palette);
    }
    room.bottom = bottom;
    room.top = top;
    return others;
}

// The clear stretches of room between left and right, from the top down.
std::vector<Rect> GapsInColumn(const Rect& room, const std::vector<Rect>& palettes, short left, short right)
{
    // The palettes reaching into the column, from the top down, each with its gap around it.
    std::vector<std::pair<short, short>> taken;
    for (const Rect& palette : palettes) {
        if (palette.left - kPaletteGap < right && palette.right + kPaletteGap > left)
            taken.emplace_back(short(palette.top - kPaletteGap), short(palette.bottom + kPaletteGap));
    }
    std::sort(taken.begin(), taken.end());
    std::vector<Rect> gaps;
    short top = room.top;
    for (const auto& [from, to] : taken) {
        if (from > top)
            gaps.push_back(Rect { top, left, std::min(from, room.bottom), right });
        top = std::max(top, to);
    }
    if (top < room.bottom)
        gaps.push_back(Rect { top, left, room.bottom, right });
    return gaps;
}

// The largest rectangle of room that keeps clear of every palette, when one is large enough for a window.
std::optional<Rect> LargestGapBetween(const Rect& room, const std::vector<Rect>& palettes)
{
    // A largest clear rectangle has each side on the room's side or just clear of a palette.
    std::vector<short> lefts { room.left };
    std::vector<short> rights { room.right };
    for (const Rect& palette : palettes) {
        lefts.push_back(short(palette.right + kPaletteGap));
        rights.push_back(short(palette.left - kPaletteGap));
    }
    std::optional<Rect> best;
    for (short left : lefts) {
        for (short right : rights) {
            if (left < room.left || right > room.right || right - left < kLeastRoomWidth)
                continue;
            for (const Rect& gap : GapsInColumn(room, palettes, left, right)) {
                if (Roomy(gap) && (!best || Area(gap) > Area(*best)))
                    best = gap;
            }
        }
    }
    return best;
}

} // namespace

CWindowStacker::CWindowStacker()
    : columnCount(0)
{
}

Rect CWindowStacker::AvailableArea()
{
    Rect area;
    FailIfOSErr(GetAvailableWindowPositioningBounds(GetMainDevice(), &area));
    return area;
}

CDocker* CWindowStacker::Docker()
{
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    return application ? application->GetDocker() : nullptr;
}

void CWindowStacker::PlaceNewWindow(CWindow* window)
{
    StaggerWindow(window);
}

void CWindowStacker::StaggerWindow(CWindow* window)
{
    Rect borders;
    GetWindowFrameSizes(window, &borders);
    const short firstV = short(GetMBarHeight() + borders.top + kStaggerMargin);
    if (!gDesktop || gDesktop->GetNumWindows() < 3 || staggerStep == 1) {
        staggerStep = 1;
        // A fresh round starts in the first column, so that the columns never walk off the screen.
        columnCount = 0;
        staggerLeft = short(borders.left + kStaggerMargin);
        staggerTop = firstV;
    }
    window->Move(staggerLeft, staggerTop);
    ++wCount;
    if (staggerStep % kStepsPerColumn == 0) {
        ++staggerStep;
        ++columnCount;
        staggerLeft = short((borders.left + kColumnGap) * columnCount);
        staggerTop = firstV;
    } else {
        ++staggerStep;
        staggerLeft = short(staggerLeft + borders.left + kStaggerStepRight);
        staggerTop = short(staggerTop + kStaggerStepDown);
    }
}

Rect CWindowStacker::RoomBesidePalettes()
{
    Rect room = AvailableArea();
    InsetRect(&room, kFloaterInset, kFloaterInset);
    const std::vector<Rect> palettes = TakeEdgeRows(room, ShownPalettes());
    const short middle = short((room.left + room.right) / 2);
    short left = room.left;
    short right = room.right;
    short highest = room.bottom;
    short lowest = room.top;
    short leftmost = room.right;
    short rightmost = room.left;
    for (const Rect& palette : palettes) {
        // Palettes in the left half push the room's left side, those in the right half its right side.
        if ((palette.left + palette.right) / 2 < middle)
            left = std::max(left, short(palette.right + kPaletteGap));
        else
            right = std::min(right, short(palette.left - kPaletteGap));
        highest = std::min(highest, palette.top);
        lowest = std::max(lowest, palette.bottom);
        leftmost = std::min(leftmost, palette.left);
        rightmost = std::max(rightmost, palette.right);
    }
    if (right - left >= kLeastRoomWidth) {
        room.left = left;
        room.right = right;
        return room;
    }
    // Palettes across the middle (as they first show, side by side in rows): the largest band that they leave clear
    // below, above, right or left of them all (the first of equal ones).
    Rect bands[] = { room, room, room, room };
    bands[0].top = short(lowest + kPaletteGap);
    bands[1].bottom = short(highest - kPaletteGap);
    bands[2].left = short(rightmost + kPaletteGap);
    bands[3].right = short(leftmost - kPaletteGap);
    const Rect* best = nullptr;
    for (const Rect& band : bands) {
        if (Roomy(band) && (!best || Area(band) > Area(*best)))
            best = &band;
    }
    if (best)
        return *best;
    // Rows that fill the screen's width and height leave no band: the largest gap among them, when one is roomy.
    return LargestGapBetween(room, palettes).value_or(room);
}

bool CWindowStacker::CentreNewWindows()
{
    if (!gNewWinPrefsH)
        gNewWinPrefsH = GetDescribedPref(kNewWindowPrefDescriptor, kUserPrefLevel);
    Handle record = gNewWinPrefsH;
    // Before the preferences are first saved, the panel's own default record says what to do.
    Handle defaults = nullptr;
    if (!record && WindowPrefsHandler(nullptr, 0, kPrefActionInit, nullptr, &defaults) == noErr)
        record = defaults;
    ScopeGuard release([&defaults] {
        if (defaults)
            DisposeHandle(defaults);
    });
    return record && size_t(GetHandleSize(record)) > kCentreFlagOffset && (*record)[kCentreFlagOffset] != 0;
}

void CWindowStacker::PlaceDocumentWindow(CWindow* window)
{
    const Rect room = RoomBesidePalettes();
    Rect structure, borders;
    GetWindowStructBoundsRect(window, &structure);
    GetWindowFrameSizes(window, &borders);
    const bool centre = CentreNewWindows();
    const Point offset = centre ? CascadeOffset(window, room, borders) : StaggerOffset(structure, room);
    // The part of the room this window may take: the cascade's earlier windows keep their title bars and left
    // edges in sight above and beside it.
    const Rect slot { short(room.top + offset.v), short(room.left + offset.h), room.bottom, room.right };
    if (Width(structure) > Width(slot) || Height(structure) > Height(slot)) {
        const short frameWidth = short(borders.left + borders.right);
        const short frameHeight = short(borders.top + borders.bottom);
        window->ChangeSize(std::min<short>(short(Width(structure) - frameWidth), short(Width(slot) - frameWidth)),
            std::min<short>(short(Height(structure) - frameHeight), short(Height(slot) - frameHeight)));
        GetWindowStructBoundsRect(window, &structure);
    }
    int left = structure.left < room.left ? slot.left : structure.left;
    int top = structure.top < room.top ? slot.top : structure.top;
    if (centre) {
        left = room.left + (Width(room) - Width(structure)) / 2 + offset.h;
        top = room.top + (Height(room) - Height(structure)) / 2 + offset.v;
    }
    left = std::clamp(left, int(slot.left), std::max(int(slot.left), slot.right - Width(structure)));
    top = std::clamp(top, int(slot.top), std::max(int(slot.top), slot.bottom - Height(structure)));
    // A window that cannot be made as small as the room still stays on the screen, its top-left corner first.
    const Rect screen = AvailableArea();
    left = std::max(int(screen.left), std::min(left, screen.right - Width(structure)));
    top = std::max(int(screen.top), std::min(top, screen.bottom - Height(structure)));
    window->Move(short(left + borders.left), short(top + borders.top));
}

Point CWindowStacker::CascadeOffset(CWindow* window, const Rect& room, const Rect& borders)
{
    // Each further window a title bar down and right of the one before, five to a cascade.
    const short step = (CountVisibleWindows() - (window->IsVisible() ? 1 : 0)) % kStepsPerColumn;
    const short shift = std::max<short>(borders.top, kStaggerStepDown);
    return LimitedOffset(Point { short(step * shift), short(step * shift) }, room);
}

Point CWindowStacker::StaggerOffset(const Rect& structure, const Rect& room)
{
    // Where the window's stagger put it, from the corner where the stagger starts.
    const Rect screen = AvailableArea();
    const Point offset { short(std::max(0, structure.top - (GetMBarHeight() + kStaggerMargin))),
        short(std::max(0, structure.left - (screen.left + kStaggerMargin))) };
    return LimitedOffset(offset, room);
}

// An offset that would leave less than half the room is dropped: the cascade starts again at the room's corner.
Point CWindowStacker::LimitedOffset(Point offset, const Rect& room)
{
    if (offset.h > Width(room) / 2 || offset.v > Height(room) / 2)
        return Point { 0, 0 };
    return offset;
}

short CWindowStacker::CountVisibleWindows()
{
    short count = 0;
    for (long n = 1; gDesktop && n <= gDesktop->GetNumWindows(); ++n)
        count = short(count + (Arranged(gDesktop->NthWindow(n)) ? 1 : 0));
    return count;
}

short CWindowStacker::CountVisibleDocks()
{
    CDocker* docker = Docker();
    if (!docker)
        return 0;
    short count = 0;
    for (long n = 1; n <= docker->CountDirectors(); ++n) {
        auto* dock = dynamic_cast<CPaletteDock*>(docker->GetDirectors()->NthItem(n));
        count = short(count + (dock && !dock->inPool && !dock->hidden && !dock->iconised ? 1 : 0));
    }
    return count;
}

void CWindowStacker::PlanTiling(StackingInfo* info, short count, const Rect& area)
{
    if (count < 4) {
        info->columns = info->mode == StackingInfo::kTileBeside ? count : short(1);
        info->rows = info->mode == StackingInfo::kTileBeside ? short(1) : count;
    } else if (count == 4) {
        info->columns = 2;
        info->rows = 2;
    } else {
        // A screen narrower than one tiled column still takes one column.
        short perRow = short(std::max(1, Width(area) / kTiledColumnWidth));
        info->columns = short((count - 1) / perRow + 1);
        info->rows = short((count - 1) / info->columns + 1);
    }
    info->columns = std::max<short>(info->columns, 1);
    info->rows = std::max<short>(info->rows, 1);
    info->width = short((Width(area) - kTileGap * info->columns - kTileGap) / info->columns);
    info->height = short((Height(area) - kTileGap * info->rows - kTileGap) / info->rows - kTileTitleRoom);
}

void CWindowStacker::StackStep(CWindow* window, StackingInfo* info)
{
    if (!window->IsVisible() || window->IsModal())
        return;
    window->Move(info->h, info->v);
    if (info->mode == StackingInfo::kStackAndResize && !window->IsFloating())
        window->ChangeSize(info->width, info->height);
    info->h = short(info->h + info->hStep);
    info->v = short(info->v + info->vStep);
    if (++info->placed % kStackedPerRound == 0)
        info->v = short(GetMBarHeight() + kTileTop);
}

void CWindowStacker::StackWindows(StackingInfo* info)
{
    SetWatchCursor();
    const short count = CountVisibleWindows();
    const Rect area = AvailableArea();
    const bool tiling = info->mode == StackingInfo::kTileAbove || info->mode == StackingInfo::kTileBeside;
    if (tiling) {
        PlanTiling(info, count, area);
    } else {
        info->width = short(Width(area) - kStackStepRight * count - kStackMargin);
        info->height = short(Height(area) - kStackStepDown * std::min<short>(count, kStackedPerRound) - kStackMargin);
    }
    info->placed = 0;
    info->h = short(area.left + kTileGap);
    info->v = short(area.top + kTileTop);
    info->hStep = kStackStepRight;
    info->vStep = kStackStepDown;
    const std::vector<CWindow*> windows = WindowsFrontToBack();
    if (tiling) {
        for (CWindow* window : windows) {
            if (!Arranged(window))
                continue;
            window->Move(info->h, info->v);
            window->ChangeSize(info->width, info->height);
            if (++info->placed % info->columns == 0) {
                info->h = short(area.left + kTileGap);
                info->v = short(info->v + info->height + kTileTop);
            } else {
                info->h = short(info->h + info->width + kTileGap);
            }
        }
    } else {
        // From the back, so that the front window ends at the top of the pile.
        for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
            if ((*window)->IsVisible() && !(*window)->IsFloating())
                StackStep(*window, info);
        }
    }
    if (info->stackFloaters)
        StackFloaters(info);
}

void CWindowStacker::StackFloaters(StackingInfo* info)
{
    CDocker* docker = Docker();
    const short count = CountVisibleDocks();
    if (!docker || count < 1)
        return;
    Rect area = AvailableArea();
    InsetRect(&area, kFloaterInset, kFloaterInset);
    info->v = short(area.top + kFloaterTop);
    info->h = short(area.right - kFloaterRoom - kStackStepRight * count);
    info->placed = 0;
    info->hStep = kStackStepRight;
    info->vStep = kStackStepDown;
    for (long n = docker->CountDirectors(); n >= 1; --n) {
        auto* dock = dynamic_cast<CPaletteDock*>(docker->GetDirectors()->NthItem(n));
        if (dock && !dock->inPool && !dock->hidden && !dock->iconised && dock->GetWindow())
            StackStep(dock->GetWindow(), info);
    }
}

Boolean CWindowStacker::DoStackingDialog(short dialogID, StackingInfo* info)
{
    DialogRef dialog = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog)
        return false;
    StdDialogSetup(dialog);
    if (gApplication)
        gApplication->DialogUp();
    ScopeGuard close([dialog] {
        ZoomFromDialog(dialog, nullptr);
        DisposeDialog(dialog);
        if (gApplication)
            gApplication->DialogDown();
    });
    ZoomToDialog(dialog, nullptr);
    ShowWindow(GetDialogWindow(dialog));
    short mode = std::clamp<short>(info->mode, StackingInfo::kStack, StackingInfo::kTileBeside);
    for (;;) {
        DialogItemIndex item = 0;
        while (item <= 0) {
            // Drawn again after every event, so that an update of the dialog never leaves it erased.
            FrameModeItem(dialog, short(kFirstModeItem + mode), true);
            QXModalDialog(gDialogFilter, &item);
        }
        if (item == kOKItem) {
            info->mode = mode;
            ControlRef floaters = ItemControl(dialog, kFloatersItem);
            info->stackFloaters = floaters && GetControlValue(floaters) ? 1 : 0;
            return true;
        }
        if (item == kCancelItem)
            return false;
        if (item >= kFirstModeItem && item <= kLastModeItem) {
            FrameModeItem(dialog, short(kFirstModeItem + mode), false);
            mode = short(item - kFirstModeItem);
            continue;
        }
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box;
        GetDialogItem(dialog, item, &type, &handle, &box);
        if ((type & ~itemDisable) == kCheckBoxItemKind) {
            if (ControlRef checkBox = ItemControl(dialog, item))
                SetControlValue(checkBox, GetControlValue(checkBox) ? 0 : 1);
        }
    }
}
