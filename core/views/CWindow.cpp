/*
 * Runs a toolbox window as a view: makes it from a template, from given bounds or from a stream,
 * then shows, activates, moves, sizes, zooms, redraws and scripts it. New toolbox windows pass
 * through Register, which gives them a key that leads back to the object. User actions come in
 * through UserClose, UserDrag, UserResize and UserZoom, which turn to Apple events while recording
 * and otherwise call the plain operations. Drawing runs from Update through DoForEachDevice to
 * UpdateDraw and the subviews. macPort names the port that Prepare makes current, and a buffered
 * update swaps it for an image meanwhile.
 */
#include "views/CWindow.h"

#include "foundation/CList.h"
#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/COffscreenBuffer.h"
#include "views/CPane.h"
#include "views/CProperty.h"

#include <algorithm>
#include <map>
#include <new>

TCL_DEFINE_CLASS_INFO(CWindow)
TCL_DEFINE_CLASS_INFO_AS(CList_CWindow, CList<CWindow>)

namespace {

// Marks hidePosition as empty; ShowResume takes this value in either coordinate to mean that
// HideSuspend has hidden nothing.
constexpr short kNoHidePosition = 32767;
constexpr short kMinimumSide = 100;
constexpr ThemeBrush kWindowBrush = kThemeBrushDocumentWindowBackground;

// The window's scripting properties.
enum : DescType {
    kPropertyModified = FOUR_CHAR_CODE("imod"),
    kPropertyHasCloseBox = FOUR_CHAR_CODE("hclb"),
    kPropertyHasTitle = FOUR_CHAR_CODE("ptit"),
    kPropertyFloating = FOUR_CHAR_CODE("isfl"),
    kPropertyVisible = FOUR_CHAR_CODE("pvis"),
    kPropertyZoomed = FOUR_CHAR_CODE("pzum"),
    kPropertyModal = FOUR_CHAR_CODE("pmod"),
    kPropertyResizable = FOUR_CHAR_CODE("prsz"),
    kPropertyZoomable = FOUR_CHAR_CODE("iszm"),
    kPropertyBounds = FOUR_CHAR_CODE("pbnd"),
    kPropertyPosition = FOUR_CHAR_CODE("ppos"),
    kPropertySelection = FOUR_CHAR_CODE("sele")
};
// Goes with events sent after the window has already been moved or resized, where only the record
// is still wanted.
constexpr long kSendRecordOnly = 0x2000;

// The 'WIND' template.
enum : int {
    // Byte offsets into big-endian data. The bounds are four words (top, left, bottom, right), and
    // the title is a Pascal string with its length byte at 18 and its text from 19.
    kTemplateBounds = 0,
    kTemplateProcID = 8,
    kTemplateVisible = 10,
    kTemplateGoAway = 12,
    kTemplateTitle = 18
};

// The framework windows by the key in their reference constant.
std::map<SInt32, CWindow*>& WindowsByKey()
{
    // Being local, the map is built on first use. It does not own the windows: Register adds an
    // entry and the destructor erases it.
    static std::map<SInt32, CWindow*> windows;
    return windows;
}

// Keys run from 1 to 0x7FFFFFFF, then start again at 1, passing over those still in use. 0 is
// never handed out, so it can stand for a window not yet registered.
SInt32 NextWindowKey()
{
    static SInt32 lastKey = 0;
    do {
        lastKey = lastKey == 0x7FFFFFFF ? 1 : lastKey + 1;
    } while (WindowsByKey().count(lastKey));
    return lastKey;
}

bool IsModalClass(WindowClass windowClass)
{
    return windowClass == kModalWindowClass || windowClass == kMovableModalWindowClass
        || windowClass == kAlertWindowClass || windowClass == kMovableAlertWindowClass;
}

Handle LoadTemplate(short windowID)
{
    Handle resource = GetResourceCanFail('WIND', windowID);
    // A template under 19 bytes has no room even for the title's length byte and is treated like a
    // missing one.
    if (!resource || GetHandleSize(resource) < kTemplateTitle + 1)
        FailIfNoResource(nullptr);
    return resource;
}

void StoreTemplateWord(Handle resource, int offset, SInt16 value)
{
    toolbox::StoreBE16(*resource + offset, UInt16(value));
}

// Whether the user's actions on the window go to it as Apple events that record them.
bool Recording(CWindow* window)
{
    return gApplication && gApplication->Factoring() && !window->IsFloating() && !window->IsModal();
}

// The change of the content's edges from one port size to another, as panes follow it.
Rect SizeDelta(const Rect& before, const Rect& after)
{
    // Only the bottom and right edges change. A port going from 300 wide and 200 high to 350 by
    // 180 gives top 0, left 0, bottom -20, right 50.
    return Rect { 0, 0, short((after.bottom - after.top) - (before.bottom - before.top)),
        short((after.right - after.left) - (before.right - before.left)) };
}

long Area(const Rect& r)
{
    // The test keeps an inverted rectangle, whose two negative sides would multiply to a positive
    // area, from counting as an overlap.
    return r.right > r.left && r.bottom > r.top ? long(r.right - r.left) * (r.bottom - r.top) : 0;
}

// The available screen bounds under the largest part of the structure rectangle.
Rect AvailableBoundsFor(const Rect& structure)
{
    GDHandle best = nullptr;
    long bestArea = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        if (!TestDeviceAttribute(device, screenDevice) || !TestDeviceAttribute(device, screenActive))
            continue;
        Rect overlap;
        SectRect(&(**device).gdRect, &structure, &overlap);
        long area = Area(overlap);
        // The first active screen is taken even with no overlap, so a window lying off every
        // screen still gets one. After that only a larger area wins: 100 by 400 (40000) loses to
        // 300 by 400 (120000), and a tie keeps the earlier screen.
        if (!best || area > bestArea) {
            best = device;
            bestArea = area;
        }
    }
    Rect bounds;
    if (best && GetAvailableWindowPositioningBounds(best, &bounds) == noErr)
        return bounds;
    // With no usable screen or bounds, falls back on the main screen less the menu bar.
    bounds = (**GetMainDevice()).gdRect;
    bounds.top = short(bounds.top + GetMBarHeight());
    return bounds;
}

