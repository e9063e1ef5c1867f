/*
 * Gives the built-in tasks their names from string lists and the helpers they share. A layer task
 * passes its work to ForEachSelectedLayer, which finds the target, lends out one layer at a time
 * and refreshes the document at the end. The set-up and description helpers both take parameter 1
 * as an item number of the same menu, so the pop-up and the text agree.
 */
#include "automation/MBuiltInAutoTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/ui/Menus.h"

#include <cmath>

namespace {

const short kTaskNames = 168;
const short kGroupNames = 9502;
const short kModuleNameString = 400;
const UInt32 kStandardSetupDialog = 9530;

} // namespace

// ModuleName is static, so it can be called here, before the object's base is built.
MBuiltInAutoTask::MBuiltInAutoTask(UInt32 taskID, UInt32 iconID, OSType groupID, short groupNameIndex)
    : MBuiltInAutoTask(CBetterString(kTaskNames, short(taskID)), taskID, iconID, kStandardSetupDialog, ModuleName(),
        kApplicationSignature, groupID, CBetterString(kGroupNames, groupNameIndex))
{
}

MBuiltInAutoTask::MBuiltInAutoTask(const CBetterString& name, UInt32 taskID, UInt32 iconID, UInt32 dialogID,
    const CBetterString& moduleName, OSType moduleSignature, OSType groupID, const CBetterString& groupName)
    : MAutomatorTask(name, taskID, 0, iconID, dialogID, moduleName, moduleSignature, groupID, groupName)
{
}

CBetterString MBuiltInAutoTask::ModuleName()
{
    CBetterString name;
    name.LoadString(kModuleNameString);
    return name;
}

UInt32 MBuiltInAutoTask::WholeNumber(float value)
{
    // Written as a negated test because NaN fails the comparison too and so gives 0.
    if (!(value > 0))
        return 0;
    // 4294967295 has no exact float, so the limit is 2^32; converting a value that large to UInt32
    // would be undefined.
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return UInt32(std::trunc(double(value)));
}

void MBuiltInAutoTask::ForEachSelectedLayer(
    MAutomatorTaskData* data, unsigned long mask, const std::function<void(CBenchMainDocument&, CLayer*)>& work)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    CLayerManager* layers = document->GetLayerManager();
    if (!layers)
        return;
    // Declared before the walk, so it runs after the last layer's lock has been released.
    ScopeGuard refresh([&] {
        if (CImageView* panorama = layers->GetPanorama())
            panorama->RedrawVisiblePortion();
        document->SetChanged(true);
    });
    for (CLayer* layer = layers->GetLayerBelow(nullptr, mask); layer;) {
        {
            CLayerLocker lock(layer, true);
            work(*document, layer);
        }
        // The next layer is found from this one, so work must leave the layer in its manager.
        layer = layers->GetLayerBelow(layer, mask);
    }
}

CBetterString MBuiltInAutoTask::MenuItemText(short menuID, short item)
{
    CBetterString text;
    MenuRef menu = GetMenu(menuID);
    if (!menu)
        return text;
    ScopeGuard dispose([&] { DisposeMenu(menu); });
    Str255 itemText;
    GetMenuItemText(menu, item, itemText);
    text = itemText;
    text.Lower();
    return text;
}

void MBuiltInAutoTask::AddMenuChoiceToDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short menuID)
{
    AddPopupControlToDialog(1, menuID, 1, dialog->GetEnclosure(), dialog, data, kStandardRowWidth, 0);
}

CBetterString MBuiltInAutoTask::ParameterText(
    const MAutomatorTaskData* data, short id, const CBetterString& fallback)
{
    const CParameter* parameter = data->params.FindByParamID(id);
    return parameter ? parameter->valueText : fallback;
}

CBetterString MBuiltInAutoTask::DescribeMenuChoice(MAutomatorTaskData* data, const char* text, short menuID)
{
    // Read from the parameter's text, not its number: "2" puts the name of item 2 in place of %1.
    const short item = short(ParameterText(data, 1, CBetterString("1")));
    itsDescription = text;
    itsDescription.Replace(CBetterString("%1"), MenuItemText(menuID, item));
    return itsDescription;
}
