/*
 * Keeps a document's layers in one list, with position 1 at the top, together with the current
 * layer, the time base layer and the sort order. The manager depends on its own list, so an
 * insertion or removal comes back through ProviderChanged, which brings the cached selection
 * count, the name index and the current layer up to date and passes the notice on. Notices go out
 * through BroadcastChange, which QuietScope can silence for a stretch of work. Drawing starts at
 * the current layer and reaches down to the first opaque one. Moving or copying a layer to another
 * manager ends in that manager's AddLayer, which gives it a new ID and its place in the sort
 * order.
 */
#include "image/CLayerManager.h"

#include "controls/CProgress.h"
#include "controls/ProgressDialog.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CAddedLayers.h"
#include "image/CGWorld.h"
#include "image/CImageView.h"
#include "image/CKeptFileBlocks.h"
#include "image/CLayer.h"
#include "image/CLayerCompositor.h"
#include "image/CVideoLayer.h"
#include "image/CropParameters.h"
#include "toolbox/base/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const short kLayersArrayBlock = 1024;
const short kNewLayerNameList = 136;
const short kNewLayerNameItem = 49;
const char kNewLayerNameFallback[] = "Layer ";
// Every system this runs on is Mac OS X, which takes menus of up to 999 items.
const long kMaxLayersMenuItems = 999;
const short kMaxMarkedMenuItem = 256;
const CharParameter kCurrentLayerMark = CharParameter(0xA5);
const short kGreyTableSeed = 40;
const unsigned char kNoName[1] = { 0 };

// The bit a layer type has in type criteria, or -1 for the types that never match.
int TypeCriteriaBit(short type)
{
    // The types in use have gaps, and the bits close them: types 1 and 2 take bits 0 and 1.
    if (type == 1 || type == 2)
        return type - 1;
    // Type 3 has no bit, so from here the shift is two: type 4 takes bit 2 and type 11 takes bit
    // 9.
    if (type >= 4 && type <= 11)
        return type - 2;
    // Types 12 and 13 have none either: type 14 takes bit 10 and type 17 takes bit 13.
    if (type >= 14 && type <= 17)
        return type - 4;
    return -1;
}

