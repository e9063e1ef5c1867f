/*
 * Implements the Window Manager calls on top of the window stack and the frame code. A typical
 * call checks that the window is in the stack, changes its record and then picks the smallest
 * repair of the screen: Redraw for the look of the frame, SetContent for new bounds,
 * AfterOrderChange for order or visibility. The content rectangle is what a window stores; its
 * structure and boxes are derived from it. Update regions are kept in global coordinates, while
 * the program passes local ones. The registration at the end connects update and activate events,
 * screen resizing and the front title to the event side.
 */
#include "toolbox/ui/Windows.h"
#include "toolbox/ui/Controls.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/WindowEventSource.h"
#include "toolbox/events/X11Display.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelCopier.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Drag.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/WindowFrame.h"
#include "toolbox/ui/WindowGeometry.h"
#include "toolbox/ui/WindowPositions.h"
#include "toolbox/ui/WindowStack.h"

#include <algorithm>
#include <cstring>
#include <new>

// The Window Manager's calls over the window stack.

using toolbox::WindowFrame;
using toolbox::WindowStack;

namespace {

WindowStack& Stack()
{
    return WindowStack::Shared();
}

// The stack is the list of valid windows: null, disposed windows and the kInFront marker all fail
// this test, so it comes before any access to the record.
bool IsLive(WindowRef window)
{
    return Stack().Contains(window);
}

bool IsKnownClass(WindowClass windowClass)
{
    switch (windowClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kFloatingWindowClass:
    case kDocumentWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kSheetWindowClass:
    case kToolbarWindowClass:
    case kPlainWindowClass:
    case kOverlayWindowClass:
        return true;
    default:
        return false;
    }
}

// Content rectangles whose frame still fits the coordinate range.
bool IsGoodContent(const Rect* r)
{
    // The limit leaves room below 32767 for the frame: an edge of 31999 plus a 22-pixel width
    // still fits 16 bits. Empty rectangles pass, reversed ones do not.
    constexpr int kLimit = 32000;
    return r && r->right >= r->left && r->bottom >= r->top && r->left > -kLimit && r->top > -kLimit && r->right < kLimit
        && r->bottom < kLimit;
}

std::string TitleFrom(ConstStr255Param title)
{
    // The first byte of a Pascal string is its length, and the characters follow. A null title
    // counts as empty.
    return title ? std::string(reinterpret_cast<const char*>(title) + 1, title[0]) : std::string();
}

// Repaints the frame where the window already shows. Content, shown region and update region stay
// as they are.
void Redraw(WindowRef window)
{
    if (window->visible)
        WindowFrame::Draw(*window, window->shown);
}

WindowRef MakeWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& content)
{
    auto window = new (std::nothrow) OpaqueWindowPtr;
    if (!window)
        return nullptr;
    window->windowClass = windowClass;
    window->attributes = attributes;
    window->content = content;
    // Until the first zoom out, zooming in therefore leads back to the place where the window was
    // made.
    window->userState = content;
    window->port = CreateNewPort();
    window->updateRgn = NewRgn();
    window->shown = NewRgn();
    // A window is handed out only with its port and both regions in place, so the other calls use
    // them without checking. The updating region is made later, by BeginUpdate.
    if (!window->port || !window->updateRgn || !window->shown) {
        DisposePort(window->port);
        DisposeRgn(window->updateRgn);
        DisposeRgn(window->shown);
        delete window;
        return nullptr;
    }
    // Local coordinates start at 0, 0 in the content's top-left corner. SetPortRegions keeps that
    // corner and takes the size from the content.
    window->port->portRect = Rect { 0, 0, 0, 0 };
    WindowStack::SetPortRegions(*window);
    return window;
}

// The class and attributes a window definition procedure stands for.
void ClassOfProc(short procID, Boolean goAway, WindowClass* windowClass, WindowAttributes* attributes)
{
    // The number is 16 times the definition plus the variant: 1987 splits into definition 124 and
    // variant 3, a floating window with a grow box and no zoom box.
    int definition = procID >> 4;
    int variant = procID & 15;
    WindowAttributes closeBox = goAway ? kWindowCloseBoxAttribute : 0;
    switch (definition) {
    // For documents, variant bit 3 adds the zoom box and bit 2 takes the grow box away, so 12
    // means zoom without grow. The dialog variants are sorted out first because their bits do not
    // follow this scheme.
    case 0:
        if (variant == dBoxProc) {
            *windowClass = kModalWindowClass;
            *attributes = 0;
        } else if (variant == plainDBox || variant == altDBoxProc) {
            *windowClass = kPlainWindowClass;
            *attributes = 0;
        } else if (variant == movableDBoxProc) {
            *windowClass = kMovableModalWindowClass;
            *attributes = 0;
        } else {
            *windowClass = kDocumentWindowClass;
            *attributes = closeBox | kWindowCollapseBoxAttribute | ((variant & 8) ? kWindowFullZoomAttribute : 0)
                | ((variant & 4) ? 0 : kWindowResizableAttribute);
        }
        return;
    case 124: // the floating windows: bit 1 grow, bit 2 zoom
        *windowClass = kFloatingWindowClass;
        *attributes = closeBox | ((variant & 2) ? kWindowResizableAttribute : 0)
            | ((variant & 4) ? kWindowFullZoomAttribute : 0);
        return;
    case 64: // the Appearance documents and floating windows: bit 0 grow, bits 1-2 zoom
    case 65:
    case 66:
        *windowClass = definition == 64 ? kDocumentWindowClass : kFloatingWindowClass;
        *attributes = closeBox | ((variant & 1) ? kWindowResizableAttribute : 0)
            | ((variant & 2) ? kWindowVerticalZoomAttribute : 0) | ((variant & 4) ? kWindowHorizontalZoomAttribute : 0)
            | (definition == 64 ? kWindowCollapseBoxAttribute : 0);
        return;
    // Here 1075 is definition 67 with variant 3 and gives a movable dialog, while 1072, variant 0,
    // gives a fixed one. Neither has boxes.
    case 67: // the Appearance dialogs
        *windowClass = (variant == 3 || variant == 5) ? kMovableModalWindowClass : kModalWindowClass;
        *attributes = 0;
        return;
    // An unknown definition becomes a plain document window that has a close box if asked for, but
    // no grow, zoom or collapse box.
    default:
        *windowClass = kDocumentWindowClass;
        *attributes = closeBox;
        return;
    }
}

