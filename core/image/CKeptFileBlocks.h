#pragma once

// Blocks of a document file that nothing installed reads (their plug-in is not installed here): kept with the
// layer or the document they came with, so that the next save writes them back as they were.

#include "toolbox/base/MacTypes.h"

#include <vector>

struct KeptFileBlock {
    UInt16 tag = 0;
    UInt16 subID = 0;
    OSType owner = 0;
    std::vector<UInt8> data;
};

class CKeptFileBlocks {
public:
    void Keep(UInt16 tag, UInt16 subID, OSType owner, const void* data, size_t size);
    const std::vector<KeptFileBlock>& Blocks() const { return blocks; }
    bool Empty() const { return blocks.empty(); }
    void Clear() { blocks.clear(); }

private:
    std::vector<KeptFileBlock> blocks;
};
