#pragma once

// Pixel rows without a header: each image is written as its height of rows of line bytes, one image after the
// other, and read back the same way once the file is positioned at an image's first row. The rows hold packed 1-,
// 2- and 4-bit pixels and 8-bit pixels as the image keeps them, 16-bit samples and 16-bit colour pixels
// big-endian, and 24- and 32-bit colour as red, green and blue bytes. A headerless raw file is only written: it
// is never recognised when opened.

#include "files/CImageDataFile.h"

#include <functional>

class CFileFilter;

class CRawImageDataFile : public CImageDataFile {
public:
    explicit CRawImageDataFile(CFileFilter* filter);

    void ReadFileHeader() override;
    bool ValidFile() override;
    bool StartRead(CLayerManager* manager) override;
    // Positions the file at its start; answers false, which is not looked at.
    bool StartWrite(CLayerManager* manager) override;
    int GetImageCount() override;
    bool SetImageCount(int count) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;

    using CImageDataFile::ImageRead;
    using CImageDataFile::ImageWrite;
    // Writes the image's rows at the file's mark.
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    // Reads info's rows at the file's mark into the cleared image, which must be at least info's size.
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;

    virtual void WriteTriples(CGWorld* image, CFileImageInfo& info);
    virtual void WriteContig(CGWorld* image, CFileImageInfo& info);
    virtual void ReadTriples(CGWorld* image, CFileImageInfo& info);
    virtual void ReadContig(CGWorld* image, CFileImageInfo& info);
    // The bytes of one row of an image of the depth, kept for the image's rows; a depth the rows do not know
    // keeps the length of the previous image.
    virtual long ComputePixLineInfo(long width, long height, long depth);

    // Whether the rows know the depth: 1, 2, 4, 8, 9 to 16, 24 or 32.
    static bool IsRowDepth(long depth);
    static bool IsTriplesDepth(long depth) { return depth == 24 || depth == 32; }

protected:
    long mLineBytes = 0;

private:
    // Moves rows in pieces of many rows, so that a large image takes few reads and writes: fill puts row y's
    // line bytes into a piece, take takes them out. inPlace, when the image's own rows lie one after another at
    // line bytes apiece, is their first: the pieces are read straight into the image and take finds them there.
    void WriteRows(long rows, const std::function<void(long y, UInt8* line)>& fill);
    void ReadRows(long rows, const std::function<void(long y, const UInt8* line)>& take, UInt8* inPlace);
    // Fails unless every row of info fits the image; answers whether the rows fill it.
    bool CheckTarget(const CGWorld* image, const CFileImageInfo& info) const;
};