Point TrackUntilRelease()
{
    // Blocks until the button is up. Nothing is drawn meanwhile: dragging, growing and box clicks
    // take effect on release.
    while (WaitMouseUp()) { }
    return toolbox::MouseLocation();
}

Rect DeskBounds()
{
    Rect bounds;
    // The desktop region need not be a rectangle; its bounding box is used.
    GetRegionBounds(GetGrayRgn(), &bounds);
    return bounds;
}

// The content rectangle a zoom out to idealSize gives: from the current top-left, kept within the
// available bounds less the frame.
Rect StandardStateFor(const OpaqueWindowPtr& window, Point idealSize)
{
    Rect available;
    GetAvailableWindowPositioningBounds(GetMainDevice(), &available);
    Rect widths = WindowFrame::Widths(window.windowClass);
    Rect limit = { SInt16(available.top + widths.top), SInt16(available.left + widths.left),
        SInt16(available.bottom - widths.bottom), SInt16(available.right - widths.right) };
    // The size is cut to the limit first, so that the upper bound of each clamp below is not less
    // than its lower one.
    int width = std::min<int>(idealSize.h, limit.right - limit.left);
    int height = std::min<int>(idealSize.v, limit.bottom - limit.top);
    // The window keeps its left edge if it can. With limits 1 and 1023 and a width of 400, a
    // window at 800 moves to 1023 - 400 = 623.
    int left = std::clamp<int>(window.content.left, limit.left, limit.right - width);
    int top = std::clamp<int>(window.content.top, limit.top, limit.bottom - height);
    return Rect { SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width) };
}

Rect DefaultStandardState(const OpaqueWindowPtr& window)
{
    Rect available;
    GetAvailableWindowPositioningBounds(GetMainDevice(), &available);
    Rect widths = WindowFrame::Widths(window.windowClass);
    // Without a standard state of its own, a window fills the available space less its frame and a
    // two-pixel margin on each side.
    return Rect { SInt16(available.top + widths.top + 2), SInt16(available.left + widths.left + 2),
        SInt16(available.bottom - widths.bottom - 2), SInt16(available.right - widths.right - 2) };
}

// The part of the window's content on screen that keeps its pixels when the content becomes newContent
// (global, where it was): all of it when the window only moves, less the old grow box when it changes size.
void KeptContent(const OpaqueWindowPtr& window, const Rect& newContent, RgnHandle keep)
{
    SetEmptyRgn(keep);
    if (!window.visible || window.collapsed)
        return;
    const Rect& old = window.content;
    RectRgn(keep, &old);
    // After a change of size the old grow box would be left in the middle of the content or at a
    // wrong edge, so its pixels are not kept. For a window without a grow box the rectangle is
    // empty and nothing is taken away.
    if (newContent.right - newContent.left != old.right - old.left
        || newContent.bottom - newContent.top != old.bottom - old.top) {
        Rect grow = WindowFrame::Box(window, inGrow);
        toolbox::OwnedRegion growRgn;
        RectRgn(growRgn.get(), &grow);
        DiffRgn(keep, growRgn.get(), keep);
    }
    // Parts hidden behind other windows hold foreign pixels on the screen, so they are left out.
    SectRgn(keep, window.shown, keep);
}

// A copy of the screen's pixels under area, or null.
GWorldPtr SnapshotScreen(RgnHandle area)
{
    Rect bounds;
    // The snapshot covers the bounding box, which may include pixels of other windows. The clip
    // given to PasteSnapshot keeps those off the screen.
    GetRegionBounds(area, &bounds);
    GWorldPtr snapshot = nullptr;
    if (NewGWorld(&snapshot, 32, &bounds, nullptr, nullptr, 0) != noErr)
        return nullptr;
    // Source and destination use the same rectangle, because the offscreen world has the global
    // bounds of the area.
    toolbox::PixelCopier::Copy({ .src = toolbox::ScreenBits(),
        .dst = GetPortBitMapForCopyBits(snapshot),
        .srcRect = bounds,
        .dstRect = bounds,
        .colorPort = snapshot });
    return snapshot;
}

// Puts the snapshot back on the screen moved by (dh, dv), only within clip; disposes of it.
void PasteSnapshot(GWorldPtr snapshot, int dh, int dv, RgnHandle clip)
{
    // The bounds still tell where on the screen the pixels came from, so the shift alone is enough
    // to find the destination.
    Rect from = (**GetGWorldPixMap(snapshot)).bounds;
    toolbox::PixelCopier::Copy({ .src = GetPortBitMapForCopyBits(snapshot),
        .dst = toolbox::ScreenBits(),
        .srcRect = from,
        .dstRect = toolbox::RectMoved(from, dh, dv),
        .maskRgn = clip,
        .colorPort = snapshot });
    DisposeGWorld(snapshot);
}

