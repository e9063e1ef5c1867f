/*
 * Replaces the move task's layer step, set-up text and verb; the choice of destination, the
 * fitting and the walk over the layers are inherited, so changes there affect copying too.
 */
#include "automation/MCopySelectedLayersAutoTask.h"

#include "image/CLayerManager.h"

MCopySelectedLayersAutoTask::MCopySelectedLayersAutoTask()
    : MMoveSelectedLayersAutoTask(26, 411)
{
}

void MCopySelectedLayersAutoTask::MoveLayer(
    CLayer* layer, CLayerManager* source, CLayerManager* destination, CropParam crop) const
{
    source->CopyLayerToDocument(destination, layer, crop);
}

CBetterString MCopySelectedLayersAutoTask::GetSetupDialogDescriptionText() const
{
    return CBetterString(178, 1);
}

const char* MCopySelectedLayersAutoTask::GetDescriptionVerb() const
{
    return "Copy";
}
