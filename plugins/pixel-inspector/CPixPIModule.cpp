#include "CPixPIModule.h"

#include "CPixPIPalette.h"
#include "shared/entry/PlugInEntry.h"

#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "views/CApplication.h"

CPixPIModule* gModule = nullptr;

namespace {

enum : short { kCallbackGetFreePaletteDock = 12 };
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
enum : size_t { kDocumentWord = 0, kLayerWord = 2, kManagerWord = 4, kPanoramaWord = 5 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPixPIModule(plugIn);
}

CPixPIModule::CPixPIModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gModule = this;
}

CPixPIModule::~CPixPIModule()
{
    if (gModule == this)
        gModule = nullptr;
}

CPaletteDock* CPixPIModule::GetNewPaletteDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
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

const tImageDocInfo& CPixPIModule::RefreshDocInfo()
{
    GetImageDocInfo(&info);
    return info;
}

CBenchMainDocument* CPixPIModule::Document() const
{
    return reinterpret_cast<CBenchMainDocument*>(info.words[kDocumentWord]);
}

CLayer* CPixPIModule::CurrentLayer() const
{
    return reinterpret_cast<CLayer*>(info.words[kLayerWord]);
}

bool CPixPIModule::HasLayers() const
{
    const auto* manager = reinterpret_cast<CLayerManager*>(info.words[kManagerWord]);
    return Document() && manager && manager->CountLayers() >= 1;
}

void CPixPIModule::SetUpDependency(CDocument* document)
{
    RefreshDocInfo();
    if (!document || static_cast<CDocument*>(Document()) != document)
        return;
    DependUpon(document);
    if (auto* manager = reinterpret_cast<CLayerManager*>(info.words[kManagerWord]))
        DependUpon(manager);
    if (auto* panorama = reinterpret_cast<CLayerPanorama*>(info.words[kPanoramaWord]))
        DependUpon(panorama);
}

void CPixPIModule::TearDownDependency(CDocument* document)
{
    if (!document)
        return;
    if (auto* image = dynamic_cast<CBenchMainDocument*>(document)) {
        CLayerManager* manager = image->GetLayerManager();
        CLayerPanorama* panorama = image->GetPanorama();
        if (manager && panorama) {
            CancelDependency(manager);
            CancelDependency(panorama);
        }
    }
    CancelDependency(document);
}

void CPixPIModule::Watch(CLayer* layer)
{
    if (layer == watchedLayer)
        return;
    if (watchedLayer)
        CancelDependency(watchedLayer);
    watchedLayer = layer;
    if (watchedLayer)
        DependUpon(watchedLayer);
}

void CPixPIModule::NoLayer()
{
    if (palette)
        palette->UpdateColourInfo(nullptr);
    Watch(nullptr);
}

void CPixPIModule::ShowCurrentLayer()
{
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
            lastPoint = *static_cast<const Point*>(data);
            palette->UpdateMouse(lastPoint, false);
        }
        return;
    case heard::kPreviewFrameDrawn:
        if (lastPoint.h >= 1 && lastPoint.v >= 1)
            palette->UpdateMouse(lastPoint, true);
        return;
    case heard::kLayerDeleted:
        if (provider && provider == watchedLayer) {
            palette->UpdateColourInfo(nullptr);
            CancelDependency(watchedLayer);
            watchedLayer = nullptr;
        }
        return;
    default:
        return;
    }
}
