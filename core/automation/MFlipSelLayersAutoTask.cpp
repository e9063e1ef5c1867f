/*
 * Turns the chosen pop-up item into a direction and flips the image of each layer that the shared
 * walk delivers.
 */
#include "automation/MFlipSelLayersAutoTask.h"

#include "image/CGWorld.h"
#include "image/CLayer.h"

namespace {

const short kFlipMenu = 701;

} // namespace

MFlipSelLayersAutoTask::MFlipSelLayersAutoTask()
    : MBuiltInAutoTask(3, 402, 'LAYR', 1)
{
}

void MFlipSelLayersAutoTask::DoTask(MAutomatorTaskData* data)
{
    // Menu items count from 1 and directions from 0: item 1 gives 0, item 2 gives 1. A missing
    // parameter counts as item 1.
    DoFlip(data, short(WholeNumber(data->params.GetParamFloat(1, 1.0f)) - 1));
}

void MFlipSelLayersAutoTask::DoFlip(MAutomatorTaskData* data, short direction)
{
    ForEachSelectedLayer(data, kSelectedUnlockedLayers, [&](CBenchMainDocument&, CLayer* layer) {
        // A layer without an image is passed over.
        if (CGWorld* image = layer->GetImage())
            image->Flip(direction);
    });
}

CBetterString MFlipSelLayersAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    return DescribeMenuChoice(data, "Flip the selected layers %1", kFlipMenu);
}

void MFlipSelLayersAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    AddMenuChoiceToDialog(dialog, data, kFlipMenu);
}
