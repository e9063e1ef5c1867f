/*
 * Ties a module to the front document by adding and cancelling dependencies on the document and
 * its parts. The host's answer is kept in one block of words, which the accessors only
 * reinterpret, so they are as old as the last RefreshDocInfo. The watched layer is tracked apart
 * from these: TearDownDependency leaves it alone, and Watch(nullptr) lets it go.
 */
#include "shared/entry/CFrontLayerModule.h"

#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

namespace {

enum : short { kCallbackGetFreePaletteDock = 12 };
enum : size_t { kDocumentWord = 0, kLayerWord = 2, kManagerWord = 4, kPanoramaWord = 5 };

} // namespace

CFrontLayerModule::CFrontLayerModule(CPlugIn* plugIn, bool followsView)
    : CAutoModule(plugIn)
    , followsView(followsView)
{
}

CPaletteDock* CFrontLayerModule::GetNewPaletteDock()
{
    // The host's answer is an address carried in a long; starting at 0 makes an unfilled answer
    // come out as null.
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

const tImageDocInfo& CFrontLayerModule::RefreshDocInfo()
{
    GetImageDocInfo(&info);
    return info;
}

CBenchMainDocument* CFrontLayerModule::Document() const
{
    return reinterpret_cast<CBenchMainDocument*>(info.words[kDocumentWord]);
}

CLayer* CFrontLayerModule::CurrentLayer() const
{
    return reinterpret_cast<CLayer*>(info.words[kLayerWord]);
}

bool CFrontLayerModule::HasLayers() const
{
    const auto* manager = reinterpret_cast<CLayerManager*>(info.words[kManagerWord]);
    return Document() && manager && manager->CountLayers() >= 1;
}

void CFrontLayerModule::SetUpDependency(CDocument* document)
{
    RefreshDocInfo();
    // Only the front document is followed. For another one nothing is added, though the words have
    // already been refreshed.
    if (!document || static_cast<CDocument*>(Document()) != document)
        return;
    DependUpon(document);
    if (auto* manager = reinterpret_cast<CLayerManager*>(info.words[kManagerWord]))
        DependUpon(manager);
    if (auto* panorama = reinterpret_cast<CLayerPanorama*>(info.words[kPanoramaWord]); panorama && followsView)
        DependUpon(panorama);
}

void CFrontLayerModule::TearDownDependency(CDocument* document)
{
    if (!document)
        return;
    // The parts are asked of the document itself, not taken from the words, which may by now
    // describe another front document.
    if (auto* image = dynamic_cast<CBenchMainDocument*>(document)) {
        if (CLayerManager* manager = image->GetLayerManager())
            CancelDependency(manager);
        if (CLayerPanorama* panorama = image->GetPanorama(); panorama && followsView)
            CancelDependency(panorama);
    }
    CancelDependency(document);
}

void CFrontLayerModule::Watch(CLayer* layer)
{
    // Watching the same layer again must not cancel and renew its dependency.
    if (layer == watchedLayer)
        return;
    if (watchedLayer)
        CancelDependency(watchedLayer);
    watchedLayer = layer;
    if (watchedLayer)
        DependUpon(watchedLayer);
}
