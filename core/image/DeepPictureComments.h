#pragma once

// The picture comments that carry a deep grey image: deep-data chunks (kind 101, read also as 100), each a
// 32-byte big-endian `DPCHeader` and up to 16350 bytes of data, and the display's colour table (kind 102,
// stored big-endian). Parsing here checks every size against the bytes actually present.

#include "toolbox/quickdraw/QuickDraw.h"

class CDeepGrayGWorld;

enum { kDeepDataCommentOld = 100, kDeepDataComment = 101, kDeepColoursComment = 102 };

enum : OSType { kDeepTagPixels = 'dbpq', kDeepTagPackedPixels = 'dbpc', kDeepTagLUT = 'dbpl' };

constexpr long kDPCHeaderSize = 32;
constexpr long kDeepChunkBytes = 16350;

struct DPCHeader {
    OSType signature;
    OSType tag;
    SInt32 chunkIndex;
    SInt32 chunkCount;
    SInt32 totalSize;
    SInt32 storedSize;
    SInt32 chunkSize;
    SInt16 bitsDepth;
    SInt16 bitsRange;
};

// The creator code that marks deep-data comments as this application's.
OSType DeepDataSignature();

// Reads the header at the start of size bytes; false when fewer than 32 bytes are given.
bool ReadDPCHeader(const void* bytes, long size, DPCHeader* header);
// Writes the header as 32 big-endian bytes.
void WriteDPCHeader(const DPCHeader& header, void* bytes);
// The header of a comment's data (dataSize as the comment gives it, never beyond the handle); false when absent.
bool ReadDPCHeader(Handle data, short dataSize, DPCHeader* header);
// Our signature and one of the three tags.
bool IsDeepDataHeader(const DPCHeader& header);
// Our signature and a pixel tag ('dbpq' or 'dbpc').
bool IsDeepPixelHeader(const DPCHeader& header);

// The number of chunks a series of size bytes is cut into: size / 16350 + 1, so a whole multiple ends with an
// empty chunk.
long DeepChunkCount(long size);

// A new colour table (processor byte order) from the bytes of a colour-table comment; null when the bytes do
// not hold a whole table of 1 to 256 entries.
CTabHandle ColourTableFromComment(const void* bytes, long size);
// The same from a comment's data handle and the size the comment gives.
CTabHandle ColourTableFromComment(Handle data, short dataSize);
// A new handle holding the big-endian comment form of the table; null when out of memory.
Handle ColourTableToComment(CTabHandle table);

// Records a series of size bytes as deep-data comments in the picture being recorded in the current port, each
// chunk staged in buffer (at least 32 + 16350 bytes). With values16 the bytes are 16-bit values in the
// processor's order, stored big-endian.
void WriteDeepSeries(Handle buffer, OSType tag, const void* bytes, long size, short bitsDepth, bool values16);
// Records the colour-table comment of the table. Fails with -108 when out of memory.
void WriteDeepColours(CTabHandle table);

// Reads one comment into target: chunks of a pixel or LUT series are collected and installed once the last one
// has come; the colour table of a colour-table comment replaces the display's. A comment or series whose sizes
// do not agree with its data or with the target (pixel bytes beyond the deep values, a LUT other than the
// target's size, a table that is not the display's 256 entries) is ignored.
void ReadDeepPictureComment(CDeepGrayGWorld* target, short kind, short dataSize, Handle data);
// Forgets any half-collected series.
void ResetDeepCommentReader();
