#pragma once

// The colour-table file formats: four data-fork kinds of 8-bit intensities (768 or 970 bytes, planes or
// triplets) and three kinds that keep a 'clut' resource in their resource fork. Every table made from a
// data file has 256 entries.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <array>

constexpr long kColourFileEntries = 256;
constexpr ByteCount kColourFileBytes = 768;
using ColourFileBytes = std::array<UInt8, kColourFileBytes>;

// 'RAWB', 'ICOL', '8BCT', '_HDF', 'CLUT', 'drwC' and 'PX05'.
extern const std::array<OSType, 7> kColourTableFileTypes;

bool IsColourTableFileType(OSType type);
// The number of the 'clut' resource a resource-fork kind keeps its table in; 0 for the data-fork kinds.
ResID ColourTableClutID(OSType type);

// A 256-entry table with the given seed, flags 0x8000 and entry values 0-255, each byte × 257: triplets for
// '8BCT' and '_HDF', planes for the others. Null when there is no memory for it.
CTabHandle NewColourTableFromBytes(const ColourFileBytes& bytes, OSType type, SInt32 seed);
// The high bytes of a 256-entry table's colours, as planes.
ColourFileBytes ColourTablePlanes(CTabHandle table);

// The 'clut' of a resource-fork kind taken from the file's own resource fork (a table of that number further
// down the resource chain is not the file's). Null with error 0 when the fork does not open, or with the
// Resource Manager's error (resNotFound when it has none) when the resource is missing. The current resource
// file is left as it was.
CTabHandle ReadColourTableResource(const FSRef& file, OSType type, OSErr* error);

// The table of a data-fork kind, with the given seed. A data fork that does not open raises the File Manager's
// error; a length other than 768 or 970 bytes gives null. When strict, a length that cannot be read and a
// short read raise the File Manager's error; otherwise the first gives null and the second leaves the missing
// bytes 0. No memory for the table: null. The fork is closed on every path.
CTabHandle ReadColourTableData(const FSRef& file, OSType type, SInt32 seed, bool strict);
