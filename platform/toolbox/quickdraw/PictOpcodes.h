#pragma once

// The opcodes of version 2 pictures (version 1 pictures use the same numbers as single bytes) and the
// fixed values of the picture header.

#include "toolbox/base/MacTypes.h"

namespace toolbox {

enum PictOpcode : UInt16 {
    kOpNop = 0x0000,
    kOpClip = 0x0001,
    kOpBkPat = 0x0002,
    kOpTxFont = 0x0003,
    kOpTxFace = 0x0004,
    kOpTxMode = 0x0005,
    kOpSpExtra = 0x0006,
    kOpPnSize = 0x0007,
    kOpPnMode = 0x0008,
    kOpPnPat = 0x0009,
    kOpFillPat = 0x000A,
    kOpOvSize = 0x000B,
    kOpOrigin = 0x000C,
    kOpTxSize = 0x000D,
    kOpFgColor = 0x000E,
    kOpBkColor = 0x000F,
    kOpTxRatio = 0x0010,
    kOpVersion = 0x0011,
    kOpBkPixPat = 0x0012,
    kOpPnPixPat = 0x0013,
    kOpFillPixPat = 0x0014,
    kOpPnLocHFrac = 0x0015,
    kOpChExtra = 0x0016,
    kOpRGBFgCol = 0x001A,
    kOpRGBBkCol = 0x001B,
    kOpHiliteMode = 0x001C,
    kOpHiliteColor = 0x001D,
    kOpDefHilite = 0x001E,
    kOpOpColor = 0x001F,
    kOpLine = 0x0020,
    kOpLineFrom = 0x0021,
    kOpShortLine = 0x0022,
    kOpShortLineFrom = 0x0023,
    kOpLongText = 0x0028,
    kOpDHText = 0x0029,
    kOpDVText = 0x002A,
    kOpDHDVText = 0x002B,
    kOpFontName = 0x002C,
    kOpFrameRect = 0x0030, // + verb; "same" forms at + 8
    kOpFrameRRect = 0x0040,
    kOpFrameOval = 0x0050,
    kOpFrameArc = 0x0060,
    kOpFramePoly = 0x0070,
    kOpFrameRgn = 0x0080,
    kOpBitsRect = 0x0090,
    kOpBitsRgn = 0x0091,
    kOpPackBitsRect = 0x0098,
    kOpPackBitsRgn = 0x0099,
    kOpDirectBitsRect = 0x009A,
    kOpDirectBitsRgn = 0x009B,
    kOpShortComment = 0x00A0,
    kOpLongComment = 0x00A1,
    kOpEndPic = 0x00FF,
    kOpHeader = 0x0C00
};

// Added to a shape opcode for the form that reuses the last shape of its kind.
constexpr UInt16 kOpSameOffset = 8;
constexpr UInt16 kPictVersion2 = 0x02FF;
constexpr SInt16 kExtendedHeaderVersion = -2;
constexpr SInt16 kHeaderVersion = -1;
// Bytes of the 0x0C00 header's data.
constexpr size_t kHeaderDataBytes = 24;
// Bytes of a picture's size and frame before the first opcode.
constexpr size_t kPictPrefixBytes = 10;
// Pixel maps in pictures: rows narrower than this are stored unpacked.
constexpr long kMinPackedRowBytes = 8;
// Row byte counts are stored as a word above this, as a byte up to it.
constexpr long kByteCountLimit = 250;
// Pack types of direct pixel maps.
enum { kPackDefault = 0, kPackNone = 1, kPackDropAlpha = 2, kPackWords = 3, kPackPlanes = 4 };

} // namespace toolbox
