#pragma once

// The pixel data of one version-5 image block made ready to write: the image's raw bytes (big-endian words)
// compressed in one piece, and the tables that follow them. Compress touches nothing but the image's bytes and
// buffers of its own, so the layers of a document can be compressed on every processor at once; making the
// packed image (which locks the image and encodes its tables) and writing it stay on the calling thread.

#include "files/LiffLayerCodec.h"
#include "image/CGWLocker.h"
#include "toolbox/storage/LargeBuffer.h"

#include <memory>
#include <span>
#include <vector>

class CDataFile;
class CGWorld;
struct LiffLayerHeader;

class LiffPackedImage {
public:
    // Locks the image until the packed image is gone; the image must have a colour table (and a deep one a LUT).
    explicit LiffPackedImage(CGWorld* image);
    LiffPackedImage(const LiffPackedImage&) = delete;
    LiffPackedImage& operator=(const LiffPackedImage&) = delete;

    // Any thread. Running out of memory is kept and raised by WriteBlock.
    void Compress() noexcept;
    // Compresses the images, as many at once as there are processors to run them.
    static void CompressAll(const std::vector<std::unique_ptr<LiffPackedImage>>& images);

    // Writes the image block (block header, layer header, pixel data) at the file's mark. An image that could
    // not be compressed fails -108 before anything is written.
    void WriteBlock(CDataFile& file, const LiffLayerHeader& header) const;

private:
    CGWLocker fLocker;
    CGWorld* fImage;
    LiffLayerCodec::RawImage fRaw;
    std::vector<UInt8> fTable;
    std::span<const UInt8> fLUT;
    bool fDeep = false;
    toolbox::LargeBuffer fPacked;
    size_t fCompressed = 0;
    bool fDone = false;
};
