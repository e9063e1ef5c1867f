/*
 * Runs a modal dialog in which the user picks a monitor from a small picture of the desktop.
 * ChooseMonitor keeps the state in a record on its own stack and publishes it through gChooser,
 * which is how the draw procedure of the layout item finds it. The first draw builds the offscreen
 * picture and the monitors' rectangles, later draws copy the picture, and clicks are tested
 * against the same rectangles. A draw must therefore come before the first click.
 */
#include "FSMonitorChooser.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Windows.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

enum : short { kGeneva = 3, kDialogTextSize = 10, kLabelTextSize = 9, kLabelWidth = 16, kLabelHeight = 14 };
enum : short { kSelectionPen = 4, kLayoutMargin = 6 };

// The running chooser: the selection, where each monitor lies in the layout item, and the layout's picture.
struct ChooserRecord {
    // Counted from 0. It may lie outside the monitors shown, as with a stored choice of 3 on a
    // one-monitor system; then no frame is drawn, and OK answers it unchanged.
    short selected = 0;
    // In the dialog's coordinates, so that mouse positions compare directly; the first shown
    // entries are valid.
    std::array<Rect, kChooserMonitors> monitors {};
    short shown = 0;
    GWorldPtr layout = nullptr;
};

// Points into the stack frame of the running ChooseMonitor and is null when none runs.
ChooserRecord* gChooser = nullptr;

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

// The whole desktop: the grey region's bounds and every device's screen.
Rect DesktopBounds()
{
    Rect bounds;
    GetRegionBounds(GetGrayRgn(), &bounds);
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        UnionRect(&bounds, &(**device).gdRect, &bounds);
    return bounds;
}

// The desktop scaled into box keeping its proportions, centred.
Rect ScaledDesktop(const Rect& desktop, const Rect& box)
{
    // Scales are in thousandths, and the smaller one fits both ways. A 1920 by 1080 desktop in a
    // 200 by 100 box gives 104 and 92; 92 makes it 176 by 99, placed 12 from the left. The lower
    // bound of 1 keeps an empty desktop from dividing by zero.
    const long scaleH = long(Width(box)) * 1000 / std::max<short>(Width(desktop), 1);
    const long scaleV = long(Height(box)) * 1000 / std::max<short>(Height(desktop), 1);
    const long scale = std::min(scaleH, scaleV);
    const short width = short(Width(desktop) * scale / 1000), height = short(Height(desktop) * scale / 1000);
    const short left = short(box.left + (Width(box) - width) / 2), top = short(box.top + (Height(box) - height) / 2);
    return Rect { top, left, short(top + height), short(left + width) };
}

// r, a part of from, in the same place of to.
Rect MapInto(const Rect& r, const Rect& from, const Rect& to)
{
    auto map = [](short value, short fromStart, short fromSize, short toStart, short toSize) {
        // Edges are mapped, not sizes, so neighbouring monitors still share an edge. With a
        // desktop 3840 wide shown 176 wide from 12, the edge at 1920 becomes 12 + 1920 * 176 /
        // 3840 = 100 for both.
        return short(toStart + long(value - fromStart) * toSize / std::max<short>(fromSize, 1));
    };
    return Rect { map(r.top, from.top, Height(from), to.top, Height(to)),
        map(r.left, from.left, Width(from), to.left, Width(to)),
        map(r.bottom, from.top, Height(from), to.top, Height(to)),
        map(r.right, from.left, Width(from), to.left, Width(to)) };
}

// Centres the number in a box erased to the back colour, so that it reads over the shrunken
// screen. The width is measured in the port's current font, which MakeLayout sets first.
void DrawLabel(const Rect& monitor, short number)
{
    const short left = short((monitor.left + monitor.right - kLabelWidth) / 2);
    const short top = short((monitor.top + monitor.bottom - kLabelHeight) / 2);
    const Rect label { top, left, short(top + kLabelHeight), short(left + kLabelWidth) };
    EraseRect(&label);
    FrameRect(&label);
    Str255 text;
    const std::string digits = std::to_string(number);
    text[0] = UInt8(digits.size());
    std::copy(digits.begin(), digits.end(), text + 1);
    MoveTo(short(left + (kLabelWidth - StringWidth(text)) / 2), short(top + kLabelHeight - 3));
    DrawString(text);
}

