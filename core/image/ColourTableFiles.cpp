/*
 * Turns colour-table files into QuickDraw colour tables, and tables back into bytes. Data-fork
 * kinds are read into a fixed buffer that NewColourTableFromBytes expands; resource-fork kinds are
 * loaded as a 'clut' by the number their type implies. The caller chooses the reader that suits
 * the type.
 */
#include "image/ColourTableFiles.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr SInt64 kLongFileBytes = 970;
// 202 header bytes and 768 colour bytes make 970, so an '_HDF' file of the longer length is read
// exactly to its end.
constexpr SInt64 kHdfHeaderBytes = 202;

bool IsInterleaved(OSType type)
{
    return type == '8BCT' || type == '_HDF';
}

// Closes an open fork on every path out of the scope.
class ForkCloser {
public:
    explicit ForkCloser(FSIORefNum fork)
        : fork(fork)
    {
    }
    ~ForkCloser() { FSCloseFork(fork); }
    // A copy would close the same fork a second time.
    ForkCloser(const ForkCloser&) = delete;
    ForkCloser& operator=(const ForkCloser&) = delete;

private:
    FSIORefNum fork;
};

FSIORefNum OpenDataFork(const FSRef& ref)
{
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    FailIfOSErr(FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsCurPerm, &fork));
    return fork;
}

} // namespace

const std::array<OSType, 7> kColourTableFileTypes = { 'RAWB', 'ICOL', '8BCT', '_HDF', 'CLUT', 'drwC', 'PX05' };

bool IsColourTableFileType(OSType type)
{
    return std::find(kColourTableFileTypes.begin(), kColourTableFileTypes.end(), type) != kColourTableFileTypes.end();
}

ResID ColourTableClutID(OSType type)
{
    if (type == 'CLUT')
        return 200;
    return type == 'drwC' || type == 'PX05' ? 999 : 0;
}

CTabHandle NewColourTableFromBytes(const ColourFileBytes& bytes, OSType type, SInt32 seed)
{
    // 8 bytes of header and 256 entries of 8 bytes make 2056. ctSize holds the last index, 255,
    // not the count.
    Handle h = NewHandleClear(Size(offsetof(ColorTable, ctTable) + kColourFileEntries * sizeof(ColorSpec)));
    if (!h)
        return nullptr;
    auto made = reinterpret_cast<CTabHandle>(h);
    (**made).ctSeed = seed;
    (**made).ctFlags = SInt16(0x8000);
    (**made).ctSize = kColourFileEntries - 1;
    const bool interleaved = IsInterleaved(type);
    const long step = interleaved ? 1 : kColourFileEntries;
    // This points into an unlocked handle, so the loop must not call anything that can move
    // memory.
    ColorSpec* entries = (**made).ctTable;
    for (long i = 0; i < kColourFileEntries; ++i) {
        // Entry 2 takes bytes 6, 7 and 8 from triplets, but 2, 258 and 514 from planes.
        // Multiplying by 257 repeats the byte, 0xAB to 0xABAB, so 255 reaches the full 65535.
        long red = interleaved ? 3 * i : i;
        entries[i].value = SInt16(i);
        entries[i].rgb
            = { UInt16(bytes[red] * 257), UInt16(bytes[red + step] * 257), UInt16(bytes[red + 2 * step] * 257) };
    }
    return made;
}

ColourFileBytes ColourTablePlanes(CTabHandle table)
{
    ColourFileBytes bytes;
    const ColorSpec* entries = (**table).ctTable;
    for (long i = 0; i < kColourFileEntries; ++i) {
        // The high byte undoes the multiplication by 257 exactly. The result is in planes even if
        // the table came from triplets.
        bytes[i] = UInt8(entries[i].rgb.red >> 8);
        bytes[kColourFileEntries + i] = UInt8(entries[i].rgb.green >> 8);
        bytes[2 * kColourFileEntries + i] = UInt8(entries[i].rgb.blue >> 8);
    }
    return bytes;
}

CTabHandle ReadColourTableResource(const FSRef& file, OSType type, OSErr* error)
{
    *error = noErr;
    ResFileRefNum saved = CurResFile();
    ResFileRefNum opened = FSOpenResFile(&file, fsCurPerm);
    if (opened == kResFileNotOpened) {
        UseResFile(saved);
        return nullptr;
    }
    const ResID id = ColourTableClutID(type);
    // Get1Resource searches only the current file, while GetCTable would go on down the chain.
    const bool present = Get1Resource('clut', id) != nullptr;
    CTabHandle loaded = present ? GetCTable(id) : nullptr;
    if (!loaded) {
        // A 'clut' that is there but cannot be a table is a bad resource, not a missing one.
        *error = present ? QDError() : ResError();
        if (*error == noErr)
            *error = resNotFound;
    }
    // Closing comes after the error is read, because ResError reports on the latest Resource
    // Manager call. The table survives it, as GetCTable returns a copy rather than the resource.
    CloseResFile(opened);
    UseResFile(saved);
    return loaded;
}

CTabHandle ReadColourTableData(const FSRef& file, OSType type, SInt32 seed, bool strict)
{
    FSIORefNum fork = OpenDataFork(file);
    ForkCloser closer(fork);
    SInt64 length = 0;
    OSErr error = FSGetForkSize(fork, &length);
    if (error != noErr && strict)
        Failure(error, 0);
    if (error != noErr || (length != SInt64(kColourFileBytes) && length != kLongFileBytes))
        return nullptr;
    ColourFileBytes bytes {};
    ByteCount read = 0;
    const SInt64 start = type == '_HDF' ? kHdfHeaderBytes : 0;
    error = FSReadFork(fork, fsFromStart, start, bytes.size(), bytes.data(), &read);
    if (strict) {
        // A short count becomes an error even if the read itself reported none.
        if (error == noErr && read != bytes.size())
            error = eofErr;
        FailIfOSErr(error);
    }
    return NewColourTableFromBytes(bytes, type, seed);
}
