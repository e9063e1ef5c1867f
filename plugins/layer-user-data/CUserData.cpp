/*
 * Collects format strategies and keeps a palette in step with the current layer of the active
 * document. Strategies arrive as plug-in messages and are looked up by variable name. Change
 * notices reach ProviderChanged once AppStartingUp has made the module depend on the application,
 * and an activated document is then depended on in turn. They are answered by showing the current
 * layer or by clearing the palette. The palette stays null when no dock is free, so its uses are
 * guarded.
 */
#include "CUserData.h"

#include "CUserDataPalette.h"
#include "shared/entry/PlugInEntry.h"

#include "controls/CPaletteDock.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "views/CApplication.h"

CUserData* gUserData = nullptr;

namespace {

// The changes the module hears.
namespace heard {
enum : long {
    kDocumentActivated = 'Doc+',
    kDocumentDeactivated = 'Doc-',
    kLayerSelected = 'LayS',
    kLayerImage = 'LayX',
    kLayersModified = 'LaXX',
    kLayerAdded = 'Lay+',
    kLayersAdded = 'La++',
    kLayerImageLoaded = 0x4C61B1B1,
    kLayerDeleted = 'lyrx'
};
} // namespace heard

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CUserData(plugIn);
}

CUserData::CUserData(CPlugIn* plugIn)
    : CFrontLayerModule(plugIn, false)
{
    gUserData = this;
}

CUserData::~CUserData()
{
    // Registered strategies belong to the module, so they are deleted with it. The list counts
    // from 1.
    for (long n = 1; n <= strategies.GetNumItems(); ++n)
        delete strategies.NthItem(n);
    // Cleared only while it still points here, so a module created later keeps its place.
    if (gUserData == this)
        gUserData = nullptr;
}

void CUserData::AppStartingUp()
{
    if (CPaletteDock* dock = GetNewPaletteDock()) {
        palette = new CUserDataPalette(dock, this);
        dock->AddPalette(palette);
        palette->MakeAvailableToUser(true);
    }
    if (gApplication)
        DependUpon(gApplication);
    if (palette)
        palette->LoadSettingsFromPrefs();
}

// The data pointer must have been a CUserDataFormatStrategy* when it was turned into void*, as the
// static_cast cannot check or adjust it. The answer is 0 whether or not the strategy was kept.
short CUserData::DispatchPlugMessage(short message, void* data)
{
    if (message != kUserDataMsgRegisterFormat)
        return CFrontLayerModule::DispatchPlugMessage(message, data);
    if (data)
        RegisterStrategy(static_cast<CUserDataFormatStrategy*>(data));
    return 0;
}

CUserDataFormatStrategy* CUserData::GetStrategy(const CBetterString& name) const
{
    for (long n = 1; n <= strategies.GetNumItems(); ++n) {
        CUserDataFormatStrategy* strategy = strategies.NthItem(n);
        if (!strategy)
            Failure(kAssertionFailure, 0);
        if (strategy->GetVariableName() == name)
            return strategy;
    }
    return nullptr;
}

void CUserData::RegisterStrategy(CUserDataFormatStrategy* strategy)
{
    // The first strategy for a name wins. A later one is neither stored nor marked as registered,
    // so it remains with its sender.
    if (!strategy || GetStrategy(strategy->GetVariableName()))
        return;
    strategies.Add(strategy);
    strategy->SetRegistered();
}

void CUserData::ShowNothing()
{
    if (palette)
        palette->UpdateUserDataInfo(nullptr);
    Watch(nullptr);
}

// The palette shows the current layer; watchIt: it becomes the watched layer, else it is watched only when a layer
// was watched already.
void CUserData::ShowCurrentLayer(bool watchIt)
{
    RefreshDocInfo();
    if (!HasLayers()) {
        ShowNothing();
        return;
    }
    if (palette) {
        palette->UpdateUserDataInfo(CurrentLayer());
        palette->Refresh();
    }
    if (watchIt || GetWatchedLayer())
        Watch(CurrentLayer());
}

void CUserData::ProviderChanged(CCollaborator* provider, long reason, void* data)
{
    switch (reason) {
    case heard::kDocumentActivated: {
        auto* change = static_cast<CApplication::DocumentChange*>(data);
        // A notice without data passes null on as the document.
        SetUpDependency(change ? change->document : nullptr);
        ShowCurrentLayer(true);
        return;
    }
    case heard::kDocumentDeactivated: {
        auto* change = static_cast<CApplication::DocumentChange*>(data);
        TearDownDependency(change ? change->document : nullptr);
        if (palette)
            palette->UpdateUserDataInfo(nullptr);
        return;
    }
    case heard::kLayerSelected:
    case heard::kLayerImage:
    case heard::kLayersModified:
    // Layers a capture adds (a z-stack's among them) carry their data from the start, or are given it as they
    // come: the current one is shown again.
    case heard::kLayerAdded:
    case heard::kLayersAdded:
    case heard::kLayerImageLoaded:
        ShowCurrentLayer(false);
        return;
    case heard::kLayerDeleted:
        // The watched layer is converted to its CCollaborator base so that both pointers are
        // compared as the same type. Testing provider first keeps a null provider from matching
        // when no layer is watched.
        if (provider && provider == static_cast<CCollaborator*>(GetWatchedLayer()))
            ShowNothing();
        return;
    default:
        return;
    }
}