// Runs a port swap for a buffered update: the window's port field names the image until the scope ends.
class PortFieldSwap {
public:
    PortFieldSwap(CGrafPtr& field, CGrafPtr image)
        : field(field)
        , saved(field)
    {
        field = image;
    }
    // Also runs when drawing fails, so the window's port field is not left naming the image.
    ~PortFieldSwap() { field = saved; }
    PortFieldSwap(const PortFieldSwap&) = delete;
    PortFieldSwap& operator=(const PortFieldSwap&) = delete;

private:
    CGrafPtr& field;
    CGrafPtr saved;
};

} // namespace

// Sets fields only. macWindow and macPort stay null until another constructor, IWindow, INewWindow
// or GetFrom makes the toolbox window.
CWindow::CWindow()
    : CView()
    , CAppleEventObject(false)
    , eraseOnUpdate(true)
    , bufferedUpdate(false)
    , procID(0)
    , sizeRect { 0, 0, 0, 0 }
    , floating(false)
    , colour(false)
    , modal(false)
    , actClick(false)
    , hidePosition { kNoHidePosition, kNoHidePosition }
    , active(false)
    , macWindow(nullptr)
    , macPort(nullptr)
    , zoomState(false)
    , windowKey(0)
    , updateBuffer(nullptr)
    , paneBufferImage(nullptr)
{
    wantsClicks = true;
    itsEnclosure = gDesktop;
}

CWindow::CWindow(CDirector* supervisor)
    : CWindow()
{
    IBureaucrat(supervisor);
}

CWindow::CWindow(short windowID, Boolean isFloating, CDirector* supervisor)
    : CWindow(supervisor)
{
    // Without a supervisor no toolbox window is made, and the object stays as the default
    // constructor left it.
    if (!supervisor)
        return;
    floating = isFloating;
    MakeWindowFromTemplate(windowID);
}

CWindow::CWindow(
    const Rect* bounds, Boolean isVisible, short aProcID, Boolean isFloating, Boolean hasGoAway, CDirector* supervisor)
    : CWindow(supervisor)
{
    procID = aProcID;
    floating = isFloating;
    if (!supervisor)
        return;
    // The delegated constructor has finished by now, so a failure thrown from here on runs
    // ~CWindow. The destructor must therefore cope with a null macWindow and with a windowKey of
    // 0.
    MakeNewMacWindow(bounds, aProcID, hasGoAway);
    IWindowX();
    if (isVisible) {
        if (gDesktop)
            gDesktop->SelectWind(this);
        // Register read the flag while the window was still hidden, so it has to be set again
        // here.
        visible = true;
    }
}

CWindow::CWindow(WindowClass windowClass, const Rect& contentBounds, ConstStr255Param title, CDirector* supervisor)
    : CWindow(supervisor)
{
    // Any class other than document or floating gets no attributes, hence no close box, zoom box
    // or resizing. The window is left hidden for the caller to show.
    floating = windowClass == kFloatingWindowClass;
    WindowAttributes attributes = windowClass == kDocumentWindowClass ? kWindowStandardDocumentAttributes
        : windowClass == kFloatingWindowClass                         ? kWindowStandardFloatingAttributes
                                                                      : kWindowNoAttributes;
    FailIfOSErr(CreateNewWindow(windowClass, attributes, &contentBounds, &macWindow));
    macPort = GetWindowPort(macWindow);
    if (title)
        SetWTitle(macWindow, title);
    IWindowX();
}

void CWindow::MakeWindowFromTemplate(short windowID)
{
    Handle resource = LoadTemplate(windowID);
    bool wasVisible = toolbox::LoadSignedBE16(*resource + kTemplateVisible) != 0;
    // MakeMacWindow reads the same resource and shows the window at once when this word is set.
    // Clearing it first keeps the window hidden until IWindowX has registered it; wasVisible must
    // be read before that.
    StoreTemplateWord(resource, kTemplateVisible, 0);
    procID = toolbox::LoadSignedBE16(*resource + kTemplateProcID);
    MakeMacWindow(windowID);
    IWindowX();
    if (wasVisible) {
        Handle again = GetResourceCanFail('WIND', windowID);
        if (!again)
            Failure(memFullErr, 0);
        // Puts the visible word back in the loaded template, so that the next window made from it
        // is shown as well.
        StoreTemplateWord(again, kTemplateVisible, 1);
        if (gDesktop)
            gDesktop->SelectWind(this);
        visible = true;
    }
}

void CWindow::IWindow(short windowID, Boolean isFloating, CDesktop* desktop, CDirector* supervisor)
{
    IView(desktop, supervisor);
    // Must come before MakeMacWindow, which picks the window class from this flag.
    floating = isFloating;
    Handle resource = LoadTemplate(windowID);
    procID = toolbox::LoadSignedBE16(*resource + kTemplateProcID);
    MakeMacWindow(windowID);
    // MakeMacWindow may already have shown the window. It is hidden again so that Register records
    // it as not visible, and Select then shows it by way of the desktop.
    bool wasVisible = IsWindowVisible(macWindow);
    if (wasVisible)
        HideWindow(macWindow);
    IWindowX();
    if (wasVisible)
        Select();
}

void CWindow::INewWindow(const Rect* bounds, Boolean isVisible, short aProcID, Boolean isFloating, Boolean hasGoAway,
    CDesktop* desktop, CDirector* supervisor)
{
    IView(desktop, supervisor);
    floating = isFloating;
    procID = aProcID;
    // The toolbox window is made hidden and is shown by Select only after IWindowX has set its
    // size limits and added it to the desktop.
    MakeNewMacWindow(bounds, aProcID, hasGoAway);
    IWindowX();
    if (isVisible)
        Select();
}

