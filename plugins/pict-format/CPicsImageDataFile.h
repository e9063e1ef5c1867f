#pragma once

// One PICS file: its pictures are the 'PICT' resources 128, 129, ... of its resource fork, one layer each; the
// data fork is not used. The resource fork stays open from the start of reading or writing until the file is
// destroyed.

#include "files/CImageDataFile.h"

class CPicsImageDataFile : public CImageDataFile {
public:
    explicit CPicsImageDataFile(CFileFilter* filter = nullptr);

    // Counts the pictures of the resource fork, when there is one.
    void ReadFileHeader() override;
    // 1 to 500 pictures.
    bool ValidFile() override;
    bool StartRead(CLayerManager* manager) override;
    int GetImageCount() override;
    // More than 500 pictures fail 1015.
    bool SetImageCount(int count) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;
    // Draws picture index into the cleared image; its colour table is not taken. Any failure is 1014.
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;

    bool StartWrite(CLayerManager* manager) override;
    // Adds the layer's picture as resource 128 + index; a full or damaged fork fails 8201.
    void ImageWrite(CLayer* layer, int index) override;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    // Writes the document's icon family.
    bool EndWrite(CLayerManager* manager) override;

    // Picture index, detached from the fork (the caller kills it); an index outside the file fails 1015.
    virtual PicHandle GetPICTResource(int index);

private:
    int mPictures = 0;
    CFileImageInfo mInfo;
    int mStudied = -1;
};