// Gives the window new content bounds. The content that stays on screen keeps its pixels (moved along
// with the window); everything else the window now shows is drawn again: the frame by us, the content
// erased and, with invalidate, added to the update region.
void SetContent(WindowRef window, const Rect& content, bool invalidate)
{
    int dh = content.left - window->content.left;
    int dv = content.top - window->content.top;
    toolbox::OwnedRegion keep;
    KeptContent(*window, content, keep.get());
    // The pixels must be saved before Refresh paints over them. A change of size alone leaves the
    // top-left corner in place, so the kept pixels already lie right and need no snapshot.
    GWorldPtr snapshot = (dh || dv) && !EmptyRgn(keep.get()) ? SnapshotScreen(keep.get()) : nullptr;
    // If the window moves and there is no snapshot, nothing counts as kept, and the whole content
    // is erased and drawn again.
    if ((dh || dv) && !snapshot)
        SetEmptyRgn(keep.get());
    OffsetRgn(keep.get(), SInt16(dh), SInt16(dv));
    // Waiting updates are global, so they travel with the content they belong to.
    OffsetRgn(window->updateRgn, SInt16(dh), SInt16(dv));
    window->content = content;
    toolbox::OwnedRegion newContent;
    RectRgn(newContent.get(), &content);
    // When the window shrinks, kept pixels outside the new content are dropped.
    SectRgn(keep.get(), newContent.get(), keep.get());
    // Passing the kept part off as already shown makes Refresh treat everything else as exposed.
    // Widening a window from 200 to 250 pixels in place thus erases the new 50-pixel strip and the
    // corner of the old grow box.
    CopyRgn(keep.get(), window->shown);
    Stack().Refresh(invalidate);
    if (snapshot) {
        // Refresh has just worked out what is visible at the new place, and the paste must not run
        // over windows in front.
        SectRgn(keep.get(), window->shown, keep.get());
        PasteSnapshot(snapshot, dh, dv, keep.get());
        // Refresh drew the grow box before the paste, which may have covered it, so it is drawn
        // once more on top.
        WindowFrame::DrawGrowBox(*window, window->shown);
    }
}

// Converts a local rectangle or region of the window's port to global coordinates.
void LocalToGlobalRgn(WindowRef window, RgnHandle rgn)
{
    const Rect& portRect = window->port->portRect;
    // The reverse of the shift in SetPortRegions: with content at 200 and a port starting at 0,
    // local 50 becomes global 250.
    OffsetRgn(rgn, SInt16(window->content.left - portRect.left), SInt16(window->content.top - portRect.top));
}

OSStatus ChangeUpdateRegion(WindowRef window, RgnHandle local, bool add)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!local)
        return paramErr;
    toolbox::OwnedRegion global;
    // The conversion works on a copy, so the caller's region stays local and unchanged.
    CopyRgn(local, global.get());
    LocalToGlobalRgn(window, global.get());
    if (add)
        UnionRgn(window->updateRgn, global.get(), window->updateRgn);
    else
        DiffRgn(window->updateRgn, global.get(), window->updateRgn);
    return noErr;
}

OSStatus ChangeUpdateRect(WindowRef window, const Rect* bounds, bool add)
{
    if (!bounds)
        return paramErr;
    toolbox::OwnedRegion local;
    RectRgn(local.get(), bounds);
    // The window itself is checked in this call, so a null rectangle is reported ahead of an
    // invalid window.
    OSStatus result = ChangeUpdateRegion(window, local.get(), add);
    return result;
}

void AfterOrderChange()
{
    // The refresh comes first, because a change of activation redraws frames and clips them to the
    // shown regions worked out here.
    Stack().Refresh();
    Stack().ReconcileActivation();
}

} // namespace

// ---- Making and disposing ----------------------------------------------------------------------------

OSStatus CreateNewWindow(
    WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds, WindowRef* outWindow)
{
    if (!outWindow || !IsKnownClass(windowClass) || !IsGoodContent(contentBounds))
        return paramErr;
    *outWindow = MakeWindow(windowClass, attributes, *contentBounds);
    if (!*outWindow)
        return memFullErr;
    // A document window reports the variant its grow box and zoom box stand for.
    if (windowClass == kDocumentWindowClass)
        (*outWindow)->procID = SInt16(((attributes & kWindowResizableAttribute) ? documentProc : noGrowDocProc)
            + ((attributes & kWindowFullZoomAttribute) ? zoomDocProc : 0));
    // The window is still hidden, so neither a refresh nor an activation is due. Both happen when
    // it is shown.
    Stack().Insert(*outWindow, WindowStack::kInFront);
    return noErr;
}

WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short procID,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon)
{
    // Windows are allocated here and nowhere else; a caller that brings its own storage gets null.
    if (storage || !IsGoodContent(boundsRect))
        return nullptr;
    WindowClass windowClass;
    WindowAttributes attributes;
    ClassOfProc(procID, goAwayFlag, &windowClass, &attributes);
    WindowRef window = MakeWindow(windowClass, attributes, *boundsRect);
    if (!window)
        return nullptr;
    window->procID = procID;
    window->refCon = refCon;
    window->title = TitleFrom(title);
    // A window to go behind that is not in the stack is replaced by null, which means the back of
    // the layer.
    Stack().Insert(window, behind == WindowStack::kInFront || IsLive(behind) ? behind : nullptr);
    if (visible)
        ShowWindow(window);
    return window;
}

WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short theProc,
    WindowRef behind, Boolean goAwayFlag, SInt32 refCon)
{
    return NewCWindow(storage, boundsRect, title, visible, theProc, behind, goAwayFlag, refCon);
}