void CWindow::MakeMacWindow(short windowID)
{
    AllocationsMayFail mayFail;
    colour = true;
    Handle resource = LoadTemplate(windowID);
    // Points straight into the resource's relocatable block, so all values are copied to locals
    // before the toolbox calls that could move it.
    const char* bytes = *resource;
    Rect bounds { toolbox::LoadSignedBE16(bytes + kTemplateBounds),
        toolbox::LoadSignedBE16(bytes + kTemplateBounds + 2), toolbox::LoadSignedBE16(bytes + kTemplateBounds + 4),
        toolbox::LoadSignedBE16(bytes + kTemplateBounds + 6) };
    procID = toolbox::LoadSignedBE16(bytes + kTemplateProcID);
    bool goAway = toolbox::LoadSignedBE16(bytes + kTemplateGoAway) != 0;
    bool visibleTemplate = toolbox::LoadSignedBE16(bytes + kTemplateVisible) != 0;
    Str255 title;
    long titleRoom = GetHandleSize(resource) - kTemplateTitle;
    // The length byte is not taken at its word: a resource of 24 bytes leaves 6 for the title, so
    // at most 5 characters are copied even if the byte says 20.
    long titleLength = std::min<long>(UInt8(bytes[kTemplateTitle]), titleRoom - 1);
    title[0] = UInt8(std::max<long>(titleLength, 0));
    std::memcpy(title + 1, bytes + kTemplateTitle + 1, title[0]);

    WindowAttributes attributes = kWindowCollapseBoxAttribute;
    if (goAway)
        attributes |= kWindowCloseBoxAttribute;
    // The low four bits choose the zoom box and bit 4 removes resizing: 0 gives resizing without
    // zoom, 4 neither, 8 both, and 12 zoom without resizing.
    if ((procID & 15) > 7)
        attributes |= kWindowFullZoomAttribute;
    if (!(procID & 4))
        attributes |= kWindowResizableAttribute;
    WindowClass windowClass = floating ? kFloatingWindowClass : kDocumentWindowClass;
    FailIfOSErr(CreateNewWindow(windowClass, attributes, &bounds, &macWindow));
    SetWTitle(macWindow, title);
    macPort = GetWindowPort(macWindow);
    if (!macPort)
        Failure(memFullErr, 0);
    // The same brush that SetupThemeState uses, so the toolbox and the view's own erasing paint
    // alike.
    SetThemeWindowBackground(macWindow, kWindowBrush, false);
    if (visibleTemplate)
        ShowWindow(macWindow);
}

void CWindow::MakeNewMacWindow(const Rect* bounds, short aProcID, Boolean hasGoAway)
{
    // A null window to go behind puts the new one at the back; selecting it later brings it
    // forward.
    macWindow = NewCWindow(nullptr, bounds, reinterpret_cast<ConstStr255Param>(""), false, aProcID,
        reinterpret_cast<WindowRef>(0), hasGoAway, 0);
    macPort = macWindow ? GetWindowPort(macWindow) : nullptr;
    if (!macWindow || !macPort)
        Failure(memFullErr, 0);
}

void CWindow::IWindowX()
{
    Register();
    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    // Moving the region's bounds to 0, 0 turns right and bottom into the greatest width and
    // height, while top and left then take the smallest. Grey bounds from 0, 20 to 1024, 768 give
    // top 100, left 100, bottom 748, right 1024.
    OffsetRect(&gray, short(-gray.left), short(-gray.top));
    sizeRect = gray;
    sizeRect.top = kMinimumSide;
    sizeRect.left = kMinimumSide;
    // Comes last, so that the desktop receives a window that already has its key and size limits.
    if (gDesktop)
        gDesktop->AddWind(this);
}

// Needs macWindow to exist. The window kind and the key in the reference constant are what
// GetTCLWindowFromMacWindow goes by to find the object again.
void CWindow::Register()
{
    windowKey = NextWindowKey();
    WindowsByKey()[windowKey] = this;
    SetWindowKind(macWindow, kFrameworkWindowKind);
    SetWRefCon(macWindow, windowKey);
    visible = IsWindowVisible(macWindow);
    wantsClicks = true;
    itsEnclosure = gDesktop;
}

CWindow::~CWindow()
{
    // Other objects that point to this window let go first, before anything is torn down.
    if (CDirector::cTaskWindow == this)
        CDirector::cTaskWindow = nullptr;
    // The desktop may delete a window before its director does.
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->ForgetWindow(this);
    if (macWindow && visible) {
        CView::Hide();
        if (gDesktop)
            gDesktop->HideWind(this);
    }
    // The subviews are deleted here, while the toolbox window and its port still exist. ~CView
    // would do it too, but it runs only after DisposeWindow.
    if (itsSubviews) {
        itsSubviews->DisposeItems();
        delete itsSubviews;
        itsSubviews = nullptr;
    }
    if (gDesktop && macWindow)
        gDesktop->RemoveWind(this);
    // The window is no subview of the desktop: it is listed there as a window.
    itsEnclosure = nullptr;
    ReleaseUpdateBuffer();
    delete paneBufferImage;
    paneBufferImage = nullptr;
    if (macWindow) {
        // The key goes before the window, so that a lookup can no longer reach this object. For a
        // window that was never registered the key is 0, and nothing is erased.
        WindowsByKey().erase(windowKey);
        DisposeWindow(macWindow);
    }
    macWindow = nullptr;
    macPort = nullptr;
}

// ---- Simple operations ---------------------------------------------------------------------------------------

CGrafPtr CWindow::GetMacPort() const
{
    return macPort;
}

WindowRef CWindow::GetMacWindow() const
{
    return macWindow;
}

// The frame lies one pixel outside the aperture on every side: a port 300 wide and 200 high gives
// left -1, top -1, right 301, bottom 201.
void CWindow::GetFrame(LongRect* frame) const
{
    Rect bounds { 0, 0, 0, 0 };
    if (macPort)
        GetPortBounds(macPort, &bounds);
    SetLongRect(frame, -1, -1, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1);
}

void CWindow::GetInterior(LongRect* interior) const
{
    GetAperture(interior);
}

