/*
 * Takes a snapshot of an open document in the constructor and, unless Keep was called, rolls the
 * document back to it in the destructor. Added layers are found by comparing the manager's present
 * layers with the remembered pointers; settings are compared with copies of their values or bytes.
 * The order in the destructor matters: layers leave first, settings go back next, and the changed
 * mark is set last, so that the earlier steps cannot decide it. The document must outlive the
 * object, which holds a reference to it.
 */
#include "files/CDocumentBeforeRead.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CScaleBarOverlay.h"
#include "files/OwnedHandle.h"
#include "foundation/Failure.h"
#include "image/CAddedLayers.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <algorithm>
#include <unordered_set>

namespace {

std::vector<CLayer*> LayersOf(CLayerManager& manager)
{
    std::vector<CLayer*> layers;
    for (CLayer* layer = manager.GetFirstLayer(); layer; layer = manager.GetNextLayer(layer))
        layers.push_back(layer);
    return layers;
}

std::vector<UInt8> BytesOf(Handle data)
{
    if (!data)
        return {};
    // A handle points to a pointer, so one dereference gives the bytes. They are copied, and the
    // result does not depend on the handle afterwards.
    const auto* bytes = reinterpret_cast<const UInt8*>(*data);
    return std::vector<UInt8>(bytes, bytes + GetHandleSize(data));
}

// The overlay's settings as a document file keeps them; none without an overlay.
std::vector<UInt8> SettingsOf(CScaleBarOverlay* scaleBar)
{
    if (!scaleBar)
        return {};
    LIFFBlockRecord record { 0, 0, nullptr };
    scaleBar->WriteScaleBarSettingsToLiff(&record);
    OwnedHandle data(record.data);
    return BytesOf(data.get());
}

std::optional<CCalibration::Values> ValuesOf(CCalibration* calibration)
{
    if (!calibration)
        return std::nullopt;
    return calibration->GetValues();
}

// A missing description and an empty one stay apart here: nullopt against an empty vector.
std::optional<std::vector<UInt8>> DescriptionOf(const CBenchMainDocument& document)
{
    if (!document.GetDescription())
        return std::nullopt;
    return BytesOf(document.GetDescription());
}

} // namespace

CDocumentBeforeRead::CDocumentBeforeRead(CBenchMainDocument& document)
    : itsDocument(document)
    , itsWasChanged(document.GetChanged())
    , itsLayers(LayersOf(*document.GetLayerManager()))
    , itsCurrentLayer(document.GetLayerManager()->GetTopLayer())
    , itsTimeBaseLayer(document.GetLayerManager()->GetTimeBaseLayer())
    , itsNextLayerID(document.GetLayerManager()->GetNextLayerID())
    , itsKeptBlocks(document.GetLayerManager()->KeptFileBlocks())
    , itsCalibration(ValuesOf(document.GetCalibration()))
    , itsScaleBar(SettingsOf(document.GetScaleBar()))
    , itsDescription(DescriptionOf(document))
{
}

CDocumentBeforeRead::~CDocumentBeforeRead()
{
    if (itsKept)
        return;
    try {
        TakeOutAddedLayers();
        PutSettingsBack();
        itsDocument.SetChanged(itsWasChanged);
    } catch (...) {
        // Already unwinding from the read's failure, which is the one to report.
    }
}

void CDocumentBeforeRead::TakeOutAddedLayers()
{
    CLayerManager& manager = *itsDocument.GetLayerManager();
    // With 3 layers remembered and 5 present, the 2 whose pointers are not in the set go to
    // CAddedLayers.
    const std::unordered_set<CLayer*> had(itsLayers.begin(), itsLayers.end());
    CAddedLayers added(manager);
    for (CLayer* layer : LayersOf(manager))
        if (!had.count(layer))
            added.Add(layer);
}

void CDocumentBeforeRead::PutSettingsBack()
{
    CLayerManager& manager = *itsDocument.GetLayerManager();
    // The position is asked first, so that a remembered layer the manager no longer lists is not
    // selected.
    if (itsCurrentLayer && manager.GetLayerPosition(itsCurrentLayer) > 0)
        manager.SelectLayer(itsCurrentLayer);
    // Without a time-base layer of its own the document takes its bottom one, the same as before once the layers
    // added are out: only one that was set is set again.
    if (manager.GetTimeBaseLayer() != itsTimeBaseLayer)
        manager.SetTimeBaseLayer(itsTimeBaseLayer);
    manager.SetNextLayerID(itsNextLayerID);
    manager.KeptFileBlocks() = itsKeptBlocks;
    CCalibration* calibration = itsDocument.GetCalibration();
    if (calibration && itsCalibration && !(calibration->GetValues() == *itsCalibration))
        calibration->SetValues(*itsCalibration);
    PutScaleBarBack();
    PutDescriptionBack();
}

void CDocumentBeforeRead::PutScaleBarBack()
{
    CScaleBarOverlay* scaleBar = itsDocument.GetScaleBar();
    // An empty copy means there was no overlay, or it wrote no settings, so nothing can be given
    // back. Equal bytes mean the read left the overlay alone, and it is not written to.
    if (!scaleBar || itsScaleBar.empty() || SettingsOf(scaleBar) == itsScaleBar)
        return;
    OwnedHandle data(NewHandle(Size(itsScaleBar.size())));
    FailIfNull(data.get());
    std::copy(itsScaleBar.begin(), itsScaleBar.end(), reinterpret_cast<UInt8*>(*data.get()));
    const LIFFBlockRecord record { kScaleBarBlockTag, 0, data.get() };
    scaleBar->ReadScaleBarSettingsFromLiff(&record);
}

void CDocumentBeforeRead::PutDescriptionBack()
{
    if (DescriptionOf(itsDocument) == itsDescription)
        return;
    if (!itsDescription || itsDescription->empty()) {
        itsDocument.SetDescription(nullptr, 0);
        return;
    }
    itsDocument.SetDescription(reinterpret_cast<char*>(itsDescription->data()), long(itsDescription->size()));
}