WindowRef GetNewCWindow(short windowID, void* wStorage, WindowRef behind)
{
    // bounds (8), proc ID (2), visible (2), go-away flag (2), refCon (4), title (a Pascal string).
    constexpr Size kTitleOffset = 18;
    Handle resource = GetResource(FOUR_CHAR_CODE("WIND"), windowID);
    if (!resource || !*resource)
        return nullptr;
    Size size = GetHandleSize(resource);
    auto bytes = reinterpret_cast<const UInt8*>(*resource);
    // The length byte at offset 18 and all the characters it announces must lie in the resource: a
    // title of five characters needs at least 24 bytes.
    if (size <= kTitleOffset || kTitleOffset + 1 + bytes[kTitleOffset] > size)
        return nullptr;
    // This reader sees just the 18 fixed bytes. The reads must follow the order of the fields, as
    // each moves it forward.
    toolbox::BigEndianReader in(bytes, size_t(kTitleOffset));
    Rect bounds = in.ReadRect();
    auto procID = SInt16(in.Word());
    bool visible = in.Word() != 0;
    bool goAwayFlag = in.Word() != 0;
    auto refCon = SInt32(in.Long());
    Str255 title;
    // The copy takes the length byte along, at most 256 bytes in all, which is what a Str255
    // holds.
    std::memcpy(title, bytes + kTitleOffset, size_t(bytes[kTitleOffset]) + 1);
    toolbox::BigEndianReader tail(bytes, size_t(size));
    tail.Skip(size_t(kTitleOffset) + 1 + bytes[kTitleOffset]);
    // A second reader spans the whole resource and stands just after the title. The template
    // starts at offset 0, so evenness is measured from there.
    UInt16 position = toolbox::ReadTemplatePosition(tail, 0);
    // The window is made hidden even if the template says visible, so it does not appear at the
    // template's place before it is moved.
    WindowRef window = NewCWindow(wStorage, &bounds, title, false, procID, behind, goAwayFlag, refCon);
    // Does nothing for a null window, so a failed creation needs no check here.
    toolbox::PlaceWindow(window, position);
    if (window && visible)
        ShowWindow(window);
    return window;
}

WindowRef GetNewWindow(short windowID, void* wStorage, WindowRef behind)
{
    return GetNewCWindow(windowID, wStorage, behind);
}

void DisposeWindow(WindowRef window)
{
    if (!IsLive(window))
        return;
    // Controls and drag handlers go while the window is still in the stack and its port exists.
    KillControls(window);
    toolbox::ForgetDragHandlersOf(window);
    // Once out of the stack, the window counts as gone: the refresh that follows uncovers what lay
    // behind it and may activate another window. The memory is released after that.
    Stack().Remove(window);
    AfterOrderChange();
    DisposePort(window->port);
    DisposeRgn(window->updateRgn);
    DisposeRgn(window->shown);
    DisposeRgn(window->updating);
    delete window;
}

// ---- Ports and properties ------------------------------------------------------------------------------

CGrafPtr GetWindowPort(WindowRef window)
{
    return IsLive(window) ? window->port : nullptr;
}

void SetPortWindowPort(WindowRef window)
{
    if (IsLive(window))
        SetPort(window->port);
}

WindowRef GetWindowFromPort(CGrafPtr port)
{
    const auto& windows = Stack().Windows();
    // The test of the port keeps a null argument from matching.
    auto it = std::find_if(windows.begin(), windows.end(), [&](WindowRef w) { return port && w->port == port; });
    return it == windows.end() ? nullptr : *it;
}

void SetWRefCon(WindowRef window, SInt32 data)
{
    if (IsLive(window))
        window->refCon = data;
}

SInt32 GetWRefCon(WindowRef window)
{
    return IsLive(window) ? window->refCon : 0;
}

void SetWindowKind(WindowRef window, SInt16 kind)
{
    if (IsLive(window))
        window->kind = kind;
}

SInt16 GetWindowKind(WindowRef window)
{
    return IsLive(window) ? window->kind : 0;
}

void SetWTitle(WindowRef window, ConstStr255Param title)
{
    if (!IsLive(window))
        return;
    window->title = TitleFrom(title);
    // The whole frame is repainted, which also clears the old title from the bar.
    Redraw(window);
}

void GetWTitle(WindowRef window, Str255 title)
{
    if (!title)
        return;
    // Set before the window is checked, so the caller gets a valid empty string even for an
    // invalid window.
    title[0] = 0;
    if (!IsLive(window))
        return;
    title[0] = UInt8(window->title.size());
    std::memcpy(title + 1, window->title.data(), window->title.size());
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!outClass)
        return paramErr;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus HIWindowChangeClass(WindowRef window, WindowClass inWindowClass)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!IsKnownClass(inWindowClass))
        return paramErr;
    window->windowClass = inWindowClass;
    // The class decides the layer, so the window has to move to the front of its new layer to keep
    // the list sorted.
    Stack().Place(window, WindowStack::kInFront);
    // The frame widths may differ too. The content stays where it is, and the refresh works out
    // the structure around it.
    AfterOrderChange();
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!outAttributes)
        return paramErr;
    *outAttributes = window->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(
    WindowRef window, WindowAttributes setTheseAttributes, WindowAttributes clearTheseAttributes)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    // A bit that is to be set and cleared at once has no clear outcome, so the call is refused and
    // nothing changes.
    if (setTheseAttributes & clearTheseAttributes)
        return paramErr;
    window->attributes = (window->attributes | setTheseAttributes) & ~clearTheseAttributes;
    // Boxes in the title bar appear or vanish with their attributes, and the frame shows this at
    // once.
    Redraw(window);
    return noErr;
}

OSStatus GetWindowFeatures(WindowRef window, UInt32* outFeatures)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!outFeatures)
        return paramErr;
    WindowAttributes attributes = window->attributes;
    // The tests below rely on the numeric order of the classes, with the alert and modal ones
    // lowest. A movable alert therefore counts as an alert and as modal.
    WindowClass windowClass = window->windowClass;
    *outFeatures = kWindowCanGetWindowRegion | ((attributes & kWindowResizableAttribute) ? kWindowCanGrow : 0)
        | ((attributes & kWindowFullZoomAttribute) ? kWindowCanZoom : 0)
        | ((attributes & kWindowCollapseBoxAttribute) ? kWindowCanCollapse : 0)
        | (windowClass <= kMovableModalWindowClass ? kWindowIsModal : 0)
        | (windowClass <= kMovableAlertWindowClass ? kWindowIsAlert : 0)
        | (WindowFrame::IsMovable(windowClass) ? kWindowHasTitleBar : 0);
    return noErr;
}

