/*
 * Turns change broadcasts into updates of the palette. Activation and layer changes go through
 * ShowCurrentLayer, which hands the front layer to the palette and watches it, while mouse
 * positions go straight to UpdateMouse. Without a dock the palette stays null and broadcasts are
 * ignored.
 */
#include "CPixPIModule.h"

#include "CPixPIPalette.h"
#include "shared/entry/PlugInEntry.h"

#include "controls/CPaletteDock.h"
#include "image/CLayer.h"
#include "views/CApplication.h"

CPixPIModule* gModule = nullptr;

namespace {

// The changes the module hears.
namespace heard {
enum : long {
    kDocumentActivated = 'Doc+',
    kDocumentDeactivated = 'Doc-',
    kLayersModified = 'LaXX',
    kLayerReplaced = 'LayB',
    kLayerSelected = 'LayS',
    kMouseMoved = 'maus',
    kPreviewFrameDrawn = 'VMpp',
    kLayerDeleted = 'lyrx'
};
} // namespace heard

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPixPIModule(plugIn);
}

CPixPIModule::CPixPIModule(CPlugIn* plugIn)
    : CFrontLayerModule(plugIn, true)
{
    gModule = this;
}

CPixPIModule::~CPixPIModule()
{
    // Clears the global only if it still points here, so a module created later keeps its entry.
    if (gModule == this)
        gModule = nullptr;
}

void CPixPIModule::AppStartingUp()
{
    if (CPaletteDock* dock = GetNewPaletteDock()) {
        palette = new CPixPIPalette(dock, this);
        dock->AddPalette(palette);
        palette->MakeAvailableToUser(true);
    }
    if (gApplication)
        DependUpon(gApplication);
}

void CPixPIModule::NoLayer()
{
    if (palette)
        palette->UpdateColourInfo(nullptr);
    Watch(nullptr);
}

void CPixPIModule::ShowCurrentLayer()
{
    // The document information is refreshed first, because HasLayers and CurrentLayer are asked
    // right after it.
    RefreshDocInfo();
    if (!HasLayers()) {
        NoLayer();
        return;
    }
    if (palette)
        palette->UpdateColourInfo(CurrentLayer());
    Watch(CurrentLayer());
}

void CPixPIModule::ProviderChanged(CCollaborator* provider, long reason, void* data)
{
    if (!palette)
        return;
    switch (reason) {
    case heard::kDocumentActivated: {
        auto* change = static_cast<CApplication::DocumentChange*>(data);
        // The data's type depends on the reason, so each case casts for itself; a null change
        // counts as no document.
        SetUpDependency(change ? change->document : nullptr);
        ShowCurrentLayer();
        if (HasLayers())
            palette->Refresh();
        return;
    }
    case heard::kDocumentDeactivated: {
        auto* change = static_cast<CApplication::DocumentChange*>(data);
        TearDownDependency(change ? change->document : nullptr);
        return;
    }
    case heard::kLayersModified:
    case heard::kLayerReplaced:
    case heard::kLayerSelected:
        ShowCurrentLayer();
        return;
    case heard::kMouseMoved:
        if (data) {
            // Kept so that a preview frame, which is handled without a position, can use the
            // latest one.
            lastPoint = *static_cast<const Point*>(data);
            palette->UpdateMouse(lastPoint, false);
        }
        return;
    case heard::kPreviewFrameDrawn:
        if (lastPoint.h >= 1 && lastPoint.v >= 1)
            palette->UpdateMouse(lastPoint, true);
        return;
    case heard::kLayerDeleted:
        // Deletion of any other layer is ignored. For the watched one, passing null makes the
        // palette drop its layer pointer and its colour table.
        if (provider && provider == static_cast<CCollaborator*>(GetWatchedLayer())) {
            palette->UpdateColourInfo(nullptr);
            Watch(nullptr);
        }
        return;
    default:
        return;
    }
}
