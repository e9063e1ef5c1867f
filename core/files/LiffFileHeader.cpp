/*
 * Converts the LIFF file header between its 20 big-endian bytes and host fields, and reads or
 * writes it at the start of a file. Read accepts whatever bytes it finds, so IsValid has to be
 * called before the fields are relied on.
 */
#include "files/LiffFileHeader.h"

#include "foundation/CDataFile.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Files.h"

using namespace toolbox;

bool LiffFileHeader::IsValid() const
{
    // A header with default values fails here until its image count is set, since that starts at
    // 0.
    return constant == kLiffHeaderConstant && magic == kLiffMagic && version <= kCurrentLiffVersion && imageCount >= 1;
}

void LiffFileHeader::Decode(const UInt8* bytes)
{
    constant = LoadBE32(bytes);
    magic = LoadBE32(bytes + 4);
    version = LoadSignedBE32(bytes + 8);
    imageCount = LoadSignedBE16(bytes + 12);
    nextLayerNumber = LoadSignedBE16(bytes + 14);
    firstBlock = LoadBE32(bytes + 16);
}

void LiffFileHeader::Encode(UInt8* bytes) const
{
    StoreBE32(bytes, constant);
    StoreBE32(bytes + 4, magic);
    StoreBE32(bytes + 8, UInt32(version));
    StoreBE16(bytes + 12, UInt16(imageCount));
    StoreBE16(bytes + 14, UInt16(nextLayerNumber));
    StoreBE32(bytes + 16, firstBlock);
}

void LiffFileHeader::Read(CDataFile& file)
{
    UInt8 bytes[kSize];
    file.SetMark(0, fsFromStart);
    file.ReadSome(reinterpret_cast<char*>(bytes), kSize);
    Decode(bytes);
}

void LiffFileHeader::Write(CDataFile& file) const
{
    UInt8 bytes[kSize];
    Encode(bytes);
    // Moves the file's mark, which ends up just after the header.
    file.SetMark(0, fsFromStart);
    file.WriteSome(reinterpret_cast<char*>(bytes), kSize);
}
