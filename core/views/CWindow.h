#pragma once

#include "toolbox/ui/Windows.h"
#include "views/CAppleEventObject.h"
#include "views/CGroupButtonEnclosure.h"
#include "views/CView.h"

class CDesktop;
class CDirector;
class COffscreenBuffer;

// The toolbox window kind of the framework's windows; their reference constant holds the key through which
// GetTCLWindowFromMacWindow finds the window object (a pointer does not fit the 32-bit constant).
enum : SInt16 { kFrameworkWindowKind = 1001 };

// A framework window: one toolbox window, a view in the desktop (its enclosure, which lists it as a window
// rather than a subview), supervised by its director. Its frame coordinates are the port's local ones with
// the content's top-left at (0, 0). It keeps size limits, runs updates once per device (through an off-screen
// image kept while its size holds, when buffered) and makes its panes follow its size. Scripts see it as a
// window element of the application with its bounds, position, visibility, zoom and selection properties.
class CWindow : public CView, public CAppleEventObject, public CGroupButtonEnclosure {
public:
    CWindow();
    explicit CWindow(CDirector* supervisor);
    // From the 'WIND' resource windowID, made hidden and then selected when the template is visible; nothing is
    // made without a supervisor. A missing template fails with the Resource Manager's error (-192 when none).
    CWindow(short windowID, Boolean floating, CDirector* supervisor);
    // A window of procID with its content at bounds (global).
    CWindow(const Rect* bounds, Boolean visible, short procID, Boolean floating, Boolean hasGoAway,
        CDirector* supervisor);
    // A window of the toolbox class with its content at contentBounds (global), for windows made in code.
    CWindow(WindowClass windowClass, const Rect& contentBounds, ConstStr255Param title, CDirector* supervisor);
    // Hides the window, deletes its views, leaves the desktop and disposes of the toolbox window.
    ~CWindow() override;

    void IWindow(short windowID, Boolean floating, CDesktop* desktop, CDirector* supervisor);
    void INewWindow(const Rect* bounds, Boolean visible, short procID, Boolean floating, Boolean hasGoAway,
        CDesktop* desktop, CDirector* supervisor);

    virtual void MakeMacWindow(short windowID);
    virtual void MakeNewMacWindow(const Rect* bounds, short procID, Boolean hasGoAway);
    virtual void UserClose();
    virtual void Close();
    // The content rectangle in global coordinates.
    virtual void GetBounds(Rect* bounds);
    virtual Boolean IsFloating();
    virtual void SetFloating(bool floating);
    virtual Boolean IsModal();
    virtual Boolean IsColor() const;
    virtual void SetModal(Boolean modal);
    virtual void SetTitle(ConstStr255Param title);
    virtual void GetTitle(Str255 title);
    virtual void SetActClick(Boolean acts);
    // Whether a click that activates the window also acts.
    virtual Boolean WantsActClick();
    // Top and left: the least height and width; bottom and right: the greatest.
    virtual void GetSizeRect(Rect* sizeRect) const;
    virtual void SetSizeRect(const Rect* sizeRect);
    virtual void SetStdState(const Rect* stdState);
    // The largest content rectangle (global) that the screen under most of the window leaves room for, a
    // little in from its edges.
    virtual Rect GetLargestContentBounds();
    virtual short GetProcID() const;
    virtual Boolean HasCloseBox();
    virtual Boolean HasZoomBox();
    virtual Boolean HasGoAwayBox();
    virtual void GetWindowPortRect(Rect* portRect);
    virtual void GetWindowUpdateRegion(RgnHandle region);
    virtual void GetWindowContentRegion(RgnHandle region);
    virtual void GetWindowStructureRegion(RgnHandle region);
    // Brings the window to the front (through the desktop).
    virtual void Select();
    // The decorator places the window (clear of the palettes) the next time it is shown, unless a window saver
    // first puts it back where it stood; false forgets a placing still to come.
    void PlaceWhenShown(bool place = true);
    // Floating windows hide while the application is in the background and come back when it returns.
    virtual void ShowResume();
    virtual void HideSuspend();
    virtual void ShowOrHide(Boolean show);
    virtual void ShowFloat();
    virtual void HideFloat();
    virtual void UserDrag(EventRecord* event);
    virtual void Drag(EventRecord* event);
    virtual void UserResize(EventRecord* event);
    virtual void Resize(EventRecord* event);
    virtual void UserZoom(short part);
    // inZoomIn back to the user state, inZoomOut to the standard state, kept on the screen.
    virtual void Zoom(short part);
    // (h, v): the global position of the content's top-left.
    virtual void Move(short h, short v);
    // Kept within the size rectangle; the panes follow by their sizing options.
    virtual void ChangeSize(short width, short height);
    virtual void MoveOffScreen();
    // Redraws the window's invalid parts at once.
    virtual void Update();
    // area in window coordinates.
    virtual void UpdateDraw(Rect* area);
    virtual void UpdateErase(const Rect* area);
    // The selection of the gopher or of the director's gopher, when that is one of the window's own subviews
    // and a scripting object; null otherwise.
    CCollaborator* GetSelection() override;