void CWindow::GetAperture(LongRect* aperture) const
{
    Rect bounds { 0, 0, 0, 0 };
    if (macPort)
        GetPortBounds(macPort, &bounds);
    SetLongRect(aperture, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

// Takes a global point, because the toolbox gives the content region in global coordinates.
Boolean CWindow::Contains(Point where)
{
    toolbox::OwnedRegion content;
    GetWindowContentRegion(content.get());
    return PtInRgn(where, content.get());
}

void CWindow::GetBounds(Rect* bounds)
{
    GetWindowBounds(macWindow, kWindowContentRgn, bounds);
}

void CWindow::GetWindowPortRect(Rect* portRect)
{
    GetPortBounds(macPort, portRect);
}

// The caller supplies and keeps the region, which is filled in global coordinates; a null region
// fails. The same holds for the content and structure versions.
void CWindow::GetWindowUpdateRegion(RgnHandle region)
{
    if (!region)
        Failure(kAssertionFailure, 0);
    GetWindowRegion(macWindow, kWindowUpdateRgn, region);
}

void CWindow::GetWindowContentRegion(RgnHandle region)
{
    if (!region)
        Failure(kAssertionFailure, 0);
    GetWindowRegion(macWindow, kWindowContentRgn, region);
}

void CWindow::GetWindowStructureRegion(RgnHandle region)
{
    if (!region)
        Failure(kAssertionFailure, 0);
    GetWindowRegion(macWindow, kWindowStructureRgn, region);
}

// Asks the toolbox, whereas ReallyVisible goes by the view's own flag and its enclosure.
Boolean CWindow::IsVisible()
{
    return macWindow && IsWindowVisible(macWindow);
}

Boolean CWindow::ReallyVisible()
{
    return visible && (!itsEnclosure || itsEnclosure->ReallyVisible());
}

Boolean CWindow::IsActive()
{
    return active;
}

Boolean CWindow::IsFloating()
{
    return floating;
}

void CWindow::SetFloating(bool isFloating)
{
    if (floating == Boolean(isFloating))
        return;
    // Removal happens under the old flag and adding under the new one, so the desktop sees a
    // consistent value at each call. The toolbox window keeps the class it was made with.
    if (gDesktop)
        gDesktop->RemoveWind(this);
    floating = isFloating;
    if (gDesktop)
        gDesktop->AddWind(this);
}

Boolean CWindow::IsModal()
{
    WindowClass windowClass = 0;
    if (macWindow)
        GetWindowClass(macWindow, &windowClass);
    // Either source is enough: the flag set by SetModal or the class of the toolbox window. With
    // no window only the flag counts.
    return modal || IsModalClass(windowClass);
}

Boolean CWindow::IsColor() const
{
    return colour;
}

void CWindow::SetModal(Boolean isModal)
{
    modal = isModal;
}

void CWindow::SetTitle(ConstStr255Param title)
{
    SetWTitle(macWindow, title);
}

void CWindow::GetTitle(Str255 title)
{
    GetWTitle(macWindow, title);
}

void CWindow::SetActClick(Boolean acts)
{
    actClick = acts;
}

Boolean CWindow::WantsActClick()
{
    return actClick;
}

void CWindow::GetSizeRect(Rect* out) const
{
    *out = sizeRect;
}

void CWindow::SetSizeRect(const Rect* newSizeRect)
{
    // Not an ordinary rectangle: top and left are the smallest height and width, bottom and right
    // the largest.
    sizeRect = *newSizeRect;
    if (HasZoomBox()) {
        Rect standard;
        GetWindowStandardState(macWindow, &standard);
        // The zoomed size follows the new maximum while its top left stays put: a standard state
        // starting at left 40 with a maximum width of 640 ends at 680.
        standard.right = short(standard.left + sizeRect.right);
        standard.bottom = short(standard.top + sizeRect.bottom);
        SetWindowStandardState(macWindow, &standard);
    }
}

void CWindow::SetStdState(const Rect* stdState)
{
    SetWindowStandardState(macWindow, stdState);
}

short CWindow::GetProcID() const
{
    return procID;
}

Boolean CWindow::HasCloseBox()
{
    WindowAttributes attributes = 0;
    GetWindowAttributes(macWindow, &attributes);
    return (attributes & kWindowCloseBoxAttribute) != 0;
}

Boolean CWindow::HasGoAwayBox()
{
    return HasCloseBox();
}

Boolean CWindow::HasZoomBox()
{
    UInt32 features = 0;
    GetWindowFeatures(macWindow, &features);
    return (features & kWindowCanZoom) != 0;
}

// The window does not delete itself; it asks its director to close it, and without a director
// nothing happens.
void CWindow::Close()
{
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->CloseWind(this);
}

void CWindow::UserClose()
{
    // While recording, the close is carried out by the event, which arrives at DoCloseEvent, so
    // Close must not be called as well.
    if (Recording(this))
        SendEventToThis(kAECoreSuite, kAEClose, true, 0);
    else
        Close();
}

// Works from the content bounds without touching the current port: with the content at top 50,
// left 100, the global point v 70, h 130 becomes v 20, h 30.
Point CWindow::GlobalToWindow(Point global) const
{
    Rect content;
    GetWindowBounds(macWindow, kWindowContentRgn, &content);
    return Point { short(global.v - content.top), short(global.h - content.left) };
}

// ---- Showing, hiding, activation -----------------------------------------------------------------------------

void CWindow::PlaceWhenShown(bool place)
{
    placeWhenShown = place;
}

void CWindow::PlaceIfWaiting()
{
    // Places a window once at most, and only while it is hidden. The flag is cleared before the
    // decorator is called, so showing the window from in there does not place it again.
    if (!placeWhenShown || visible)
        return;
    placeWhenShown = false;
    if (gDecorator)
        gDecorator->PlaceDocumentWindow(this);
}

void CWindow::Select()
{
    // Placing comes before showing, so the window does not appear in one spot and then jump to
    // another.
    PlaceIfWaiting();
    if (gDesktop) {
        gDesktop->SelectWind(this);
    } else {
        ShowWindow(macWindow);
        SelectWindow(macWindow);
    }
    visible = true;
}

void CWindow::Show()
{
    PlaceIfWaiting();
    CView::Show();
    if (gDesktop)
        gDesktop->ShowWind(this);
    else
        ShowWindow(macWindow);
    // A floating window becomes active as soon as it is shown, and Hide deactivates it again; for
    // other windows the active state is not changed here.
    if (floating)
        Activate();
}

void CWindow::Hide()
{
    if (!visible)
        return;
    CView::Hide();
    if (gDesktop)
        gDesktop->HideWind(this);
    else
        HideWindow(macWindow);
    if (floating)
        Deactivate();
}

void CWindow::ShowFloat()
{
    if (floating)
        Show();
}

void CWindow::HideFloat()
{
    if (floating)
        Hide();
}

// Hides a visible floating window for the time being and leaves a mark in hidePosition for
// ShowResume. Other windows, and floats already hidden, are passed over.
void CWindow::HideSuspend()
{
    if (!floating || !IsVisible())
        return;
    CView::Hide();
    // LocalToGlobal works in the current port, so this one must be set first. That bypasses
    // Prepare, hence the ForceNextPrepare.
    SetPort(macPort);
    ForceNextPrepare();
    Rect bounds;
    GetPortBounds(macPort, &bounds);
    hidePosition = Point { bounds.top, bounds.left };
    LocalToGlobal(&hidePosition);
    HideWindow(macWindow);
}

void CWindow::ShowResume()
{
    // Only windows that HideSuspend hid come back; a float that was hidden beforehand still has
    // the empty mark and stays hidden. The position serves only as that mark, and the window is
    // not moved to it.
    if (hidePosition.h == kNoHidePosition || hidePosition.v == kNoHidePosition || IsVisible())
        return;
    CView::Show();
    ShowWindow(macWindow);
    hidePosition = Point { kNoHidePosition, kNoHidePosition };
}

void CWindow::ShowOrHide(Boolean show)
{
    if (show)
        PlaceIfWaiting();
    // ShowHide changes visibility alone, without the reordering and activation that ShowWindow and
    // HideWindow may bring.
    ShowHide(macWindow, show);
    visible = show;
}

void CWindow::Activate()
{
    if (active)
        return;
    HiliteWindow(macWindow, true);
    CView::Activate();
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->ActivateWind(this);
    // Set last, so IsActive still answers false while the subviews and the director are being
    // told. Deactivate likewise clears it at its end.
    active = true;
}

void CWindow::Deactivate()
{
    if (!active)
        return;
    CView::Deactivate();
    HiliteWindow(macWindow, false);
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->DeactivateWind(this);
    active = false;
}

// ---- Events --------------------------------------------------------------------------------------------------

void CWindow::DispatchClick(EventRecord* event)
{
    // Makes this port current with its origin at 0, 0, so that GlobalToLocal below yields window
    // coordinates.
    Prepare(true);
    // The caller's record keeps its global point.
    EventRecord local = *event;
    GlobalToLocal(&local.where);
    CView::DispatchClick(&local);
}

void CWindow::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    // The caller gives a global point, while CView's version expects window coordinates.
    CView::DispatchCursor(GlobalToWindow(where), mouseRgn);
}

// Ignores its argument and sets the port up every time. The bounds are read after SetOrigin, which
// shifts them, and the clip then covers the whole port. The theme state is normalised before the
// background is set, since it would undo it, and the environment comes last so that its settings
// win.
void CWindow::Prepare(Boolean)
{
    SetPort(macPort);
    SetOrigin(0, 0);
    cPreparedView = this;
    Rect bounds;
    GetPortBounds(macPort, &bounds);
    ClipRect(&bounds);
    NormalizeThemeDrawingState();
    SetupThemeState();
    QDSetPatternOrigin(Point { 0, 0 });
    ApplyEnvironment();
}

void CWindow::FrameToGlobalR(const LongRect* frame, Rect* global)
{
    // A window's frame coordinates are its port coordinates at origin 0, 0, so adding the
    // content's top left is enough: with the content at left 100, top 50, the point 10, 20 becomes
    // 110, 70.
    LongToQDRect(frame, global);
    Rect content;
    GetWindowBounds(macWindow, kWindowContentRgn, &content);
    OffsetRect(global, content.left, content.top);
}

void CWindow::SetupThemeState()
{
    SetThemeBackground(kWindowBrush, kWindowBrush);
}

// ---- Moving and sizing ---------------------------------------------------------------------------------------

void CWindow::Drag(EventRecord* event)
{
    if (gDesktop)
        gDesktop->DragWind(this, event);
    else
        DragWindow(macWindow, event->where, nullptr);
    ForceNextPrepare();
}

void CWindow::UserDrag(EventRecord* event)
{
    Drag(event);
    // The window has moved already, so the event carries its final position for the record only.
    if (Recording(this)) {
        Rect content;
        GetBounds(&content);
        Point topLeft { content.top, content.left };
        SendSetPropertyToThis(kPropertyPosition, typeQDPoint, &topLeft, sizeof topLeft, kSendRecordOnly);
    }
}

void CWindow::Resize(EventRecord* event)
{
    Rect limit = sizeRect;
    // The limits given for tracking lie one pixel beyond sizeRect. ChangeSize clamps again, so
    // with a maximum of 1024 a drag out to 1025 still ends at 1024.
    limit.bottom = short(limit.bottom + 1);
    limit.right = short(limit.right + 1);
    long size = GrowWindow(macWindow, event->where, &limit);
    if (size == 0)
        return;
    Rect bounds;
    GetPortBounds(macPort, &bounds);
    // GrowWindow packs the height in the upper 16 bits and the width in the lower: 0x00C8012C
    // means 200 high and 300 wide. A result of 0, handled above, means no change.
    short width = short(size & 0xFFFF), height = short(UInt32(size) >> 16);
    if (width == bounds.right - bounds.left && height == bounds.bottom - bounds.top)
        return;
    ChangeSize(width, height);
}

void CWindow::UserResize(EventRecord* event)
{
    Resize(event);
    if (Recording(this)) {
        Rect content;
        GetBounds(&content);
        SendSetPropertyToThis(kPropertyBounds, typeQDRectangle, &content, sizeof content, kSendRecordOnly);
    }
}

void CWindow::ChangeSize(short width, short height)
{
    // The minimum is applied last and wins if the limits conflict. With limits of 100 and 1024, a
    // width of 50 becomes 100 and one of 2000 becomes 1024.
    width = std::max(std::min(width, sizeRect.right), sizeRect.left);
    height = std::max(std::min(height, sizeRect.bottom), sizeRect.top);
    Rect before;
    GetPortBounds(macPort, &before);
    SizeWindow(macWindow, width, height, true);
    Rect after;
    GetPortBounds(macPort, &after);
    // Taken from the port's real sizes before and after, not from the request, so the panes follow
    // what the toolbox actually did. Subviews that are not panes are left alone.
    Rect delta = SizeDelta(before, after);
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n)))
            pane->AdjustToEnclosure(&delta);
    }
    ForceNextPrepare();
    // Redraws at once instead of waiting for the next update event.
    Update();
}

