#pragma once

// The layers of one image document in one ordered list (index 0 is the top of the stack): where layers join
// and leave a document, which one is current, and the forwarding of their change codes. Positions in the
// interface are 1-based.

#include "foundation/CBureaucrat.h"
#include "foundation/CPtrArray.h"

class CLayer;
class CLayerPanorama;

enum : long {
    kLayerAdded = 'Lay+',
    kLayerRemoved = 'Lay-',
    kLayerSelectedAsCurrent = 'LayS',
    kTimeBaseLayerChanged = 'LaTB'
};

class CLayerManager : public CBureaucrat {
public:
    CLayerManager(CBureaucrat* document, CLayerPanorama* panorama);
    ~CLayerManager() override;

    CLayerPanorama* GetPanorama() const { return itsPanorama; }
    CBureaucrat* GetDocument() const { return itsSupervisor; }

    virtual CLayer* GetTopLayer();
    virtual long CountLayers() const;
    virtual void SelectLayer(CLayer* layer);
    virtual void AddLayer(CLayer* layer);
    virtual void DeleteLayer(CLayer* layer);
    virtual void RemoveLayer(CLayer* layer, Boolean prepareFirst);
    virtual CLayer* FindFirstOpaqueLayer();
    virtual long CountLayersToDraw();
    virtual CLayer* GetNthLayer(long n) const;
    virtual long GetLayerPosition(const CLayer* layer) const;
    virtual void SetTimeBaseLayer(CLayer* layer);
    virtual CLayer* GetTimeBaseLayer() const;

    void BroadcastChange(long reason, void* info) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

protected:
    CPtrArray<CLayer>* itsLayers;
    CLayerPanorama* itsPanorama;
    CLayer* lastAddedLayer;
    CLayer* timeBaseLayer;
    CLayer* currentLayer;
    SInt32 nextLayerID;
    bool broadcasting;
};