// Gives exactly -1, 0 or 1, which SortLayers relies on when it tests for -1. It compares instead
// of subtracting, so a large difference between two times cannot overflow the short result.
template <class T> short Compare(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// The braces follow the field order of Rect, which is top, left, bottom, right: { 10, 20, 110, 220
// } becomes { 0, 0, 100, 200 }.
void MoveToOrigin(Rect* r)
{
    *r = { 0, 0, short(r->bottom - r->top), short(r->right - r->left) };
}

// How two frames at the origin compare.
CompSize CompareFrames(const Rect& a, const Rect& b)
{
    short aw = short(a.right - a.left), ah = short(a.bottom - a.top);
    short bw = short(b.right - b.left), bh = short(b.bottom - b.top);
    if (aw == bw && ah == bh)
        return kSameSize;
    // Equal frames must be ruled out first, since they would pass this test too. 100 by 50 against
    // 200 by 50 fits inside; 100 by 80 against 200 by 50 fails both this test and the next, so the
    // sizes differ.
    if (aw <= bw && ah <= bh)
        return kFitsInside;
    if (bw <= aw && bh <= ah)
        return kContains;
    return kSizesDiffer;
}

// Switches a manager's broadcasting off for a scope and back to what it was at the end, whatever way the
// scope is left.
class QuietScope {
public:
    // Saving the old value lets scopes nest: an inner one that finds the flag already off leaves
    // it off, and the outermost one turns it on again. The flag is held by reference and must
    // outlive the scope.
    explicit QuietScope(bool& flag)
        : itsFlag(flag)
        , saved(flag)
    {
        itsFlag = false;
    }
    ~QuietScope() { itsFlag = saved; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    bool& itsFlag;
    bool saved;
};

// Pairs the two SetCriticalOperation calls, so that the closing one is made even when the
// compositor or a layer's Render throws.
class CriticalScope {
public:
    CriticalScope() { SetCriticalOperation(true); }
    ~CriticalScope() { SetCriticalOperation(false); }
    CriticalScope(const CriticalScope&) = delete;
    CriticalScope& operator=(const CriticalScope&) = delete;
};

// Puts back the fore and back colours of the current port. The same port has to be current at both
// ends of the scope, as the port itself is not recorded.
class PortColoursScope {
public:
    PortColoursScope()
    {
        GetForeColor(&fore);
        GetBackColor(&back);
    }
    ~PortColoursScope()
    {
        RGBForeColor(&fore);
        RGBBackColor(&back);
    }
    PortColoursScope(const PortColoursScope&) = delete;
    PortColoursScope& operator=(const PortColoursScope&) = delete;

private:
    RGBColor fore;
    RGBColor back;
};

} // namespace

CLayerManager::CLayerManager(CBureaucrat* document, CImageView* panorama)
    : CBureaucrat(document)
    , itsLayers(nullptr)
    , itsPanorama(panorama)
    , lastAddedLayer(nullptr)
    , timeBaseLayer(nullptr)
    , currentLayer(nullptr)
    , nextLayerID(1)
    , sortOrder(kSortNone)
    , markedMenuItem(0)
    , broadcasting(true)
    , reverseSort(false)
    , sortingDeferred(false)
    , layersMenuStale(true)
{
    // The nothrow form gives null when memory runs out, and FailIfNull turns that into the
    // program's own kind of failure.
    itsLayers = new (std::nothrow) CPtrArray<CLayer>(kLayersArrayBlock);
    FailIfNull(itsLayers);
    // From here on the array's changes arrive in ProviderChanged. Without this the selection
    // count, the name index and the current layer would not follow the list.
    DependUpon(itsLayers);
}

CLayerManager::~CLayerManager()
{
    // Listeners hear nothing of the teardown, and the dependency is cancelled before the items go,
    // so that no deletion notice reaches ProviderChanged in a half-destroyed manager.
    broadcasting = false;
    CancelDependency(itsLayers);
    currentLayer = nullptr;
    timeBaseLayer = nullptr;
    itsLayers->DisposeItems();
    delete itsLayers;
}

// Counting and finding.

long CLayerManager::GetLayerPosition(const CLayer* layer) const
{
    // Positions count from 1, and callers read 0 as "not in this list". That rests on Offset
    // giving -1 for a layer it does not find.
    return layer ? itsLayers->Offset(layer) + 1 : 0;
}

long CLayerManager::CountLayers() const
{
    return itsLayers->GetNumItems();
}

long CLayerManager::CountLayers(unsigned long criteria) const
{
    long count = 0;
    for (long index = 1; index <= CountLayers(); ++index) {
        if (LayerMatches(itsLayers->NthItem(index), criteria))
            ++count;
    }
    return count;
}

long CLayerManager::CountSelections() const
{
    // A negative count means unknown. The list is then walked once and the result kept until
    // something sets it negative again.
    if (selectedLayers >= 0)
        return selectedLayers;
    long count = 0;
    for (long index = 1; index <= CountLayers(); ++index) {
        CLayer* layer = itsLayers->NthItem(index);
        if (layer && layer->IsSelected())
            ++count;
    }
    selectedLayers = count;
    return count;
}

// Keeps a known count in step without a new walk. While the count is unknown there is nothing to
// adjust, and the position lookup is skipped as well. A call has to stand for a real change: the
// same selection reported twice would be counted twice.
void CLayerManager::LayerSelectionChanged(const CLayer* layer, Boolean selected)
{
    if (selectedLayers >= 0 && GetLayerPosition(layer) > 0)
        selectedLayers += selected ? 1 : -1;
}

// Adjusts the selection count after the array has changed. A move leaves the count as it is; a
// change that cannot be followed makes it unknown, so that CountSelections walks the list when
// next asked.
void CLayerManager::FollowListChange(long reason, const void* info)
{
    if (selectedLayers < 0 || reason == kArrayItemMoved)
        return;
    // A missing index becomes 0, for which GetNthLayer gives null, so an insertion without an
    // index ends in the unknown count below.
    const long index = info ? *static_cast<const long*>(info) : 0;
    if (reason == kArrayItemInserted && GetNthLayer(index))
        selectedLayers += GetNthLayer(index)->IsSelected() ? 1 : 0;
    else if (reason == kArrayItemDeleted && layerLeaving)
        selectedLayers -= layerLeaving->IsSelected() ? 1 : 0;
    else
        selectedLayers = -1;
}

long CLayerManager::GetBytesUsed() const
{
    long bytes = 0;
    for (long index = 1; index <= CountLayers(); ++index)
        bytes += itsLayers->NthItem(index)->GetMemUsage();
    return bytes;
}

// The type must match first: criteria without a type bit match no layer, whatever other conditions
// they hold. The remaining conditions narrow the result, so asking for both locked and unlocked
// layers also matches nothing.
Boolean CLayerManager::LayerMatches(CLayer* layer, unsigned long criteria) const
{
    if (!layer)
        return false;
    int bit = TypeCriteriaBit(layer->GetLayerType());
    if (bit < 0 || (criteria & (1UL << bit)) == 0)
        return false;
    if ((criteria & kCritUnlockedOnly) && layer->IsLocked())
        return false;
    if ((criteria & kCritLockedOnly) && !layer->IsLocked())
        return false;
    if ((criteria & kCritSelectedOnly) && !layer->IsSelected())
        return false;
    return true;
}

CLayer* CLayerManager::FindLayer(long id) const
{
    for (long index = 1; index <= CountLayers(); ++index) {
        if (itsLayers->NthItem(index)->GetLayerID() == id)
            return itsLayers->NthItem(index);
    }
    return nullptr;
}

namespace {

// A name as FindLayerByName compares names: case folded, accents kept.
std::string FoldedName(ConstStr255Param name)
{
    Str255 folded;
    // The first byte of a Pascal string is its length, so a name of three letters takes four
    // bytes.
    std::memcpy(folded, name, size_t(name[0]) + 1);
    UpperString(folded, true);
    return std::string(reinterpret_cast<const char*>(folded + 1), folded[0]);
}

} // namespace

// Looks the name up in an index of folded names that is built on demand. The index gives a layer
// only when its name is unique; for a shared name the list is walked, so that the topmost layer of
// that name wins.
CLayer* CLayerManager::FindLayerByName(ConstStr255Param name) const
{
    if (!name)
        return nullptr;
    // layersNamed holds the number of layers the index was built for, or -1 when it is out of
    // date. Either a change in the count or the -1 set by ProviderChanged leads to a new index
    // here.
    if (layersNamed != CountLayers())
        IndexLayerNames();
    auto found = layersByName.find(FoldedName(name));
    if (found == layersByName.end())
        return nullptr;
    // A null entry stands for a name that several layers share. A single layer is still asked for
    // its present name before it is returned.
    if (CLayer* layer = found->second) {
        Str255 layerName;
        layer->GetLayerName(layerName);
        if (EqualString(name, layerName, false, true))
            return layer;
        // Changed behind the index's back: made again when next asked for.
        layersNamed = -1;
    }
    return WalkToLayerNamed(name);
}

void CLayerManager::IndexLayerNames() const
{
    layersByName.clear();
    layersByName.reserve(size_t(CountLayers()));
    for (long index = 1; index <= CountLayers(); ++index) {
        CLayer* layer = itsLayers->NthItem(index);
        Str255 layerName;
        layer->GetLayerName(layerName);
        // emplace does not replace an entry that exists. When "Sky" and "SKY" fold to the same
        // key, the second one turns the entry into null, which sends FindLayerByName to the walk.
        auto [entry, added] = layersByName.emplace(FoldedName(layerName), layer);
        if (!added)
            entry->second = nullptr;
    }
    layersNamed = CountLayers();
}

// Compares with case ignored and accents kept, the same rule as FoldedName, so that index and walk
// agree on what counts as the same name.
CLayer* CLayerManager::WalkToLayerNamed(ConstStr255Param name) const
{
    for (long index = 1; index <= CountLayers(); ++index) {
        Str255 layerName;
        itsLayers->NthItem(index)->GetLayerName(layerName);
        if (EqualString(name, layerName, false, true))
            return itsLayers->NthItem(index);
    }
    return nullptr;
}

void CLayerManager::ForEachLayerDo(LayerVisitFunc function, long data)
{
    itsLayers->DoForEach1(function, data);
}

CLayer* CLayerManager::FirstLayerSuccess(LayerTestFunc test, long data)
{
    return itsLayers->FindItem1(test, data);
}

void CLayerManager::ForEachSelectedLayerDo(LayerVisitFunc function, long data)
{
    // The function may remove the layer it is given: the walk then goes on with the layer that took its place.
    long index = 1;
    while (index <= CountLayers()) {
        CLayer* layer = itsLayers->NthItem(index);
        if (layer->IsSelected())
            function(layer, data);
        // With A, B and C in the list and A removed by the function, the position is 0, index
        // stays 1 and B comes next. If A is still in place, index becomes 2.
        long now = GetLayerPosition(layer);
        if (now > 0)
            index = now + 1;
    }
}

CLayer* CLayerManager::FirstSelectedLayerSuccess(LayerTestFunc test, long data)
{
    for (long index = 1; index <= CountLayers(); ++index) {
        CLayer* layer = itsLayers->NthItem(index);
        if (layer->IsSelected() && test(layer, data))
            return layer;
    }
    return nullptr;
}

// Order and navigation.

CLayer* CLayerManager::GetTopLayer()
{
    // The top for drawing is the current layer, not position 1: layers above the current one are
    // not drawn. An empty list has no current layer, so a leftover pointer is dropped here.
    if (CountLayers() == 0)
        currentLayer = nullptr;
    return currentLayer;
}

CLayer* CLayerManager::GetNthLayer(long n) const
{
    // Null for a position outside the list lets the callers step past either end, or ask an empty
    // list for its bottom layer, without a test of their own.
    if (n < 1 || n > CountLayers())
        return nullptr;
    return itsLayers->NthItem(n);
}

CLayer* CLayerManager::GetNthSortedLayer(long n) const
{
    // The list is kept in its sort order, so the n-th sorted layer is the n-th layer.
    return GetNthLayer(n);
}

CLayer* CLayerManager::GetFirstLayer() const
{
    return GetNthLayer(1);
}

CLayer* CLayerManager::GetBottomLayer() const
{
    return GetNthLayer(CountLayers());
}

CLayer* CLayerManager::GetLastLayer() const
{
    return GetBottomLayer();
}

CLayer* CLayerManager::GetLayerAbove(CLayer* layer) const
{
    // Null stands for a place below the whole list, so a search upwards can start with it and
    // meets the bottom layer first.
    if (!layer)
        return GetBottomLayer();
    long position = GetLayerPosition(layer);
    return position > 1 ? GetNthLayer(position - 1) : nullptr;
}

CLayer* CLayerManager::GetLayerBelow(CLayer* layer) const
{
    if (!layer)
        return GetFirstLayer();
    long position = GetLayerPosition(layer);
    // A layer that is not in the list has position 0, and without this test it would be answered
    // with layer 1.
    return position > 0 ? GetNthLayer(position + 1) : nullptr;
}

// Differs from GetLayerBelow in its answer to null: a walk that has run off the end stays at null
// and does not start again at the top.
CLayer* CLayerManager::GetNextLayer(CLayer* layer) const
{
    return layer ? GetLayerBelow(layer) : nullptr;
}

CLayer* CLayerManager::GetLayerAbove(CLayer* layer, unsigned long criteria) const
{
    // With a null layer the whole list is searched from the bottom up. The loop steps on from a
    // layer it has found, never from null, so it ends at the top instead of going round.
    CLayer* above = GetLayerAbove(layer);
    while (above && !LayerMatches(above, criteria))
        above = GetLayerAbove(above);
    return above;
}

CLayer* CLayerManager::GetLayerBelow(CLayer* layer, unsigned long criteria) const
{
    CLayer* below = GetLayerBelow(layer);
    while (below && !LayerMatches(below, criteria))
        below = GetLayerBelow(below);
    return below;
}

void CLayerManager::MoveForward(CLayer* layer)
{
    if (GetLayerPosition(layer) == 0)
        return;
    itsLayers->MoveUp(layer);
    layersMenuStale = true;
}

void CLayerManager::SendBackward(CLayer* layer)
{
    if (GetLayerPosition(layer) == 0)
        return;
    itsLayers->MoveDown(layer);
    layersMenuStale = true;
    BroadcastChange(kLayerSelectedAsCurrent, currentLayer);
}

// Membership.

void CLayerManager::AddLayer(CLayer* layer)
{
    if (!itsLayers || !layer)
        return;
    // The supervisor, the panorama and the ID are set before the insertion, because a list sorted
    // by ID compares the new layer's ID to find its place. A layer that comes from another
    // document gets a new ID here as well.
    layer->IBureaucrat(this);
    layer->SetPanorama(itsPanorama);
    layer->SetLayerID(nextLayerID++);
    lastAddedLayer = layer;
    InsertIntoSortedList(layer);
    BroadcastChange(kLayerAdded, layer);
    // The first layer in an empty list becomes the current one, since without a current layer
    // nothing is drawn.
    if (CountLayers() == 1) {
        SelectLayer(layer);
        RefreshEnclosure();
    }
    SetChanged(true);
}

CLayer* CLayerManager::AddNewLayer(short type, short depth, ConstStr255Param name, Boolean clear)
{
    CLayer* layer = nullptr;
    {
        // Covers making, clearing and naming the layer, while it is not yet in the list. The scope
        // ends before AddLayer, so listeners do hear of the addition.
        QuietScope quiet(broadcasting);
        try {
            if (type == kVideoLayer) {
                layer = new CVideoLayer(this);
                Rect thumbnail = { 0, 0, 32, 32 };
                layer->MakeThumbnail(&thumbnail);
            } else {
                layer = new CLayer(this, type, depth);
                if (clear)
                    layer->ClearLayer();
            }
            if (name && name[0] > 0) {
                layer->SetLayerName(name);
            } else {
                CBetterString next;
                GetNextLayerName(&next);
                layer->SetLayerName(next);
            }
        } catch (...) {
            // If the constructor itself threw, layer is still null and the delete does nothing.
            delete layer;
            throw;
        }
    }
    // A listener that fails over the new layer leaves the document without it, as it was.
    CAddedLayers added(*this);
    added.Add(layer);
    AddLayer(layer);
    BroadcastChange(kLayerAdded, layer);
    added.Keep();
    return layer;
}

void CLayerManager::GetNextLayerName(CBetterString* name) const
{
    try {
        *name = CBetterString(kNewLayerNameList, kNewLayerNameItem);
    } catch (const CException&) {
        *name = "";
    }
    // A string list that fails and one that gives an empty string both end in the built-in text.
    // The number added is the ID that the next AddLayer will hand out, read without using it up:
    // with nextLayerID at 7 the fallback gives "Layer 7".
    if (name->length() == 0)
        *name = kNewLayerNameFallback;
    *name += long(nextLayerID);
}

// Takes the layer out of the list without deleting it, so afterwards the caller owns it. A layer
// that is not in the list is left alone.
void CLayerManager::RemoveLayer(CLayer* layer, Boolean prepareFirst)
{
    long position = GetLayerPosition(layer);
    if (position == 0)
        return;
    // Noted, like the position, before the removal: the deletion notice changes currentLayer, and
    // the position can no longer be looked up afterwards.
    bool wasCurrent = layer == currentLayer;
    // Loads a deferred image from this document's file while the layer still belongs to it.
    if (prepareFirst && layer->PrepareToDrawToImage())
        layer->FinishDrawing();
    // The array's deletion notice already makes the layer above current (ProviderChanged).
    {
        // Lets FollowListChange see whether the departing layer was selected. The guard clears it
        // even if a listener throws during the removal.
        layerLeaving = layer;
        ScopeGuard left([this] { layerLeaving = nullptr; });
        itsLayers->Remove(layer);
    }
    if (layer == timeBaseLayer)
        SetTimeBaseLayer(nullptr);
    if (layer == lastAddedLayer)
        lastAddedLayer = nullptr;
    // Sent while the layer still has this manager as its supervisor; the tie is cut on the next
    // line.
    BroadcastChange(kLayerRemoved, layer);
    layer->IBureaucrat(nullptr);
    if (wasCurrent) {
        // The removed layer was the top of the list: its successor becomes current through a selection that
        // everyone hears of.
        if (position == 1)
            currentLayer = nullptr;
        // With position 3 the deletion notice has already made layer 2 current, and SelectLayer
        // returns at once. With position 1 this passes null, which SelectLayer takes as the first
        // layer; currentLayer was cleared above because SelectLayer would otherwise find that
        // layer already current and tell no one.
        SelectLayer(GetNthLayer(position - 1));
    }
    layersMenuStale = true;
    SetChanged(true);
}

// Skips loading the image, which is about to be thrown away. A layer that is not in the list is
// deleted all the same.
void CLayerManager::DeleteLayer(CLayer* layer)
{
    RemoveLayer(layer, false);
    delete layer;
}

void CLayerManager::RemoveAll()
{
    // Sent while the layers still exist; the second notice comes when the list is empty and the
    // pointers into it are cleared. nextLayerID runs on, so layers added later do not take up the
    // old IDs.
    BroadcastChange(kLayersRemovingAll, nullptr);
    itsLayers->DisposeItems();
    currentLayer = nullptr;
    timeBaseLayer = nullptr;
    lastAddedLayer = nullptr;
    layersMenuStale = true;
    BroadcastChange(kLayersRemovedAll, nullptr);
}

void CLayerManager::NotifyLayersAdded()
{
    BroadcastChange(kLayersAdded, nullptr);
    BroadcastChange(kLayerImageLoaded, nullptr);
}

void CLayerManager::NotifyLayersModified(long code)
{
    BroadcastChange(code, nullptr);
}

// Current layer and selection.

void CLayerManager::SelectLayer(CLayer* layer)
{
    // Null asks for the first layer. In an empty list that is null again, and the test below
    // returns without a notice.
    if (!layer)
        layer = GetFirstLayer();
    if (layer == currentLayer || GetLayerPosition(layer) == 0)
        return;
    currentLayer = layer;
    BroadcastChange(kLayerSelectedAsCurrent, layer);
}

void CLayerManager::SelectLayerAndRefresh(CLayer* layer)
{
    if (layer == currentLayer)
        return;
    SelectLayer(layer);
    RedrawVisiblePortion();
}

void CLayerManager::SelectLayerFromMenu(short item)
{
    // BuildLayersMenu appends the layers in list order, so an item number is also a layer
    // position.
    if (item >= 1 && item <= CountLayers())
        SelectLayerAndRefresh(GetNthLayer(item));
}

void CLayerManager::HiliteLayer(CLayer* layer)
{
    if (layer)
        layer->Select();
}

void CLayerManager::HiliteAllLayers()
{
    for (long index = 1; index <= CountLayers(); ++index)
        HiliteLayer(itsLayers->NthItem(index));
}

void CLayerManager::UnhiliteAllLayers()
{
    for (long index = 1; index <= CountLayers(); ++index)
        itsLayers->NthItem(index)->Deselect();
}

// Adds to the selection: layers that do not match keep the state they have.
void CLayerManager::HiliteLayersMatching(unsigned long criteria)
{
    for (long index = 1; index <= CountLayers(); ++index) {
        if (LayerMatches(itsLayers->NthItem(index), criteria))
            HiliteLayer(itsLayers->NthItem(index));
    }
}

void CLayerManager::BroadcastHiliteChange()
{
    BroadcastChange(kLayerHiliteChanged, nullptr);
}

void CLayerManager::ChangeSelection(const std::function<void()>& change)
{
    // The selected layers are counted again once when next asked, instead of each layer's place in the list being
    // looked up as its selection changes.
    selectedLayers = -1;
    // Declared before the quiet scope so that it runs after it: locals are destroyed in reverse
    // order, so broadcasting is back when the single notice goes out. In the other order the
    // notice would be swallowed. It is sent even when change throws.
    ScopeGuard tell([this] { BroadcastHiliteChange(); });
    QuietScope quiet(broadcasting);
    change();
}

// Time base.

void CLayerManager::SetTimeBaseLayer(CLayer* layer)
{
    if (layer == timeBaseLayer)
        return;
    timeBaseLayer = layer;
    BroadcastChange(kTimeBaseLayerChanged, layer);
}

CLayer* CLayerManager::GetTimeBaseLayer() const
{
    // Without a chosen time base the topmost layer that meets the criteria stands in, or null when
    // there is none.
    return timeBaseLayer ? timeBaseLayer : GetLayerBelow(nullptr, kCritEveryLayerButVideo);
}

// Sorting.

short CLayerManager::LMSortFunction(CLayer* a, CLayer* b) const
{
    // Negative means that a goes above b. A sort order without a case below leaves 0, which makes
    // all layers equal, and reversing keeps it 0; InsertIntoSortedList builds on that for
    // kSortNewOnTop.
    short result = 0;
    switch (sortOrder) {
    case kSortByName: {
        Str255 nameA, nameB;
        a->GetLayerName(nameA);
        b->GetLayerName(nameB);
        result = Compare<short>(CompareString(nameA, nameB, nullptr), 0);
        break;
    }
    case kSortByID:
        result = Compare(a->GetLayerID(), b->GetLayerID());
        break;
    case kSortByType:
        result = Compare(a->GetLayerType(), b->GetLayerType());
        break;
    case kSortByTime: {
        SInt64 timeA, timeB;
        a->GetTimeStamp()->GetMicroseconds(&timeA);
        b->GetTimeStamp()->GetMicroseconds(&timeB);
        result = Compare(timeA, timeB);
        break;
    }
    default:
        break;
    }
    return reverseSort ? short(-result) : result;
}

void CLayerManager::SortLayers()
{
    // kSortNewOnTop is kept up by the insertion alone. There is nothing to compare by, so a later
    // sort leaves the order as it is.
    if (sortOrder == kSortNone || sortOrder == kSortNewOnTop)
        return;
    long count = CountLayers();
    std::vector<CLayer*> layers;
    layers.reserve(size_t(count));
    for (long index = 1; index <= count; ++index)
        layers.push_back(itsLayers->NthItem(index));
    // The comparison must be strict, true just for "before". Layers that compare equal keep their
    // present order, in a reversed sort too.
    std::stable_sort(layers.begin(), layers.end(), [this](CLayer* a, CLayer* b) { return LMSortFunction(a, b) == -1; });
    // Stored back in place: the order changes, the membership does not, so the array says nothing.
    for (long index = 1; index <= count; ++index)
        itsLayers->Store(layers[size_t(index - 1)], index);
    layersMenuStale = true;
    BroadcastChange(kLayersSorted, nullptr);
    RefreshEnclosure();
}

void CLayerManager::SetSorting(SortOrder order, Boolean sortNow, Boolean reverse)
{
    // Boolean is a number, so it is brought to true or false before it is compared with a bool.
    if (order == sortOrder && (reverse != 0) == reverseSort)
        return;
    sortOrder = order;
    reverseSort = reverse != 0;
    if (sortNow)
        SortLayers();
}

void CLayerManager::DeferSorting(Boolean defer)
{
    if ((defer != 0) == sortingDeferred)
        return;
    // While this is set, new layers go to the list through Add without a search for their place;
    // the one sort at the end puts them in order. The flag does not count: a single call with
    // false ends the deferral however many asked for it.
    sortingDeferred = defer != 0;
    if (!sortingDeferred)
        SortLayers();
}

void CLayerManager::InsertIntoSortedList(CLayer* layer)
{
    // Turning away a layer that is already there keeps each layer in the list once.
    if (!layer || GetLayerPosition(layer) > 0)
        return;
    if (sortingDeferred || sortOrder == kSortNone) {
        itsLayers->Add(layer);
    } else {
        // The first position whose layer does not sort before the new one: before any equal layers.
        long low = 1, high = CountLayers() + 1;
        // The search holds only while the list is in its sort order. With IDs 1, 3 and 5 and a new
        // 4, middle is 2 and low becomes 3, then middle is 3 and high becomes 3, so the layer goes
        // in at 3. Under kSortNewOnTop every comparison gives 0, high falls to 1 and the new layer
        // lands on top.
        while (low < high) {
            long middle = low + (high - low) / 2;
            if (LMSortFunction(layer, itsLayers->NthItem(middle)) <= 0)
                high = middle;
            else
                low = middle + 1;
        }
        itsLayers->InsertAtIndex(layer, low);
    }
    layersMenuStale = true;
}

// Drawing.

CLayer* CLayerManager::FindFirstOpaqueLayer()
{
    long top = GetLayerPosition(GetTopLayer());
    if (top == 0)
        return nullptr;
    for (long index = top; index <= CountLayers(); ++index) {
        if (itsLayers->NthItem(index)->IsOpaque())
            return itsLayers->NthItem(index);
    }
    // Nothing from the current layer down is opaque, so everything to the bottom has to be drawn.
    return GetBottomLayer();
}

long CLayerManager::CountLayersToDraw()
{
    long top = GetLayerPosition(GetTopLayer());
    if (top == 0)
        return 0;
    // With the current layer at 2 and the first opaque one at 5, four layers are drawn.
    return GetLayerPosition(FindFirstOpaqueLayer()) - top + 1;
}

std::vector<CLayer*> CLayerManager::LayersToDraw()
{
    std::vector<CLayer*> layers;
    long count = CountLayersToDraw();
    long top = GetLayerPosition(currentLayer);
    // Runs from the back to the front, the order for painting: in that example 5, 4, 3, 2. The
    // front of the vector is therefore the lowest layer.
    for (long index = top + count - 1; count > 0 && index >= top; --index)
        layers.push_back(GetNthLayer(index));
    return layers;
}

Boolean CLayerManager::CanCompositeLayers()
{
    return CLayerCompositor::CanComposite(LayersToDraw());
}

void CLayerManager::RenderToCurrentPort(Rect* source, Rect* destination)
{
    std::vector<CLayer*> layers = LayersToDraw();
    if (layers.empty())
        return;
    // When even the lowest layer lets something through, the area is first erased to the port's
    // back colour, which RenderLayers has set to white.
    if (!layers.front()->IsOpaque())
        EraseRect(destination);
    CriticalScope critical;
    // True means the compositor has drawn the whole stack. Otherwise the layers are drawn one over
    // the other below.
    if (CLayerCompositor::Composite(layers, *source, *destination))
        return;
    for (CLayer* layer : layers) {
        // Render takes its rectangles by non-const pointer, so each layer gets fresh copies and
        // cannot shift the area for those above it.
        Rect from = *source, to = *destination;
        layer->Render(&from, &to);
    }
}

void CLayerManager::RenderLayers(Rect* area, Boolean)
{
    if (!area || area->right <= area->left || area->bottom <= area->top || CountLayers() == 0 || !GetTopLayer()
        || !itsPanorama)
        return;
    Rect image = *area;
    itsPanorama->MapRectToImage(&image);
    // The destination is mapped back from the image rectangle instead of being taken from area, so
    // that source and destination stay a matching pair even where the first mapping rounds.
    Rect window = image;
    itsPanorama->MapRectFromImage(&window);
    PortColoursScope colours;
    // QuickDraw tints copied pixels with the port's fore and back colours; black on white leaves
    // them as they are.
    ForeColor(blackColor);
    BackColor(whiteColor);
    RenderToCurrentPort(&image, &window);
}

void CLayerManager::RefreshEnclosure()
{
    if (itsPanorama)
        itsPanorama->Refresh();
}

void CLayerManager::RedrawVisiblePortion()
{
    if (itsPanorama)
        itsPanorama->RedrawVisiblePortion();
}

// The layers menu.

void CLayerManager::BuildLayersMenu(MenuRef menu, Boolean markCurrent)
{
    // While the items are still right, just the mark is moved. This counts on being given the same
    // menu as the last time, since markedMenuItem refers to an item in it.
    if (!layersMenuStale) {
        long position = GetLayerPosition(GetTopLayer());
        if (position == markedMenuItem)
            return;
        if (markedMenuItem > 0)
            CheckMenuItem(menu, markedMenuItem, false);
        markedMenuItem = 0;
        if (position > 0 && position < kMaxMarkedMenuItem) {
            SetItemMark(menu, short(position), kCurrentLayerMark);
            markedMenuItem = short(position);
        }
        return;
    }
    OSStatus error = noErr;
    if (UInt16 items = CountMenuItems(menu); items > 0) {
        error = DeleteMenuItems(menu, 1, items);
        if (error != noErr)
            Failure(error, 0);
    }
    // The marked item went with the others, so there is no mark left to remove.
    markedMenuItem = 0;
    long items = std::min(CountLayers(), kMaxLayersMenuItems);
    for (long index = 1; index <= items; ++index) {
        CLayer* aLayer = GetNthLayer(index);
        QX_ASSERT(aLayer);
        Str255 name;
        aLayer->GetLayerName(name);
        // AppendMenuItemText takes the name literally. AppendMenu would read some characters in it
        // as menu commands.
        error = AppendMenuItemText(menu, name);
        if (error != noErr)
            Failure(error, 0);
    }
    long position = GetLayerPosition(GetTopLayer());
    if (markCurrent && position > 0 && position <= items) {
        SetItemMark(menu, short(position), kCurrentLayerMark);
        markedMenuItem = short(position);
    }
    // Cleared last, so that a failure part of the way through leaves the menu marked as stale and
    // the next call builds it again.
    layersMenuStale = false;
}

// Change codes.

void CLayerManager::BroadcastChange(long reason, void* info)
{
    // A notice held back here is dropped, not kept for later. Code that works quietly must send a
    // notice of its own or redraw when it is done, as ChangeSelection does.
    if (broadcasting)
        CBureaucrat::BroadcastChange(reason, info);
}

void CLayerManager::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The count and the name index are brought up to date before the notice is passed on, so that
    // listeners who ask for them get answers that fit the changed list.
    if (provider == itsLayers)
        FollowListChange(reason, info);
    if (provider == itsLayers || reason == kLayerNameChanged)
        layersNamed = -1;
    BroadcastChange(reason, info);
    if (provider == itsLayers) {
        if (reason == kArrayItemDeleted && currentLayer && GetLayerPosition(currentLayer) == 0) {
            // With position 3 removed, layer 2 becomes current. With position 1 removed, or no
            // position given, GetNthLayer(0) gives null and the new first layer is taken. No
            // selection notice goes out from here; RemoveLayer sees to that.
            long removed = info ? *static_cast<long*>(info) : 1;
            CLayer* above = GetNthLayer(removed - 1);
            currentLayer = above ? above : GetFirstLayer();
        }
        // Layers below show through a current layer that is not opaque, so a change in the list
        // can change the picture. An opaque one hides them.
        if ((reason == kArrayItemInserted || reason == kArrayItemDeleted || reason == kArrayItemMoved) && currentLayer
            && !currentLayer->IsOpaque())
            RefreshEnclosure();
    } else if (reason == kLayerNameChanged) {
        layersMenuStale = true;
        auto* layer = static_cast<CLayer*>(info);
        if (sortOrder == kSortByName && !sortingDeferred && GetLayerPosition(layer) > 0) {
            // Taken out and put back in its new place; it stays the current layer when it was.
            CLayer* current = currentLayer;
            // The removal calls this method again through the array's notice, and that inner call
            // gives the current place to another layer, which is why it was saved above.
            itsLayers->Remove(layer);
            InsertIntoSortedList(layer);
            currentLayer = current;
        }
    }
}

