/*
 * Draws the scatter graph with its colour bars, labels and threshold handles, and turns mouse
 * actions into new thresholds or a new region. The tool is held by reference and belongs to the
 * director; this pane writes into it first and then broadcasts, so that listeners read the new
 * state. Positions are worked out from the frame on each call, and the same rectangles serve
 * drawing, hit testing and conversion, which keeps them in step. Three scales meet here: pane
 * pixels, axis bins, in which the region is kept, and image values, in which the thresholds are
 * kept. While the pane is active, Run moves the marching ants.
 */
#include "CColocalisationGraphPane.h"

#include "CColocalisation.h"
#include "CColocalisationTool.h"

#include "controls/MUtils.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "foundation/GraphicsUtilities.h"
#include "image/AntsSettings.h"
#include "image/CGWorld.h"
#include "image/RotatedText.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/C3DPaneBorder.h"
#include "views/CBartender.h"
#include "views/CPaneBuffer.h"
#include "views/CWindow.h"

#include <algorithm>

namespace {

enum : long { kSelectAllCommand = 23, kDeselectAllCommand = 65 };
enum : short {
    kGraphCursor = 10240,
    kAddCursor = 11264,
    kRemoveCursor = 15360,
    kAntsPatternID = 128,
    kLabelFont = 3,
    kLabelSize = 9,
    kLabelThemeFont = 200
};
// Icon offsets: the X handle above and below its bar, the Y handle right and left of its bar.
enum : short { kXAboveIcon = 3, kXBelowIcon = 4, kYRightIcon = 5, kYLeftIcon = 6 };
constexpr double kAntsPeriod = 0.1;
// A handle answers over the whole of its icons, which stand one pixel off the bar, 6 pixels deep and 9 across.
constexpr short kHandleHalfWidth = 5;
constexpr short kHandleReach = 7;
constexpr short kLabelGap = 20;
constexpr Pattern kDefaultAntsPattern = { { 0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78 } };
constexpr RGBColor kBlack { 0, 0, 0 };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

// FrameRect draws inside its rectangle, so growing it by one pixel puts the outline around the
// content instead of over it.
Rect Outside(Rect r)
{
    InsetRect(&r, -1, -1);
    return r;
}

// A missing cursor resource gives the standard arrow, so an older cursor does not stay on screen.
void SetCursorByID(short id)
{
    if (CursHandle cursor = GetCursor(id))
        SetCursor(*cursor);
    else
        InitCursor();
}

// Callers test this before shift alone, since holding both keys also passes the plain shift test.
bool ShiftOptionHeld(UInt32 modifiers)
{
    return (modifiers & shiftKey) && (modifiers & optionKey);
}

} // namespace