    // Scripting: closing and asking for the window itself; counting and deleting elements fail -1708.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    void DoCloneEvent(CAppleEvent* event, AEDesc* result) override;
    virtual void DoCloseEvent(CAppleEvent* event, AEDesc* result);
    void DoCountElementsEvent(CAppleEvent* event, AEDesc* result) override;
    void DoDeleteEvent(CAppleEvent* event, AEDesc* result) override;
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override;
    void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result) override;
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override;
    DescType GetDefaultType() override;
    void GetElementName(Str255 name) override;

    CGrafPtr GetMacPort() const override;
    WindowRef GetMacWindow() const override;
    void GetFrame(LongRect* frame) const override;
    void GetInterior(LongRect* interior) const override;
    void GetAperture(LongRect* aperture) const override;
    // where in global coordinates.
    Boolean Contains(Point where) override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    Boolean IsVisible() override;
    Boolean IsActive() override;
    // Visible, and the desktop visible when there is one.
    Boolean ReallyVisible() override;
    // event's point is global; the views below get it in window coordinates.
    void DispatchClick(EventRecord* event) override;
    // where is global.
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void Prepare(Boolean force) override;
    void FrameToGlobalR(const LongRect* frame, Rect* global) override;
    void SetupThemeState() override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // A global point in the window's local coordinates.
    Point GlobalToWindow(Point global) const;

    // The 32-bit image the window's pane buffers draw into, kept while the port's size holds and placed at
    // bounds' top-left; null when none can be made.
    COffscreenBuffer* GetPaneBufferImage(const Rect& bounds);
    // Puts port in the place of the window's port, so that every view of the window draws there; answers the
    // port it replaced.
    CGrafPtr ExchangeMacPort(CGrafPtr port);

    // How updates draw: erase the update area before the panes draw (default true); draw into an off-screen
    // image first (default false), kept from update to update while the port's size holds.
    Boolean eraseOnUpdate;
    Boolean bufferedUpdate;

protected:
    void IWindowX();
    void MakeWindowFromTemplate(short windowID);
    void ReleaseUpdateBuffer();
    // The buffer for an update of a port of bounds: the one kept when its size fits, else a new one.
    GWorldPtr UpdateBufferFor(const Rect& bounds);

    short procID;
    Rect sizeRect;
    Boolean floating;
    Boolean colour;
    Boolean modal;
    Boolean actClick;
    Point hidePosition;
    Boolean active;
    WindowRef macWindow;
    CGrafPtr macPort;
    Boolean zoomState;
    SInt32 windowKey;
    // The off-screen image of buffered updates, reused while the port's size holds.
    GWorldPtr updateBuffer;
    COffscreenBuffer* paneBufferImage;

private:
    void Register();
    // A hidden window about to be shown is placed, when it is waiting for it.
    void PlaceIfWaiting();

    bool placeWhenShown = false;
};

TCL_DECLARE_CLASS_INFO(CWindow)

// The window object of a framework window (kind 1001); null for any other toolbox window.
CWindow* GetTCLWindowFromMacWindow(WindowRef window);
