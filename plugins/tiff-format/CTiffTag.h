#pragma once

// One entry of a TIFF image file directory as read from the file: tag, field type, value count and the 4-byte
// value field. Values that fit in 4 bytes stand in the entry itself; longer ones are loaded from the file on
// first use, after their offset and size have been checked against the file. Every value is kept in the
// processor's order.

#include "toolbox/base/MacTypes.h"

#include <vector>

class CTiffImageDataFile;

enum : UInt16 { kTiffByte = 1, kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };

class CTiffTag {
public:
    // The entry's 12 bytes in file order; swapped: the file's byte order is not the processor's.
    CTiffTag(const UInt8* entry, bool swapped, CTiffImageDataFile* file);

    UInt16 Tag() const { return tag; }
    UInt16 Type() const { return type; }
    UInt32 Count() const { return count; }
    // BYTE, ASCII, SHORT or LONG.
    bool IsInteger() const;
    // Value n as its type holds it; 0 for another type or past the count. Loads the values first.
    UInt32 Value(UInt32 n = 0);
    // Numerator and denominator of rational n; false for another type or past the count.
    bool Rational(UInt32 n, UInt32* numerator, UInt32* denominator);
    // The bytes of a BYTE or ASCII value: count bytes, whatever they hold.
    std::vector<UInt8> Bytes();
    // Loads the values when they do not stand in the entry; an offset of 0 or values beyond the file fail 1014.
    void LoadUp();

private:
    static int ElementSize(UInt16 type);
    bool Inline() const;
    const UInt8* Values();

    UInt16 tag;
    UInt16 type;
    UInt32 count;
    int elementSize;
    UInt32 offset;
    UInt8 inlineValues[4];
    bool swapped;
    CTiffImageDataFile* file;
    std::vector<UInt8> loaded;
    bool isLoaded = false;
};