short GetWVariant(WindowRef window)
{
    // The low four bits are the variant, split off in the same way as in ClassOfProc. For classes
    // other than documents, a window from CreateNewWindow reports 0.
    return IsLive(window) ? short(window->procID & 15) : 0;
}

OSStatus SetWindowModified(WindowRef window, Boolean modified)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    window->modified = modified;
    // While the window is highlighted, the change shows as the mark in its close box.
    Redraw(window);
    return noErr;
}

Boolean IsWindowModified(WindowRef window)
{
    return IsLive(window) && window->modified;
}

OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* inFile)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!inFile)
        return paramErr;
    // The file specification is copied, so the caller's may go away afterwards.
    window->proxy = *inFile;
    window->hasProxy = true;
    Redraw(window);
    return noErr;
}

OSStatus GetWindowProxyFSSpec(WindowRef window, FSSpec* outFile)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    // The missing proxy is reported before a null output pointer is.
    if (!window->hasProxy)
        return errWindowDoesNotHaveProxy;
    if (!outFile)
        return paramErr;
    *outFile = window->proxy;
    return noErr;
}

OSStatus RemoveWindowProxy(WindowRef window)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    // Clearing the flag is enough: the old file stays in the record, but it is not handed out or
    // drawn without the flag.
    window->hasProxy = false;
    Redraw(window);
    return noErr;
}

// ---- Order, visibility, activation ---------------------------------------------------------------------

void ShowHide(WindowRef window, Boolean showFlag)
{
    // Asking for the state the window already has causes no drawing and no events.
    if (!IsLive(window) || window->visible == bool(showFlag))
        return;
    window->visible = showFlag;
    // Floating windows take no part in activation, so their highlight follows their visibility. It
    // is set before the refresh so that the frame is drawn in the right look at once.
    if (WindowStack::IsFloatingLayer(*window))
        window->hilited = showFlag;
    AfterOrderChange();
}

void ShowWindow(WindowRef window)
{
    ShowHide(window, true);
}

void HideWindow(WindowRef window)
{
    ShowHide(window, false);
}

Boolean IsWindowVisible(WindowRef window)
{
    return IsLive(window) && window->visible;
}

void SelectWindow(WindowRef window)
{
    if (!IsLive(window))
        return;
    // Front means front of its own layer: a selected document still lies behind floating windows
    // and alerts.
    Stack().Place(window, WindowStack::kInFront);
    AfterOrderChange();
}

void HiliteWindow(WindowRef window, Boolean fHilite)
{
    // The conversion makes every nonzero Boolean compare equal to true.
    if (!IsLive(window) || window->hilited == bool(fHilite))
        return;
    window->hilited = fHilite;
    // Only the look changes here. The active window and its events are up to the stack, which
    // calls this function when it switches.
    Redraw(window);
}

Boolean IsWindowHilited(WindowRef window)
{
    return IsLive(window) && window->hilited;
}

void BringToFront(WindowRef window)
{
    if (!IsLive(window))
        return;
    Stack().Place(window, WindowStack::kInFront);
    // Unlike SelectWindow, this leaves activation alone, so the window active before stays active
    // until another call reconciles it.
    Stack().Refresh();
}

void SendBehind(WindowRef window, WindowRef behindWindow)
{
    // Null is allowed and sends the window to the back of its layer. The kInFront marker is not a
    // live window and is turned away.
    if (!IsLive(window) || (behindWindow && !IsLive(behindWindow)))
        return;
    Stack().Place(window, behindWindow);
    AfterOrderChange();
}

WindowRef FrontWindow()
{
    // Looks through all layers, so a visible floating window or alert is found before a document.
    return GetFrontWindowOfClass(kAllWindowClasses, true);
}

WindowRef FrontNonFloatingWindow()
{
    for (WindowRef window : Stack().Windows()) {
        // Uses the same test as ReconcileActivation, so after that has run, the result is the
        // active window.
        if (window->visible && !WindowStack::IsFloatingLayer(*window))
            return window;
    }
    return nullptr;
}

WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible)
{
    for (WindowRef window : Stack().Windows()) {
        if ((inWindowClass == kAllWindowClasses || window->windowClass == inWindowClass)
            && (!mustBeVisible || window->visible))
            return window;
    }
    return nullptr;
}

WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible)
{
    if (!IsLive(inWindow))
        return nullptr;
    // The search begins behind the given window, so calling it with each result in turn visits
    // every match once.
    for (WindowRef window = Stack().Next(inWindow); window; window = Stack().Next(window)) {
        if ((inWindowClass == kAllWindowClasses || window->windowClass == inWindowClass)
            && (!mustBeVisible || window->visible))
            return window;
    }
    return nullptr;
}

WindowRef GetNextWindow(WindowRef window)
{
    return IsLive(window) ? Stack().Next(window) : nullptr;
}

WindowRef GetWindowList()
{
    const auto& windows = Stack().Windows();
    return windows.empty() ? nullptr : windows.front();
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (window->collapsed != bool(collapse)) {
        window->collapsed = collapse;
        // Forgetting what was shown makes the refresh treat the whole content as exposed, so it is
        // erased and put up for updating.
        if (!collapse)
            SetEmptyRgn(window->shown);
        Stack().Refresh();
    }
    return noErr;
}

Boolean IsWindowCollapsed(WindowRef window)
{
    return IsLive(window) && window->collapsed;
}

// ---- The mouse on windows ------------------------------------------------------------------------------

