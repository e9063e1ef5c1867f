/*
 * Shows one image layer centred on a whole monitor, with a patterned ground around it. The
 * constructor fits the window to the monitor; after that SetDisplayLayer and Update each set the
 * port and call DrawContents, which works out displayRect, paints the ground, copies the matching
 * part of the layer and draws a frame. The menu bar is tracked by menuBarHiding, the mode asked
 * for, and menuBarShown, its present state. Escape closes the window, and so does a click unless
 * clickAdvances is set.
 */
#include "CFullScreenProjector.h"

#include "CPlaybackEngine.h"

#include "foundation/CException.h"
#include "foundation/ColourPreference.h"
#include "foundation/LongCoordinates.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/PatternMenus.h"

#include <algorithm>

namespace {

// kMenuBarInStrip is the hiding mode in which the bar returns while the pointer is at the top of
// the screen.
enum : short { kSmallestSide = 200, kLargestSide = 3000, kMenuBarInStrip = 2 };
// The image windows' background: the colour record's index into their list of colour patterns.
enum : short { kBackPatternList = 128, kSystemBackPattern = 23 };
// Byte offset of a two-byte index, so a usable record has at least 28 bytes.
enum : long { kBackPatternOffset = 26 };
// The shadow's lines start this far in from the frame's bottom-left and top-right corners.
enum : short { kShadowInset = 2 };
enum : UInt8 { kEscapeKeyCode = 0x35 };
constexpr char kEscapeChar = 0x1B;

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

} // namespace

CFullScreenProjector::CFullScreenProjector(CDirector* owner, short monitor)
    : CPlugInWindow(kWindowResource, false, owner)
{
    GDHandle device = GetDeviceList();
    const short usable = CPlaybackEngine::UsableMonitor(monitor);
    // Takes as many steps from the first device as the number says, so 2 gives the third. If the
    // list ends early, device is null and a 640 by 480 screen is assumed.
    for (short n = usable; n > 0 && device; --n)
        device = GetNextDevice(device);
    onMainScreen = usable == 0;
    Rect screen = device ? (**device).gdRect : Rect { 0, 0, 480, 640 };
    // globalScreen keeps the monitor's full rectangle in global coordinates for the menu strip.
    // screenRect, set below, is the window's own area from 0, 0 and may be smaller: a 3840-wide
    // monitor gets a 3000-wide window.
    globalScreen = screen;
    const short width = std::clamp<short>(Width(screen), kSmallestSide, kLargestSide);
    const short height = std::clamp<short>(Height(screen), kSmallestSide, kLargestSide);
    WindowRef window = GetMacWindow();
    MoveWindow(window, screen.left, screen.top, false);
    SizeWindow(window, width, height, true);
    screenRect = Rect { 0, 0, height, width };
    // Above the docked palettes, which would otherwise float over the image, and with no grow box in its corner.
    HIWindowChangeClass(window, kOverlayWindowClass);
    ChangeWindowAttributes(window, kWindowNoAttributes, kWindowStandardDocumentAttributes);
    // The plug-in's record directs the window: File > Close and its key reach the module as the window's close.
    if (CPlugIn* plugIn = GetOwner(); plugIn && !plugIn->OwnsWindow(this))
        plugIn->AddWindow(this);
    SetupBackPPat();
    SetWantsClicks(true);
    ShowWindow(window);
    SelectWindow(window);
    ObscureCursor();
}

CFullScreenProjector::~CFullScreenProjector()
{
    // The menu bar is not part of this window and would stay hidden after it closed.
    ShowMBar();
    if (backPattern)
        DisposePixPat(backPattern);
}

void CFullScreenProjector::SetupBackPPat()
{
    if (backPattern)
        DisposePixPat(backPattern);
    // Cleared before the early returns, so each of them leaves a null pattern, which DrawContents
    // replaces with a system one, and not a disposed one.
    backPattern = nullptr;
    Handle record = nullptr;
    try {
        record = GetColourPref(kColourPrefDescriptor);
    } catch (const CException&) {
        return;
    }
    if (!record)
        return;
    if (GetHandleSize(record) >= kBackPatternOffset + 2)
        backPattern = GetIndCPattern(kBackPatternList, toolbox::LoadSignedHost16(*record + kBackPatternOffset));
    DisposeHandle(record);
}

