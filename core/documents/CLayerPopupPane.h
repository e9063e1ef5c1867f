#pragma once

#include "controls/CBetterPopupPane.h"

#include <vector>

class CLayer;
class CLayerManager;

// A pop-up menu of the layers of one document that match a criteria mask, top layer first; choosing one
// broadcasts 'LPsc' with the layer.
class CLayerPopupPane : public CBetterPopupPane {
public:
    // Every layer type, whatever its state.
    enum : unsigned long { kAllLayers = 0x1FFFFFFF };

    CLayerPopupPane();
    CLayerPopupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        CLayerManager* manager, unsigned long criteria);

    void CommonInit() override;
    void NewMenuSelection(short item) override;
    virtual void SetCriteria(unsigned long criteria);
    virtual unsigned long GetCriteria() const;
    virtual void SetLayerManager(CLayerManager* manager);
    // Null when nothing is listed or the selection is out of range.
    virtual CLayer* GetSelectedLayer();
    // Selects the layer's item when it is listed.
    virtual void SelectByLayer(CLayer* layer);
    virtual void UpdateMenuContents();

private:
    // The layer of each menu item, in menu order; the layers belong to their document.
    std::vector<CLayer*> layers;
    CLayerManager* layerManager;
    unsigned long criteria;
};

TCL_DECLARE_CLASS_INFO(CLayerPopupPane)
