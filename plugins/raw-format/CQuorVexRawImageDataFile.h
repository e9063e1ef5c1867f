#pragma once

// Reads and writes raw stacks. All numbers are big-endian:
//   file header, 12 bytes: 'QXRW', version 1, the number of images;
//   then one block per image, each right after the one before: "rIMG", the block's length (288 + its pixel
//   bytes), width, height, a 272-byte information block (depth, samples, bytes per sample, a spare byte, the
//   time stamp in microseconds, 4 spare bytes, the name as a length-prefixed string in 256 bytes), then the
//   image's rows as a headerless raw file holds them.
// A stack is indexed when it is opened, and every block is checked against the file before any pixel is read.

#include "CRawImageDataFile.h"

#include <memory>
#include <vector>

class CQuorVexRawImageDataFile : public CRawImageDataFile {
public:
    enum : long { kFileHeaderBytes = 12, kBlockHeaderBytes = 288, kTimeStampOffset = 20 };

    explicit CQuorVexRawImageDataFile(CFileFilter* filter);

    // Reads the file header and indexes the blocks: a file that is no raw stack or holds no image fails 1015, a
    // block that the file cannot hold or that describes no image fails 1014.
    void ReadFileHeader() override;
    bool ValidFile() override;
    bool StartRead(CLayerManager* manager) override;
    bool StartWrite(CLayerManager* manager) override;
    int GetImageCount() override;
    bool SetImageCount(int count) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    using CRawImageDataFile::ImageRead;
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    // Writes the layer's block: images of fewer than 8 bits as 8-bit grey, those with a colour table and 16-bit
    // colour as 32-bit colour; a layer of no image type fails 1011.
    void ImageWrite(CLayer* layer, int index) override;
    // The block of the layer being written, from its image and its information.
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    // Gives the layer the block's time stamp when the block holds one.
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;

    virtual void SetOffsetsStoreSize(long count);
    virtual bool IndexFile();
    // Reads the block header at the mark into info; answers the block's pixel bytes.
    virtual long ReadAnImageHeader(CFileImageInfo& info);
    virtual void WriteAnImageHeader(CFileImageInfo& info, long pixelBytes, CLayer* layer);
    // The number of images of a file that starts as a raw stack; 0 for any other.
    virtual long ReadTheFileHeader();
    virtual void WriteTheFileHeader(long count);

    // The oldest time stamp a block gives its layer (in 1990, counted from 1904); older ones are none.
    static constexpr SInt64 kOldestTimeStamp = 2712096000000000LL;

private:
    struct Block {
        long long offset;
        long pixelBytes;
    };

    const Block& BlockOf(int index) const;
    // The copy of the image that the stack can hold, with info made to describe it; null when the image itself
    // can be written.
    std::unique_ptr<CGWorld> StorableImage(const CGWorld* image, CFileImageInfo& info) const;

    long mImageCount = 0;
    std::vector<Block> mBlocks;
    int mHeaderIndex = -1;
    CFileImageInfo mHeaderInfo;
    CLayer* mWrittenLayer = nullptr;
};
