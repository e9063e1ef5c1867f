#pragma once

// The pixel-inspector plug-in's module: a palette in a free dock that shows what lies under the mouse in the
// front image document. It follows the front document through the framework's change broadcasts: the
// application's document activation, the document's layer changes, its image view's mouse positions and the
// watched layer's replacement and deletion. No free dock: the module runs without a palette.

#include "automation/CAutoModule.h"

class CBenchMainDocument;
class CDocument;
class CLayer;
class CPaletteDock;
class CPixPIPalette;

class CPixPIModule : public CAutoModule {
public:
    explicit CPixPIModule(CPlugIn* plugIn);
    ~CPixPIModule() override;
    CPixPIModule(const CPixPIModule&) = delete;
    CPixPIModule& operator=(const CPixPIModule&) = delete;

    void AppStartingUp() override;
    void MakeMenus() override { }
    void UpdateMenus() override { }
    Boolean DoMenuCommand(short, short) override { return false; }
    void Close() override { }
    void Idle() override { }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual CPaletteDock* GetNewPaletteDock();
    virtual void TearDownDependency(CDocument* document);
    virtual void SetUpDependency(CDocument* document);

    // The front image document's words, asked anew: document, window, current layer (twice), layer manager,
    // image view.
    const tImageDocInfo& RefreshDocInfo();
    // From the words last asked for.
    CBenchMainDocument* Document() const;
    CLayer* CurrentLayer() const;
    bool HasLayers() const;

    CPixPIPalette* GetPalette() const { return palette; }
    CLayer* GetWatchedLayer() const { return watchedLayer; }
    Point GetLastPoint() const { return lastPoint; }

private:
    void NoLayer();
    void Watch(CLayer* layer);
    void ShowCurrentLayer();

    CPixPIPalette* palette = nullptr;
    tImageDocInfo info {};
    Point lastPoint { -1, -1 };
    CLayer* watchedLayer = nullptr;
};

extern CPixPIModule* gModule;
