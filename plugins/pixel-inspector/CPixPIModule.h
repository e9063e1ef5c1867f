#pragma once

// The pixel-inspector plug-in's module: a palette in a free dock that shows what lies under the mouse in the
// front image document. It follows the front document through the framework's change broadcasts: the
// application's document activation, the document's layer changes, its image view's mouse positions and the
// watched layer's replacement and deletion. No free dock: the module runs without a palette.

#include "shared/entry/CFrontLayerModule.h"

class CPixPIPalette;

class CPixPIModule : public CFrontLayerModule {
public:
    explicit CPixPIModule(CPlugIn* plugIn);
    ~CPixPIModule() override;
    CPixPIModule(const CPixPIModule&) = delete;
    CPixPIModule& operator=(const CPixPIModule&) = delete;

    void AppStartingUp() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CPixPIPalette* GetPalette() const { return palette; }
    Point GetLastPoint() const { return lastPoint; }

private:
    void NoLayer();
    void ShowCurrentLayer();

    CPixPIPalette* palette = nullptr;
    Point lastPoint { -1, -1 };
};

extern CPixPIModule* gModule;
