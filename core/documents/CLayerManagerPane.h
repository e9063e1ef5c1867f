#pragma once

// The list of the front document's layers in the layer palette: one row per layer of the layer manager's list,
// with the current-layer marker and the optical path, a thumbnail, the name, a line of information, state
// icons, the opacity or marker colour and a small menu button. The layers' selected flags are the selection:
// the table's selection is kept in step with them both ways. Clicks make a layer current, rename it or open its
// cell menu; drags reorder the layers or drop them on a thumbnail or on the palette's buttons.

#include "documents/CDragDropArrayPane.h"
#include "foundation/CRect.h"

class CLayer;
class CLayerManager;
class CThumbUpdateThread;

class CLayerManagerPane : public CDragDropArrayPane {
public:
    // 0 full rows with thumbnails, 1 compact rows.
    typedef long ViewState;
    // What the information line shows: 0 type, 1 time stamp, 2 layer ID, 3 name (compact rows), 4 time
    // relative to the time-base layer.
    typedef long ShowOption;
    // 1 keeps the current layer scrolled into view.
    typedef long ScrollOption;

    enum : ViewState { kFullRows = 0, kCompactRows = 1 };
    enum : ShowOption { kShowType = 0, kShowTime = 1, kShowID = 2, kShowName = 3, kShowRelativeTime = 4 };
    enum : short { kFullRowHeight = 40, kCompactRowHeight = 16 };
    // Mouse parts of a row.
    enum : short {
        kPartNone = 0,
        kPartViewMarker = 1,
        kPartThumbnail = 2,
        kPartName = 3,
        kPartMenuButton = 4,
        kPartSwatch = 5,
        kPartInfoLine = 8,
        kPartLowerLine = 9
    };
    // Drop target kinds while rows are dragged.
    enum : short { kDropNone = -1, kDropInsert = 0, kDropThumbnail = 2, kDropTrash = 6, kDropNew = 7 };
    // Change codes sent: the counts of layers and of selected layers, and a layer's look changed from the pane.
    enum : long { kTotalCount = 'totX', kSelectedCount = 'numX', kLayerLookChanged = 'tspx' };
    // The cell menu and the opacity slider menu.
    enum : short { kCellMenuID = 8950, kOpacityMenuID = 214, kTypeNames = 8950 };
    // The most rows the list holds, as far as a selection region reaches (a region's edges lie below 32767): the
    // layers below the last row are counted but not listed.
    static constexpr long kMostRows = 32766;
    // Failure codes of the pane's assertions.
    enum : long { kAssertionFailed = 1037 };

    CLayerManagerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // Stops and deletes the thumbnail thread.
    ~CLayerManagerPane() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    // The list never keeps the keyboard: keys go to the front document.
    Boolean BecomeGopher(Boolean become) override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void SetupThemeState() override;
    void SelectRect(const Rect* cells, Boolean extend, Boolean redraw) override;
    void DeselectRect(const Rect* cells, Boolean redraw) override;
    void DeselectAll(Boolean redraw) override;
    void DrawCell(Point cell, const Rect* rect) override;
    // Selected rows are drawn in the hilite colour by DrawCell instead of being inverted.
    void Hilite(const Rect* cells, Boolean on) override;
    void HiliteCellRegion(RgnHandle cells, Boolean on) override;
    void HandleDrop(DragRef drag) override;
    long CountSelections() override;
    void AddSelectedItemsToDrag(CDragMgrSender* sender, short modifiers) override;
    void DropSelectedLayersToSelf() override;

