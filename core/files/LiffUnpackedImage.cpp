/*
 * Brings the pixels of one image block into an existing image of the same size and kind. The
 * constructor checks the block's sizes and reads its tables, after which come Prefault if wanted,
 * ReadPacked, InstallTables, Decode and CheckDecoded. Steps that use the file stay on one thread
 * because they share its mark, while Prefault and Decode work on one object's own data and can run
 * side by side. Decode stores a failure as text, which CheckDecoded raises later.
 */
#include "files/LiffUnpackedImage.h"

#include "files/LZOLibrary.h"
#include "files/LiffColourTable.h"
#include "files/LiffLayerCodec.h"
#include "files/MLZODecompressor.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"

#include <cstring>
#include <new>

using namespace toolbox;

namespace {

constexpr size_t kSizeField = 4;

// Turns a C++ allocation failure into the program's own memory failure, raised by FailIfNull.
LargeBuffer NewBuffer(size_t size)
{
    try {
        return LargeBuffer(size);
    } catch (const std::bad_alloc&) {
        FailIfNull(nullptr);
        throw;
    }
}

// Moves the file's mark, so two threads must not read from the same file at once.
void ReadAt(CDataFile& file, UInt64 position, void* bytes, size_t count)
{
    file.SetMark((long long)position, fsFromStart);
    file.ReadSome(static_cast<char*>(bytes), (long long)count);
}

UInt32 ReadSizeAt(CDataFile& file, UInt64 position)
{
    UInt8 bytes[kSizeField];
    ReadAt(file, position, bytes, sizeof bytes);
    return LoadBE32(bytes);
}

// Lays rows stored without padding out at the image's row length, the last first so that none is overwritten
// before it moves, and clears the padding of each.
void SpreadRows(UInt8* pixels, size_t rows, size_t storedRowBytes, size_t rowBytes)
{
    // With 3 rows of 5 bytes spread to 8, row 2 moves from 10 to 16, then row 1 from 5 to 8, and
    // row 0 stays. Row 1's old and new places overlap, hence memmove.
    for (size_t row = rows; row-- > 0;) {
        std::memmove(pixels + row * rowBytes, pixels + row * storedRowBytes, storedRowBytes);
        std::memset(pixels + row * rowBytes + storedRowBytes, 0, rowBytes - storedRowBytes);
    }
}

} // namespace

LiffUnpackedImage::LiffUnpackedImage(CDataFile& file, const LiffIndexEntry& entry, CGWorld* image)
    : fLocker(image, false)
    , fImage(image)
    , fDeep(dynamic_cast<CDeepGrayGWorld*>(image))
{
    const UInt64 length = entry.blockLength;
    const UInt64 start = entry.pixelOffset;
    // This minimum also keeps the unsigned subtraction in the compressed size check from wrapping
    // below zero.
    if (length < kLiffPixelPrefixSize + kSizeField)
        FailLiff(kErrLiffBadImageData, "an image block is too short for its pixel data");
    UInt8 prefix[kLiffPixelPrefixSize];
    ReadAt(file, start, prefix, sizeof prefix);
    UInt32 width = LoadBE32(prefix);
    UInt32 height = LoadBE32(prefix + 4);
    UInt64 rawSize = LoadBE32(prefix + 8);
    UInt64 compressed = LoadBE32(prefix + 12);

    QX_ASSERT(IsDeepImageTypeCode(entry.typeCode) == (fDeep != nullptr));
    Rect bounds;
    image->GetSize(&bounds);
    if (width != UInt32(bounds.right - bounds.left) || height != UInt32(bounds.bottom - bounds.top))
        FailLiff(kErrLiffBadImageData, "an image block's size differs from its image's");
    LiffLayerCodec::RawImage target = LiffLayerCodec::RawOf(image);
    // The pixels are decompressed straight into the image, so a raw size above the image's would
    // write past its end.
    if (rawSize > target.size)
        FailLiff(kErrLiffBadImageData, "an image block's raw size is larger than its image");
    // Rows as this program stores them, or rows without padding as other writers may: any other size belongs to
    // another width than the block says.
    const UInt64 bits = fDeep ? 16 : UInt64(image->GetDepth());
    // Each row is rounded up to whole bytes: 10 pixels at 1 bit take 2 bytes, and at 16 bits they
    // take 20. The 64-bit arithmetic keeps large sizes from wrapping.
    const UInt64 unpadded = (UInt64(width) * bits + 7) / 8 * height;
    if (rawSize != target.size && rawSize != unpadded)
        FailLiff(kErrLiffBadImageData, "an image block's raw size is not that of its image's rows");
    // A deep image keeps its samples unpadded already; an ordinary one's unpadded rows are spread once decoded.
    if (!fDeep && rawSize != target.size) {
        // Five 8-bit pixels in each of 3 rows give 15 stored bytes, so 5 a row; an image of 24
        // bytes has rows of 8. The height is not zero here, since an image without rows has a size
        // of 0 and only a raw size of 0 gets this far, which is equal to it.
        fRows = height;
        fStoredRowBytes = size_t(unpadded / height);
        fRowBytes = target.size / height;
    }

    // Every size is checked against the block before anything is read into memory.
    UInt64 used = kLiffPixelPrefixSize;
    // The sizes come from the file, so each is compared with what remains of the block rather than
    // added first, and a huge value cannot wrap round and pass.
    if (compressed > length - used - kSizeField)
        FailLiff(kErrLiffBadImageData, "an image's compressed size runs past its block");
    used += compressed;
    UInt64 tableSize = ReadSizeAt(file, start + used);
    used += kSizeField;
    if (tableSize > length - used)
        FailLiff(kErrLiffBadImageData, "an image's colour table runs past its block");
    UInt64 tableAt = start + used;
    used += tableSize;
    UInt64 lutAt = 0;
    if (fDeep) {
        if (length - used < kSizeField)
            FailLiff(kErrLiffBadImageData, "a deep grey image block has no look-up table");
        UInt64 lutSize = ReadSizeAt(file, start + used);
        used += kSizeField;
        // The look-up table is read into a handle of the size the image expects, so the stored
        // size has to be exactly that.
        if (lutSize != UInt64(fDeep->GetLUTSize()))
            FailLiff(kErrLiffBadImageData, "a deep look-up table's size is not that of its image's sample range");
        if (lutSize > length - used)
            FailLiff(kErrLiffBadImageData, "a deep look-up table runs past its block");
        lutAt = start + used;
    }

    LargeBuffer tableBytes = NewBuffer(size_t(tableSize));
    ReadAt(file, tableAt, tableBytes.get(), size_t(tableSize));
    // An empty table leaves fColours null, and InstallTables then keeps the image's own colours.
    if (tableSize)
        fColours.reset(reinterpret_cast<Handle>(LiffColourTable::Decode(tableBytes.get(), size_t(tableSize))));
    if (fDeep) {
        fLUT.reset(NewHandle(fDeep->GetLUTSize()));
        FailIfNull(fLUT.get());
        // The handle is locked because its dereferenced address is in use during the read.
        HLock(fLUT.get());
        ReadAt(file, lutAt, *fLUT, size_t(fDeep->GetLUTSize()));
        HUnlock(fLUT.get());
    }

    fPacked = NewBuffer(size_t(compressed));
    fPackedAt = start + kLiffPixelPrefixSize;
    fTarget = target.data;
    fRawSize = size_t(rawSize);
    fWordSize = target.wordSize;
    // Made ready on the calling thread, before Decode may run on several.
    InitLZOLibrary();
}

