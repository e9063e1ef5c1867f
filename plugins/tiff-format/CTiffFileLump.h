#pragma once

// One piece of a TIFF image behind its directory: a value array too long for a directory entry, the strip
// tables, the colour map or the strip data. Pieces that are computed or taken from the image while writing have
// a size but no bytes of their own.

#include "toolbox/base/MacTypes.h"

#include <vector>

enum CTiffFileLumpID : short {
    kTiffLumpImageData = 3,
    kTiffLumpPageName = 4,
    kTiffLumpXResolution = 5,
    kTiffLumpYResolution = 6,
    kTiffLumpStripOffsets = 7,
    kTiffLumpStripByteCounts = 8,
    kTiffLumpBitsPerSample = 9,
    kTiffLumpColorMap = 10,
    kTiffLumpEnd = 11
};

class CTiffFileLump {
public:
    // With allocate, an odd size is made even and that many zero bytes are kept; without, the size stands alone.
    CTiffFileLump(CTiffFileLumpID ident, long size, bool allocate);

    CTiffFileLumpID Ident() const { return ident; }
    long Size() const { return size; }
    bool HasBuffer() const { return !buffer.empty(); }
    UInt8* Buffer() { return buffer.data(); }

private:
    CTiffFileLumpID ident;
    long size;
    std::vector<UInt8> buffer;
};
