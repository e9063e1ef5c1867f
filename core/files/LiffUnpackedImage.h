#pragma once

// The pixel data of one version-5 image block on its way into an image of its size and kind. Made in steps so
// that decoding, which touches nothing but the image's bytes and buffers of its own, can run for the layers of
// a document on every processor at once: making the unpacked image (which locks the image, checks every size
// against the block and reads the block's bytes) and installing its tables stay on the calling thread.

#include "files/LiffIndex.h"
#include "files/OwnedHandle.h"
#include "image/CGWLocker.h"
#include "toolbox/storage/LargeBuffer.h"

#include <memory>
#include <vector>

class CDataFile;
class CDeepGrayGWorld;
class CGWorld;

class LiffUnpackedImage {
public:
    // Reads the tables of the indexed image's block and makes room for its compressed bytes. Sizes that do not
    // agree with the block or with the image fail 1014 before anything is allocated or written. The image stays
    // locked until the unpacked image is gone.
    LiffUnpackedImage(CDataFile& file, const LiffIndexEntry& entry, CGWorld* image);
    LiffUnpackedImage(const LiffUnpackedImage&) = delete;
    LiffUnpackedImage& operator=(const LiffUnpackedImage&) = delete;

    // Any thread: has the memory behind the room for the compressed bytes given to the process now, so that the
    // kernel clears those pages on this thread rather than inside ReadPacked.
    void Prefault() noexcept;
    // Reads the compressed bytes from the file.
    void ReadPacked(CDataFile& file);
    // Gives the image the block's colour table and, for deep grey, its look-up table.
    void InstallTables();
    // Any thread: decompresses and swaps the pixels into the image and, when showing, refreshes a deep image's
    // display from its values (InstallTables first). Damaged data is kept and raised by CheckDecoded.
    void Decode(bool show) noexcept;
    // Fails 1014 when decoding found the data damaged.
    void CheckDecoded() const;
    // Reads the compressed bytes of the images, the room for them made ready on every processor first.
    static void ReadAll(CDataFile& file, const std::vector<std::unique_ptr<LiffUnpackedImage>>& images);
    // Decodes the images, as many at once as there are processors to run them, showing deep images' values.
    static void DecodeAll(const std::vector<std::unique_ptr<LiffUnpackedImage>>& images);

private:
    CGWLocker fLocker;
    CGWorld* fImage;
    CDeepGrayGWorld* fDeep;
    UInt8* fTarget = nullptr;
    size_t fRawSize = 0;
    int fWordSize = 1;
    // For rows stored without padding: their count, stored length and the image's row length; 0 when the rows
    // are stored as the image holds them.
    size_t fRows = 0;
    size_t fStoredRowBytes = 0;
    size_t fRowBytes = 0;
    toolbox::LargeBuffer fPacked;
    UInt64 fPackedAt = 0;
    OwnedHandle fColours;
    OwnedHandle fLUT;
    const char* fFailure = "an image's pixels were not decoded";
};
