/*
 * Writes those of index, intensity, red, green and blue that the step supplies into one pixel of
 * the chosen layer, then marks the document changed. The writes follow that order, so a later one
 * acts on the pixel an earlier one left. The layer is prepared before the point is checked, and
 * the guard finishes with it even when the point is outside; nothing has been written by then.
 */
#include "MSetPixelValueAutoTask.h"

#include "automation/MAutomatorTaskData.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

namespace {

constexpr UInt32 kTaskID = 11812;
constexpr short kNameIndex = 7;
constexpr OSErr kCannotPrepare = 343;

} // namespace

MSetPixelValueAutoTask::MSetPixelValueAutoTask(CModule* module)
    : MPixelValueAutoTask(module, kTaskID, kNameIndex, true)
{
}

void MSetPixelValueAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    CLayer* layer = SelectedLayer(manager, ToUnsigned(data->params.GetParamFloat(kLayerParam, 0)));
    if (!layer->PrepareToDrawToImage())
        Failure(kCannotPrepare, 0);
    ScopeGuard finish([&] { layer->FinishDrawing(); });
    CGWorld& image = *layer->GetImage();
    UInt32 x = 0, y = 0;
    PixelOf(data, image, &x, &y);
    // Clamping comes first and the callers' remainder wraps afterwards: 70000 % 65536 gives 4464,
    // 300 % 256 gives 44, and -3 gives 0.
    const auto value = [&](short id) { return ToUnsigned(data->params.GetParamFloat(id, 0)); };
    // A null result leaves this part of the pixel alone; without the test, GetParamFloat's default
    // would write 0 there.
    if (data->params.ExtractVariable(kIndexParam))
        image.SetIndexValueOfPixel(x, y, UInt16(value(kIndexParam) % 65536));
    if (data->params.ExtractVariable(kIntensityParam))
        image.SetIntensityValueOfPixel(x, y, UInt16(value(kIntensityParam) % 65536));
    if (data->params.ExtractVariable(kRedParam))
        image.SetRedValueOfPixel(x, y, UInt8(value(kRedParam) % 256));
    if (data->params.ExtractVariable(kRedParam + 1))
        image.SetGreenValueOfPixel(x, y, UInt8(value(kRedParam + 1) % 256));
    if (data->params.ExtractVariable(kRedParam + 2))
        image.SetBlueValueOfPixel(x, y, UInt8(value(kRedParam + 2) % 256));
    document->SetChanged(true);
}
