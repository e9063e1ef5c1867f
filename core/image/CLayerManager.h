#pragma once

// The layers of one image document in one ordered list (index 0 is the top of the stack): where layers join
// and leave a document, which one is current, the sort order, the layers menu, the composing of the visible
// layers into the document's window, and moving and copying layers between documents. Every change code of
// the layers, the list and the layers' user data is forwarded to the document and the manager's dependents
// while broadcasting is on. Positions in the interface are 1-based.

#include "foundation/CBetterString.h"
#include "foundation/CBureaucrat.h"
#include "foundation/CPtrArray.h"
#include "image/CropParam.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Menus.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CKeptFileBlocks;
class CLayer;
class CImageView;

enum : long {
    kLayerAdded = 'Lay+',
    kLayerRemoved = 'Lay-',
    kLayersRemovingAll = 'Lay*',
    kLayersRemovedAll = 'LayZ',
    kLayerSelectedAsCurrent = 'LayS',
    kTimeBaseLayerChanged = 'LaTB',
    kLayersSorted = 'L<><',
    kLayerHiliteChanged = 'La01',
    kLayersAdded = 'La++'
};

enum : OSErr {
    kErrLayerMoveToSameDoc = 782,
    kErrLayerMoveNoDoc = 783,
    kErrNoLayer = 785,
    kErrLayerNotInDocument = 786,
    kErrMoveLockedLayer = 787
};

// The order of the list: as arranged (0, new layers at the bottom; 5, new layers at the top), by name (1),
// creation id (2), layer type (3) or time stamp (4).
typedef short SortOrder;
enum : SortOrder { kSortNone = 0, kSortByName = 1, kSortByID = 2, kSortByType = 3, kSortByTime = 4, kSortNewOnTop = 5 };

// The fitting choices the manager settles itself before a layer is fitted.
enum : CropParam { kCropAskOnce = 3, kCropDontFit = 6, kCropAskEach = 7 };

// How two frames compare: the same, the first inside the second, the second inside the first, or neither.
typedef short CompSize;
enum : CompSize { kSameSize = 0, kFitsInside = 1, kContains = 2, kSizesDiffer = 3 };

// Type criteria: bits 0-13 pick layer types (1, 2, 4-11, 14-17), the top bits add conditions.
enum : unsigned long {
    kCritUnlockedOnly = 1UL << 29,
    kCritLockedOnly = 1UL << 30,
    kCritSelectedOnly = 1UL << 31,
    kCritEverySelectedLayer = 0x80003FFF,
    kCritEveryLayerButVideo = 0x1FFFF7FF
};

// The layer properties and comparisons of the criteria search.
typedef short LMProperty;
typedef short LMQualifier;
enum : LMProperty {
    kPropName = 1,
    kPropType = 2,
    kPropRelativeTime = 3,
    kPropID = 4,
    kPropPosition = 5,
    kPropLocked = 6,
    kPropOpacity = 7,
    kPropNothing = 8,
    kPropAbsoluteTime = 9
};

typedef Boolean (*LayerTestFunc)(CLayer* layer, long data);
typedef void (*LayerVisitFunc)(CLayer* layer, long data);

class CLayerManager : public CBureaucrat {
public:
    CLayerManager(CBureaucrat* document, CImageView* panorama);
    ~CLayerManager() override;