// Between documents.

void CLayerManager::GetOriginFrame(Rect* frame) const
{
    *frame = { 0, 0, 0, 0 };
    // Without a panorama the frame stays empty, 0 by 0.
    if (itsPanorama)
        itsPanorama->GetImageSrcFrame(frame);
    MoveToOrigin(frame);
}

// The result is told from this manager's side: kFitsInside means that its frame fits into the
// other's.
CompSize CLayerManager::CompareLMSizes(const CLayerManager* other) const
{
    if (!other)
        return kSizesDiffer;
    if (other == this)
        return kSameSize;
    Rect mine, theirs;
    GetOriginFrame(&mine);
    other->GetOriginFrame(&theirs);
    return CompareFrames(mine, theirs);
}

CompSize CLayerManager::CompareLayerSize(CLayer* layer, const CLayerManager* destination) const
{
    FailIfNull(layer);
    if (!destination)
        return kSizesDiffer;
    // An image that cannot be had has no size to compare: that counts as having no image.
    if (!layer->PrepareToDrawFromImage())
        Failure(memFullErr, 0);
    Rect size = { 0, 0, 0, 0 };
    bool hasImage = layer->GetImage() != nullptr;
    if (hasImage)
        layer->GetImage()->GetSize(&size);
    // The pass is closed before the missing image is reported, so that the failure does not leave
    // it open. The size has been copied out by then.
    layer->FinishDrawing();
    if (!hasImage)
        Failure(memFullErr, 0);
    MoveToOrigin(&size);
    Rect frame;
    destination->GetOriginFrame(&frame);
    return CompareFrames(size, frame);
}