void CWindow::Move(short h, short v)
{
    MoveWindow(macWindow, h, v, false);
    // The user state moves along, keeping its size; otherwise zooming back in would return the
    // window to its old place.
    if (HasZoomBox()) {
        Rect user;
        GetWindowUserState(macWindow, &user);
        OffsetRect(&user, short(h - user.left), short(v - user.top));
        SetWindowUserState(macWindow, &user);
    }
    ForceNextPrepare();
}

void CWindow::MoveOffScreen()
{
    Rect desk { 0, 0, 0, 0 };
    if (gDesktop)
        gDesktop->GetBounds(&desk);
    // Goes 1000 pixels beyond the desktop's right and bottom edges, or to 1000, 1000 without a
    // desktop. Unlike Move, this leaves the zoom's user state alone.
    MoveWindow(macWindow, short(desk.right + 1000), short(desk.bottom + 1000), false);
    ForceNextPrepare();
}

void CWindow::UserZoom(short part)
{
    if (Recording(this)) {
        Boolean zoomOut = part != inZoomIn;
        // Sent without kSendRecordOnly, because nothing has been zoomed yet: the event itself
        // leads to Zoom through DoPropertySetDataEvent.
        SendSetPropertyToThis(kPropertyZoomed, typeBoolean, &zoomOut, sizeof zoomOut, 0);
    } else {
        Zoom(part);
    }
}

