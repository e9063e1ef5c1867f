#pragma once

// The zoomable image view of an image document: it owns the document's layer manager and its selection, maps
// between view and image coordinates, draws the layers (through an off-screen buffer when several must be
// composited), hands clicks and cursors to the current tool, takes dropped layers, regions, pictures and files,
// and tells its dependants (overlays, the window frame, rulers, plug-in tools) of every change by change codes.
// View coordinates are the panorama's frame coordinates: the displayed image occupies {0, 0, extent}.

#include "image/CImageView.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

class C3DWindowFrame;
class CCalibration;
class CImageSelection;
class CLayer;
class CLayerManager;
class CLMDragReceiver;
class CPrinter;
struct CException;
struct LongPt;

// The window that exists while an image panorama prints.
extern WindowRef gDummyWindow;

class CLayerPanorama : public CImageView {
public:
    // Change codes broadcast to the dependants.
    enum : long {
        kZoomChanged = 'zoom',
        kCalibrationChanged = 'cal ',
        kCursorQuery = 'curz',
        kToolCursor = 'tCUR',
        kMouseMoved = 'maus',
        kClickQuery = 'clkz',
        kToolClick = 'tCLK',
        kZoomDrag = 'mdrg',
        kToolButtonChosen = 'tBTN',
        kToolChosen = 'TOOL'
    };
    // Messages it acts on.
    enum : long {
        kZoomInMessage = 'zmin',
        kZoomOutMessage = 'zmot',
        kToolMenuChoice = 'tmnu',
        kToolBarMenuChoice = 'TMNU',
        kMenuAboutToShow = 'mupq'
    };
    // Tools; their numbers are also their cursors' resource ids.
    enum : short {
        kRectangleTool = 10240,
        kSecondSelectionTool = 10241,
        kThirdSelectionTool = 10242,
        kFourthSelectionTool = 10243,
        kMagicWandTool = 10244,
        kHandTool = 10250,
        kZoomTool = 10251,
        kStraightMeasureTool = 10255,
        kFreeMeasureTool = 10256,
        kPointCounterTool = 10257,
        kClutTool = 10270,
        kLayersMenuButton = 10271,
        kLayerAboveButton = 20481,
        kLayerBelowButton = 20482,
        kZoomOutCursor = 14347,
        kClosedHandCursor = 131
    };
    enum : short { kZoomMenuID = 136, kClutMenuID = 142, kLayersMenuID = 215 };
    enum : short {
        kPanoramaStrings = 136, // 'STR#'
        kDefaultLayerNameIndex = 5,
        kMaxZoomTextIndex = 8,
        kMinZoomTextIndex = 9,
        kZoomLimitAlertID = 259,
        kNoLayersAlertID = 281,
        kEmptyImagePatternID = 128, // 'ppat'
        kOtherZoomDialogID = 523,
        kWandToleranceDialogID = 524
    };
    enum : short { kSmallestZoom = 1, kSmallImageMaxZoom = 6400, kDummyWindowProc = 2 };
    // The longest side the zoomed image may have, in view pixels.
    enum : long { kLongestZoomedSide = 30000 };

    // Bit 0x80000000 of a tool-bar word: a button was hit; 0x00020000: it stays selected (a tool).
    enum : unsigned long { kButtonHit = 0x80000000UL, kStickyButton = 0x00020000UL };

    // What 'tCLK' and 'tCUR' carry.
    struct ToolRecord {
        CLayerPanorama* panorama;
        Point imagePoint;
        short modifiers;
        short tool;
        long when;
        CLayer* layer;
    };
    // What 'mdrg' carries: the zoom rectangle's corners in image pixels.
    struct ZoomDragRecord {
        Point anchor;
        Point current;
        Boolean dragging;
    };
    // What 'clkz' points to.
    struct ClickRecord {
        Point where;
        short modifiers;
        long when;
    };
    // What 'mupq' points to.
    struct MenuQuery {
        MenuRef menu;
        short menuID;
    };

