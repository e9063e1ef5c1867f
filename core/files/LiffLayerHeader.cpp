/*
 * Converts a layer's properties to and from the fixed-size header stored in an image block. Of
 * takes a snapshot of a live layer, Encode lays it out as big-endian bytes and Decode reads such
 * bytes back into host order. Encode and Decode must keep the same offsets, since these are the
 * file format.
 */
#include "files/LiffLayerHeader.h"

#include "foundation/CTimeStamp.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <cstring>

using namespace toolbox;

namespace {
// A length byte and up to 127 characters, from offset 42 to 169; the microseconds follow at 170.
constexpr size_t kNameField = 128;
}

// The extended flag keeps its default of true, so the fields that depend on it are honoured when
// the header is read back.
LiffLayerHeader LiffLayerHeader::Of(CLayer& layer, bool top)
{
    LiffLayerHeader header;
    header.layerNumber = SInt16(layer.GetLayerID());
    header.layerType = layer.GetLayerType();
    header.depth = layer.GetLayerDepth();
    header.opacity = layer.GetLayerOpacity();
    header.transferMode = layer.GetTransferMode();
    header.topLayer = top;
    header.imageTypeCode = UInt32(layer.GetImageTypeCode());
    header.markerColour = layer.GetMarkerColour();
    // A layer without a time stamp keeps zero ticks and microseconds.
    if (CTimeStamp* stamp = layer.GetTimeStamp()) {
        header.ticks = stamp->GetAbsTime();
        stamp->GetMicroseconds(&header.microseconds);
    }
    layer.GetLayerName(header.name);
    CLayerManager* manager = layer.GetManager();
    header.timeBaseLayer = manager && manager->GetTimeBaseLayer() == &layer;
    header.locked = layer.IsLocked();
    return header;
}

void LiffLayerHeader::Decode(const UInt8* bytes)
{
    extended = bytes[0] != 0;
    layerNumber = LoadSignedBE16(bytes + 4);
    layerType = LoadSignedBE16(bytes + 6);
    depth = LoadSignedBE16(bytes + 8);
    opacity = LoadSignedBE16(bytes + 10);
    transferMode = LoadSignedBE16(bytes + 12);
    // Without the extended flag the bytes of this field, the microseconds and the last two flags
    // are ignored, and the fields are set to false or 0 so that nothing stays from an earlier
    // decode.
    topLayer = extended && bytes[14] != 0;
    imageTypeCode = LoadBE32(bytes + 22);
    markerColour = { LoadBE16(bytes + 26), LoadBE16(bytes + 28), LoadBE16(bytes + 30) };
    ticks = LoadSignedBE32(bytes + 36);
    // A damaged length byte of 200 is cut to 127, which keeps the copy inside both the stored
    // field and the name.
    size_t length = std::min<size_t>(bytes[42], kNameField - 1);
    name[0] = UInt8(length);
    std::memcpy(name + 1, bytes + 43, length);
    microseconds = extended ? SInt64(LoadBE64(bytes + 170)) : 0;
    timeBaseLayer = extended && bytes[178] != 0;
    locked = extended && bytes[179] != 0;
}

void LiffLayerHeader::Encode(UInt8* bytes) const
{
    // Clearing the whole header first gives the gaps between fields and the unused end of the name
    // a fixed value instead of whatever the buffer held.
    std::memset(bytes, 0, kSize);
    bytes[0] = extended ? 1 : 0;
    StoreBE16(bytes + 4, UInt16(layerNumber));
    StoreBE16(bytes + 6, UInt16(layerType));
    StoreBE16(bytes + 8, UInt16(depth));
    StoreBE16(bytes + 10, UInt16(opacity));
    StoreBE16(bytes + 12, UInt16(transferMode));
    bytes[14] = topLayer ? 1 : 0;
    // Decode does not read these three bytes.
    bytes[15] = bytes[16] = bytes[17] = 1;
    StoreBE32(bytes + 22, imageTypeCode);
    StoreBE16(bytes + 26, markerColour.red);
    StoreBE16(bytes + 28, markerColour.green);
    StoreBE16(bytes + 30, markerColour.blue);
    StoreBE32(bytes + 36, UInt32(ticks));
    size_t length = std::min<size_t>(name[0], kNameField - 1);
    bytes[42] = UInt8(length);
    std::memcpy(bytes + 43, name + 1, length);
    StoreBE64(bytes + 170, UInt64(microseconds));
    bytes[178] = timeBaseLayer ? 1 : 0;
    bytes[179] = locked ? 1 : 0;
}
