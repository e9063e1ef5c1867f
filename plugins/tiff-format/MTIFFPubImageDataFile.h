#pragma once

// A publication TIFF: every layer rendered as the document shows it, the scale bar drawn in when it is shown,
// and written as a page of 8-bit RGB.

#include "CTiffImageDataFile.h"

class MTIFFPubImageDataFile : public CTiffImageDataFile {
public:
    using CTiffImageDataFile::CTiffImageDataFile;

    // The type set on the file, else 'TIFF' for a file of a filter: the files are TIFF files.
    OSType GetType() override;
    using CTiffImageDataFile::ImageWrite;
    void ImageWrite(CLayer* layer, int index) override;
    void StudyForWriting(CFileImageInfo& info, CLayer* layer) override;
};
