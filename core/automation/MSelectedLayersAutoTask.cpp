/*
 * Gives layer tasks their common identity, their walk over the selected layers and a few
 * conversions. A task passes its work to ForEachSelectedLayer, which finds the target document,
 * locks and visits the layers one at a time, and sees to the redraw and the changed mark at the
 * end.
 */
#include "automation/MSelectedLayersAutoTask.h"

#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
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

MSelectedLayersAutoTask::MSelectedLayersAutoTask(UInt32 taskID, UInt32 iconID, OSType groupID, short groupNameIndex)
    : MAutomatorTask(CBetterString(kTaskNames, short(taskID)), taskID, 0, iconID, kStandardSetupDialog,
          CBetterString(), CDoranthApp::GetAppSignature(), groupID, CBetterString(kGroupNames, groupNameIndex))
{
    CBetterString moduleName;
    moduleName.LoadString(kModuleNameString);
    SetModuleName(moduleName);
}

UInt32 MSelectedLayersAutoTask::WholeNumber(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0))
        return 0;
    // 2^32 and above must be caught before the conversion, whose result would be undefined for
    // them.
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return UInt32(std::trunc(double(value)));
}

void MSelectedLayersAutoTask::ForEachSelectedLayer(
    MAutomatorTaskData* data, unsigned long mask, const std::function<void(CBenchMainDocument&, CLayer*)>& work)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    CLayerManager* layers = document->GetLayerManager();
    if (!layers)
        return;
    // Set up before the walk, so it also runs when work fails halfway or no layer passes the mask.
    ScopeGuard refresh([&] {
        if (CLayerPanorama* panorama = layers->GetPanorama())
            panorama->RedrawVisiblePortion();
        document->SetChanged(true);
    });
    for (CLayer* layer = layers->GetLayerBelow(nullptr, mask); layer;) {
        {
            CLayerLocker lock(layer, true);
            work(*document, layer);
        }
        // The next layer is found from this one after work has run, so work must leave the layer
        // in the manager's list.
        layer = layers->GetLayerBelow(layer, mask);
    }
}

CBetterString MSelectedLayersAutoTask::MenuItemText(short menuID, short item)
{
    CBetterString text;
    MenuRef menu = GetMenu(menuID);
    if (!menu)
        return text;
    Str255 itemText;
    GetMenuItemText(menu, item, itemText);
    text = itemText;
    text.Lower();
    return text;
}
