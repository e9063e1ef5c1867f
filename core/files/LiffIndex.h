#pragma once

// The images of a LIFF file found by walking its chain of blocks: where each image's pixel data lies and what
// its layer header says of it.

#include "files/LiffFileHeader.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CDataFile;

struct LiffIndexEntry {
    UInt64 blockOffset = 0; // the image block's header
    UInt64 pixelOffset = 0; // just after the layer header
    UInt64 blockLength = 0; // bytes after the layer header
    UInt32 typeCode = 0; // 1-16
    SInt32 layerNumber = 0;
    Str255 name = { 0 };
    SInt16 width = 0;
    SInt16 height = 0;
};

class LiffIndex {
public:
    // Walks the chain from offset 20 until the header's image count is found or the file ends. The images found
    // before a failure stay in the index, and the failure passes on: a version-5 image block with a sub-id
    // other than 0, or any damaged block, fails 1046; a version of 3 or 4 fails its assertion (1037).
    void Build(CDataFile& file, const LiffFileHeader& header);
    void Clear() { entries.clear(); }
    // A version-2 image whose layer header gives no type code takes the one its picture gives.
    void SetTypeCode(long i, UInt32 code) { entries[size_t(i)].typeCode = code; }

    const std::vector<LiffIndexEntry>& Entries() const { return entries; }
    long Count() const { return long(entries.size()); }

    // The entry of the image block at position, from its layer header and the start of its pixel data.
    static LiffIndexEntry ReadImage(
        CDataFile& file, SInt32 version, UInt64 position, UInt64 pixelOffset, UInt64 length);

private:
    std::vector<LiffIndexEntry> entries;
};

// Bits per pixel and grey table of an image type code (1-16); 0 for a code that is not one.
short DepthOfImageTypeCode(UInt32 code);
bool IsGreyImageTypeCode(UInt32 code);
inline bool IsDeepImageTypeCode(UInt32 code)
{
    return code >= 9 && code <= 16;
}
