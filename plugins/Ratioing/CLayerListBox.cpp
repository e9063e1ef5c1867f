/*
 * Lists a document's layers by name and keeps three things in step: the layer pointers in layers,
 * the strings in names and the rows shown by the base class, all with the same index. SortLayers
 * is the centre: it either takes the layers anew from the manager or reorders those it has, then
 * has ShowNames rebuild the rows. A click stores the row, and GetLastSelectedLayer turns that row
 * back into a layer.
 */
#include "CLayerListBox.h"

#include "foundation/CArray.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "toolbox/base/TextUtils.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CLayerListBox)

namespace {

short Compare(long a, long b)
{
    return short(a < b ? -1 : (a > b ? 1 : 0));
}

} // namespace

CLayerListBox::CLayerListBox() = default;

CLayerListBox::CLayerListBox(CView* enclosure, CBureaucrat* supervisor)
    : CStringListBox(enclosure, supervisor)
{
}

CLayerListBox::~CLayerListBox() = default;

void CLayerListBox::SetLayerManager(CLayerManager* manager)
{
    if (manager == layerManager)
        return;
    layerManager = manager;
    SortLayers(kSortNone, false);
}

void CLayerListBox::ListFromManager(bool stored)
{
    // Collected in a local vector and swapped in at the end, so a failure part way leaves the old
    // list whole. The manager counts layers from 1, and a null layer ends the loop.
    std::vector<CLayer*> listed;
    if (layerManager) {
        for (long n = 1;; ++n) {
            CLayer* layer = stored ? layerManager->GetNthLayer(n) : layerManager->GetNthSortedLayer(n);
            if (!layer)
                break;
            if (layer->GetLayerType() != kVideoLayer)
                listed.push_back(layer);
        }
    }
    layers.swap(listed);
}

void CLayerListBox::ShowNames()
{
    std::vector<std::unique_ptr<CBetterString>> shown;
    auto array = std::make_unique<CArray>(long(sizeof(CBetterString*)));
    for (CLayer* layer : layers) {
        auto name = std::make_unique<CBetterString>();
        layer->GetLayerName(*name);
        CBetterString* row = name.get();
        array->Add(&row);
        shown.push_back(std::move(name));
    }
    // The array holds bare pointers to the strings, so the new array is installed first; the old
    // strings die with shown only after that.
    SetArray(array.release(), true);
    names.swap(shown);
}

long CLayerListBox::SortLayers(SortOrder order, Boolean descend)
{
    sortOrder = order;
    descending = descend;
    try {
        if (order == kSortNone || order == kSortAsStored) {
            ListFromManager(order == kSortAsStored);
        } else {
            // The sort starts from the present row order and is stable: sorting by name and then
            // by type leaves the names in order within each type.
            std::stable_sort(layers.begin(), layers.end(),
                [this](CLayer* a, CLayer* b) { return SortCallBack(a, b, this) < 0; });
            lastSelectedCell = Point { -1, -1 };
            DeselectAll(false);
        }
        ShowNames();
    } catch (const CException&) {
        return gLastError;
    }
    return 0;
}

short CLayerListBox::SortCallBack(CLayer* a, CLayer* b, const CLayerListBox* list)
{
    short result = 0;
    switch (list->sortOrder) {
    case kSortByName: {
        Str255 nameA, nameB;
        a->GetLayerName(nameA);
        b->GetLayerName(nameB);
        result = RelString(nameA, nameB, true, true);
        break;
    }
    case kSortByID:
        result = Compare(a->GetLayerID(), b->GetLayerID());
        break;
    case kSortByType:
        result = Compare(a->GetLayerType(), b->GetLayerType());
        break;
    case kSortByTime:
        // A layer without a time stamp counts as time 0.
        result = Compare(a->GetTimeStamp() ? a->GetTimeStamp()->GetAbsTime() : 0,
            b->GetTimeStamp() ? b->GetTimeStamp()->GetAbsTime() : 0);
        break;
    default:
        break;
    }
    // Turning the sign round leaves ties at 0, so equal layers keep their order when descending
    // too.
    return list->descending ? short(-result) : result;
}

CLayer* CLayerListBox::GetLastSelectedLayer() const
{
    const short row = lastSelectedCell.v;
    if (row < 0 || size_t(row) >= layers.size())
        return nullptr;
    return layers[size_t(row)];
}

void CLayerListBox::SetLastSelectedCell(Point cell)
{
    lastSelectedCell = cell;
}

void CLayerListBox::DoClick(Point hitPt, short modifiers, long when)
{
    CStringListBox::DoClick(hitPt, modifiers, when);
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    Point cell { -1, -1 };
    FindHitCell(&framePt, &cell);
    lastSelectedCell = cell;
    if (cell.v < 0 || cell.h < 0 || cell.v >= GetRowCount() || !IsSelected(cell))
        lastSelectedCell = Point { -1, -1 };
    // Sent last, because a listener may ask for GetLastSelectedLayer at once and must get the row
    // of this click.
    BroadcastChange(kLayerListClicked, nullptr);
}
