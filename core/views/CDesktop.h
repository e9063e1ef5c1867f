#pragma once

#include "foundation/CList.h"
#include "views/CView.h"

class CWindow;

// The view that stands for the whole screen: the enclosure of every framework window and the keeper of their
// list (in the order they were added), and the first receiver of mouse-downs and cursor tracking. It finds
// the window under the mouse, keeps clicks out of windows behind a modal one, handles the window frame parts,
// runs the menu bar and passes content clicks to the window.
class CDesktop : public CView {
public:
    // Supervised by supervisor (the application); its bounds are those of the screens' gray region.
    explicit CDesktop(CBureaucrat* supervisor = nullptr);
    // Deletes every window still in the list.
    ~CDesktop() override;

    void IDesktop() { }

    virtual void AddWind(CWindow* window);
    // Hides the window first when it is visible.
    virtual void RemoveWind(CWindow* window);
    virtual void SelectWind(CWindow* window);
    virtual void ShowWind(CWindow* window);
    virtual void HideWind(CWindow* window);
    // Drags the window, limited to the bounds inset by 4.
    virtual void DragWind(CWindow* window, EventRecord* event);
    virtual void UpdateWindows();
    // The frontmost visible framework window of the document or modal layers; null when there is none or
    // when the frontmost such window is not a framework window.
    virtual CWindow* GetTopWindow();
    // The same, passing over the modal windows in front: the window being worked on while dialogs and alerts
    // are up before it.
    CWindow* GetTopDocumentWindow();
    virtual Boolean GetTopWindowIsModal();
    virtual void GetBounds(Rect* bounds);
    // Walking the list from the start: the last modal window before the first one that is not modal;
    // *visible tells whether any of those modal windows is visible.
    virtual CWindow* GetLastModal(Boolean* visible);
    // The n-th window from 1; null outside 1..count.
    virtual CWindow* NthWindow(long n);
    // The window's position from 1, 0 when absent.
    virtual long GetWindowIndex(CWindow* window);
    virtual long GetNumWindows();
    virtual void DoForEachWindow(void (*routine)(CWindow* window, long argument), long argument);
    virtual CWindow* FirstSuccessWindow(Boolean (*test)(CWindow* window, long argument), long argument);
    // Moves the window to that place in the stacking on screen (the list keeps its order); false when a plain
    // window would go in front of a modal one.
    virtual Boolean SetIndex(CWindow* window, long index);

    void GetAperture(LongRect* aperture) const override;
    Boolean Contains(Point where) override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    Boolean ReallyVisible() override;
    void DispatchClick(EventRecord* event) override;
    void DoMouseUp(EventRecord* event) override;
    // Clicks on the desktop count as one place when they are at most 4 pixels apart each way.
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;

protected:
    Rect desktopBounds;
    CList<CWindow>* itsWindows;

private:
    void ClickInContent(CWindow* window, EventRecord* event);
    void ClickInMenuBar(EventRecord* event);
    void ClickOnDesk(EventRecord* event);
};

extern CDesktop* gDesktop;
