#include "image/CLayerManager.h"

#include "image/CLayer.h"

CLayerManager::CLayerManager(CBureaucrat* document, CLayerPanorama* panorama)
    : CBureaucrat(document)
    , itsLayers(new CPtrArray<CLayer>(1024))
    , itsPanorama(panorama)
    , lastAddedLayer(nullptr)
    , timeBaseLayer(nullptr)
    , currentLayer(nullptr)
    , nextLayerID(1)
    , broadcasting(true)
{
}

CLayerManager::~CLayerManager()
{
    broadcasting = false;
    while (itsLayers->GetNumItems() > 0) {
        CLayer* layer = itsLayers->LastItem();
        itsLayers->Remove(layer);
        layer->IBureaucrat(nullptr);
        delete layer;
    }
    delete itsLayers;
}

CLayer* CLayerManager::GetTopLayer()
{
    if (itsLayers->GetNumItems() == 0)
        currentLayer = nullptr;
    return currentLayer;
}

long CLayerManager::CountLayers() const
{
    return itsLayers->GetNumItems();
}

void CLayerManager::SelectLayer(CLayer* layer)
{
    if (!layer || !itsLayers->Includes(layer))
        return;
    currentLayer = layer;
    BroadcastChange(kLayerSelectedAsCurrent, layer);
}

void CLayerManager::AddLayer(CLayer* layer)
{
    if (!layer)
        return;
    layer->IBureaucrat(this);
    layer->SetPanorama(itsPanorama);
    layer->SetLayerID(nextLayerID++);
    lastAddedLayer = layer;
    itsLayers->Add(layer);
    BroadcastChange(kLayerAdded, layer);
    if (itsLayers->GetNumItems() == 1)
        SelectLayer(layer);
}

void CLayerManager::DeleteLayer(CLayer* layer)
{
    RemoveLayer(layer, false);
    delete layer;
}

void CLayerManager::RemoveLayer(CLayer* layer, Boolean prepareFirst)
{
    long offset = layer ? itsLayers->Offset(layer) : -1;
    if (offset < 0)
        return;
    if (prepareFirst && layer->PrepareToDrawToImage())
        layer->FinishDrawing();
    itsLayers->Remove(layer);
    if (layer == currentLayer) {
        long count = itsLayers->GetNumItems();
        currentLayer = count == 0 ? nullptr : itsLayers->NthItem(offset > 0 ? offset : 1);
    }
    if (layer == timeBaseLayer)
        SetTimeBaseLayer(nullptr);
    if (layer == lastAddedLayer)
        lastAddedLayer = nullptr;
    BroadcastChange(kLayerRemoved, layer);
    layer->IBureaucrat(nullptr);
}

CLayer* CLayerManager::FindFirstOpaqueLayer()
{
    long start = GetLayerPosition(GetTopLayer());
    long count = itsLayers->GetNumItems();
    for (long index = start > 0 ? start : count + 1; index <= count; ++index) {
        if (itsLayers->NthItem(index)->IsOpaque())
            return itsLayers->NthItem(index);
    }
    return nullptr;
}

long CLayerManager::CountLayersToDraw()
{
    long top = GetLayerPosition(GetTopLayer());
    if (top == 0)
        return 0;
    CLayer* opaque = FindFirstOpaqueLayer();
    long bottom = opaque ? GetLayerPosition(opaque) : itsLayers->GetNumItems();
    return bottom - top + 1;
}

CLayer* CLayerManager::GetNthLayer(long n) const
{
    if (n < 1 || n > itsLayers->GetNumItems())
        return nullptr;
    return itsLayers->NthItem(n);
}

long CLayerManager::GetLayerPosition(const CLayer* layer) const
{
    return layer ? itsLayers->Offset(layer) + 1 : 0;
}

void CLayerManager::SetTimeBaseLayer(CLayer* layer)
{
    if (layer == timeBaseLayer)
        return;
    timeBaseLayer = layer;
    BroadcastChange(kTimeBaseLayerChanged, layer);
}

CLayer* CLayerManager::GetTimeBaseLayer() const
{
    if (timeBaseLayer)
        return timeBaseLayer;
    long count = itsLayers->GetNumItems();
    for (long index = 1; index <= count; ++index) {
        if (itsLayers->NthItem(index)->GetLayerType() != kVideoLayer)
            return itsLayers->NthItem(index);
    }
    return nullptr;
}

void CLayerManager::BroadcastChange(long reason, void* info)
{
    if (broadcasting)
        CBureaucrat::BroadcastChange(reason, info);
}

void CLayerManager::ProviderChanged(CCollaborator*, long reason, void* info)
{
    BroadcastChange(reason, info);
}