// The tests run from the destination to the layer, and each Failure leaves the method by throwing,
// so the code after it can count on what was tested.
void CLayerManager::CheckTransfer(const CLayerManager* destination, const CLayer* layer) const
{
    if (!destination)
        Failure(kErrLayerMoveNoDoc, 0);
    if (destination == this)
        Failure(kErrLayerMoveToSameDoc, 0);
    if (!layer)
        Failure(kErrNoLayer, 0);
    if (GetLayerPosition(layer) == 0)
        Failure(kErrLayerNotInDocument, 0);
}

// Settles how a layer is fitted into the destination. lastChoice belongs to the caller: it gives
// the dialog its starting value and takes the fitting that is used.
CropParam CLayerManager::ChooseFitting(
    CLayerManager* destination, CLayer* layer, CropParam crop, Boolean copy, CropParam* lastChoice) const
{
    // Answered before the sizes are compared, which spares loading the layer's image.
    if (crop == kCropDontFit)
        return kCropDontFit;
    CompSize size = CompareLayerSize(layer, destination);
    if (size == kSameSize)
        return kCropDontFit;
    if (crop == kCropAsk) {
        Str255 name;
        layer->GetLayerName(name);
        // The dialog works on a copy, so a user who cancels leaves the remembered choice as it
        // was.
        CropParam choice = *lastChoice;
        if (!GetCropParametersFromUser(true, copy, size, name, &choice, nullptr))
            Failure(kSilentFailure, 0);
        crop = choice;
    }
    *lastChoice = crop;
    return crop;
}

