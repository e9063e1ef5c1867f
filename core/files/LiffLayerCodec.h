#pragma once

// The pixels of one layer in a version-5 LIFF image block: the image's raw bytes, LZO-compressed in one
// piece, its colour table and, for deep grey, its deep look-up table. Raw bytes are the rows as the off-screen
// image holds them with 16- and 32-bit pixels big-endian, or the deep samples big-endian, so a file is the
// same bytes on any processor.

#include "files/LiffIndex.h"
#include "files/LiffLayerHeader.h"

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CDataFile;
class CGWorld;
class CLayer;

class LiffLayerCodec {
public:
    // Where an image's raw bytes are in memory, how many, and how wide the words that are stored big-endian.
    struct RawImage {
        UInt8* data;
        size_t size;
        int wordSize;
    };
    static RawImage RawOf(CGWorld* image);
    // The table a stored image carries: its own, or for direct pixels the pixel map's.
    static CTabHandle ColoursOf(CGWorld* image);

    // Writes the layer's image block (block header, layer header, pixel data) at the file's mark; the layer's
    // image must be loaded.
    static void WriteImageBlock(CDataFile& file, CLayer& layer, const LiffLayerHeader& header);
    // Reads the pixels of the indexed image into an image of its size and kind. Sizes that do not agree with the
    // block or with the image fail 1014 before anything is allocated or written.
    static void ReadPixels(CDataFile& file, const LiffIndexEntry& entry, CGWorld* image);
    // Reads the pixels of several indexed images (entries[i] into images[i]) as ReadPixels does, decoding them
    // a batch of images at a time on every processor, and shows deep images' values in their displays.
    static void ReadPixels(
        CDataFile& file, const std::vector<const LiffIndexEntry*>& entries, const std::vector<CGWorld*>& images);

    // The raw bytes of an image as they are stored (rows or deep samples, big-endian).
    static void GetRawBytes(CGWorld* image, std::vector<UInt8>& raw);
    // The raw bytes of an image as stored, the same in both directions: big-endian rows or samples of
    // count bytes at data become the image's own order in place (and back).
    static void SwapRawInPlace(CGWorld* image, UInt8* data, size_t count);
    // The same for raw bytes whose words (1: none) are of the given size; touches nothing but the bytes.
    static void SwapWordsInPlace(UInt8* data, size_t count, int wordSize);
};
