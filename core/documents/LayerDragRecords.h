#pragma once

// The records that carry layers by drag and drop between the layer list and image windows. Both are made and
// read inside this one process, in the processor's byte order; neither is ever trusted to hold a pointer that
// is dereferenced.

#include "toolbox/base/MacTypes.h"

class CLayerManager;

// 'LMM+': the selected layers of a document's layer list on their way to another document. The source manager
// is used only when it is the manager of a panorama that exists now.
struct LayerMoveRecord {
    const CLayerManager* source;
    UInt8 one; // 1
    UInt8 copy; // 1 when Option was held as the drag started: copy rather than move
    SInt16 three; // 3
    SInt32 selectedCount;
    SInt32 lockedSelectedCount;
};

// 'LAYF': one layer, 303 bytes. Bytes 0-3 name the source layer by its id; the fields marked zero must be zero,
// so that a record that carries a pointer there instead is refused.
namespace layer_record {
enum : long {
    kSize = 303,
    kLayerID = 0, // signed 32
    kZeroFrom1 = 4,
    kZeroTo1 = 10,
    kLayerType = 10, // signed 16
    kDepth = 12, // signed 16
    kOpacity = 14, // signed 16
    kTransferMode = 16, // signed 16
    kOne = 18, // 8-bit, 1
    kTransparent = 19, // 8-bit
    kZeroFrom2 = 20,
    kZeroTo2 = 30,
    kMarkerColour = 30, // 3 × unsigned 16: red, green, blue
    kZeroFrom3 = 36,
    kZeroTo3 = 46,
    kName = 46, // Str255
    kLastZero = 302
};
} // namespace layer_record