Rect CWindow::GetLargestContentBounds()
{
    Rect structure, content;
    GetWindowBounds(macWindow, kWindowStructureRgn, &structure);
    GetWindowBounds(macWindow, kWindowContentRgn, &content);
    Rect largest = AvailableBoundsFor(structure);
    // Takes the thickness of the window's frame off each side, plus a small margin. With a screen
    // from 0 to 1024 across and 6 pixels of frame on either side, left becomes 0 + 6 + 2 = 8 and
    // right 1024 - 6 - 1 = 1017.
    largest.left = short(largest.left + (content.left - structure.left) + 2);
    largest.top = short(largest.top + (content.top - structure.top) + 2);
    largest.right = short(largest.right + (content.right - structure.right) - 1);
    largest.bottom = short(largest.bottom + (content.bottom - structure.bottom) - 1);
    return largest;
}

void CWindow::Zoom(short part)
{
    Prepare(true);
    Rect before;
    GetPortBounds(macPort, &before);
    // Clears the old content, under the port just prepared, before the window changes size.
    EraseRect(&before);
    // Only zooming out needs a target worked out; zooming in goes back to the user state that the
    // toolbox keeps.
    if (part == inZoomOut) {
        Rect content;
        GetWindowBounds(macWindow, kWindowContentRgn, &content);
        Rect available = GetLargestContentBounds();
        short width = std::max(sizeRect.right, sizeRect.left);
        short height = std::max(sizeRect.bottom, sizeRect.top);
        Rect standard { content.top, content.left, short(content.top + height), short(content.left + width) };
        // First pushes the rectangle right and down if it starts before the available area.
        OffsetRect(&standard, short(std::max(0, available.left - standard.left)),
            short(std::max(0, available.top - standard.top)));
        // Then pulls it back by what overhangs, but no further than the near edge. In an area from
        // 8 to 1017, a width of 800 at 400 overhangs by 183 and moves to 217. A width of 1200
        // could use 583 but has room for only 392, so it stops at 8 and is cut off at 1017 below.
        OffsetRect(&standard,
            short(-std::max(0, std::min(standard.left - available.left, standard.right - available.right))),
            short(-std::max(0, std::min(standard.top - available.top, standard.bottom - available.bottom))));
        standard.right = std::min(standard.right, available.right);
        standard.bottom = std::min(standard.bottom, available.bottom);
        SetWindowStandardState(macWindow, &standard);
    }
    ZoomWindow(macWindow, part, false);
    Rect after;
    GetPortBounds(macPort, &after);
    if (CountSubviews() > 0) {
        Rect delta = SizeDelta(before, after);
        for (long n = 1; n <= CountSubviews(); ++n) {
            if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n)))
                pane->AdjustToEnclosure(&delta);
        }
        // Adjusting the panes may have left another port set-up behind, so the window's own is
        // restored before the whole content is marked for redrawing.
        Prepare(true);
        InvalWindowRect(macWindow, &after);
    }
    if (floating && gDesktop)
        gDesktop->SelectWind(this);
}

// ---- Updating ------------------------------------------------------------------------------------------------

void CWindow::Update()
{
    GrafPtr saved;
    GetPort(&saved);
    // Makes the window the prepared view, which DoForEachDevice goes back to after each screen.
    Prepare(true);
    BeginUpdate(macWindow);
    // A scope guard, so that EndUpdate matches BeginUpdate and the caller's port returns even when
    // drawing fails.
    struct EndsUpdate {
        WindowRef window;
        GrafPtr port;
        ~EndsUpdate()
        {
            EndUpdate(window);
            SetPort(port);
            CView::ForceNextPrepare();
        }
    } ends { macWindow, saved };
    // A null area stands for the visible region, which BeginUpdate has narrowed to the part that
    // needs redrawing. The cast to a CView member holds because this object is a CWindow.
    DoForEachDevice(static_cast<void (CView::*)(Rect*)>(&CWindow::UpdateDraw), nullptr);
}

GWorldPtr CWindow::UpdateBufferFor(const Rect& bounds)
{
    // An image of the same size is used again whatever its position; otherwise it is released
    // before a new one is made. Null tells UpdateDraw to draw straight to the window.
    if (updateBuffer) {
        Rect kept = (**GetGWorldPixMap(updateBuffer)).bounds;
        if (kept.right - kept.left == bounds.right - bounds.left
            && kept.bottom - kept.top == bounds.bottom - bounds.top) {
            // A failed draw may have left the image's origin elsewhere.
            CGrafPtr savedPort;
            GDHandle savedDevice;
            GetGWorld(&savedPort, &savedDevice);
            SetGWorld(updateBuffer, nullptr);
            // Lines the kept image up with the new bounds, so that the same coordinates name the
            // same pixels in both.
            SetOrigin(bounds.left, bounds.top);
            SetGWorld(savedPort, savedDevice);
            return updateBuffer;
        }
        ReleaseUpdateBuffer();
    }
    if (NewGWorld(&updateBuffer, 32, &bounds, nullptr, nullptr, 0) != noErr)
        updateBuffer = nullptr;
    return updateBuffer;
}

// The window keeps ownership. A later call with another size deletes the image, so callers must
// not hold on to the pointer. Null means that it could not be made.
COffscreenBuffer* CWindow::GetPaneBufferImage(const Rect& bounds)
{
    if (paneBufferImage) {
        if (paneBufferImage->HasSizeOf(bounds)) {
            paneBufferImage->SetBoundsOrigin(bounds.left, bounds.top);
            return paneBufferImage;
        }
        delete paneBufferImage;
        paneBufferImage = nullptr;
    }
    try {
        paneBufferImage = new COffscreenBuffer(bounds, 32);
    } catch (const CException&) {
        paneBufferImage = nullptr;
    } catch (const std::bad_alloc&) {
        paneBufferImage = nullptr;
    }
    return paneBufferImage;
}

