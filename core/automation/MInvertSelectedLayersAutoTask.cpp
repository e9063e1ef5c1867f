/*
 * Reads the mode once and applies it to each layer of the shared walk. A layer that does not suit
 * the colour table mode is reported by name and left as it is, and the walk goes on with the next
 * one.
 */
#include "automation/MInvertSelectedLayersAutoTask.h"

#include "image/CGWorld.h"
#include "image/CLayer.h"

namespace {

const short kInvertMenu = 700;
const short kInvertColourTable = 2;
const short kTaskMessages = 160;
const short kNotEightBitMessage = 5;

} // namespace

MInvertSelectedLayersAutoTask::MInvertSelectedLayersAutoTask()
    : MBuiltInAutoTask(1, 400, 'LAYR', 1)
{
}

void MInvertSelectedLayersAutoTask::DoTask(MAutomatorTaskData* data)
{
    const UInt32 mode = WholeNumber(data->params.GetParamFloat(1, 1.0f));
    ForEachSelectedLayer(data, kSelectedUnlockedLayers, [&](CBenchMainDocument&, CLayer* layer) {
        // Any mode other than 2 inverts the image values, so a 0 or a 3 acts like item 1.
        if (mode != kInvertColourTable) {
            layer->DoInvert(false);
        } else if (layer->GetImage() && layer->GetImage()->GetDepth() == 8 && !layer->IsDeepGreyscaleLayer()) {
            layer->DoInvert(true);
        } else {
            CBetterString message(kTaskMessages, kNotEightBitMessage);
            CBetterString name;
            layer->GetLayerName(name);
            message.Replace(CBetterString("%1"), name);
            // The text belongs to a local string that ends with this block, so the pointer is good
            // only during the call.
            data->Callback(kTaskCallbackShowText, const_cast<char*>(static_cast<const char*>(message)));
        }
    });
}

CBetterString MInvertSelectedLayersAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    return DescribeMenuChoice(data, "Invert the %1", kInvertMenu);
}

void MInvertSelectedLayersAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    AddMenuChoiceToDialog(dialog, data, kInvertMenu);
}