// Any mode but 0 hides the bar at once; in the strip mode AdjustCursor brings it back later.
void CFullScreenProjector::SetMBarHiding(short hiding)
{
    if (hiding == menuBarHiding)
        return;
    menuBarHiding = hiding;
    if (hiding == 0)
        ShowMBar();
    else
        HideMBar();
}

void CFullScreenProjector::HideMBar()
{
    // The flag keeps HideMenuBar and ShowMenuBar in pairs, however often these two methods are
    // called.
    if (!onMainScreen || !menuBarShown)
        return;
    HideMenuBar();
    menuBarShown = false;
}

void CFullScreenProjector::ShowMBar()
{
    if (menuBarShown)
        return;
    ShowMenuBar();
    menuBarShown = true;
}

// The point is compared with globalScreen, so it must be in global coordinates. With a bar 22 high
// on a screen whose top is 0, the strip is rows 0 to 21.
void CFullScreenProjector::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (!onMainScreen || menuBarHiding != kMenuBarInStrip)
        return;
    const Rect strip { globalScreen.top, globalScreen.left, short(globalScreen.top + GetMBarHeight()),
        globalScreen.right };
    const bool inStrip = PtInRect(where, &strip);
    if (inStrip)
        ShowMBar();
    else
        HideMBar();
    // The cursor is asked again once the pointer crosses the strip's edge.
    RectRgn(mouseRgn, &strip);
    if (!inStrip) {
        toolbox::OwnedRegion screen;
        RectRgn(screen.get(), &globalScreen);
        DiffRgn(screen.get(), mouseRgn, mouseRgn);
    }
}

// Draws at once without waiting for an update event. The layer is not owned and must outlive its
// display here; null is allowed and leaves only ground and frame. The guard restores the port even
// if drawing throws.
void CFullScreenProjector::SetDisplayLayer(CLayer* layer)
{
    displayLayer = layer;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(GetMacWindow());
    ScopeGuard restore([saved] {
        SetPort(saved);
        CView::ForceNextPrepare();
    });
    DrawContents();
}

// Without a layer the last size is kept and centred again. An 800 by 600 frame on a 1024 by 768
// screen gives left 112, top 84, right 912, bottom 684.
void CFullScreenProjector::CalcDisplayRect()
{
    short width = Width(displayRect), height = Height(displayRect);
    if (displayLayer) {
        // The layer at the document view's zoom, cut to the screen.
        const Rect frame = ImageDestFrame();
        width = std::min(Width(frame), Width(screenRect));
        height = std::min(Height(frame), Height(screenRect));
    }
    const short left = short((Width(screenRect) - width) / 2), top = short((Height(screenRect) - height) / 2);
    displayRect = Rect { top, left, short(top + height), short(left + width) };
}

// Needs a layer: callers test displayLayer first.
Rect CFullScreenProjector::ImageDestFrame() const
{
    Rect frame;
    if (CImageView* view = displayLayer->GetPanorama())
        view->GetImageDestFrame(&frame);
    else
        displayLayer->GetLayerBounds(&frame);
    return frame;
}

void CFullScreenProjector::FindCentreOfOriginalImage(Point* centre)
{
    CImageView* view = displayLayer->GetPanorama();
    if (!view) {
        Rect bounds;
        displayLayer->GetLayerBounds(&bounds);
        *centre = Point { short((bounds.top + bounds.bottom) / 2), short((bounds.left + bounds.right) / 2) };
        return;
    }
    // Position and span are in units of the scale: position 10, span 40 and scale 8 give (10 + 20)
    // * 8 = 240, which is then mapped to the image.
    LongPt position;
    view->GetPosition(&position);
    short hSpan = 0, vSpan = 0, hScale = 1, vScale = 1;
    view->GetFrameSpan(&hSpan, &vSpan);
    view->GetScales(&hScale, &vScale);
    *centre = Point { short((position.v + vSpan / 2) * vScale), short((position.h + hSpan / 2) * hScale) };
    view->MapPointToImage(centre, true);
}

