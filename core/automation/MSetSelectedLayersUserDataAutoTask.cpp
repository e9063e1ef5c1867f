/*
 * Attaches a copy of one parameter's value, under the name given by a second parameter, to each
 * selected unlocked layer of the target document. DoTask reads value and name once, then walks the
 * layers and has ItemOf build a fresh item for each one, because an attached item is given up to
 * its layer. GetTaskDescription builds its sentence from the texts of the same two parameters.
 */
#include "automation/MSetSelectedLayersUserDataAutoTask.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <memory>

namespace {

enum : short { kValue = 1, kItemName = 2 };

} // namespace

std::unique_ptr<CVariable> MSetSelectedLayersUserDataAutoTask::ItemOf(const CVariable& value, const CBetterString& name)
{
    std::unique_ptr<CVariable> item;
    if (CBetterString(value.GetType()) == "number")
        item = std::make_unique<CFloatVariable>(CBetterString(), kVarOwnedByDocument, 0.0);
    else
        item = std::make_unique<CStringVariable>(CBetterString(), kVarOwnedByDocument, CBetterString());
    *item = value;
    // The name is set after the assignment, so it stands whatever name the assigned value carried.
    item->SetName(name);
    return item;
}

MSetSelectedLayersUserDataAutoTask::MSetSelectedLayersUserDataAutoTask()
    : MBuiltInAutoTask(6, 405, 'LAYR', 1)
{
}

void MSetSelectedLayersUserDataAutoTask::DoTask(MAutomatorTaskData* data)
{
    CVariable* value = data->params.ExtractVariable(kValue);
    const CBetterString name = data->params.GetParamString(kItemName, CBetterString());
    CBenchMainDocument* document = GetTargetDoc(data);
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers || !value || name.length() == 0)
        return;
    for (CLayer* layer = layers->GetLayerBelow(nullptr, kSelectedUnlockedLayers); layer;
         layer = layers->GetLayerBelow(layer, kSelectedUnlockedLayers)) {
        std::unique_ptr<CVariable> item = ItemOf(*value, name);
        layer->AttachUserData(item.get());
        // Let go only once AttachUserData has returned; if that call throws, the unique_ptr still
        // deletes the item.
        item.release();
    }
    document->SetChanged(true);
}

CBetterString MSetSelectedLayersUserDataAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    auto text = [&](short id) {
        CBetterString result = ParameterText(data, id, itsDefaultText);
        if (result.length() > 0)
            result.Strip(3, '"');
        return result;
    };
    // Put together piece by piece, so that a "%2" typed into the expression stays as it is.
    itsDescription = "Add result of the expression \"";
    itsDescription += text(kValue);
    itsDescription += "\" to the selected layers as an item of user data called \"";
    itsDescription += text(kItemName);
    itsDescription += "\"";
    return itsDescription;
}