void CLayerManager::MoveLayerToDocument(CLayerManager* destination, CLayer* layer, CropParam crop)
{
    // Shared by all managers and kept until the program ends; copies and bulk runs remember their
    // choices separately.
    static CropParam sMoveChoice = kCropScale;
    CheckTransfer(destination, layer);
    // Moving would take the layer out of this document, so a locked one is refused.
    // CopyLayerToDocument has no such test.
    if (layer->IsLocked())
        Failure(kErrMoveLockedLayer, 0);
    CropParam fitting = ChooseFitting(destination, layer, crop, false, &sMoveChoice);
    if (fitting != kCropDontFit) {
        // Fitted while it still belongs here, so that a failed fitting leaves it where it was. The image is
        // loaded first from this document's file.
        if (layer->PrepareToDrawToImage())
            layer->FinishDrawing();
        Rect frame;
        destination->GetOriginFrame(&frame);
        layer->CropLayer(fitting, &frame);
    }
    RemoveLayer(layer, true);
    try {
        destination->AddLayer(layer);
    } catch (...) {
        // The layer may already be in the destination's list when the failure comes, for example
        // from a listener. It then stays there; putting it back here too would leave it in two
        // lists. Otherwise it returns to this document, with a new ID.
        if (destination->GetLayerPosition(layer) == 0)
            AddLayer(layer);
        throw;
    }
}