// The layout, once: each device's screen shrunk into its place, framed and numbered.
void MakeLayout(ChooserRecord& chooser, const Rect& item, const RGBColor& background)
{
    const Rect bounds { 0, 0, Height(item), Width(item) };
    GDHandle first = GetDeviceList();
    const short depth = first ? (**(**first).gdPMap).pixelSize : 32;
    // On failure the layout stays null; FSMonitorUserItem then draws nothing and tries again at
    // its next call.
    if (NewGWorld(&chooser.layout, depth, &bounds, nullptr, nullptr, 0) != noErr || !chooser.layout)
        return;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    ScopeGuard restore([&] { SetGWorld(savedPort, savedDevice); });
    SetGWorld(chooser.layout, nullptr);
    LockPixels(GetGWorldPixMap(chooser.layout));
    TextFont(kGeneva);
    TextSize(kLabelTextSize);
    RGBBackColor(&background);
    EraseRect(&bounds);
    // CopyBits tints its result with the port's colours, so black on white must be back before the
    // screens are copied.
    BackColor(whiteColor);
    ForeColor(blackColor);
    Rect inner = bounds;
    InsetRect(&inner, kLayoutMargin, kLayoutMargin);
    const Rect desktop = DesktopBounds();
    const Rect scaled = ScaledDesktop(desktop, inner);
    chooser.shown = 0;
    // Devices after the sixth get neither a picture nor a rectangle, so they cannot be clicked.
    for (GDHandle device = first; device && chooser.shown < kChooserMonitors; device = GetNextDevice(device)) {
        const Rect& screen = (**device).gdRect;
        Rect monitor = MapInto(screen, desktop, scaled);
        CopyBits(toolbox::ScreenBits(), GetPortBitMapForCopyBits(chooser.layout), &screen, &monitor,
            srcCopy | ditherCopy, nullptr);
        FrameRect(&monitor);
        ++chooser.shown;
        DrawLabel(monitor, chooser.shown);
        // Drawing used the offscreen world's coordinates, which start at 0, 0; the stored
        // rectangle moves to the item's place only afterwards.
        OffsetRect(&monitor, item.left, item.top);
        chooser.monitors[size_t(chooser.shown - 1)] = monitor;
    }
    UnlockPixels(GetGWorldPixMap(chooser.layout));
}

short MonitorAt(const ChooserRecord& chooser, Point where)
{
    for (short n = 0; n < chooser.shown; ++n) {
        if (PtInRect(where, &chooser.monitors[size_t(n)]))
            return n;
    }
    return -1;
}

} // namespace

short CountMonitors()
{
    short count = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        ++count;
    return count;
}

void FSMonitorUserItem(DialogRef dialog, short item)
{
    if (!gChooser)
        return;
    const Rect box = DialogItemBox(dialog, item);
    if (!gChooser->layout) {
        // The picture is built with the back colour of the current port, so the dialog's port has
        // to be current here.
        RGBColor background;
        GetBackColor(&background);
        MakeLayout(*gChooser, box, background);
        if (!gChooser->layout)
            return;
    }
    const Rect bounds { 0, 0, Height(box), Width(box) };
    ForeColor(blackColor);
    BackColor(whiteColor);
    PixMapHandle pixels = GetGWorldPixMap(gChooser->layout);
    LockPixels(pixels);
    CopyBits(GetPortBitMapForCopyBits(gChooser->layout), GetPortBitMapForCopyBits(GetDialogPort(dialog)), &bounds, &box,
        srcCopy, nullptr);
    UnlockPixels(pixels);
    if (gChooser->selected >= 0 && gChooser->selected < gChooser->shown) {
        // FrameRect draws inside the rectangle, so the thick frame stays within the monitor, and
        // the next copy of the picture wipes it.
        PenSize(kSelectionPen, kSelectionPen);
        FrameRect(&gChooser->monitors[size_t(gChooser->selected)]);
        PenNormal();
    }
}

short ChooseMonitor(short dialogID, short current, void (*dialogUp)(), void (*dialogDown)())
{
    DialogRef dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
    if (!dialog)
        return current;
    ChooserRecord chooser;
    chooser.selected = current;
    ChooserRecord* outer = gChooser;
    gChooser = &chooser;
    bool up = false;
    // Runs after the answer is read but before chooser goes. The item and dialog are disposed of
    // before the host hears that the dialog is down, and gChooser returns to an outer chooser or
    // null last.
    ScopeGuard close([&] {
        DisposeUserItem(dialog, kChooserLayoutItem);
        DisposeDialog(dialog);
        if (up && dialogDown)
            dialogDown();
        if (chooser.layout)
            DisposeGWorld(chooser.layout);
        gChooser = outer;
    });
    SetDialogFontStyle(dialog, kGeneva, kDialogTextSize);
    SetUniversalUserItem(dialog, kChooserLayoutItem, FSMonitorUserItem);
    SetDialogDefaultItem(dialog, kChooserOKItem);
    if (dialogUp)
        dialogUp();
    up = true;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    // Drawn at once, so that a click finds the monitors even before the first update.
    SetPortDialogPort(dialog);
    DrawDialog(dialog);
    DialogItemIndex hit = 0;
    while (hit != kChooserOKItem) {
        hit = 0;
        QXModalDialog(gDialogFilter, &hit);
        if (hit != kChooserLayoutItem)
            continue;
        // GetMouse answers in the current port's coordinates, and the monitors' rectangles are in
        // the dialog's.
        SetPortDialogPort(dialog);
        Point where;
        GetMouse(&where);
        const short picked = MonitorAt(chooser, where);
        if (picked >= 0 && picked != chooser.selected) {
            chooser.selected = picked;
            DrawDialogItem(dialog, kChooserLayoutItem);
        }
    }
    return chooser.selected;
}