// Changes only which port this window names, not the current port. The old one is returned so that
// the caller can put it back.
CGrafPtr CWindow::ExchangeMacPort(CGrafPtr port)
{
    CGrafPtr replaced = macPort;
    macPort = port;
    return replaced;
}

void CWindow::ReleaseUpdateBuffer()
{
    if (updateBuffer)
        DisposeGWorld(updateBuffer);
    updateBuffer = nullptr;
}

void CWindow::UpdateDraw(Rect* area)
{
    Rect bounds;
    GetPortBounds(macPort, &bounds);
    Rect r;
    // area covers one screen's share, and a share outside the port needs no drawing.
    if (!SectRect(area, &bounds, &r))
        return;
    // Draws through an image only when asked to and when the system does not already buffer the
    // window, since a second buffer would gain nothing.
    GWorldPtr image = bufferedUpdate && !QDIsPortBuffered(macPort) ? UpdateBufferFor(bounds) : nullptr;
    if (!image) {
        if (eraseOnUpdate) {
            Prepare(true);
            UpdateErase(&r);
        }
        for (long n = 1; n <= CountSubviews(); ++n)
            Pane_Draw(GetNthSubview(n), &r);
        return;
    }
    CGrafPtr windowPort = macPort;
    {
        // While the swap lasts, Prepare and GetMacPort lead to the image, so the erase and the
        // panes draw there unawares. The inner scope ends it before the copy below.
        PortFieldSwap swap(macPort, image);
        LockPixels(GetGWorldPixMap(image));
        if (eraseOnUpdate) {
            Prepare(true);
            UpdateErase(&r);
        }
        for (long n = 1; n <= CountSubviews(); ++n)
            Pane_Draw(GetNthSubview(n), &r);
        // Panes shift the origin as they draw. It must be back at 0, 0 in the image, and below in
        // the window, for r to name the same pixels in both.
        SetPort(image);
        SetOrigin(0, 0);
    }
    SetPort(windowPort);
    SetOrigin(0, 0);
    ForceNextPrepare();
    // CopyBits tints its result with the port's colours; black on white leaves the image's colours
    // as they are.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(image), GetPortBitMapForCopyBits(windowPort), &r, &r, srcCopy, nullptr);
}

void CWindow::UpdateErase(const Rect* area)
{
    EraseRect(area);
}

// ---- Scripting ----------------------------------------------------------------------------------------------

void CWindow::DoAppleEvent(CAppleEvent* event, AEDesc* result)
{
    // Asking for the window's data yields a specifier that names the window, not its contents.
    // Events other than this and close go to the base class.
    if (event->GetEventClass() == kAECoreSuite && event->GetEventID() == kAEClose)
        DoCloseEvent(event, result);
    else if (event->GetEventClass() == kAECoreSuite && event->GetEventID() == kAEGetData)
        MakeSelfSpecifier(result);
    else
        CAppleEventObject::DoAppleEvent(event, result);
}

void CWindow::DoCloneEvent(CAppleEvent* event, AEDesc*)
{
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->CloneWindow(this, event);
}

void CWindow::DoCloseEvent(CAppleEvent* event, AEDesc*)
{
    // The event itself is handed on, rather than Close being called, so the director can read its
    // parameters.
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->DoCloseEvent(event);
}

void CWindow::DoCountElementsEvent(CAppleEvent*, AEDesc*)
{
    // Counting elements is refused here, as deleting is below, with the error that marks an event
    // as not handled.
    Failure(errAEEventNotHandled, 0);
}

void CWindow::DoDeleteEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CWindow::AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value)
{
    // Turns a property code into a token that pairs this window with the property and its data
    // type. A type still 0 after the switch means that the code is not listed here, and the base
    // class gets its turn.
    if (desiredClass == cProperty && keyData->descriptorType == typeType) {
        DescType property = GetProperty(keyData);
        DescType type = 0;
        switch (property) {
        case kPropertyModified:
        case kPropertyHasCloseBox:
        case kPropertyHasTitle:
        case kPropertyFloating:
        case kPropertyVisible:
        case kPropertyZoomed:
        case kPropertyModal:
        case kPropertyResizable:
        case kPropertyZoomable:
            type = typeBoolean;
            break;
        case kPropertyBounds:
            type = typeQDRectangle;
            break;
        case kPropertyPosition:
            type = typeQDPoint;
            break;
        case kPropertySelection:
            type = kObjectType;
            break;
        default:
            break;
        }
        if (type) {
            (new CProperty(this, property, type))->MakeToken(value);
            return;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
}

void CWindow::DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result)
{
    Rect content;
    GetBounds(&content);
    Str255 title;
    Boolean answer;
    // Position, bounds and selection build their own descriptors and return; the yes-or-no
    // properties leave the switch with answer set and share the call at the end.
    switch (property) {
    case kPropertyPosition: {
        Point topLeft { content.top, content.left };
        CreateDesc(typeQDPoint, &topLeft, sizeof topLeft, result);
        return;
    }
    case kPropertyBounds:
        CreateDesc(typeQDRectangle, &content, sizeof content, result);
        return;
    case kPropertySelection: {
        auto* selection = dynamic_cast<CAppleEventObject*>(GetSelection());
        if (!selection)
            Failure(errAENoUserSelection, 0);
        selection->MakeSelfSpecifier(result);
        return;
    }
    case kPropertyModified:
        answer = IsWindowModified(macWindow);
        break;
    case kPropertyHasCloseBox:
        answer = HasCloseBox();
        break;
    case kPropertyFloating:
        answer = IsFloating();
        break;
    case kPropertyZoomable:
        answer = procID == zoomDocProc;
        break;
    case kPropertyModal:
        answer = IsModal();
        break;
    case kPropertyResizable:
        answer = procID == documentProc || procID == zoomDocProc;
        break;
    case kPropertyHasTitle:
        GetTitle(title);
        answer = title[0] != 0;
        break;
    case kPropertyVisible:
        answer = IsVisible();
        break;
    case kPropertyZoomed: {
        Rect standard;
        GetWindowStandardState(macWindow, &standard);
        // Counts as zoomed only if the content matches the standard state exactly; moving the
        // window by one pixel makes this false.
        answer = EqualRect(&content, &standard);
        break;
    }
    default:
        CAppleEventObject::DoPropertyGetDataEvent(property, type, result);
        return;
    }
    CreateBooleanDesc(answer, result);
}

void CWindow::DoPropertySetDataEvent(DescType property, const AEDesc* data)
{
    switch (property) {
    case kPropertyPosition: {
        Point topLeft;
        GetDescPoint(data, &topLeft);
        Move(topLeft.h, topLeft.v);
        break;
    }
    case kPropertyBounds: {
        Rect bounds;
        GetDescRect(data, &bounds);
        Move(bounds.left, bounds.top);
        // ChangeSize holds the size to sizeRect, so the window can end up larger or smaller than
        // the script asked.
        ChangeSize(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top));
        break;
    }
    case pIndex:
        if (!gDesktop || !gDesktop->SetIndex(this, GetDescLong(data)))
            Failure(errAEEventNotHandled, 0);
        break;
    case pName:
        if (auto* director = dynamic_cast<CDirector*>(itsSupervisor)) {
            // The new name goes to the director, not to SetTitle; without a director the request
            // does nothing.
            Str255 name;
            GetDescString(data, name, 255);
            director->ChangeName(name);
        }
        break;
    case kPropertyZoomed:
        // Calls Zoom and not UserZoom, which would send this same event again while recording.
        Zoom(GetDescBoolean(data) ? inZoomOut : inZoomIn);
        break;
    case kPropertySelection: {
        AEDesc token = { typeNull, nullptr };
        Resolve(data, &token);
        CAppleEventObject* object = TokenToPtr(&token);
        // Disposed of before the test, so that a failure leaves no token behind.
        DisposeToken(&token);
        if (!object)
            Failure(errAENoUserSelection, 0);
        object->BecomeSelection();
        break;
    }
    case kPropertyVisible:
        // A script may neither show nor hide a modal window.
        if (IsModal())
            Failure(errAEEventNotHandled, 0);
        if (GetDescBoolean(data))
            Show();
        else
            Hide();
        break;
    default:
        CAppleEventObject::DoPropertySetDataEvent(property, data);
        break;
    }
}