void CLayerManager::CopyLayerToDocument(CLayerManager* destination, CLayer* layer, CropParam crop)
{
    static CropParam sCopyChoice = kCropScale;
    CheckTransfer(destination, layer);
    CropParam fitting = ChooseFitting(destination, layer, crop, true, &sCopyChoice);
    // ChooseFitting answers kCropDontFit for equal sizes even when a fitting was asked for. The
    // copy is then made with the last fitting used.
    if (fitting == kCropDontFit && crop != kCropDontFit)
        fitting = sCopyChoice;
    // Owned here until the destination has taken it in, so a failure while the time stamp or user
    // data is copied deletes the unfinished layer.
    std::unique_ptr<CLayer> copy(new CLayer(destination, layer, fitting));
    *copy->GetTimeStamp() = *layer->GetTimeStamp();
    if (CVariableList* data = layer->GetUserData()) {
        for (long index = 1; index <= data->GetNumItems(); ++index)
            copy->AttachUserData(data->NthItem(index)->CloneVariable());
    }
    destination->AddLayer(copy.get());
    copy.release();
}

namespace {

enum : short {
    kTransferStrings = 149, // 1 and 2 the progress titles, 3 and 4 the message before a layer's name (move, copy)
    kTransferProgressDelay = 120
};

// Counts one layer of a bulk transfer and names it in the dialog; a stop by the user ends the transfer silently.
void ReportTransferStep(CProgress& progress, long step, CLayer* layer, bool copy)
{
    if (!progress.Update(step))
        Failure(kSilentFailure, 0);
    Str255 prefix;
    GetIndString(prefix, kTransferStrings, short(copy ? 4 : 3));
    CBetterString message(prefix);
    CBetterString name;
    layer->GetLayerName(name);
    message += name;
    message += char(0xD3); // the closing quotation mark
    progress.SetMessage(message);
}

} // namespace