WindowPartCode FindWindow(Point thePoint, WindowRef* window)
{
    if (window)
        *window = nullptr;
    Rect screen = toolbox::ScreenBounds();
    // The menu bar lies above the windows, so it is tested first. The window output stays null for
    // it, as it does for the desktop.
    if (toolbox::RectHolds(screen, thePoint) && thePoint.v < GetMBarHeight() && IsMenuBarVisible())
        return inMenuBar;
    // The list runs from front to back, so the first window that holds the point is the one the
    // user sees there.
    for (WindowRef candidate : Stack().Windows()) {
        if (candidate->visible && toolbox::RectHolds(WindowFrame::Structure(*candidate), thePoint)) {
            if (window)
                *window = candidate;
            return WindowFrame::PartAt(*candidate, thePoint);
        }
    }
    return inDesk;
}

void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect)
{
    if (!IsLive(window))
        return;
    // With the Command key down a window can be dragged without coming to the front.
    if (!(GetCurrentKeyModifiers() & cmdKey))
        SelectWindow(window);
    Point end = TrackUntilRelease();
    Rect limit = boundsRect ? *boundsRect : DeskBounds();
    // Letting go outside the limits cancels the move, but the window has already been selected by
    // then.
    if (!toolbox::RectHolds(limit, end))
        return;
    // The window moves by the distance between press and release: from 200, 50 to 230, 40 it goes
    // 30 to the right and 10 up.
    int dh = end.h - startPt.h;
    int dv = end.v - startPt.v;
    if (dh || dv)
        MoveWindow(window, SInt16(window->content.left + dh), SInt16(window->content.top + dv), false);
}

long GrowWindow(WindowRef window, Point startPt, const Rect* bBox)
{
    if (!IsLive(window))
        return 0;
    Point end = TrackUntilRelease();
    int width = window->content.right - window->content.left;
    int height = window->content.bottom - window->content.top;
    int newWidth = width + end.h - startPt.h;
    int newHeight = height + end.v - startPt.v;
    // The limits are sizes, not places: left and top hold the least width and height, right and
    // bottom the greatest. With a greatest width of 640, a drag that would give 800 gives 640. The
    // minimum is applied last and wins over a smaller maximum.
    if (bBox) {
        newWidth = std::max<int>(std::min<int>(newWidth, bBox->right), bBox->left);
        newHeight = std::max<int>(std::min<int>(newHeight, bBox->bottom), bBox->top);
    }
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    // Zero tells the caller that there is nothing to resize. The window itself is not changed by
    // this call.
    if (newWidth == width && newHeight == height)
        return 0;
    // The height goes into the high word and the width into the low one: 640 wide and 480 high
    // gives 0x01E00280.
    return long((UInt32(newHeight) << 16) | UInt32(newWidth & 0xFFFF));
}

Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect)
{
    long size = GrowWindow(window, startPoint, sizeConstraints);
    if (size)
        SizeWindow(window, short(size & 0xFFFF), short(UInt32(size) >> 16), true);
    // The rectangle is filled in even when the size stayed the same. The window is checked again
    // because this call has not tested it itself.
    if (newContentRect && IsLive(window))
        *newContentRect = window->content;
    return size != 0;
}

Boolean TrackGoAway(WindowRef window, Point thePt)
{
    return TrackBox(window, thePt, inGoAway);
}

Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode)
{
    if (!IsLive(window))
        return false;
    Rect box = WindowFrame::Box(*window, partCode);
    if (!toolbox::RectHolds(box, thePt))
        return false;
    // Press and release must both lie in the box, so the user can back out by moving away before
    // letting go.
    return toolbox::RectHolds(box, TrackUntilRelease());
}

// ---- Geometry ------------------------------------------------------------------------------------------

void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate)
{
    if (!IsLive(window) || w < 0 || h < 0)
        return;
    Rect content = window->content;
    // The sum is worked out as an int and then capped, so a large width cannot wrap around in 16
    // bits.
    content.right = SInt16(std::min(content.left + w, 32000));
    content.bottom = SInt16(std::min(content.top + h, 32000));
    // With fUpdate off, new content is still erased but does not enter the update region, and the
    // program has to draw it unasked.
    SetContent(window, content, fUpdate);
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front)
{
    if (!IsLive(window))
        return;
    // The target is the top-left corner of the content, not of the frame. The title bar of a
    // document moved to 100 begins at 78.
    Rect content = toolbox::RectMoved(window->content, hGlobal - window->content.left, vGlobal - window->content.top);
    // A place outside the coordinate range leaves the window where it is, though it may still come
    // to the front below.
    if (IsGoodContent(&content))
        SetContent(window, content, true);
    if (front)
        SelectWindow(window);
}

void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front)
{
    if (!IsLive(window) || (partCode != inZoomIn && partCode != inZoomOut))
        return;
    Rect target = window->userState;
    if (partCode == inZoomOut) {
        // The user state is saved only when the window is not zoomed yet. A second zoom out would
        // otherwise overwrite it with the standard state, and zooming in would lead nowhere.
        if (!IsWindowInStandardState(window, nullptr, nullptr))
            window->userState = window->content;
        // A standard state set by the program or by ZoomWindowIdeal comes before the default one.
        target = window->hasStandardState ? window->standardState : DefaultStandardState(*window);
    }
    SetContent(window, target, true);
    if (front)
        SelectWindow(window);
}