    // An image of width by height pixels at 100 %. With a scroll pane as enclosure the panorama fills it and
    // installs itself there. The layer manager and the selection are made here, with the supervisor as their
    // document (failure -108 when they cannot be allocated).
    CLayerPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height);
    ~CLayerPanorama() override;

    CLayerManager* GetLayerManager() const override { return itsLayerManager; }
    CLayer* GetCurrentLayer() const override;
    long GetImageMemorySize() const;

    void GetImageSrcFrame(Rect* frame) const override { *frame = imageFrame; }
    // The image rectangle in image pixels ({0, 0, height, width}); the bounds follow at the present zoom, the
    // selection is moved (cropped) or scaled along and the largest zoom is worked out again.
    virtual void SetSrcFrame(const Rect* frame, Boolean cropped);
    void SetImageSrcFrame(const Rect* frame) { SetSrcFrame(frame, false); }
    // The image's rectangle in the view, its top-left at 0, 0.
    void GetImageDestFrame(Rect* frame) const override;
    // {v = height, h = width}.
    void GetDocSize(Point* size) const override;

    void RequestDoubleBuffer() override { ++doubleBufferCount; }
    void CancelDoubleBuffer() override;
    long GetDoubleBufferCount() const { return doubleBufferCount; }

    void RedrawVisiblePortion() override;

    CImageSelection* GetSelection() const { return itsSelection; }
    // The calibration is the one set (not owned).
    CCalibration* GetCalibration() const override { return itsCalibration; }
    void SetCalibration(CCalibration* calibration) { itsCalibration = calibration; }

    // ---- Zoom: per cent, 100 is one view pixel per image pixel ----
    // 100 while printing.
    short GetZoom() const override;
    short GetMaxZoom() const { return maxZoom; }
    short GetMinZoom() const { return minZoom; }
    // The zoom is asked for in 32 bits and clamped to minZoom..maxZoom; asking beyond a limit the zoom already
    // stands at shows alert 259 and changes nothing. The view keeps its position: SetScrollToPoint recentres.
    virtual void SetZoom(long percent, Boolean redraw = false);
    // The largest zoom that keeps the zoomed image within 30000 pixels (6400 % for images below 100 pixels).
    virtual void CalcMaxZoom();
    // Zooms keeping the image point at the view's centre where it was.
    virtual void SetZoomToCentre(long percent, Boolean redraw = true);
    // Doubles (flags bit 0) or halves the zoom keeping the view point's image pixel in the view.
    virtual void SetZoomToPoint(Point viewPoint, short flags);
    // Zooms so that the view rectangle fills the view, its top-left at the view's top-left.
    virtual void SetZoomToRect(const Rect* viewRect);
    // The selection's bounds, grown by 4 image pixels, fill the view; nothing without a selection.
    virtual void ZoomToROI();
    // The largest zoom of 100 % and its halvings (down to 3 %) at which the image fits the area; 1 when none does.
    static short FitZoom(short imageWidth, short imageHeight, short areaWidth, short areaHeight);
    // The zoom at which the whole image fits the view's frame (not above 100 % is not implied).
    short FrameFitZoom() const;
    // Dialog 523: a zoom in per cent, or -1 when cancelled.
    virtual short GetOtherZoomSize();
    // Dialog 524 with the selection's tolerance (0-255): the new tolerance, or -1 when cancelled.
    virtual short GetWandTolerance();
    // Scrolls so that the image point is at the view's centre where the image allows; an axis along which the
    // image is smaller than the view keeps its position.
    virtual void SetScrollToPoint(Point imagePoint);

    // ---- Coordinates ----
    // Exact: floor of the scaled coordinate; a pinned point (exact) also stays inside the image.
    void MapPointToImage(Point* pt, Boolean exact) const override;
    // The centre of the image pixel on the screen.
    void MapPointFromImage(Point* pt) const override;
    // A rectangle that maps to no width or height is widened to one image pixel.
    void MapRectToImage(Rect* r) const override;
    void MapRectFromImage(Rect* r) const override;
    void MapRgnToImage(RgnHandle rgn) const override;
    void MapRgnFromImage(RgnHandle rgn) const override;

    // ---- Printing: the whole image on one page, scaled down to fit it ----
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    // Also puts up a 1 by 1 window titled as the document's while printing (gDummyWindow).
    void AboutToPrint(short* first, short* last) override;
    void PrintPage(short page, short pageWidth, short pageHeight, CPrinter* printer) override;
    void DonePrinting() override;

    // ---- Drawing ----
    void Draw(const Rect* area) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    // How many times Draw composited the layers, and the view pixels it drew, since the counts were last
    // cleared (tests and benchmarks).
    static long DrawCount() { return sDrawCount; }
    static long DrawnPixels() { return sDrawnPixels; }
    static void ClearDrawCount() { sDrawCount = sDrawnPixels = 0; }

    // ---- Tools ----
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // Scrolls toward a view point outside the visible part.
    void AutoScroll(LongPt point) override;
    using CImageView::AutoScroll;
    // Drags the selection out of the window from the current mouse position; answers 0.
    short DragToDesktop(Point current, Point start, short mode) override;
    // Broadcasts 'tANM'.
    void Animate() override;
    // Stores the tool and broadcasts 'TOOL' so that the tool bar selects its button.
    virtual void SetCursTool(short tool);
    short GetCursorTool() const override { return cursTool; }
    // Set by a dependant that handled the current click or cursor query.
    void SetOverlayHandledEvent(Boolean handled) override { handled_ = handled; }
    Boolean GetOverlayHandledEvent() const { return handled_; }
    // The selection shows its ants and becomes the gopher while the window is active.
    virtual void BecomeActive();
    virtual void BecomeInactive();
    void Activate() override;
    void Deactivate() override;
    // Adds a layer of type 1 named by 'STR#' 136 item 5 without marking the document changed.
    virtual void MakeDefaultLayer();

    // ---- Drops ----
    // One flavour of a drop at the view point; 'klir' starts a drop. Answers 0; failures are raised.
    virtual short Drop(Point where, OSType flavour, long size, char* data, short itemIndex, short itemCount);
    virtual void AddDragStuff();
    virtual void RemoveDragStuff();
    CLMDragReceiver* GetDragReceiver() const { return itsDragReceiver; }
    // The image window's frame the panorama lies in, or null.
    C3DWindowFrame* GetWindowFrame() const;
    // Whether manager is the layer manager of a panorama that exists now.
    static bool IsLiveLayerManager(const void* manager);