    CImageView* GetPanorama() const { return itsPanorama; }
    // The list itself, which lists of layers show: it broadcasts its insertions, deletions and moves.
    CPtrArray<CLayer>* GetLayerList() const { return itsLayers; }
    // The 1-based position of the layer, 0 when it is not in the list.
    long GetLayerPosition(const CLayer* layer) const;
    SortOrder GetSortOrder() const { return sortOrder; }
    Boolean IsReverseSort() const { return reverseSort; }
    Boolean IsSortingDeferred() const { return sortingDeferred; }
    Boolean IsBroadcasting() const { return broadcasting; }
    // While off, changes to the layers are not told to dependants (a file reader adding many layers).
    void SetBroadcasting(Boolean on) { broadcasting = on; }
    Boolean IsLayersMenuStale() const { return layersMenuStale; }
    // The layers menu is built again before it is next shown.
    void SetLayersMenuStale() { layersMenuStale = true; }
    short GetMarkedMenuItem() const { return markedMenuItem; }
    CLayer* GetLastAddedLayer() const { return lastAddedLayer; }
    long GetNextLayerID() const { return nextLayerID; }
    void SetNextLayerID(long id) { nextLayerID = SInt32(id); }

    virtual CLayer* GetTopLayer();
    virtual CLayer* GetLastLayer() const;
    virtual CLayer* GetNextLayer(CLayer* layer) const;
    virtual CLayer* FindLayer(long id) const;
    virtual CLayer* FindLayerByName(ConstStr255Param name) const;
    virtual long CountLayers() const;
    virtual long CountLayers(unsigned long criteria) const;
    virtual long GetBytesUsed() const;
    virtual long CountSelections() const;
    // The layer's selected flag changed to selected: the count follows when the layer is in the list.
    void LayerSelectionChanged(const CLayer* layer, Boolean selected);
    virtual Boolean LayerMatches(CLayer* layer, unsigned long criteria) const;
    virtual void BuildLayersMenu(MenuRef menu, Boolean markCurrent);
    virtual void SelectLayerFromMenu(short item);
    virtual void ForEachLayerDo(LayerVisitFunc function, long data);
    virtual CLayer* FirstLayerSuccess(LayerTestFunc test, long data);
    virtual void ForEachSelectedLayerDo(LayerVisitFunc function, long data);
    virtual CLayer* FirstSelectedLayerSuccess(LayerTestFunc test, long data);
    virtual void SelectLayer(CLayer* layer);
    virtual void SelectLayerAndRefresh(CLayer* layer);
    virtual void MoveForward(CLayer* layer);
    virtual void SendBackward(CLayer* layer);
    virtual void AddLayer(CLayer* layer);
    virtual void DeleteLayer(CLayer* layer);
    virtual void RemoveLayer(CLayer* layer, Boolean prepareFirst);
    virtual void RemoveAll();
    virtual CLayer* AddNewLayer(short type, short depth, ConstStr255Param name, Boolean clear);
    virtual void NotifyLayersAdded();
    virtual void GetNextLayerName(CBetterString* name) const;
    virtual void RenderLayers(Rect* area, Boolean ignored);
    virtual CLayer* FindFirstOpaqueLayer();
    virtual long CountLayersToDraw();
    virtual void RefreshEnclosure();
    virtual void NotifyLayersModified(long code);
    virtual CLayer* GetNthLayer(long n) const;
    virtual CLayer* GetNthSortedLayer(long n) const;
    virtual CLayer* GetFirstLayer() const;
    virtual CLayer* GetBottomLayer() const;
    virtual CLayer* GetLayerAbove(CLayer* layer) const;
    virtual CLayer* GetLayerBelow(CLayer* layer) const;
    virtual CLayer* GetLayerAbove(CLayer* layer, unsigned long criteria) const;
    virtual CLayer* GetLayerBelow(CLayer* layer, unsigned long criteria) const;
    virtual void SetSorting(SortOrder order, Boolean sortNow, Boolean reverse);
    virtual void SortLayers();
    virtual void DeferSorting(Boolean defer);
    virtual void RenderToCurrentPort(Rect* source, Rect* destination);
    virtual short LMSortFunction(CLayer* a, CLayer* b) const;
    virtual void SetTimeBaseLayer(CLayer* layer);
    virtual CLayer* GetTimeBaseLayer() const;
    virtual void HiliteLayer(CLayer* layer);
    virtual void HiliteAllLayers();
    virtual void UnhiliteAllLayers();
    virtual void HiliteLayersMatching(unsigned long criteria);
    virtual void HiliteLayersMatching(LMProperty property, LMQualifier qualifier, void* params);
    virtual Boolean LayerMatches(CLayer* layer, LMProperty property, LMQualifier qualifier, void* params) const;
    virtual void HiliteLayersMatching(const CBetterString& name, LMQualifier qualifier, void* params);
    virtual Boolean LayerMatches(CLayer* layer, const CBetterString& name, LMQualifier qualifier, void* params) const;
    virtual void MoveSelectedLayersToDocument(
        CLayerManager* destination, CropParam crop, Boolean showProgress, Boolean copy);
    virtual void MoveLayerToDocument(CLayerManager* destination, CLayer* layer, CropParam crop);
    virtual void CopyLayerToDocument(CLayerManager* destination, CLayer* layer, CropParam crop);
    virtual CompSize CompareLMSizes(const CLayerManager* other) const;
    virtual CompSize CompareLayerSize(CLayer* layer, const CLayerManager* destination) const;
    virtual void LoadAllToBackingStore();
    // The blocks of the document's file that nothing installed reads: written back with the document.
    CKeptFileBlocks& KeptFileBlocks();
    virtual short FindLeastCommonDepth(unsigned long criteria);
    virtual void InsertIntoSortedList(CLayer* layer);
    virtual void BroadcastHiliteChange();
    // Runs a change of many layers' selected flags with the layer-by-layer notices held, and then tells the
    // listeners once (kLayerHiliteChanged), also when the change fails halfway.
    void ChangeSelection(const std::function<void()>& change);

