/*
 * Keeps the windows in front-to-back order and derives from it what each one shows and which one
 * is active. Changing the order paints nothing by itself: callers change the list or a window's
 * record, then call Refresh, and ReconcileActivation where the active window may differ. Refresh
 * walks from the front, adding up the covered area, and compares the result with the regions
 * remembered from the last time, so that newly exposed content alone is erased. A cover above all
 * windows holds back drawing, and what frames and desktop missed under it is kept until the cover
 * goes away.
 */
#include "toolbox/ui/WindowStack.h"

#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/WindowFrame.h"
#include "toolbox/ui/WindowGeometry.h"

#include <algorithm>

namespace {

// Lower numbers lie further in front. The window list stays sorted by this number, which
// LayerStart and LayerEnd rely on.
int LayerOf(const OpaqueWindowPtr& window)
{
    switch (window.windowClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case kOverlayWindowClass:
        return 0;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kToolbarWindowClass:
        return 1;
    default:
        return 2;
    }
}

// A region that lives for one scope.
class ScopedRgn {
public:
    ScopedRgn()
        : mRgn(NewRgn())
    {
    }
    ~ScopedRgn() { DisposeRgn(mRgn); }
    // Copying is ruled out because two owners would dispose of the same region twice.
    ScopedRgn(const ScopedRgn&) = delete;
    ScopedRgn& operator=(const ScopedRgn&) = delete;
    operator RgnHandle() const { return mRgn; }

private:
    RgnHandle mRgn;
};

} // namespace

namespace toolbox {

WindowStack& WindowStack::Shared()
{
    static WindowStack stack;
    return stack;
}

bool WindowStack::Contains(WindowRef window) const
{
    // Compares handles without looking into the window, so a handle that has left the stack can
    // still be asked about.
    return window && std::find(mWindows.begin(), mWindows.end(), window) != mWindows.end();
}

bool WindowStack::IsFloatingLayer(const OpaqueWindowPtr& window)
{
    return LayerOf(window) == 1;
}

size_t WindowStack::LayerStart(int layer) const
{
    // With layers 0, 2, 2 in the list, layer 1 starts and ends at index 1, which is where a first
    // floating window goes in.
    auto it = std::find_if(mWindows.begin(), mWindows.end(), [&](WindowRef w) { return LayerOf(*w) >= layer; });
    return size_t(it - mWindows.begin());
}

size_t WindowStack::LayerEnd(int layer) const
{
    auto it = std::find_if(mWindows.begin(), mWindows.end(), [&](WindowRef w) { return LayerOf(*w) > layer; });
    return size_t(it - mWindows.begin());
}

void WindowStack::Insert(WindowRef window, WindowRef behind)
{
    int layer = LayerOf(*window);
    size_t start = LayerStart(layer);
    size_t end = LayerEnd(layer);
    // A null or unknown window to go behind leaves the new one at the back of its layer.
    size_t position = end;
    if (behind == kInFront) {
        position = start;
    } else if (behind) {
        auto it = std::find(mWindows.begin(), mWindows.end(), behind);
        // The clamp keeps the layers sorted: a document sent behind an alert still lands after all
        // alerts and floating windows.
        if (it != mWindows.end())
            position = std::clamp(size_t(it - mWindows.begin()) + 1, start, end);
    }
    mWindows.insert(mWindows.begin() + long(position), window);
}

void WindowStack::Remove(WindowRef window)
{
    mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), window), mWindows.end());
    // Waiting events carry the window's handle, so they must go when the window does.
    std::erase_if(mActivations, [&](const auto& entry) { return entry.first == window; });
}

void WindowStack::Place(WindowRef window, WindowRef behind)
{
    // Without this check the window would be taken out first, not be found as its own reference,
    // and land at the back of its layer.
    if (behind == window)
        return;
    mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), window), mWindows.end());
    Insert(window, behind);
}

WindowRef WindowStack::Next(WindowRef window) const
{
    auto it = std::find(mWindows.begin(), mWindows.end(), window);
    return it == mWindows.end() || it + 1 == mWindows.end() ? nullptr : *(it + 1);
}

