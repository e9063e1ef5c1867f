#pragma once

// The layer-user-data plug-in's module: it collects the format strategies that other modules register for the
// variables they attach to the layers they capture, and shows the user data of the front image document's
// current layer in a palette of a free dock. No free dock: the strategies are still collected.

#include "shared/entry/CFrontLayerModule.h"

#include "foundation/CPtrArray.h"

class CBetterString;
class CUserDataFormatStrategy;
class CUserDataPalette;

class CUserData : public CFrontLayerModule {
public:
    explicit CUserData(CPlugIn* plugIn);
    ~CUserData() override;
    CUserData(const CUserData&) = delete;
    CUserData& operator=(const CUserData&) = delete;

    void AppStartingUp() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    short DispatchPlugMessage(short message, void* data) override;

    // The first registered strategy for the variable name, byte for byte; null when none.
    CUserDataFormatStrategy* GetStrategy(const CBetterString& name) const;
    // Keeps the strategy unless one for its variable name is registered already; a kept one is the module's.
    void RegisterStrategy(CUserDataFormatStrategy* strategy);
    const CPtrArray<CUserDataFormatStrategy>& GetStrategies() const { return strategies; }

    CUserDataPalette* GetPalette() const { return palette; }

private:
    void ShowNothing();
    void ShowCurrentLayer(bool watchIt);

    CPtrArray<CUserDataFormatStrategy> strategies;
    CUserDataPalette* palette = nullptr;
};

extern CUserData* gUserData;