CColocalisationGraphPane::CColocalisationGraphPane(CColocalisationTool& owner, CView* enclosure,
    CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , tool(owner)
{
    SetWantsClicks(true);
    SetCanBeGopher(true);
    MakeBorder();
    // A draw may come before the first Activate, so the ants' colours and pattern are read here as
    // well.
    ReadAntsPrefs();
    SetPeriod(kAntsPeriod);
}

CColocalisationGraphPane::~CColocalisationGraphPane()
{
    // Run must not be called on a pane that is being destroyed.
    StopRepeating();
}

void CColocalisationGraphPane::MakeBorder()
{
    SetBorder(new C3DPaneBorder(C3DPaneBorder::kOutsideMargin));
}

void CColocalisationGraphPane::SetupThemeState()
{
    // The base class sets its theme first; the white pattern then replaces its background, so
    // EraseRect in Draw clears to a plain ground.
    CPane::SetupThemeState();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
}

void CColocalisationGraphPane::Activate()
{
    CPane::Activate();
    // Reading the settings again on each activation picks up changes made while another window was
    // in front.
    ReadAntsPrefs();
    StartRepeating();
}

void CColocalisationGraphPane::Deactivate()
{
    StopRepeating();
    CPane::Deactivate();
}

void CColocalisationGraphPane::ReadAntsPrefs()
{
    CPlugLoader own(gColocalisation);
    AntsSettings settings;
    short patternID = kAntsPatternID;
    // If the settings cannot be read, the colours stay as they are and the standard pattern number
    // is used.
    if (ReadAntsSettings(settings)) {
        antsForeground = settings.foreground;
        antsBackground = settings.background;
        patternID = settings.patternID;
    }
    // A pattern missing from the resources leaves the standard ants.
    PatHandle pattern = GetPattern(patternID);
    // The pattern is copied out of its resource, since Run rotates it in place and should not
    // alter the shared one.
    antsPattern = pattern && *pattern ? **pattern : kDefaultAntsPattern;
}

// ---- Geometry --------------------------------------------------------------------------------------------

Rect CColocalisationGraphPane::GetGraphRect() const
{
    // FrameToQDR is not const, hence the cast. The wide margins at the left and bottom hold bars,
    // icons and labels: a frame of 301 by 235 leaves a graph of 235 by 169.
    Rect f;
    const_cast<CColocalisationGraphPane*>(this)->FrameToQDR(&frame, &f);
    return Rect { short(f.top + 17), short(f.left + 49), short(f.bottom - 49), short(f.right - 17) };
}

// Shares the graph's left and right edges, so a column of the bar stands under the same column of
// the graph. It is 14 pixels deep and starts 10 below the graph.
Rect CColocalisationGraphPane::GetXLUTRect() const
{
    Rect f;
    const_cast<CColocalisationGraphPane*>(this)->FrameToQDR(&frame, &f);
    return Rect { short(f.bottom - 39), short(f.left + 49), short(f.bottom - 25), short(f.right - 17) };
}

// Shares the graph's top and bottom edges, 14 pixels wide and ending 10 to the left of it.
Rect CColocalisationGraphPane::GetYLUTRect() const
{
    Rect f;
    const_cast<CColocalisationGraphPane*>(this)->FrameToQDR(&frame, &f);
    return Rect { short(f.top + 17), short(f.left + 25), short(f.bottom - 49), short(f.left + 39) };
}

short CColocalisationGraphPane::XOf(UInt32 threshold) const
{
    const Rect bar = GetXLUTRect();
    // Multiplies before dividing to keep precision. With a range of 256 and a bar 235 wide,
    // threshold 128 lies 117 pixels in and 255 lies at 234, the last column.
    return short(bar.left + long(Width(bar)) * long(threshold) / long(tool.GetFullRange()));
}

short CColocalisationGraphPane::YOf(UInt32 threshold) const
{
    const Rect bar = GetYLUTRect();
    const long range = long(tool.GetFullRange());
    // Values grow upward while coordinates grow downward, hence the reversal. With a range of 256
    // and a bar 169 high, 255 is at the top row and 0 at row 168, the last.
    return short(bar.top + (range - 1 - long(threshold)) * long(Height(bar)) / range);
}

// The rectangle runs through the bar from one icon to the other, so a press on the bar right at
// the threshold takes hold of the handle too.
Rect CColocalisationGraphPane::XHandleRect(UInt32 threshold) const
{
    const Rect bar = GetXLUTRect();
    const short x = XOf(threshold);
    return Rect { short(bar.top - kHandleReach), short(x - kHandleHalfWidth), short(bar.bottom + kHandleReach),
        short(x + kHandleHalfWidth) };
}

Rect CColocalisationGraphPane::YHandleRect(UInt32 threshold) const
{
    const Rect bar = GetYLUTRect();
    const short y = YOf(threshold);
    return Rect { short(y - kHandleHalfWidth), short(bar.left - kHandleReach), short(y + kHandleHalfWidth),
        short(bar.right + kHandleReach) };
}

Rect CColocalisationGraphPane::GetXMinThresholdRect() const
{
    return XHandleRect(tool.fXMinThreshold);
}

Rect CColocalisationGraphPane::GetXMaxThresholdRect() const
{
    return XHandleRect(tool.fXMaxThreshold);
}

Rect CColocalisationGraphPane::GetYMinThresholdRect() const
{
    return YHandleRect(tool.fYMinThreshold);
}

Rect CColocalisationGraphPane::GetYMaxThresholdRect() const
{
    return YHandleRect(tool.fYMaxThreshold);
}

// The reverse of XOf, apart from rounding: 117 pixels into a bar 235 wide gives 127 of 256, where
// XOf had placed 128.
UInt32 CColocalisationGraphPane::XValueAt(short h) const
{
    const Rect bar = GetXLUTRect();
    const long range = long(tool.GetFullRange());
    if (Width(bar) <= 0)
        return 0;
    // Signed arithmetic matters here: a point left of the bar gives a negative value that is
    // clamped to 0. Dragging past either end therefore stops at 0 or range - 1.
    const long v = long(h - bar.left) * range / Width(bar);
    return UInt32(std::clamp(v, 0L, range - 1));
}

UInt32 CColocalisationGraphPane::YValueAt(short v) const
{
    const Rect bar = GetYLUTRect();
    const long range = long(tool.GetFullRange());
    if (Height(bar) <= 0)
        return 0;
    // The top row gives range - 1. In a bar 169 high with a range of 256, row 84 gives 255 - 127 =
    // 128; points above or below the bar are clamped.
    const long value = range - 1 - long(v - bar.top) * range / Height(bar);
    return UInt32(std::clamp(value, 0L, range - 1));
}

// Moves one end and pushes the other along when they would cross, so low never ends above high if
// it started below. With 40 and 200, dragging the minimum to 220 gives 220 and 220; moving it back
// to 100 leaves the maximum at 220. The result tells whether anything changed, which spares a
// recalculation for a still mouse.
bool CColocalisationGraphPane::DragHandle(bool minimum, UInt32 value, UInt32& low, UInt32& high)
{
    const UInt32 oldLow = low, oldHigh = high;
    if (minimum) {
        low = value;
        high = std::max(high, value);
    } else {
        high = value;
        low = std::min(low, value);
    }
    return low != oldLow || high != oldHigh;
}

// Goes from pixel to axis bin to image value. The point must not lie left of the graph, because
// the difference is turned into an unsigned number; the caller checks this with PtInRect.
UInt32 CColocalisationGraphPane::XValueInGraph(short h) const
{
    const Rect graph = GetGraphRect();
    // Using the width less one makes the last pixel reach the last bin: in a graph 235 wide with
    // 256 bins, pixel 234 gives 234 * 255 / 234 = 255. A graph one pixel wide has a span of 0 and
    // yields bin 0 without dividing.
    const UInt32 span = UInt32(std::max<short>(Width(graph), 1)) - 1;
    const UInt32 bin = span ? UInt32(h - graph.left) * (tool.GetAxisSize() - 1) / span : 0;
    return tool.AxisToImage(bin);
}

UInt32 CColocalisationGraphPane::YValueInGraph(short v) const
{
    const Rect graph = GetGraphRect();
    const UInt32 span = UInt32(std::max<short>(Height(graph), 1)) - 1;
    // The row is counted from the bottom, so the lowest row gives bin 0 and the top row the last
    // bin.
    const UInt32 bin = span ? UInt32(Height(graph) - (v - graph.top) - 1) * (tool.GetAxisSize() - 1) / span : 0;
    return tool.AxisToImage(bin);
}

// Returns false and leaves value untouched when the mouse is outside the graph.
bool CColocalisationGraphPane::GetXMouseValue(UInt32& value)
{
    // GetMouse answers in the coordinates of the current port, so the pane has to be prepared
    // first.
    Prepare(false);
    Point mouse;
    GetMouse(&mouse);
    const Rect graph = GetGraphRect();
    if (!PtInRect(mouse, &graph))
        return false;
    value = XValueInGraph(mouse.h);
    return true;
}

// Makes its own check of the mouse position, so it can be called without GetXMouseValue.
bool CColocalisationGraphPane::GetYMouseValue(UInt32& value)
{
    Prepare(false);
    Point mouse;
    GetMouse(&mouse);
    const Rect graph = GetGraphRect();
    if (!PtInRect(mouse, &graph))
        return false;
    value = YValueInGraph(mouse.v);
    return true;
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void CColocalisationGraphPane::Draw(const Rect* area)
{
    Rect f;
    FrameToQDR(&frame, &f);
    // The buffer stays in scope to the end of the method. The whole frame is drawn on each call,
    // whatever area was asked for.
    CPaneBuffer buffer(this, &f);
    EraseRect(&f);
    RGBForeColor(&kBlack);
    const Rect graph = GetGraphRect();
    DrawGraph(graph);
    const Rect yBar = GetYLUTRect();
    DrawYBar(yBar);
    DrawYLabel(yBar);
    DrawYLUTIndicator(tool.fYMinThreshold);
    DrawYLUTIndicator(tool.fYMaxThreshold);
    const Rect xBar = GetXLUTRect();
    DrawXBar(xBar);
    DrawXLabel(xBar);
    DrawXLUTIndicator(tool.fXMinThreshold);
    DrawXLUTIndicator(tool.fXMaxThreshold);
    // The ants come after the graph, whose image would otherwise cover them.
    DrawAnts();
    (void)area;
}

void CColocalisationGraphPane::DrawGraph(const Rect& graph)
{
    const Rect outline = Outside(graph);
    FrameRect(&outline);
    // Below a certain pane size the margins use up all the room; the tool is then not asked for an
    // image without width or height.
    if (Width(graph) <= 0 || Height(graph) <= 0)
        return;
    const std::unique_ptr<CGWorld> scaled = tool.MakeGraph(Width(graph), Height(graph));
    Rect whole;
    scaled->GetSize(&whole);
    scaled->CopyToCurrent(&whole, &graph, srcCopy, nullptr);
}

void CColocalisationGraphPane::DrawYBar(const Rect& bar)
{
    RGBForeColor(&kBlack);
    const Rect outline = Outside(bar);
    FrameRect(&outline);
    const UInt32 h = UInt32(std::max<short>(Height(bar), 0));
    for (UInt32 r = 0; r < h; ++r) {
        // Colours run upward to match the graph. With 169 rows and 256 bins the bottom row shows
        // bin 0 and the top row bin 168 * 256 / 169 = 254. A height of 0 skips the loop and with
        // it the division.
        const RGBColor colour = tool.GetYColour((h - 1 - r) * tool.GetAxisSize() / h);
        RGBForeColor(&colour);
        MoveTo(bar.left, short(bar.top + r));
        // The pen also paints the point it ends on, so the line stops one pixel before the right
        // edge.
        LineTo(short(bar.right - 1), short(bar.top + r));
    }
    RGBForeColor(&kBlack);
}

void CColocalisationGraphPane::DrawXBar(const Rect& bar)
{
    RGBForeColor(&kBlack);
    const Rect outline = Outside(bar);
    FrameRect(&outline);
    const UInt32 w = UInt32(std::max<short>(Width(bar), 0));
    for (UInt32 c = 0; c < w; ++c) {
        // Spreads all bins over the available columns from left to right; a bar narrower than the
        // axis leaves some bins out.
        const RGBColor colour = tool.GetXColour(c * tool.GetAxisSize() / w);
        RGBForeColor(&colour);
        MoveTo(short(bar.left + c), bar.top);
        LineTo(short(bar.left + c), short(bar.bottom - 1));
    }
    RGBForeColor(&kBlack);
}

void CColocalisationGraphPane::DrawYLabel(const Rect& bar)
{
    if (yLabel.length() == 0)
        return;
    Rect place = bar;
    // Moves the bar's rectangle 20 pixels left, beyond the bar and its left icon, to get the place
    // the label is centred in.
    OffsetRect(&place, -kLabelGap, 0);
    TextFont(kLabelFont);
    TextSize(kLabelSize);
    RGBForeColor(&kBlack);
    Str255 text;
    yLabel.GetPStr(text);
    const Rect one { 0, 0, 1, 1 };
    // One pixel is enough to begin with; RotateString reports in bounds the area to copy.
    CGWorld turned(&one, 32, nullptr, 0);
    Rect bounds;
    RotateString(text, turned, &bounds, 1, false);
    Rect to = bounds;
    CentreRects(&to, &place);
    turned.CopyToCurrent(&bounds, &to, srcCopy, nullptr);
}

void CColocalisationGraphPane::DrawXLabel(const Rect& bar)
{
    if (xLabel.length() == 0)
        return;
    Rect place = bar;
    // The label goes 20 pixels lower than the bar, below the lower icon.
    OffsetRect(&place, 0, kLabelGap);
    TextFont(kLabelFont);
    TextSize(kLabelSize);
    RGBForeColor(&kBlack);
    MUtils::DrawThemeText(xLabel, CRect(place), teCenter, kLabelThemeFont, kThemeStateActive, true, false);
}

// Plots icon gRB + offset with its mask's bounds placed by place.
template <typename Place> void PlotPlacedIcon(short offset, Place place)
{
    CPlugLoader own(gColocalisation);
    CIconHandle icon = GetCIcon(short(gRB + offset));
    if (!icon) {
        // The error is read before any other resource call can replace it. A missing icon may
        // leave no error set, so resNotFound stands in for it.
        const OSErr error = ResError();
        Failure(error != noErr ? long(error) : long(resNotFound), 0);
    }
    Rect r = (**icon).iconMask.bounds;
    // Moving the bounds to the origin lets the place function work with plain offsets.
    OffsetRect(&r, short(-r.left), short(-r.top));
    place(r);
    PlotCIconHandle(&r, kAlignAbsoluteCenter, kTransformNone, icon);
    // GetCIcon makes a new copy on each call, so each one has to be disposed of or every redraw
    // would leak an icon.
    DisposeCIcon(icon);
}

// Both icons are centred on the threshold and stand one pixel off the bar, which is the placement
// the handle rectangles are sized for.
void CColocalisationGraphPane::DrawXLUTIndicator(UInt32 threshold)
{
    const Rect bar = GetXLUTRect();
    const short x = XOf(threshold);
    PlotPlacedIcon(kXAboveIcon, [&](Rect& r) {
        OffsetRect(&r, short(x - Width(r) / 2), short(bar.top - 1 - Height(r)));
    });
    PlotPlacedIcon(kXBelowIcon, [&](Rect& r) { OffsetRect(&r, short(x - Width(r) / 2), short(bar.bottom + 1)); });
}

void CColocalisationGraphPane::DrawYLUTIndicator(UInt32 threshold)
{
    const Rect bar = GetYLUTRect();
    const short y = YOf(threshold);
    PlotPlacedIcon(kYLeftIcon, [&](Rect& r) {
        OffsetRect(&r, short(bar.left - 1 - Width(r)), short(y - Height(r) / 2));
    });
    PlotPlacedIcon(kYRightIcon, [&](Rect& r) { OffsetRect(&r, short(bar.right + 1), short(y - Height(r) / 2)); });
}

void CColocalisationGraphPane::UseAntsPen()
{
    RGBForeColor(&antsForeground);
    RGBBackColor(&antsBackground);
    PenPat(&antsPattern);
    // Copy mode paints both colours of the pattern, so each step of the ants covers the one before
    // without erasing.
    PenMode(patCopy);
    PenSize(1, 1);
}

void CColocalisationGraphPane::DrawAnts()
{
    if (tool.GetROI().Empty())
        return;
    // Run calls this outside normal drawing, when another port may be current.
    Prepare(false);
    UseAntsPen();
    const UInt32 axis = tool.GetAxisSize();
    // Works on a copy, as Map changes it; the tool's region stays in axis bins. Rows are not
    // flipped here or in FinishPath, so the region's row 0 is the top of the graph in both.
    CRegion outline = tool.GetROI();
    outline.Map(CRect(short(0), short(0), short(axis), short(axis)), CRect(GetGraphRect()));
    FrameRgn(outline);
    // Keeps the ants' pattern from showing up in whatever is drawn next.
    PenNormal();
}

// Called at each period while the pane is active. Rotating the eight pattern rows by one makes the
// outline seem to move, and after eight calls the pattern is back where it began.
void CColocalisationGraphPane::Run()
{
    if (!ReallyVisible())
        return;
    const UInt8 last = antsPattern.pat[7];
    // Source and target overlap and the rows move up by one, so the copy has to run from the end.
    std::copy_backward(antsPattern.pat, antsPattern.pat + 7, antsPattern.pat + 8);
    antsPattern.pat[0] = last;
    DrawAnts();
    // Nothing else prompts the screen to show this small change, so the port is flushed here.
    if (CWindow* window = GetWindow())
        QDFlushPortBuffer(window->GetMacPort(), nullptr);
}

// Records one Draw as a picture. The caller owns the result; failures are raised, and the clip is
// restored either way.
PicHandle CColocalisationGraphPane::MakeGraphPicture()
{
    Prepare(true);
    Rect f;
    FrameToQDR(&frame, &f);
    // The picture holds the whole pane, however much of it the window shows (a hidden window shows none).
    RgnHandle savedClip = NewRgn();
    FailIfNull(savedClip);
    GetClip(savedClip);
    // The guard covers the failures below as well as the normal return, so the port never keeps
    // the widened clip.
    ScopeGuard restoreClip([savedClip] {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    });
    ClipRect(&f);
    PicHandle picture = OpenPicture(&f);
    FailIfNull(picture);
    printing = true;
    try {
        Draw(&f);
    } catch (...) {
        printing = false;
        // The picture has to be closed before it can be discarded; left open, the port would go on
        // recording later drawing.
        ClosePicture();
        KillPicture(picture);
        throw;
    }
    printing = false;
    ClosePicture();
    return picture;
}

// ---- Mouse -----------------------------------------------------------------------------------------------

void CColocalisationGraphPane::DoClick(Point hitPt, short modifiers, long)
{
    // A press on a bar away from its handles does nothing. The handles reach 7 pixels beyond the
    // bars and the graph is 10 away, so no handle covers part of the graph.
    const Rect graph = GetGraphRect();
    const Rect xMin = GetXMinThresholdRect(), xMax = GetXMaxThresholdRect();
    const Rect yMin = GetYMinThresholdRect(), yMax = GetYMaxThresholdRect();
    if (PtInRect(hitPt, &graph))
        TrackGraphClick(hitPt, modifiers);
    else if (PtInRect(hitPt, &xMin) || PtInRect(hitPt, &xMax))
        TrackXLUTClick(hitPt, modifiers);
    else if (PtInRect(hitPt, &yMin) || PtInRect(hitPt, &yMax))
        TrackYLUTClick(hitPt, modifiers);
}

void CColocalisationGraphPane::TrackXLUTClick(Point hitPt, short)
{
    const Rect xMin = GetXMinThresholdRect();
    // Which handle is held is settled once, at the press. Where both lie at the same place the
    // minimum is taken, and it can still push the maximum upward.
    const bool minimum = PtInRect(hitPt, &xMin);
    while (WaitMouseUp()) {
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        // The value goes straight into the tool, and the broadcast makes the director recompute
        // and redraw during the drag.
        if (DragHandle(minimum, XValueAt(mouse.h), tool.fXMinThreshold, tool.fXMaxThreshold))
            BroadcastChange(kThresholdChanged, nullptr);
    }
}

// Works like TrackXLUTClick, with the value taken from the vertical position.
void CColocalisationGraphPane::TrackYLUTClick(Point hitPt, short)
{
    const Rect yMin = GetYMinThresholdRect();
    const bool minimum = PtInRect(hitPt, &yMin);
    while (WaitMouseUp()) {
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        if (DragHandle(minimum, YValueAt(mouse.v), tool.fYMinThreshold, tool.fYMaxThreshold))
            BroadcastChange(kThresholdChanged, nullptr);
    }
}

// Collects the outline while the button is down. The keys are read on each pass for the cursor,
// but those held at release decide what FinishPath does.
void CColocalisationGraphPane::TrackGraphClick(Point hitPt, short)
{
    std::vector<Point> path { hitPt };
    while (WaitMouseUp()) {
        const UInt32 modifiers = GetCurrentKeyModifiers();
        {
            CPlugLoader own(gColocalisation);
            SetCursorByID(ShiftOptionHeld(modifiers) ? kRemoveCursor : (modifiers & shiftKey) ? kAddCursor : kGraphCursor);
        }
        // Listeners to the broadcast below may have made another port current, so the pane is
        // prepared again on each pass.
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        // Leaving out repeated points keeps the path at one entry for a plain click, which
        // FinishPath relies on.
        if (mouse.h == path.back().h && mouse.v == path.back().v)
            continue;
        // The line is drawn straight into the window as feedback; the Refresh in ChangeRegion
        // clears it away afterwards.
        UseAntsPen();
        MoveTo(path.back().h, path.back().v);
        LineTo(mouse.h, mouse.v);
        PenNormal();
        path.push_back(mouse);
        BroadcastChange(kMousePositionChanged, nullptr);
    }
    FinishPath(path, short(GetCurrentKeyModifiers()));
}

void CColocalisationGraphPane::FinishPath(const std::vector<Point>& path, short modifiers)
{
    // A click without movement clears the region, whichever keys are held.
    if (path.size() < 2) {
        ChangeRegion(CRegion());
        return;
    }
    const UInt32 axis = tool.GetAxisSize();
    const CRect square(short(0), short(0), short(axis), short(axis));
    RgnHandle drawn = NewRgn();
    // From here to CloseRgn the lines are gathered as a region outline and do not appear on
    // screen.
    OpenRgn();
    MoveTo(path.front().h, path.front().v);
    for (const Point& p : path)
        LineTo(p.h, p.v);
    // Returns to the first point, so a path left open still encloses an area.
    LineTo(path.front().h, path.front().v);
    CloseRgn(drawn);
    CRegion shape(drawn);
    DisposeRgn(drawn);
    // The region is kept in axis bins instead of pixels, so it still fits after the pane has been
    // resized.
    shape.Map(CRect(GetGraphRect()), square);
    // The mouse can leave the graph during the drag; whatever lies outside the axis square is cut
    // off.
    shape.SectWith(CRegion(square));
    // Passing through an unsigned 16-bit value keeps a set top bit from spreading into the upper
    // bits.
    const UInt32 held = UInt32(UInt16(modifiers));
    if (ShiftOptionHeld(held))
        ChangeRegion(tool.GetROI() - shape);
    else if (held & shiftKey)
        ChangeRegion(tool.GetROI() + shape);
    else
        ChangeRegion(shape);
}

// Region changes made in this pane all pass through here. The tool is set before the broadcast
// because the director reads the region from it in reply.
void CColocalisationGraphPane::ChangeRegion(const CRegion& region)
{
    tool.SetROI(region);
    Refresh();
    BroadcastChange(kROIChanged, nullptr);
}

void CColocalisationGraphPane::MouseMoved(Point where)
{
    // AdjustCursor may be called again for the same point; stopping here saves listeners from
    // rebuilding their texts for nothing.
    if (where.h == lastMouse.h && where.v == lastMouse.v)
        return;
    lastMouse = where;
    BroadcastChange(kMousePositionChanged, nullptr);
}

void CColocalisationGraphPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    const Rect graph = GetGraphRect();
    // The order counts: the first two entries are X handles and get cursor gRB + 1, the other two
    // are Y handles and get gRB.
    const Rect handles[] = { GetXMinThresholdRect(), GetXMaxThresholdRect(), GetYMinThresholdRect(),
        GetYMaxThresholdRect() };
    if (PtInRect(where, &graph)) {
        const UInt32 modifiers = GetCurrentKeyModifiers();
        CPlugLoader own(gColocalisation);
        SetCursorByID(ShiftOptionHeld(modifiers) ? kRemoveCursor : (modifiers & shiftKey) ? kAddCursor : kGraphCursor);
        // A region of one pixel has the cursor checked again after the slightest move, which is
        // how each new position reaches MouseMoved.
        const Rect spot { where.v, where.h, short(where.v + 1), short(where.h + 1) };
        if (mouseRgn)
            RectRgn(mouseRgn, &spot);
    } else if (auto hit = std::find_if(std::begin(handles), std::end(handles),
                   [&](const Rect& r) { return PtInRect(where, &r); });
               hit != std::end(handles)) {
        CPlugLoader own(gColocalisation);
        SetCursorByID(short(gRB + (hit - std::begin(handles) < 2 ? 1 : 0)));
        if (mouseRgn)
            RectRgn(mouseRgn, &*hit);
    } else {
        CPane::AdjustCursor(where, mouseRgn);
    }
    // Also called outside the graph, so that listeners learn the pointer has left and can drop the
    // values at the mouse.
    MouseMoved(where);
}

// ---- Commands --------------------------------------------------------------------------------------------

void CColocalisationGraphPane::DoCommand(long command)
{
    if (command != kSelectAllCommand && command != kDeselectAllCommand) {
        CPane::DoCommand(command);
        return;
    }
    const UInt32 axis = tool.GetAxisSize();
    // Select all covers the whole axis square in bins; deselect all sets an empty region. The keys
    // held play no part here.
    ChangeRegion(command == kSelectAllCommand ? CRegion(CRect(short(0), short(0), short(axis), short(axis))) : CRegion());
}

void CColocalisationGraphPane::UpdateMenus()
{
    if (gBartender) {
        gBartender->EnableCmd(kSelectAllCommand);
        // Deselecting is offered only while there is a region to clear.
        if (!tool.GetROI().Empty())
            gBartender->EnableCmd(kDeselectAllCommand);
    }
    CPane::UpdateMenus();
}