    void BroadcastChange(long reason, void* info) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // The layers a composite draws, from the lowest to the current one.
    std::vector<CLayer*> LayersToDraw();
    // Whether those layers are laid on the current port in one pass, each row finished at once, so that
    // drawing them straight to a window shows no layer before the ones above it.
    Boolean CanCompositeLayers();

protected:
    // Checks shared by a move and a copy: a destination other than this manager, and a layer of this list.
    void CheckTransfer(const CLayerManager* destination, const CLayer* layer) const;
    // The fitting for one layer going to the destination: 6 when none is needed, else the caller's choice,
    // asking the user when the choice is 4 (remembered in *lastChoice).
    CropParam ChooseFitting(
        CLayerManager* destination, CLayer* layer, CropParam crop, Boolean copy, CropParam* lastChoice) const;
    void RedrawVisiblePortion();
    // The frame of the document's image, moved to the origin.
    void GetOriginFrame(Rect* frame) const;
    // The first layer of the list with the name, walking the list.
    CLayer* WalkToLayerNamed(ConstStr255Param name) const;
    void IndexLayerNames() const;
    // Keeps the count of selected layers with a change the list broadcast.
    void FollowListChange(long reason, const void* info);

    CPtrArray<CLayer>* itsLayers;
    CImageView* itsPanorama;
    CLayer* lastAddedLayer;
    CLayer* timeBaseLayer;
    CLayer* currentLayer;
    SInt32 nextLayerID;
    SortOrder sortOrder;
    SInt16 markedMenuItem;
    bool broadcasting;
    bool reverseSort;
    bool sortingDeferred;
    bool layersMenuStale;
    std::unique_ptr<CKeptFileBlocks> keptBlocks;
    // The layers of the list by their names as FindLayerByName compares them (a name that several layers share
    // maps to none), made when first asked for and dropped with every change to the list or to a name.
    mutable std::unordered_map<std::string, CLayer*> layersByName;
    mutable long layersNamed = -1; // the number of layers when the index was made; -1: no index
    // The selected layers of the list, kept as layers are selected, added and removed; -1 until counted again
    // after a change to the list it cannot follow.
    mutable long selectedLayers = -1;
    // The layer RemoveLayer is taking out of the list, while the list says so.
    CLayer* layerLeaving = nullptr;
};
