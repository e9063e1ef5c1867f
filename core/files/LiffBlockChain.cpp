/*
 * Reads block headers and block data from a LIFF file, within the file length taken once at
 * construction. A walk passes a position to ReadAt, uses the header it fills with that same
 * position in DataOffset and ReadData, and goes on at the header's next offset. Those two check
 * nothing themselves, so the header must have passed ReadAt.
 */
#include "files/LiffBlockChain.h"

#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"

LiffBlockChain::LiffBlockChain(CDataFile& file, SInt32 version)
    : file(file)
    , version(version)
    , fileLength(UInt64(file.GetLength()))
{
}

bool LiffBlockChain::ReadAt(UInt64 position, LiffBlockHeader& header)
{
    if (position >= fileLength)
        return false;
    if (fileLength - position < HeaderSize())
        FailLiff(kErrLiffBadImageBlock, "a block header runs past the end of the file");
    UInt8 bytes[LiffBlockHeader::kMostSize];
    file.SetMark((long long)position, fsFromStart);
    file.ReadSome(reinterpret_cast<char*>(bytes), (long long)HeaderSize());
    header.Decode(bytes, version);
    UInt64 room = fileLength - position - HeaderSize();
    UInt64 lead = header.LeadSize(version);
    // Lead is compared first so that room - lead cannot wrap below zero; adding lead and length
    // instead could overflow.
    if (lead > room || header.length > room - lead)
        FailLiff(kErrLiffBadImageBlock, "a block's length runs past the end of the file");
    // A next offset equal to the file length is accepted: it ends the chain, as ReadAt then
    // answers false.
    if (header.next <= position || header.next > fileLength)
        FailLiff(kErrLiffBadImageBlock, "a block's next offset does not lie beyond it inside the file");
    return true;
}

UInt64 LiffBlockChain::DataOffset(UInt64 position, const LiffBlockHeader& header) const
{
    return position + HeaderSize() + header.LeadSize(version);
}

Handle LiffBlockChain::ReadData(UInt64 position, const LiffBlockHeader& header)
{
    // ReadAt has checked that the length lies inside the file.
    Handle data = NewHandle(Size(header.length));
    FailIfNull(data);
    try {
        file.SetMark((long long)DataOffset(position, header), fsFromStart);
        HLock(data);
        file.ReadSome(*data, (long long)header.length);
        HUnlock(data);
    } catch (...) {
        // The caller never sees the handle when reading fails, so it is freed before the error
        // goes on.
        DisposeHandle(data);
        throw;
    }
    return data;
}
