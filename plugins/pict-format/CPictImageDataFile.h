#pragma once

// One PICT file: a header of 512 bytes, then one QuickDraw picture (its size word, its frame as four big-endian
// shorts, then its opcodes) to the end of the file. It reads as one layer of the picture's deepest depth and is
// written from one layer: the top layer when it is among those saved, else the first of them.

#include "files/CImageDataFile.h"

class CPictImageDataFile : public CImageDataFile {
public:
    explicit CPictImageDataFile(CFileFilter* filter = nullptr);

    // The frame of the picture from the bytes after the header; a file too short for it has an empty frame.
    void ReadFileHeader() override;
    // Width and height both 1 to 4095.
    bool ValidFile() override;
    bool StartRead(CLayerManager* manager) override;
    int GetImageCount() override;
    bool SetImageCount(int count) override;
    // Studies the picture once; later calls answer what the first found. Unreadable pictures fail 1014.
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;
    // Draws the picture into the cleared image, its colour table becoming the image's. Any failure is 1014.
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;

    // Writes the 512 zero bytes of the header and remembers the manager's top layer.
    bool StartWrite(CLayerManager* manager) override;
    // One layer only; a cancel by the user ends the save quietly.
    void ImagesWrite(CPtrArray<CLayer>* layers) override;
    // The layer's picture after the header; the file ends where it ends.
    void ImageWrite(CLayer* layer, int index) override;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;

    // The picture of size bytes at offset (the caller kills it): offset below 1 or size below 11 fail -50, no
    // memory -108, bytes outside the file or an empty frame 1014.
    PicHandle GetPICTBlock(long long offset, long long size);

private:
    // The file's picture read whole from after the header.
    PicHandle ReadPicture();

    Rect mFrame = {};
    long mWidth = 0;
    long mHeight = 0;
    CFileImageInfo mInfo;
    bool mInfoKnown = false;
    CLayer* mTopLayer = nullptr;
};
