#pragma once

#include "toolbox/appleevents/AEDataModel.h"

#include <vector>

namespace toolbox {

// The flattened form of a descriptor: type, kind (plain, list, record, event) and then either the data or the
// keyed entries, every number big-endian. The data of numeric, code, point and rectangle descriptors is turned
// into big-endian; other data is kept as its bytes.
class AEFlattener {
public:
    static Size FlattenedSize(const AEDesc* desc);
    static OSStatus Flatten(const AEDesc* desc, Ptr buffer, Size bufferSize, Size* actualSize);
    // Reads a flattened descriptor of at most size bytes; damaged or truncated input gives errAECorruptData.
    static OSStatus Unflatten(const void* buffer, Size size, AEDesc* result);

private:
    static void Write(const AEDesc& desc, std::vector<UInt8>& out);
};

} // namespace toolbox
