/*
 * Splits colour layers by letting each source draw itself three times, once per entry of
 * kChannels. For each entry the source is switched to a one-channel layer type and rendered into a
 * new 8-bit layer that carries the matching colour table, a suffixed name and the source's time.
 */
#include "automation/MSplitRGBSelectedLayersAutoTask.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

const short kChannelSuffixes = 8954;
const short kGreyLayerType = 1;

struct Channel {
    short displayType; // the source's type while it renders only this channel
    short colourTable;
    Boolean clear;
};
// The order must match the suffix strings, since entry k - 1 is named with string k.
const Channel kChannels[] = { { 4, 200, false }, { 5, 201, true }, { 6, 202, true } };

} // namespace

MSplitRGBSelectedLayersAutoTask::MSplitRGBSelectedLayersAutoTask()
    : MBuiltInAutoTask(4, 403, 'LAYR', 1)
{
}

void MSplitRGBSelectedLayersAutoTask::DoTask(MAutomatorTaskData* data)
{
    ForEachSelectedLayer(data, kSelectedUnlockedColourLayers, [&](CBenchMainDocument& document, CLayer* source) {
        const short type = source->GetLayerType();
        // Puts the type back however the walk over this layer ends; otherwise the source would
        // stay in a one-channel type.
        ScopeGuard restoreType([&] { source->SetLayerType(type); });
        for (short k = 1; k <= 3; ++k) {
            const Channel& channel = kChannels[k - 1];
            source->SetLayerType(channel.displayType);
            CBetterString name;
            source->GetLayerName(name);
            name += CBetterString(kChannelSuffixes, k);
            Str255 pascalName;
            name.GetPStr(pascalName);
            CLayer* layer = document.GetLayerManager()->AddNewLayer(kGreyLayerType, 8, pascalName, channel.clear);
            FailIfNull(layer);
            CTabHandle table = GetCTable(channel.colourTable);
            ScopeGuard disposeTable([&] { DisposeCTable(table); });
            layer->SetLayerDepth(8, table, false, false);
            // Depth and table must be set before this, and the source must still have its
            // one-channel type.
            layer->RenderFrom(source);
            if (source->GetTimeStamp() && layer->GetTimeStamp())
                *layer->GetTimeStamp() = *source->GetTimeStamp();
        }
    });
}
