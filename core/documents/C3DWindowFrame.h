#pragma once

// The scroll pane that fills an image window and lays out everything around the image: the tool bar on the left,
// the info bar along the top, the data bar at the bottom left, the two rulers, the scroll bars and the size box,
// with the layer panorama in the middle. It draws the 3-D surround, the dead area around an image smaller than the
// view and the toggle buttons of the info bar and the tool bar; it centres a small image, scrolls with the hand
// tool, keeps the rulers' origin and applies the colour tables chosen from the CLUT tool's menu.

#include "views/CScrollPane.h"

class CBenchMainDocument;
class CDataBarPane;
class CInfoBarPane;
class CLayerManager;
class CLayerPanorama;
class CPalEditHandler;
class CRulerPane;
class CToolBarPane;
class CWindow;

// Tool-bar buttons the frame looks after.
enum : short { kLayerAboveTool = 20481, kLayerBelowTool = 20482, kClutTool = 10270, kFirstSelectionTool = 10240 };
// The window preference descriptor whose record holds the bars' and rulers' visibility.
enum : short { kWindowPrefDescriptor = 130 };
// Messages to the frame: refresh both rulers, refresh the vertical one.
enum : long { kRefreshRulers = 'uRul', kRefreshVerticalRuler = 'vRul' };

class C3DWindowFrame : public CScrollPane {
public:
    // Builds the frame in the window, with its tool bar, bars, rulers and the document's panorama.
    C3DWindowFrame(CWindow* window, CBenchMainDocument* document);
    ~C3DWindowFrame() override;
    C3DWindowFrame(const C3DWindowFrame&) = delete;
    C3DWindowFrame& operator=(const C3DWindowFrame&) = delete;

    // Tracks a toggle button in rect; answers the state it ends in (inverted when released inside).
    virtual Boolean TrackKey(Rect* rect, Boolean state);
    virtual void ShowHideInfobar();
    virtual void ShowHideToolbar();
    virtual void ShowHideRulers();
    // Draws the interior at once and marks it valid, so that no second update follows.
    virtual void UpdateInterior();
    // The hand tool: scrolls with the mouse while the button is down, never along an axis where the image fits.
    virtual void DragScroll(Point start);
    virtual void DoRulerOffset(long dh, long dv);
    virtual void ShowDragFeedback(Boolean on);
    virtual void DragOriginMarker(Point start);
    virtual void GetOrigin(Point* imagePoint);
    virtual void SetOrigin(Point imagePoint);
    // Whether the whole image fits the view along each axis.
    virtual void IsPanoramaCentred(Boolean* h, Boolean* v);
    // The interior less the visible image: a new region that the caller disposes of; null without a panorama.
    virtual RgnHandle GetDeadRegion();
    // Where the whole image lies, in the frame's coordinates; empty without a panorama.
    virtual void GetPanoramaVisFrame(Rect* visible);
    // Rescales the scroll positions to the new maxima; an axis along which the image fits is centred.
    virtual void CentrePanoramaProperly(Boolean h, Boolean v);
    // After every zoom, resize, show or hide: centring, the rulers' origin and the data bar.
    virtual void RecalPanorama();
    virtual void PostScroll();
    // The frame's rectangle less the interior.
    virtual void Get3DFrameRgn(RgnHandle rgn);
    virtual void UpdateClutTool(CLayerManager* manager);
    virtual void HandleClutMenuChoice(short item);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void GetInterior(LongRect* interior) const override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void BestDataSize(Rect* size) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void Draw(const Rect* area) override;
    void DoScroll(long hDelta, long vDelta) override;

    CLayerPanorama* GetLayerPanorama() const;
    CToolBarPane* GetToolBar() const { return toolBar; }
    CInfoBarPane* GetInfoBar() const { return infoBar; }
    CDataBarPane* GetDataBar() const { return dataBar; }
    CRulerPane* GetHRuler() const { return hRuler; }
    CRulerPane* GetVRuler() const { return vRuler; }
    Boolean IsInfobarShown() const { return infobarShown; }
    Boolean IsToolbarShown() const { return toolbarShown; }
    Boolean AreRulersShown() const { return rulersShown; }
    // The toggle buttons and the origin marker, in the frame's coordinates.
    void GetInfobarToggleBox(Rect* box) const;
    void GetToolbarToggleBox(Rect* box) const;
    void GetOriginMarkerBox(Rect* box) const;

private:
    void ReadWindowPrefs(Boolean* infobar, Boolean* toolbar);
    void MakeDecorations(CBenchMainDocument* document);
    // Puts every decoration where the current bar sizes say.
    void LayOut();
    // Minimum window width and height for the bars now shown.
    void UpdateMinimumSize();
    void AfterShowHide();
    // The origin as a point in this frame's coordinates, for the rulers.
    Boolean OriginInFrame(Point* framePoint);
    void UpdateLayerButtons(CLayerManager* manager);
    void FillDeadArea();
    void DrawToggle(const Rect& placard, Point iconAt, Boolean shown);
    // One axis of the hand tool: the movement limited to the scroll range; 0 when the image fits.
    long LimitDragStep(long delta, long position, long maxPosition, Boolean fits) const;

    RGBColor frameBackColour;
    RGBColor deadColour;
    short frameBorder;
    short toolbarWidth;
    short toolbarHeight;
    short infobarHeight;
    Boolean toolbarShown;
    Boolean infobarShown;
    Boolean rulersShown;
    CToolBarPane* toolBar;
    CDataBarPane* dataBar;
    CInfoBarPane* infoBar;
    CRulerPane* hRuler;
    CRulerPane* vRuler;
    Point origin;
    CPalEditHandler* palEditHandler;
    CBenchMainDocument* itsDocument;
};
