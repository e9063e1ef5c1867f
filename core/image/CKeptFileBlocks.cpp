/*
 * Blocks are appended in call order as owned copies, duplicates included.
 */
#include "image/CKeptFileBlocks.h"

void CKeptFileBlocks::Keep(UInt16 tag, UInt16 subID, OSType owner, const void* data, size_t size)
{
    const auto* bytes = static_cast<const UInt8*>(data);
    blocks.push_back({ tag, subID, owner, std::vector<UInt8>(bytes, bytes + size) });
}