OSStatus ZoomWindowIdeal(WindowRef window, WindowPartCode partCode, Point* ioIdealSize)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (partCode != inZoomIn && partCode != inZoomOut)
        return paramErr;
    if (partCode == inZoomOut) {
        if (!ioIdealSize)
            return paramErr;
        Rect standard = StandardStateFor(*window, *ioIdealSize);
        // Stored before the zoom, because ZoomWindow takes its target from here.
        window->standardState = standard;
        window->hasStandardState = true;
        // The caller learns the size the window really gets, which is smaller than the ideal one
        // if the screen is.
        ioIdealSize->h = SInt16(standard.right - standard.left);
        ioIdealSize->v = SInt16(standard.bottom - standard.top);
    }
    ZoomWindow(window, partCode, false);
    return noErr;
}

Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState)
{
    if (!IsLive(window))
        return false;
    // An ideal size given by the caller takes the place of the stored state for this test, and the
    // stored one stays as it was.
    Rect standard = idealSize      ? StandardStateFor(*window, *idealSize)
        : window->hasStandardState ? window->standardState
                                   : DefaultStandardState(*window);
    // The rectangle compared against is handed out whether or not the window matches it.
    if (idealStandardState)
        *idealStandardState = standard;
    return toolbox::RectsEqual(window->content, standard);
}

OSStatus SetWindowStandardState(WindowRef window, const Rect* rect)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!IsGoodContent(rect))
        return paramErr;
    // This only records the rectangle. The window moves there at the next zoom out.
    window->standardState = *rect;
    window->hasStandardState = true;
    return noErr;
}

OSStatus GetWindowStandardState(WindowRef window, Rect* rect)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!rect)
        return paramErr;
    *rect = window->hasStandardState ? window->standardState : DefaultStandardState(*window);
    return noErr;
}

OSStatus SetWindowUserState(WindowRef window, const Rect* rect)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!IsGoodContent(rect))
        return paramErr;
    // Zooming in goes to this rectangle, but a zoom out from another place replaces it.
    window->userState = *rect;
    return noErr;
}

OSStatus GetWindowUserState(WindowRef window, Rect* rect)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!rect)
        return paramErr;
    *rect = window->userState;
    return noErr;
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!ioWinRgn)
        return paramErr;
    Rect r {};
    switch (inRegionCode) {
    case kWindowStructureRgn:
    case kWindowOpaqueRgn:
        r = WindowFrame::Structure(*window);
        break;
    case kWindowContentRgn:
    case kWindowGlobalPortRgn:
        // A collapsed window shows no content, so its content region is empty although the record
        // still holds the rectangle.
        r = window->collapsed ? Rect {} : window->content;
        break;
    case kWindowUpdateRgn:
        // The update region can have any shape, so it is copied as it is instead of going through
        // a rectangle.
        CopyRgn(window->updateRgn, ioWinRgn);
        return noErr;
    // The title text and the drag area are not measured on their own: all three codes yield the
    // whole bar.
    case kWindowTitleBarRgn:
    case kWindowTitleTextRgn:
    case kWindowDragRgn:
        r = WindowFrame::TitleBar(*window);
        break;
    case kWindowCloseBoxRgn:
        r = WindowFrame::Box(*window, inGoAway);
        break;
    case kWindowZoomBoxRgn:
        r = WindowFrame::Box(*window, inZoomOut);
        break;
    case kWindowCollapseBoxRgn:
        r = WindowFrame::Box(*window, inCollapseBox);
        break;
    case kWindowGrowRgn:
        r = WindowFrame::Box(*window, inGrow);
        break;
    case kWindowTitleProxyIconRgn:
        r = WindowFrame::Box(*window, inProxyIcon);
        break;
    default:
        return errWindowRegionCodeInvalid;
    }
    // A box the window does not have gives an empty region and no error, so callers have to test
    // for emptiness.
    if (toolbox::RectIsEmpty(r))
        SetEmptyRgn(ioWinRgn);
    else
        RectRgn(ioWinRgn, &r);
    return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds)
{
    if (!globalBounds)
        return paramErr;
    toolbox::OwnedRegion rgn;
    OSStatus result = GetWindowRegion(window, regionCode, rgn.get());
    // The bounding box loses the shape of an update region made of several parts. On failure the
    // caller's rectangle is left untouched.
    if (result == noErr)
        GetRegionBounds(rgn.get(), globalBounds);
    return result;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds)
{
    if (!IsLive(window))
        return errInvalidWindowRef;
    if (!IsGoodContent(globalBounds) || (regionCode != kWindowStructureRgn && regionCode != kWindowContentRgn))
        return paramErr;
    Rect content = *globalBounds;
    if (regionCode == kWindowStructureRgn) {
        // The reverse of WindowFrame::Structure: a document structure of 78, 49, 301, 451 gives
        // the content 100, 50, 300, 450. A structure too small for its frame gives empty content,
        // not a reversed rectangle.
        Rect widths = WindowFrame::Widths(window->windowClass);
        content = Rect { SInt16(content.top + widths.top), SInt16(content.left + widths.left),
            SInt16(std::max(content.bottom - widths.bottom, content.top + widths.top)),
            SInt16(std::max(content.right - widths.right, content.left + widths.left)) };
    }
    SetContent(window, content, true);
    return noErr;
}

OSStatus GetWindowStructureWidths(WindowRef inWindow, Rect* outRect)
{
    if (!IsLive(inWindow))
        return errInvalidWindowRef;
    if (!outRect)
        return paramErr;
    *outRect = WindowFrame::Widths(inWindow->windowClass);
    return noErr;
}

// ---- Updating ------------------------------------------------------------------------------------------

void BeginUpdate(WindowRef window)
{
    if (!IsLive(window))
        return;
    // If an update is already under way its region is reused, and the copy below replaces its
    // contents.
    if (!window->updating)
        window->updating = NewRgn();
    if (!window->updating)
        return;
    CopyRgn(window->updateRgn, window->updating);
    // Emptied at the start, not at the end, so that anything invalidated while the program draws
    // waits for the next update event.
    SetEmptyRgn(window->updateRgn);
    // Narrows the port's visible region to the area being updated, so the program may redraw
    // everything and touch just that part.
    WindowStack::SetPortRegions(*window);
}