    // The layer list of a document and its manager (neither owned), or (null, null) for none.
    virtual void SetArray(CArray* layers, CLayerManager* manager);
    using CArrayPane::SetArray;
    virtual void SetViewState(ViewState state);
    virtual void SetShowOption(ShowOption option);
    virtual void SetScrollOption(ScrollOption option);
    virtual void SetNullArray();
    virtual void AutoScrollToCell(Point cell);
    virtual void AutoScrollToCurrentLayer();
    virtual void RefreshLayerCell(CLayer* layer);
    // The row of the layer (column 0); row 0 when it is not listed.
    virtual Point GetLayerCell(CLayer* layer);
    // Whether the layer has a row: it is in the list shown, above the last row.
    Boolean IsListed(CLayer* layer) const;
    // Adds the cells of the selected layers to the table's selection.
    virtual void SetArraySelection();
    // -50 for a null layer.
    virtual void SelectAndHiliteLayer(CLayer* layer, Boolean select);
    // The part of the row under point; cell is the row's cell, both in frame coordinates.
    virtual short FindMousePart(Point point, Point cell);
    virtual void DrawThumbnail(CLayer* layer, Rect* cellRect);
    virtual void TestDragHilite(Point point, Boolean inside);
    virtual Boolean TestDragOutsideView(Point point);
    virtual void DropLayersOnThumbnail(DragRef drag, short modifiers);
    virtual void DoBackgroundSubtraction(short modifiers);
    virtual long CountLayersInDrag(DragRef drag);
    virtual void RemakeDragReceiver();
    virtual CLayer* SetLayerFromCell(Point cell);
    virtual CLayer* GetLayerFromCell(Point cell);
    virtual void DrawName(CLayer* layer);
    virtual void DrawType(CLayer* layer);
    virtual void DrawTime(CLayer* layer);
    virtual void DrawID(CLayer* layer);
    virtual void DrawIcons(CLayer* layer, Rect* cellRect);
    virtual void DrawOpacityText(CLayer* layer, Rect* cellRect, Boolean erase);
    virtual void DrawViewMarkers(Point cell, Rect* cellRect);
    virtual void DoCellMenuClick(Point cell, Point hitPt);
    virtual void DoColourMenuClick(Point cell, Point hitPt);
    virtual void ChangeSelectionIcon(CLayer* layer);
    virtual void DoSetName(CLayer* layer, LongRect& cellRect);
    virtual void HiliteThumbnail(Point cell, Boolean on);
    virtual void HiliteInsertBar(Point cell, Boolean on);
    virtual void DrawOpticalPath(Point cell, Rect* cellRect);
    virtual void DoTMMenuChoice(Point cell, LongRect& cellRect);
    // Marks, enables and disables the cell menu's items for the layer: its type, transparency, lock and time base.
    void MarkCellMenu(MenuHandle menu, CLayer* layer);
    virtual void RefreshViewMarkers();
    virtual void OpacityCallback(short value);

    // Broadcasts 'totX' and 'numX' with the counts of layers and of selected layers.
    void UpdateLayerCounts();

    CLayerManager* GetLayerManager() const { return itsLayerManager; }
    CLayer* GetCellLayer() const { return cellLayer; }
    void SetCellLayer(CLayer* layer) { cellLayer = layer; }
    CThumbUpdateThread* GetThumbnailThread() const { return itsThumbThread; }
    ViewState GetViewState() const { return viewState; }
    ShowOption GetShowOption() const { return showOption; }
    ScrollOption GetScrollOption() const { return scrollOption; }
    Boolean GetShowOpticalPath() const { return showOpticalPath; }
    void SetShowOpticalPath(Boolean show) { showOpticalPath = show; }
    Boolean GetUpdateThumbsInBackground() const { return updateThumbsInBackground; }
    void SetUpdateThumbsInBackground(Boolean update);
    // A row may have gone stale: the thumbnail thread runs its passes again.
    void WakeThumbnailThread();
    // While set the pane leaves the layers' selected flags alone and broadcasts no counts: the director sets
    // it while it selects many layers, and clears it before it broadcasts the counts once.
    Boolean GetBatchSelection() const { return selectionSyncGuard; }
    void SetBatchSelection(Boolean batch) { selectionSyncGuard = batch; }
    short GetDropTargetKind() const { return dropTargetKind; }
    Point GetLastFeedbackCell() const { return lastFeedbackCell; }
    const LongRect& GetMenuButtonRect() const { return menuButtonRect; }

    // Cell-relative places of the full rows.
    static const Rect kThumbnailRect;
    static const Rect kSwatchRect;

protected:
    // Gives every listed layer the selected flag of its row.
    void SyncLayersFromTable();
    // Clears the table's selection and selects the rows of the selected layers, touching no layer.
    void ResyncTableFromLayers();
    // The table's selection after a layer was inserted into or deleted from the list at index, which the rows
    // at and below it moved for; any other change selects the rows again from the layers.
    void FollowRowChange(long reason, long index, short rowsBefore);
    // The row of a layer whose selected flag changed takes its flag.
    void FollowLayerSelection(CLayer* layer);
    // Moves the selection of the rows from row down by rows (up when negative), within the table.
    void ShiftSelectedRows(short row, short rows);
    // As many rows as layers, up to the most rows; rows added take the selection of their layers.
    void FitRowsToLayers();
    // Selects the rows first to last - 1 whose layers are selected, touching no layer.
    void SelectRowsOfSelectedLayers(long first, long last);
    void SetRowLayout(ViewState state);
    void ForgetDyingList();
    // The frame rectangle of a cell's row.
    Rect CellRect(Point cell);
    void FrameThumbnail(Point cell, const RGBColor& colour);
    void ChangeLayerType(CLayer* layer, short type);
    void ToggleTransparency(CLayer* layer);

    CLayerManager* itsLayerManager;
    CLayer* cellLayer;
    CThumbUpdateThread* itsThumbThread;
    ViewState viewState;
    ShowOption showOption;
    ScrollOption scrollOption;
    short rowHeight;
    LongRect menuButtonRect;
    short dropTargetKind;
    Point lastFeedbackCell;
    Boolean showOpticalPath;
    Boolean updateThumbsInBackground;
    Boolean selectionSyncGuard;
};

// The opacity slider's action: the pane's OpacityCallback with value, when reference is the pane.
void OpacityProc(long value, long reference);