Rect CFullScreenProjector::SourceRect()
{
    Rect bounds;
    displayLayer->GetLayerBounds(&bounds);
    const Rect frame = ImageDestFrame();
    // Converts a length on screen to layer pixels: 1024 shown of a 2048-wide frame over a
    // 1024-wide layer is 1024 * 1024 / 2048 = 512. The product needs long, and an empty frame
    // leaves the length unchanged instead of dividing by zero.
    auto toImage = [](short size, short frameSize, short boundsSize) {
        return frameSize > 0 ? short(long(size) * boundsSize / frameSize) : size;
    };
    const short width = std::min(toImage(Width(displayRect), Width(frame), Width(bounds)), Width(bounds));
    const short height = std::min(toImage(Height(displayRect), Height(frame), Height(bounds)), Height(bounds));
    Point centre;
    FindCentreOfOriginalImage(&centre);
    Rect source { short(centre.v - height / 2), short(centre.h - width / 2), 0, 0 };
    source.bottom = short(source.top + height);
    source.right = short(source.left + width);
    // Back inside the layer: up, left, down, then right.
    if (source.bottom > bounds.bottom)
        OffsetRect(&source, 0, short(bounds.bottom - source.bottom));
    if (source.right > bounds.right)
        OffsetRect(&source, short(bounds.right - source.right), 0);
    // Width and height were capped at the layer's, so pulling one edge in cannot push the opposite
    // edge out.
    if (source.top < bounds.top)
        OffsetRect(&source, 0, short(bounds.top - source.top));
    if (source.left < bounds.left)
        OffsetRect(&source, short(bounds.left - source.left), 0);
    return source;
}

void CFullScreenProjector::DrawContents()
{
    // Must come first: the regions, the copy and the frame all use displayRect. The current port
    // must already be this window's.
    CalcDisplayRect();
    RgnHandle outside = NewRgn();
    RgnHandle inside = NewRgn();
    ScopeGuard regions([outside, inside] {
        DisposeRgn(outside);
        DisposeRgn(inside);
    });
    RectRgn(outside, &screenRect);
    RectRgn(inside, &displayRect);
    DiffRgn(outside, inside, outside);
    // The frame is drawn with this pen, and QuickDraw copies are tinted by any other pair of
    // colours.
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    // The ground also covers the frame and shadow of a larger layer shown before.
    if (backPattern) {
        FillCRgn(outside, backPattern);
    } else {
        Pattern ground;
        GetIndPattern(&ground, sysPatListID, kSystemBackPattern);
        FillRgn(outside, &ground);
    }
    DrawImage();
    if (!EqualRect(&displayRect, &screenRect))
        FrameDisplayRect();
}

void CFullScreenProjector::FrameDisplayRect()
{
    // The frame lies one pixel outside the image, and the shadow one further. For an image at 112
    // to 912 across, the frame's right line is in column 912 and the shadow in 913.
    Rect frame = displayRect;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    MoveTo(short(frame.left + kShadowInset), frame.bottom);
    LineTo(frame.right, frame.bottom);
    LineTo(frame.right, short(frame.top + kShadowInset));
}

void CFullScreenProjector::DrawImage()
{
    if (!displayLayer)
        return;
    // Rendering and the fast copy show the same pixels here: both copy the layer's image into the window.
    Rect source = SourceRect();
    Rect destination = displayRect;
    displayLayer->CopyToPixMap(GetPortPixMap(GetWindowPort(GetMacWindow())), &source, &destination, srcCopy, nullptr);
}

void CFullScreenProjector::Update()
{
    WindowRef window = GetMacWindow();
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    BeginUpdate(window);
    // Made right after BeginUpdate so that EndUpdate follows on every way out.
    ScopeGuard ends([&] {
        EndUpdate(window);
        SetPort(saved);
        CView::ForceNextPrepare();
    });
    DrawContents();
}

void CFullScreenProjector::Activate()
{
    CPlugInWindow::Activate();
    // Makes the window the target for keys, so that Escape reaches DoKeyDown.
    BecomeGopher(true);
}

void CFullScreenProjector::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (keyCode == kEscapeKeyCode || theChar == kEscapeChar) {
        // Deletes this window: nothing of it may be used after.
        Close();
        return;
    }
    CPlugInWindow::DoKeyDown(theChar, keyCode, event);
}

void CFullScreenProjector::DispatchClick(EventRecord* event)
{
    if (clickAdvances) {
        CPlugInWindow::DispatchClick(event);
        return;
    }
    // As with Escape, this deletes the window, so it has to stay the last statement.
    Close();
}
