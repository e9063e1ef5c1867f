/*
 * Renames layers as it is told to and keeps what is needed to reverse that. Do swaps each record's
 * name with the layer's current one, so the same exchange serves undo and redo, and running it
 * twice restores the starting state.
 */
#include "automation/MChangeMultipleLayersNamesTask.h"

#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <algorithm>

MChangeMultipleLayersNamesTask::MChangeMultipleLayersNamesTask(CLayerManager& manager)
    : CBetterTask(0, kRenameLayersTaskName)
    , itsManager(manager)
{
}

void MChangeMultipleLayersNamesTask::ChangeALayerName(SInt32 layerID, const CBetterString& name)
{
    CLayer* layer = itsManager.FindLayer(layerID);
    QX_ASSERT(layer);
    bool recorded = std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.layerID == layerID; });
    if (!recorded) {
        CBetterString current;
        layer->GetLayerName(current);
        // Recorded at the first rename only: after A to B to C the record holds A, so undo shows A
        // and leaves C in the record for redo.
        records.push_back({ layerID, current });
    }
    layer->SetLayerName(name);
    DependUpon(layer);
}

void MChangeMultipleLayersNamesTask::Do()
{
    for (Record& record : records) {
        CLayer* layer = itsManager.FindLayer(record.layerID);
        // A layer taken out of the document (its deletion can be undone) keeps its name until it comes back.
        if (!layer)
            continue;
        CBetterString current;
        layer->GetLayerName(current);
        layer->SetLayerName(record.name);
        record.name = current;
    }
}

void MChangeMultipleLayersNamesTask::Undo()
{
    CBetterTask::Undo();
    Do();
}

void MChangeMultipleLayersNamesTask::Redo()
{
    Do();
    CBetterTask::Undo();
}

void MChangeMultipleLayersNamesTask::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    if (reason == kLayerDeleted) {
        if (auto* layer = dynamic_cast<CLayer*>(provider))
            std::erase_if(records, [&](const Record& r) { return r.layerID == layer->GetLayerID(); });
    }
    // The object may be gone after this, so nothing may use its members afterwards.
    if (records.empty())
        delete this;
}