void LiffUnpackedImage::Prefault() noexcept
{
    constexpr size_t kPage = 4096;
    UInt8* bytes = fPacked.get();
    // One write per 4096 bytes is enough to touch each page: a buffer of 10000 bytes is written at
    // 0, 4096 and 8192. This has to happen before ReadPacked, or it would overwrite compressed
    // bytes already read.
    for (size_t at = 0; at < fPacked.size(); at += kPage)
        bytes[at] = 0;
}

void LiffUnpackedImage::ReadPacked(CDataFile& file)
{
    ReadAt(file, fPackedAt, fPacked.get(), fPacked.size());
}

void LiffUnpackedImage::InstallTables()
{
    // A table stored with an ordinary image deeper than 8 bits is read but not installed.
    if (fColours.get() && (fImage->GetDepth() <= 8 || fDeep))
        fImage->SetColours(reinterpret_cast<CTabHandle>(fColours.get()), false);
    if (fDeep)
        fDeep->SetDeepLUT(fLUT.get());
}

void LiffUnpackedImage::Decode(bool show) noexcept
{
    unsigned long produced = 0;
    // The decompressor is given the raw size as the room for its output, which the constructor has
    // held to the image's size.
    if (!MLZODecompressor::Decompress(fPacked.get(), fPacked.size(), fTarget, fRawSize, produced)) {
        fFailure = "an image's compressed pixels are damaged";
        return;
    }
    // Too few bytes would leave old contents in the rest of the image, so a short result counts as
    // damage.
    if (produced != fRawSize) {
        fFailure = "an image's pixels are shorter than its raw size";
        return;
    }
    // The swap comes before the rows are spread, while the decoded bytes still lie in one run of
    // the produced length.
    LiffLayerCodec::SwapWordsInPlace(fTarget, produced, fWordSize);
    if (fStoredRowBytes)
        SpreadRows(fTarget, fRows, fStoredRowBytes, fRowBytes);
    // Until this point the text says the pixels were not decoded, so CheckDecoded also fails for
    // an object whose Decode never ran.
    fFailure = nullptr;
    // The compressed bytes are let go as soon as they are used, without waiting for the rest of
    // the batch. Another Decode would need a new buffer and read.
    fPacked.reset();
    // The image is locked by this object and no other thread touches it: the refresh then reads only the
    // image's own buffers and its look-up table.
    if (show && fDeep) {
        try {
            fDeep->DeepBufferToGWorld();
        } catch (...) {
            // The exception is caught here because Decode is noexcept and may be on a worker
            // thread; it is reported like damaged pixels.
            fFailure = "a deep image's display could not be refreshed";
        }
    }
}

void LiffUnpackedImage::CheckDecoded() const
{
    if (fFailure)
        FailLiff(kErrLiffBadImageData, fFailure);
}

void LiffUnpackedImage::ReadAll(CDataFile& file, const std::vector<std::unique_ptr<LiffUnpackedImage>>& images)
{
    ParallelFor(long(images.size()), 1, [&](long begin, long end) {
        for (long n = begin; n < end; ++n)
            images[size_t(n)]->Prefault();
    });
    // One after another, in the order given, since each read moves the file's mark.
    for (const auto& image : images)
        image->ReadPacked(file);
}

// Expects ReadPacked and InstallTables to have been called for each image. Failures stay with
// their images, so one damaged image does not stop the others.
void LiffUnpackedImage::DecodeAll(const std::vector<std::unique_ptr<LiffUnpackedImage>>& images)
{
    ParallelFor(long(images.size()), 1, [&](long begin, long end) {
        for (long n = begin; n < end; ++n)
            images[size_t(n)]->Decode(true);
    });
}
