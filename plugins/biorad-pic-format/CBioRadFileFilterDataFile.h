#pragma once

// Reads a Bio-Rad PIC file: a 76-byte little-endian header (width, height and number of images as 16-bit
// numbers, the pixel format, the file identifier 12345 at offset 54), then the images one after another, row
// after row without gaps. 8-bit images become 8-bit grey layers, inverted (the program's grey 0 is white);
// images the header calls 16-bit become 16-bit deep grey layers of the little-endian samples. The header is
// checked against the file before any image is made.

#include "files/CImageDataFile.h"

class CBioRadFileFilterDataFile : public CImageDataFile {
public:
    enum : long { kHeaderBytes = 76, kFileIdentifier = 12345 };

    struct Header {
        SInt16 width = 0, height = 0, images = 0;
        SInt16 ramp1Min = 0, ramp1Max = 0;
        SInt32 notes = 0;
        SInt16 byteFormat = 0; // 1: 8-bit pixels; 0: 16-bit
        SInt16 imageNumber = 0;
        char name[32] = {};
        SInt16 merged = 0;
        UInt16 colour1 = 0;
        UInt16 fileIdentifier = 0;
        SInt16 ramp2Min = 0, ramp2Max = 0;
        UInt16 colour2 = 0;
        SInt16 edited = 0, lens = 0;
        UInt32 magnification = 0;
        UInt16 spare[3] = {};
    };

    explicit CBioRadFileFilterDataFile(CFileFilter* filter);

    // Reads the header; a file shorter than a header keeps an empty one, which is not valid.
    void ReadFileHeader() override;
    // Whether the file identifier is 12345; a valid header whose sizes are not positive or whose images do not
    // fit in the file fails 1014.
    bool ValidFile() override;
    int GetImageCount() override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    using CImageDataFile::ImageRead;
    using CImageDataFile::ImageWrite;
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    // 8-bit images are read row after row, every pixel of them.
    bool DeferredReadSetsEveryPixel(const CFileImageInfo& info) override;
    // Writes nothing: PIC files are only read.
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;

    const Header& GetHeader() const { return mHeader; }
    bool HoldsDeepImages() const { return mHeader.byteFormat == 0; }

private:
    long long ImageBytes() const;
    void ReadGreyRows(CGWorld* image, long width, long height);
    void ReadDeepRows(CGWorld* image, long width, long height);

    Header mHeader;
};
