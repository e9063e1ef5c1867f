/*
 * Runs a caller's change on the current layer, or on each layer that meets the given criteria, and
 * then announces the result through Finish. The single-layer path pairs the change with an undo
 * task that goes to the document; the many-layer path asks first, shows progress and passes no
 * task. A missing manager or layer, a refusal and a stop all leave through Failure, so callers
 * have no result to test.
 */
#include "imageops/ApplyToLayers.h"

#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CImageEditTask.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <memory>

namespace {

constexpr long kLayersModified = 'LaXX';
constexpr short kApplyAllAlertID = 1001;
constexpr short kAlertCancelAnswer = 2;
constexpr short kImageEditNamesList = 150;
constexpr short kProgressFlags = 1;
constexpr short kProgressDelay = 180;

CLayerManager& ManagerOf(CBenchMainDocument& document)
{
    CLayerManager* manager = document.GetLayerManager();
    if (!manager)
        Failure(memFullErr, 0);
    return *manager;
}

void Finish(CBenchMainDocument& document, CTask* task)
{
    CLayerManager& manager = ManagerOf(document);
    manager.NotifyLayersModified(kLayersModified);
    manager.RefreshEnclosure();
    if (task)
        document.Notify(task);
    document.SetChanged(true);
}

CBetterString LayerMessage(short list, CLayer* layer)
{
    CBetterString message(list, 2);
    CBetterString name;
    layer->GetLayerName(name);
    message.Replace(CBetterString("%1"), name);
    return message;
}

} // namespace

CLayer* CurrentLayerOf(CBenchMainDocument* document)
{
    if (!document)
        Failure(memFullErr, 0);
    CLayer* top = ManagerOf(*document).GetTopLayer();
    if (!top)
        Failure(memFullErr, 0);
    return top;
}

void ApplyToTopLayer(CBenchMainDocument& document, short taskName, const LayerChange& change)
{
    CLayer* top = CurrentLayerOf(&document);
    // The task is built on the layer before change touches it. If change throws, the unique_ptr
    // deletes the task and the document never hears of it.
    auto task = std::make_unique<CImageEditTask>(kImageEditNamesList, taskName, top);
    change(top);
    Finish(document, task.release());
}

void ApplyToSelectedLayers(
    CBenchMainDocument& document, unsigned long criteria, short progressList, const LayerChange& change)
{
    if (CautionAlert(kApplyAllAlertID, nullptr) == kAlertCancelAnswer)
        Failure(kSilentFailure, 0);
    CLayerManager& manager = ManagerOf(document);
    const long count = manager.CountLayers(criteria);
    CProgress progress(count, progressList, 1, kProgressFlags, kProgressDelay);
    CLayer* layer = manager.GetFirstLayer();
    // GetFirstLayer takes no criteria, so the first layer is tested here and skipped if it does
    // not match.
    if (layer && !manager.LayerMatches(layer, criteria))
        layer = manager.GetLayerBelow(layer, criteria);
    long done = 0;
    try {
        for (; layer; layer = manager.GetLayerBelow(layer, criteria)) {
            progress.SetMessage(LayerMessage(progressList, layer));
            if (!progress.Update(done))
                Failure(kSilentFailure, 0);
            change(layer);
            ++done;
        }
    } catch (...) {
        // Layers done before the stop or failure keep their change, so the document must still be
        // notified and marked changed before the exception goes on.
        Finish(document, nullptr);
        throw;
    }
    Finish(document, nullptr);
}