namespace {

// The view among the window's own subviews (the first level only) that is the given bureaucrat.
CView* OwnSubview(const CWindow& window, CBureaucrat* bureaucrat)
{
    // Both sides are compared as CBureaucrat pointers. A gopher nested deeper than the first level
    // is not found, and a null one matches nothing.
    for (long n = 1; n <= window.CountSubviews(); ++n) {
        if (static_cast<CBureaucrat*>(window.GetNthSubview(n)) == bureaucrat)
            return window.GetNthSubview(n);
    }
    return nullptr;
}

} // namespace

CCollaborator* CWindow::GetSelection()
{
    if (CountSubviews() == 0)
        return nullptr;
    // In front, the current gopher is tried first. In the background, or when that gopher is not
    // one of this window's own subviews, the one its director remembers is used. The chosen view
    // is then asked for its selection, and null means there is none.
    CView* candidate = gInBackground ? nullptr : OwnSubview(*this, gGopher);
    if (!candidate) {
        if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
            candidate = OwnSubview(*this, director->GetGopher());
    }
    auto* object = dynamic_cast<CAppleEventObject*>(candidate);
    return object ? object->GetSelection() : nullptr;
}

CAppleEventObject* CWindow::GetContainer()
{
    // Makes the application the container in which scripts find the window.
    return dynamic_cast<CAppleEventObject*>(gApplication);
}

DescType CWindow::GetClassID()
{
    return cWindow;
}

DescType CWindow::GetDefaultType()
{
    return kObjectType;
}

void CWindow::GetElementName(Str255 name)
{
    GetTitle(name);
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CWindow::PutTo(CStream& stream)
{
    Rect content;
    GetWindowBounds(macWindow, kWindowContentRgn, &content);
    Str255 title;
    GetWTitle(macWindow, title);
    // GetFrom reads these values in exactly this order, with the view's part last, so a change
    // here needs the same change there. The zero word is padding that is read and dropped.
    stream << procID << sizeRect << floating << colour << modal << actClick << content << SInt16(0)
           << Boolean(IsWindowVisible(macWindow)) << Boolean(HasCloseBox());
    stream.PutStr255(title);
    CView::PutTo(stream);
}

void CWindow::GetFrom(CStream& stream)
{
    Rect storedSizeRect, content;
    SInt16 pad;
    Boolean wasVisible, hasCloseBox;
    Str255 title;
    stream >> procID >> storedSizeRect.top >> storedSizeRect.left >> storedSizeRect.bottom >> storedSizeRect.right;
    stream >> floating >> colour >> modal >> actClick;
    stream >> content.top >> content.left >> content.bottom >> content.right >> pad >> wasVisible >> hasCloseBox;
    stream.GetStr255(title);
    if (macWindow) {
        // A subclass made its toolbox window already: it takes the stored place, size and title.
        MoveWindow(macWindow, content.left, content.top, false);
        SizeWindow(macWindow, short(content.right - content.left), short(content.bottom - content.top), false);
        SetWTitle(macWindow, title);
    } else {
        // Made hidden, floating windows in front of all others and the rest behind them. Only a
        // window made here is registered and added to the desktop.
        macWindow = NewCWindow(
            nullptr, &content, title, false, procID, reinterpret_cast<WindowRef>(floating ? -1 : 0), hasCloseBox, 0);
        macPort = macWindow ? GetWindowPort(macWindow) : nullptr;
        if (!macWindow || !macPort)
            Failure(memFullErr, 0);
        Register();
        if (gDesktop)
            gDesktop->AddWind(this);
    }
    SetPort(macPort);
    ForceNextPrepare();
    itsEnclosure = gDesktop;
    // Has to wait until macWindow exists, because SetSizeRect asks it about its zoom box.
    SetSizeRect(&storedSizeRect);
    CView::GetFrom(stream);
    // Overrides the flag that the view's part has just read: the window stays hidden until it is
    // shown explicitly. The stored wasVisible is read only to keep the stream in step.
    visible = false;
}

CWindow* GetTCLWindowFromMacWindow(WindowRef window)
{
    // The kind is checked first, because a reference constant means nothing on a window that the
    // framework did not register.
    if (!window || GetWindowKind(window) != kFrameworkWindowKind)
        return nullptr;
    auto found = WindowsByKey().find(GetWRefCon(window));
    // The object found must also name this very toolbox window, so a chance match of keys gives
    // null.
    if (found == WindowsByKey().end() || found->second->GetMacWindow() != window)
        return nullptr;
    return found->second;
}