void WindowStack::ShowNewlyExposed(OpaqueWindowPtr& window, RgnHandle nowShown, bool invalidate)
{
    ScopedRgn exposed;
    // What shows now less what showed before is the part whose pixels are not the window's yet.
    DiffRgn(nowShown, window.shown, exposed);
    if (!EmptyRgn(exposed) && !window.collapsed) {
        ScopedRgn content;
        RectRgn(content, &window.content);
        SectRgn(exposed, content, exposed);
        ScopedRgn erased;
        CopyRgn(exposed, erased);
        // Only the copy loses the covered part. The exposed region keeps it, so that content still
        // gets into the update region.
        Shield(erased);
        FillScreen(erased, UInt32(window.port->bkColor));
        if (invalidate)
            UnionRgn(window.updateRgn, exposed, window.updateRgn);
    }
    CopyRgn(nowShown, window.shown);
}

void WindowStack::Refresh(bool invalidate)
{
    // The first refresh paints the whole desktop; later ones paint just what windows have
    // uncovered.
    if (!mDeskShown) {
        mDeskShown = NewRgn();
        CopyRgn(GetGrayRgn(), mDeskShown);
        PaintDesktop(mDeskShown);
    }
    ScopedRgn covered;
    ScopedRgn shown;
    for (WindowRef window : mWindows) {
        // A hidden window ends with an empty shown region, so its whole content counts as exposed
        // when it is shown again.
        SetEmptyRgn(shown);
        if (window->visible) {
            Rect structure = WindowFrame::Structure(*window);
            RectRgn(shown, &structure);
            SectRgn(shown, GetGrayRgn(), shown);
            // The windows in front have already been added to the covered area, so what they hide
            // is taken away here.
            DiffRgn(shown, covered, shown);
        }
        // This comes before the frame is drawn: it stores the shown region that Draw clips to, and
        // its erasing would wipe the grow box.
        ShowNewlyExposed(*window, shown, invalidate);
        if (window->visible)
            WindowFrame::Draw(*window, window->shown);
        UnionRgn(covered, shown, covered);
        SetPortRegions(*window);
    }
    ScopedRgn desk;
    DiffRgn(GetGrayRgn(), covered, desk);
    ScopedRgn uncovered;
    DiffRgn(desk, mDeskShown, uncovered);
    Shield(uncovered);
    PaintDesktop(uncovered);
    CopyRgn(desk, mDeskShown);
}

void WindowStack::Uncover(RgnHandle rgn) const
{
    if (mCover)
        DiffRgn(rgn, mCover, rgn);
}

void WindowStack::Shield(RgnHandle rgn)
{
    if (!mCover || !mShielded || EmptyRgn(mCover))
        return;
    OwnedRegion kept;
    SectRgn(rgn, mCover, kept.get());
    // The covered part is noted before it is cut out of the region. SetCover later looks up here
    // what frames and desktop still owe the screen.
    UnionRgn(mShielded, kept.get(), mShielded);
    DiffRgn(rgn, mCover, rgn);
}