private:
    void SetZoomBounds(long percent);
    void ZoomLimitAlert(short textIndex);
    void HandleZoomMenu(short item);
    // The tool bar numbers the menus of its buttons itself: a menu of its zoom, colour-table or layers button is
    // known here by its resource number.
    static short MenuResourceID(CCollaborator* provider, short menuID);
    void HandleToolBarWord(unsigned long word);
    void UpdateScrollPane();
    void DragZoomRectangle(Point start, short modifiers);
    void SetToolCursor(Point viewPoint);
    void DropRegion(Point where, long size, const char* data);
    void DropLayerRecord(long size, const char* data);
    void DropPicture(Point where, long size, const char* data);
    void DropLayerMove(long size, const char* data);
    void DropFile(long size, const char* data, short itemIndex, short itemCount);
    // The pattern of a window without an image over the area.
    static void FillEmpty(const Rect& area);
    // The alert of a drawing failure, told from the next idle pass unless the last failed drawing told it.
    void TellDrawFailure(const CException& failure);

    CLayerManager* itsLayerManager;
    CImageSelection* itsSelection;
    CCalibration* itsCalibration;
    CLMDragReceiver* itsDragReceiver = nullptr;
    short zoom;
    short maxZoom;
    short minZoom;
    short cursTool;
    Rect imageFrame;
    long doubleBufferCount;
    Boolean handled_ = false;
    // The error of the last drawing that failed (a layer whose pixels cannot be read); 0 after one that did not.
    long drawError = 0;

    static Point sOldMaus;
    static long sDrawCount;
    static long sDrawnPixels;
};
