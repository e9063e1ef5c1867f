#pragma once

// One JPEG file, one 32-bit colour image named after the file: its bytes are read and its header checked with
// the file's header, and its pixels decoded straight into the layer that reads it. It is never written.

#include "JpegPixels.h"

#include "files/CImageDataFile.h"

class CJPEGImageDataFile : public CImageDataFile {
public:
    explicit CJPEGImageDataFile(CFileFilter* filter = nullptr);

    // Reads the file and its JPEG header; a damaged header fails 1014.
    void ReadFileHeader() override;
    // Exactly one image decoded.
    bool ValidFile() override;
    bool StartRead(CLayerManager* manager) override;
    bool StartWrite(CLayerManager* manager) override;
    int GetImageCount() override;
    bool SetImageCount(int count) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;
    // Decodes the pixels into image; damaged or cut-short data fail 1014.
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;
    void ImageWrite(CLayer* layer, int index) override;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    bool CanOpenForWrite() override;

private:
    std::vector<UInt8> mBytes;
    CFileImageInfo mInfo;
    int mImages = 0;
};
