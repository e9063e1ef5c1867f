#pragma once

// One JPEG file, decoded whole when its header is read and kept until the data file goes: one 32-bit colour
// image named after the file. It is never written.

#include "JpegPixels.h"

#include "files/CImageDataFile.h"

class CJPEGImageDataFile : public CImageDataFile {
public:
    explicit CJPEGImageDataFile(CFileFilter* filter = nullptr);

    // Decodes the file; damaged or cut-short data fail 1014.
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
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;
    void ImageWrite(CLayer* layer, int index) override;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    bool CanOpenForWrite() override;

private:
    JpegPixels mDecoded;
    CFileImageInfo mInfo;
    int mImages = 0;
};
