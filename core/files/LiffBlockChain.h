#pragma once

// Walks the chain of blocks of a LIFF file. Every block header is checked against the file before it is used:
// the header and the block's data lie inside the file and the next block lies beyond this one, so a walk over a
// damaged file ends and never reads or allocates more than the file holds.

#include "files/LiffBlockHeader.h"

class CDataFile;

class LiffBlockChain {
public:
    LiffBlockChain(CDataFile& file, SInt32 version);

    UInt64 FileLength() const { return fileLength; }
    SInt32 Version() const { return version; }
    size_t HeaderSize() const { return LiffBlockHeader::SizeFor(version); }

    // Reads the block header at position: false at or past the end of the file. A header that does not fit,
    // data beyond the end, or a next block that is not beyond this one or lies past the end fails 1046.
    bool ReadAt(UInt64 position, LiffBlockHeader& header);
    // Where the block's data starts: after its header and, for an image block, its layer header.
    UInt64 DataOffset(UInt64 position, const LiffBlockHeader& header) const;
    // The block's data in a new handle, which the caller owns.
    Handle ReadData(UInt64 position, const LiffBlockHeader& header);

private:
    CDataFile& file;
    SInt32 version;
    UInt64 fileLength;
};