void WindowStack::SetCover(RgnHandle cover)
{
    if (!mCover)
        mCover = NewRgn();
    if (!mShielded)
        mShielded = NewRgn();
    if (!mCover || !mShielded)
        return;
    OwnedRegion uncovered;
    // What the old cover hid and the new one does not. For a null cover the still empty region is
    // subtracted, so the whole old cover counts.
    DiffRgn(mCover, cover ? cover : uncovered.get(), uncovered.get());
    if (cover)
        CopyRgn(cover, mCover);
    else
        SetEmptyRgn(mCover);
    // What the cover kept frames and desktop from drawing is drawn now that it shows.
    OwnedRegion missed;
    SectRgn(uncovered.get(), mShielded, missed.get());
    // The debt is cleared before the redrawing below, because Draw calls Shield and may add to it
    // again where the new cover lies.
    DiffRgn(mShielded, uncovered.get(), mShielded);
    for (WindowRef window : mWindows) {
        // Done for each window even if nothing was uncovered, since a growing cover also shrinks
        // the visible regions.
        SetPortRegions(*window);
        if (EmptyRgn(uncovered.get()) || !window->visible)
            continue;
        OwnedRegion redrawn;
        SectRgn(window->shown, missed.get(), redrawn.get());
        if (!EmptyRgn(redrawn.get()))
            WindowFrame::Draw(*window, redrawn.get());
        if (window->collapsed)
            continue;
        OwnedRegion content;
        RectRgn(content.get(), &window->content);
        SectRgn(content.get(), window->shown, content.get());
        SectRgn(content.get(), uncovered.get(), content.get());
        // All uncovered content is invalidated, not just the missed part, because drawing by the
        // program was clipped away there without a note.
        UnionRgn(window->updateRgn, content.get(), window->updateRgn);
    }
    if (mDeskShown && !EmptyRgn(missed.get())) {
        SectRgn(missed.get(), mDeskShown, missed.get());
        PaintDesktop(missed.get());
    }
}

void WindowStack::SetPortRegions(OpaqueWindowPtr& window)
{
    GrafPtr port = window.port;
    Rect& portRect = port->portRect;
    // Adding these offsets turns global into local coordinates: with content at 200 and a port
    // starting at 0, dh is -200 and global 250 becomes local 50.
    int dh = portRect.left - window.content.left;
    int dv = portRect.top - window.content.top;
    portRect.right = SInt16(portRect.left + (window.content.right - window.content.left));
    portRect.bottom = SInt16(portRect.top + (window.content.bottom - window.content.top));
    (**port->portPixMap).bounds = RectMoved(ScreenBounds(), dh, dv);
    RgnHandle vis = port->visRgn;
    SetEmptyRgn(vis);
    if (window.collapsed)
        return;
    RectRgn(vis, &window.content);
    SectRgn(vis, window.shown, vis);
    // During an update, drawing is limited to the area being updated.
    if (window.updating)
        SectRgn(vis, window.updating, vis);
    // The cover is global, so it has to be taken out before the region is shifted to local
    // coordinates.
    Shared().Uncover(vis);
    OffsetRgn(vis, SInt16(dh), SInt16(dv));
}

void WindowStack::ReconcileActivation()
{
    auto front = std::find_if(
        mWindows.begin(), mWindows.end(), [](WindowRef w) { return w->visible && !IsFloatingLayer(*w); });
    WindowRef active = front == mWindows.end() ? nullptr : *front;
    for (WindowRef window : mWindows) {
        // Deactivations are queued before the activation, so the program hears of the old window
        // first.
        if (!IsFloatingLayer(*window) && window != active && window->active)
            QueueActivation(window, false);
    }
    if (active && !active->active)
        QueueActivation(active, true);
}

void WindowStack::QueueActivation(WindowRef window, bool active)
{
    window->active = active;
    HiliteWindow(window, active);
    // A newer state replaces a waiting event for the same window, which leaves at most one per
    // window in the queue.
    std::erase_if(mActivations, [&](const auto& entry) { return entry.first == window; });
    if (!(window->attributes & kWindowNoActivatesAttribute))
        mActivations.emplace_back(window, active);
}

bool WindowStack::NextActivation(EventRecord* event, bool remove)
{
    if (mActivations.empty())
        return false;
    // The entry is copied, so it stays valid after it is removed from the queue below.
    auto [window, active] = mActivations.front();
    if (remove)
        mActivations.pop_front();
    event->what = activateEvt;
    event->message = reinterpret_cast<unsigned long>(window);
    event->when = TickCount();
    event->where = MouseLocation();
    // The active bit tells activation from deactivation, so any value it had in the key modifiers
    // is cleared first.
    event->modifiers = EventModifiers((GetCurrentKeyModifiers() & ~activeFlag) | (active ? activeFlag : 0));
    return true;
}

} // namespace toolbox
