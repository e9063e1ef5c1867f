#pragma once

// A one-column list of a document's layers, sortable by name, layer ID, layer type or time, that remembers the
// row last clicked while selected. After every click it broadcasts 'LLB0'.

#include "controls/CStringListBox.h"
#include "foundation/CBetterString.h"
#include "image/CLayerManager.h"

#include <memory>
#include <vector>

class CLayer;

enum : long { kLayerListClicked = 'LLB0' };
// Beyond the layer manager's own orders: the order in which the manager stores its layers.
enum : SortOrder { kSortAsStored = 6 };

class CLayerListBox : public CStringListBox {
public:
    CLayerListBox();
    CLayerListBox(CView* enclosure, CBureaucrat* supervisor);
    ~CLayerListBox() override;

    // A different manager is listed at once, in its sorted order.
    virtual void SetLayerManager(CLayerManager* manager);
    // 0, or the error of a failure while listing or sorting. Orders 0 and 6 list the manager's layers again
    // (its sorted or its stored order, without video layers); other orders sort the listed layers in place,
    // stably, and forget the selection.
    virtual long SortLayers(SortOrder order, Boolean descending);
    // Negative, 0 or positive as a comes before, with or after b under the list's order.
    static short SortCallBack(CLayer* a, CLayer* b, const CLayerListBox* list);
    // The layer of the last selected row, or null.
    virtual CLayer* GetLastSelectedLayer() const;
    virtual void SetLastSelectedCell(Point cell);
    Point GetLastSelectedCell() const { return lastSelectedCell; }
    SortOrder GetSortOrder() const { return sortOrder; }
    Boolean IsDescending() const { return descending; }
    long CountListed() const { return long(layers.size()); }

    void DoClick(Point hitPt, short modifiers, long when) override;

private:
    void ListFromManager(bool stored);
    void ShowNames();

    CLayerManager* layerManager = nullptr;
    std::vector<CLayer*> layers;
    std::vector<std::unique_ptr<CBetterString>> names;
    Point lastSelectedCell { -1, -1 };
    SortOrder sortOrder = kSortNone;
    Boolean descending = false;
};

TCL_DECLARE_CLASS_INFO(CLayerListBox)
