#pragma once

// The windows on the screen, front to back, in layers: modal windows and alerts in front, then floating
// windows, then the rest. It works out what each window shows whenever something changed, draws frames
// and desktop where they came into view, erases and invalidates uncovered content, and keeps the active
// window with its activate and deactivate events.

#include "toolbox/ui/WindowRecord.h"

#include <deque>
#include <vector>

namespace toolbox {

class WindowStack {
public:
    static WindowStack& Shared();

    const std::vector<WindowRef>& Windows() const { return mWindows; }
    bool Contains(WindowRef window) const;
    // behind: the window to go behind, kInFront for the front of the window's layer, null for its back.
    void Insert(WindowRef window, WindowRef behind);
    void Remove(WindowRef window);
    // Moves the window as Insert places it.
    void Place(WindowRef window, WindowRef behind);
    WindowRef Next(WindowRef window) const;
    static bool IsFloatingLayer(const OpaqueWindowPtr& window);

    // Brings the screen up to date after windows moved, changed size, order or visibility. invalidate:
    // uncovered content goes into the update regions (SizeWindow without update leaves that out).
    void Refresh(bool invalidate = true);
    // The port's bounds and visible region from the window's place and what it shows.
    static void SetPortRegions(OpaqueWindowPtr& window);
    // What lies above every window on the screen (open menus, global): nothing a window draws reaches it, frames
    // and desktop included. Where it goes away, the frames and desktop it kept from being drawn are drawn, and the
    // content goes into the update regions: the windows may have drawn there while covered. Null: nothing covers.
    void SetCover(RgnHandle cover);
    // Takes the cover out of rgn (global), the visible region of a port.
    void Uncover(RgnHandle rgn) const;
    // The same for frames and desktop about to be drawn in rgn, noting what the cover kept from them.
    void Shield(RgnHandle rgn);
    // The frontmost visible window outside the floating layer becomes the active one.
    void ReconcileActivation();
    bool NextActivation(EventRecord* event, bool remove);

    static inline const WindowRef kInFront = reinterpret_cast<WindowRef>(-1);

private:
    size_t LayerStart(int layer) const;
    size_t LayerEnd(int layer) const;
    void QueueActivation(WindowRef window, bool active);
    void ShowNewlyExposed(OpaqueWindowPtr& window, RgnHandle nowShown, bool invalidate);

    std::vector<WindowRef> mWindows;
    RgnHandle mDeskShown = nullptr;
    RgnHandle mCover = nullptr;
    RgnHandle mShielded = nullptr;
    std::deque<std::pair<WindowRef, bool>> mActivations;
};

} // namespace toolbox
