/*
 * Shows the layers of a layer manager as a popup menu and keeps a parallel list of pointers, where
 * menu item n belongs to entry n - 1. UpdateMenuContents rebuilds both together, so neither may be
 * changed alone. A choice is broadcast with its layer. The pointers are not owned, so the list
 * must be rebuilt when layers come or go.
 */
#include "documents/CLayerPopupPane.h"

#include "image/CLayer.h"
#include "image/CLayerManager.h"

TCL_DEFINE_CLASS_INFO(CLayerPopupPane)

namespace {
constexpr long kChangeLayerChosen = 'LPsc';
constexpr short kNoMenuResource = -1;
} // namespace

CLayerPopupPane::CLayerPopupPane()
    : layerManager(nullptr)
    , criteria(kAllLayers)
{
}

CLayerPopupPane::CLayerPopupPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, CLayerManager* manager, unsigned long aCriteria)
    : CBetterPopupPane(kNoMenuResource, enclosure, supervisor, aWidth, aHeight, hEncl, vEncl)
    , layerManager(manager)
    , criteria(aCriteria)
{
    UpdateMenuContents();
}

void CLayerPopupPane::CommonInit()
{
    CBetterPopupPane::CommonInit();
    layers.clear();
    layerManager = nullptr;
    criteria = kAllLayers;
}

void CLayerPopupPane::SetCriteria(unsigned long newCriteria)
{
    criteria = newCriteria;
    UpdateMenuContents();
}

unsigned long CLayerPopupPane::GetCriteria() const
{
    return criteria;
}

void CLayerPopupPane::SetLayerManager(CLayerManager* manager)
{
    layerManager = manager;
    UpdateMenuContents();
}

void CLayerPopupPane::UpdateMenuContents()
{
    RemoveAllItems();
    layers.clear();
    if (layerManager) {
        // Null starts the walk and a null result ends it, so items stand in the order the manager
        // returns them.
        for (CLayer* layer = layerManager->GetLayerBelow(nullptr, criteria); layer;
             layer = layerManager->GetLayerBelow(layer, criteria)) {
            Str255 name;
            layer->GetLayerName(name);
            AppendMenuItem(name);
            layers.push_back(layer);
        }
    }
    // Item 1 is chosen only if nothing is selected and a layer exists.
    if (GetSelectedItem() < 1 && !layers.empty())
        SetSelectedItem(1, false);
    Refresh();
}

void CLayerPopupPane::NewMenuSelection(short item)
{
    CBetterPopupPane::NewMenuSelection(item);
    // Items count from 1, so item 3 sends layers[2]; numbers outside the list send nothing.
    if (item >= 1 && size_t(item) <= layers.size() && layers[size_t(item - 1)])
        BroadcastChange(kChangeLayerChosen, layers[size_t(item - 1)]);
}

CLayer* CLayerPopupPane::GetSelectedLayer()
{
    short item = GetSelectedItem();
    if (item < 1 || size_t(item) > layers.size())
        return nullptr;
    return layers[size_t(item - 1)];
}

void CLayerPopupPane::SelectByLayer(CLayer* layer)
{
    // A layer not in the list leaves the selection unchanged.
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == layer) {
            SetSelectedItem(short(i + 1), false);
            return;
        }
    }
}
