/*
 * Reads one pixel and stores its index, intensity, red, green and blue in whichever output
 * variables the step has. The run goes from the target document to its layer manager, to the n-th
 * selected layer and to that layer's image; the choice of layer and the check of the point come
 * from the base class. The layer must be prepared before its image is read and stays so until the
 * guard runs at the end.
 */
#include "MGetPixelValueAutoTask.h"

#include "automation/MAutomatorTaskData.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/PixelComponents.h"

namespace {

constexpr UInt32 kTaskID = 11811;
constexpr short kNameIndex = 6;
constexpr OSErr kCannotPrepare = 343;

RGBColor ColourOfPixel(const CGWorld& image, UInt32 x, UInt32 y)
{
    RGBColor colour = image.GetColourValueOfPixel(x, y);
    // A 32-bit pixel's colour comes back in bytes; colour-table entries, which the other depths give, are on the
    // 16-bit scale, and a sequence comparing colours must get the same scale from every layer.
    if (image.GetDepth() == 32) {
        // Multiplying a byte by 257 repeats it in both halves: 44 (0x2C) becomes 11308 (0x2C2C),
        // and 255 becomes 65535.
        for (UInt16* component : { &colour.red, &colour.green, &colour.blue })
            *component = toolbox::Expand8(*component);
    }
    return colour;
}

} // namespace

MGetPixelValueAutoTask::MGetPixelValueAutoTask(CModule* module)
    : MPixelValueAutoTask(module, kTaskID, kNameIndex, false)
{
}

void MGetPixelValueAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    // A missing layer number reads as 0, which SelectedLayer refuses, so the layer is not null
    // from here on.
    CLayer* layer = SelectedLayer(manager, ToUnsigned(data->params.GetParamFloat(kLayerParam, 0)));
    if (!layer->PrepareToDrawFromImage())
        Failure(kCannotPrepare, 0);
    // Made only once the preparation has succeeded, and before PixelOf, which fails for a point
    // outside the image; the layer is finished with in that case too.
    ScopeGuard finish([&] { layer->FinishDrawing(); });
    const CGWorld& image = *layer->GetImage();
    UInt32 x = 0, y = 0;
    PixelOf(data, image, &x, &y);
    if (CVariable* index = data->params.ExtractVariable(kIndexParam))
        *index = double(image.GetIndexValueOfPixel(x, y));
    if (CVariable* intensity = data->params.ExtractVariable(kIntensityParam))
        *intensity = double(image.GetIntensityValueOfPixel(x, y));
    CVariable* components[] = { data->params.ExtractVariable(kRedParam), data->params.ExtractVariable(kRedParam + 1),
        data->params.ExtractVariable(kRedParam + 2) };
    // The colour is looked up only when at least one of parameters 6 to 8 has a variable.
    if (!components[0] && !components[1] && !components[2])
        return;
    const RGBColor colour = ColourOfPixel(image, x, y);
    const UInt16 values[] = { colour.red, colour.green, colour.blue };
    for (int n = 0; n < 3; ++n)
        if (components[n])
            *components[n] = double(values[n]);
}