void EndUpdate(WindowRef window)
{
    if (!IsLive(window) || !window->updating)
        return;
    DisposeRgn(window->updating);
    // Must be null before SetPortRegions runs, which would otherwise still clip to the disposed
    // region.
    window->updating = nullptr;
    WindowStack::SetPortRegions(*window);
    // The grow box lies in the content, where the program has just been drawing, so it is put back
    // on top.
    if (window->visible)
        WindowFrame::DrawGrowBox(*window, window->shown);
}

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds)
{
    // The rectangle is in the port's local coordinates and is converted before it is added.
    return ChangeUpdateRect(window, bounds, true);
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region)
{
    return ChangeUpdateRegion(window, region, true);
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds)
{
    return ChangeUpdateRect(window, bounds, false);
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region)
{
    return ChangeUpdateRegion(window, region, false);
}

void DrawGrowIcon(WindowRef window)
{
    // The box is drawn over the content wherever it shows, even outside an update. Windows that
    // cannot be resized get nothing.
    if (IsLive(window) && window->visible)
        WindowFrame::DrawGrowBox(*window, window->shown);
}

namespace toolbox {

bool NextActivateEvent(EventRecord* event, bool remove)
{
    // With remove off the event is only looked at and stays in the queue.
    return Stack().NextActivation(event, remove);
}

// Windows waiting for an update take turns, starting behind the one served last: a window that is made invalid
// again as soon as it is drawn (live video, a running clock) must not keep the windows behind it from ever being
// drawn.
bool NextUpdateEvent(EventRecord* event)
{
    // The handle is only compared, so the window may have been disposed of since. It is then not
    // found, and the search starts at the front.
    static WindowRef lastServed = nullptr;
    const auto& windows = Stack().Windows();
    auto last = std::find(windows.begin(), windows.end(), lastServed);
    size_t start = last == windows.end() ? 0 : size_t(last - windows.begin()) + 1;
    for (size_t i = 0; i < windows.size(); ++i) {
        // With three windows and the one at index 1 served last, the order is 2, 0, 1, so the last
        // one gets its next turn at the end.
        WindowRef window = windows[(start + i) % windows.size()];
        if (window->visible && !(window->attributes & kWindowNoUpdatesAttribute) && !EmptyRgn(window->updateRgn)) {
            // The update region is left as it is, so the same window qualifies again until
            // BeginUpdate or a validating call empties it.
            lastServed = window;
            event->what = updateEvt;
            event->message = reinterpret_cast<unsigned long>(window);
            event->when = TickCount();
            event->where = MouseLocation();
            event->modifiers = EventModifiers(GetCurrentKeyModifiers());
            return true;
        }
    }
    return false;
}

void DisposeAllWindows()
{
    // The list is asked anew on each pass, because DisposeWindow takes the window out of it.
    while (!Stack().Windows().empty())
        DisposeWindow(Stack().Windows().front());
}

} // namespace toolbox

namespace {

// The shift, along one axis, that brings [low, high) inside [deskLow, deskHigh): its start first when it
// does not fit.
int ShiftInside(int low, int high, int deskLow, int deskHigh)
{
    // On a desktop from 0 to 1000, a window from 900 to 1100 shifts by -100. One from 100 to 1400
    // would shift by -400 and start at -300, so it gets -100 instead and starts at 0.
    int shift = high > deskHigh ? deskHigh - high : 0;
    return low + shift < deskLow ? deskLow - low : shift;
}

// A window that is no longer all on the desktop moves by the least that puts the whole window there, its top-left
// corner first when it is larger than the desktop.
void BringOntoDesk(WindowRef window, const Rect& desk)
{
    Rect structure = WindowFrame::Structure(*window);
    int dh = ShiftInside(structure.left, structure.right, desk.left, desk.right);
    int dv = ShiftInside(structure.top, structure.bottom, desk.top, desk.bottom);
    // The shift is measured on the whole structure, so the title bar comes onto the desktop too,
    // and is then applied to the content.
    if (dh || dv)
        MoveWindow(window, SInt16(window->content.left + dh), SInt16(window->content.top + dv), false);
}

// After the screen changed size: what each window shows follows the new desktop first (pixels off a smaller
// screen are gone), windows that do not lie wholly on it come back, every window is drawn afresh, and the menu bar
// spans the new width.
void FollowScreenResize(const Rect&)
{
    Stack().Refresh();
    Rect desk = DeskBounds();
    // A copy of the list keeps both loops independent of what the calls inside them do to the
    // stack.
    std::vector<WindowRef> windows = Stack().Windows();
    for (WindowRef window : windows)
        BringOntoDesk(window, desk);
    toolbox::OwnedRegion content;
    for (WindowRef window : windows) {
        if (!window->visible)
            continue;
        RectRgn(content.get(), &window->content);
        // The old pixels cannot be relied on after a resize, so the whole content is put up for
        // updating, not just the newly exposed part.
        UnionRgn(window->updateRgn, content.get(), window->updateRgn);
    }
    // Draws all visible frames at their final places and brings the visible regions of the ports
    // up to date.
    Stack().Refresh();
    DrawMenuBar();
}

// The front document window's title, for the title of the X window that shows the screen.
void FrontDocumentTitle(Str255 title)
{
    // Without a visible document window the title stays empty.
    title[0] = 0;
    if (WindowRef front = GetFrontWindowOfClass(kDocumentWindowClass, true))
        GetWTitle(front, title);
}

// The initializer exists for its side effects: the registrations run when the program's static
// objects are set up, and the comma expression then yields true.
const bool kWindowEventsRegistered
    = (toolbox::SetWindowEventSource({ toolbox::NextActivateEvent, toolbox::NextUpdateEvent }),
        toolbox::SetScreenResizeFollower(FollowScreenResize),
        toolbox::X11Display::SetFrontTitleSource(FrontDocumentTitle), true);

} // namespace
