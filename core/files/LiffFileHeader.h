#pragma once

// The 20-byte header at the start of a LIFF file, held in host order.

#include "files/LiffFormat.h"

#include <cstddef>

class CDataFile;

struct LiffFileHeader {
    static constexpr size_t kSize = 20;

    UInt32 constant = kLiffHeaderConstant;
    OSType magic = kLiffMagic;
    SInt32 version = kCurrentLiffVersion;
    SInt16 imageCount = 0;
    SInt16 nextLayerNumber = 0;
    UInt32 firstBlock = kLiffFirstBlock;

    // The constant, the magic, a version of at most 5 and at least one image.
    bool IsValid() const;
    // Files of version 2 and below are read by the version-2 rules (pictures, 16-byte block headers).
    bool UsesPictures() const { return version <= kLiffPictureVersion; }

    void Decode(const UInt8* bytes);
    void Encode(UInt8* bytes) const;
    // At offset 0 of the file (a file shorter than the header fails -39).
    void Read(CDataFile& file);
    void Write(CDataFile& file) const;
};