void CLayerManager::MoveSelectedLayersToDocument(
    CLayerManager* destination, CropParam crop, Boolean showProgress, Boolean copy)
{
    static CropParam sRunChoice = kCropScale;
    if (!destination)
        Failure(kErrLayerMoveNoDoc, 0);
    if (destination == this)
        Failure(kErrLayerMoveToSameDoc, 0);
    CropParam fitting = crop;
    // Asking for each layer is left to ChooseFitting, which puts the question for a layer whose
    // size differs. Asking once compares the two documents' frames and settles the answer for the
    // whole run, so the dialog gets no layer name.
    if (crop == kCropAskEach) {
        fitting = kCropAsk;
    } else if (crop == kCropAskOnce) {
        CompSize size = CompareLMSizes(destination);
        if (size != kSameSize) {
            CropParam choice = sRunChoice;
            if (!GetCropParametersFromUser(false, copy, size, kNoName, &choice, nullptr))
                Failure(kSilentFailure, 0);
            fitting = choice;
        }
    }
    sRunChoice = fitting;

    // Collected beforehand, because a move takes layers out of the list and would upset a walk
    // over it.
    std::vector<CLayer*> selected;
    for (long index = 1; index <= CountLayers(); ++index) {
        if (itsLayers->NthItem(index)->IsSelected())
            selected.push_back(itsLayers->NthItem(index));
    }
    std::unique_ptr<CProgress> progress;
    if (showProgress) {
        progress = std::make_unique<CProgress>(
            CountSelections(), kTransferStrings, short(copy ? 2 : 1), kProgressStopButton, kTransferProgressDelay);
    }
    long step = 0;
    try {
        // Both managers stay silent for the whole run. The scopes end with the try block, so the
        // notice from the closing sort is heard again.
        QuietScope quietHere(broadcasting);
        QuietScope quietThere(destination->broadcasting);
        // Layers are added at the end of the destination's list and sorted once after the run,
        // instead of being placed one by one.
        destination->DeferSorting(true);
        for (CLayer* layer : selected) {
            // The step is counted before the lock is looked at, so locked layers that a move
            // passes over still count towards the total, which CountSelections gave with them
            // included.
            if (progress)
                ReportTransferStep(*progress, ++step, layer, copy);
            // A move passes over locked layers, since MoveLayerToDocument would fail on the first
            // one and end the run.
            if (copy)
                CopyLayerToDocument(destination, layer, fitting);
            else if (!layer->IsLocked())
                MoveLayerToDocument(destination, layer, fitting);
        }
    } catch (...) {
        // Cleared directly and not through DeferSorting, so that no sort and no notice runs while
        // the failure is on its way out. Layers already transferred stay in the destination.
        destination->sortingDeferred = false;
        throw;
    }
    destination->DeferSorting(false);
    RedrawVisiblePortion();
    destination->RedrawVisiblePortion();
}

