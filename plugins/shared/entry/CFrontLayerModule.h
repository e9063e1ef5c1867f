#pragma once

// A module whose palette shows something of the current layer of the front image document. It follows that
// document through the framework's change broadcasts: it depends on the document and its layer manager (and on
// its image view when asked) while the document is in front, and on one watched layer, whose deletion it hears.
// The module has no menus of its own.

#include "automation/CAutoModule.h"

class CBenchMainDocument;
class CDocument;
class CLayer;
class CPaletteDock;

class CFrontLayerModule : public CAutoModule {
public:
    // With followsView the module also hears the front document's image view (its panorama).
    CFrontLayerModule(CPlugIn* plugIn, bool followsView);
    CFrontLayerModule(const CFrontLayerModule&) = delete;
    CFrontLayerModule& operator=(const CFrontLayerModule&) = delete;

    void MakeMenus() override { }
    void UpdateMenus() override { }
    Boolean DoMenuCommand(short, short) override { return false; }
    void Close() override { }
    void Idle() override { }

    // A free palette dock from the host; null when none is left.
    virtual CPaletteDock* GetNewPaletteDock();
    virtual void SetUpDependency(CDocument* document);
    virtual void TearDownDependency(CDocument* document);

    // The front image document's words, asked anew: document, window, current layer (twice), layer manager,
    // image view.
    const tImageDocInfo& RefreshDocInfo();
    // From the words last asked for.
    CBenchMainDocument* Document() const;
    CLayer* CurrentLayer() const;
    bool HasLayers() const;
    CLayer* GetWatchedLayer() const { return watchedLayer; }

protected:
    // Depends on the layer instead of the one watched before; null forgets the one watched.
    void Watch(CLayer* layer);

private:
    tImageDocInfo info {};
    CLayer* watchedLayer = nullptr;
    bool followsView;
};