// Depth and loading.

short CLayerManager::FindLeastCommonDepth(unsigned long criteria)
{
    // Grey results are given as 128 plus the depth, so 8 bits is 136. The result starts at 1,
    // rises through the grey values and jumps to 32 as soon as a layer does not fit in grey. If no
    // layer matches it stays 1.
    const short kGrey8 = 128 + 8;
    short result = 1;
    for (long index = 1; index <= CountLayers(); ++index) {
        CLayer* layer = itsLayers->NthItem(index);
        if (!LayerMatches(layer, criteria))
            continue;
        short depth = layer->GetLayerDepth();
        unsigned long type = layer->GetImageTypeCode();
        bool deep = layer->IsDeepGreyscaleLayer();
        if (result == 1 && depth > 1)
            result = kGrey8;
        // Also reached by the layer that has just raised the result from 1: a first deep grey
        // layer of depth 16 takes it to 136 and then to 144 in the same round.
        if (result == kGrey8) {
            if (type > 5) {
                if (!deep)
                    return 32;
                result = short(128 + depth);
            }
        } else if (result > kGrey8) {
            // The result is now a deep grey one, and the layers that follow must be grey as well.
            // An image without a colour table, or no image at all, passes the table test.
            CGWorld* image = layer->GetImage();
            CTabHandle table = image ? image->GetColours() : nullptr;
            bool greyTable = !table || (**table).ctSeed == kGreyTableSeed;
            if (!(deep || type == 5) || !greyTable)
                return 32;
            // The greater depth wins: after 144, a layer of depth 8 gives 136 and the result stays
            // 144.
            result = std::max<short>(result, short(128 + depth));
        }
    }
    return result;
}

// Opening and closing a drawing pass is what brings a layer's image in. The first layer that
// cannot be opened ends the loop with a failure; those before it have been loaded.
void CLayerManager::LoadAllToBackingStore()
{
    for (long index = 1; index <= CountLayers(); ++index) {
        CLayer* layer = itsLayers->NthItem(index);
        if (!layer->PrepareToDrawToImage())
            Failure(memFullErr, 0);
        layer->FinishDrawing();
    }
}

// Made on first use and owned by the manager, so the reference must not be kept longer than the
// manager lives.
CKeptFileBlocks& CLayerManager::KeptFileBlocks()
{
    if (!keptBlocks)
        keptBlocks = std::make_unique<CKeptFileBlocks>();
    return *keptBlocks;
}
