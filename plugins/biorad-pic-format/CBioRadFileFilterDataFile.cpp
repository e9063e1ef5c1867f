/*
 * Decodes PIC files: a header of fixed size with little-endian fields, then the images one after
 * another without gaps, at one or two bytes a pixel. ReadFileHeader fills mHeader, ValidFile
 * checks its sizes against the file's length, and the other methods rely on those values, so these
 * two have to come first. ImageRead works out where an image starts, which allows any order of
 * reading, and leaves the rows to ReadGreyRows or ReadDeepRows.
 */
#include "CBioRadFileFilterDataFile.h"

#include "BioRadTexts.h"

#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"

#include <cstring>
#include <vector>

namespace {

// Reads the little-endian header fields in their order.
class HeaderReader {
public:
    // Keeps only the pointer, so the bytes must outlive the reader and hold all the fields asked
    // of it.
    explicit HeaderReader(const UInt8* bytes)
        : at(bytes)
    {
    }
    SInt16 Short() { return SInt16(Word()); }
    UInt16 Word()
    {
        const UInt16 value = toolbox::LoadLE16(at);
        at += 2;
        return value;
    }
    UInt32 Long()
    {
        // The low word is stored first. It is read in a statement of its own because C++ doesn't
        // fix the order of two calls in one expression. Bytes 78 56 34 12 give 0x5678, then
        // 0x1234, together 0x12345678.
        const UInt32 low = Word();
        return low | (UInt32(Word()) << 16);
    }
    void Bytes(void* out, size_t count)
    {
        std::memcpy(out, at, count);
        at += count;
    }

private:
    const UInt8* at;
};

} // namespace

CBioRadFileFilterDataFile::CBioRadFileFilterDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

void CBioRadFileFilterDataFile::ReadFileHeader()
{
    // Reset first, so that a file too short for a header leaves the defaults and not the values of
    // an earlier read.
    mHeader = Header();
    if (GetLength() < kHeaderBytes)
        return;
    UInt8 bytes[kHeaderBytes];
    SetMark(0, fsFromStart);
    ReadSome(reinterpret_cast<char*>(bytes), kHeaderBytes);
    // Each read moves on by the size of its field, so these lines must keep the order of the file;
    // one left out would shift all that follow.
    HeaderReader read(bytes);
    mHeader.width = read.Short();
    mHeader.height = read.Short();
    mHeader.images = read.Short();
    mHeader.ramp1Min = read.Short();
    mHeader.ramp1Max = read.Short();
    mHeader.notes = SInt32(read.Long());
    mHeader.byteFormat = read.Short();
    mHeader.imageNumber = read.Short();
    read.Bytes(mHeader.name, sizeof mHeader.name);
    mHeader.merged = read.Short();
    mHeader.colour1 = read.Word();
    mHeader.fileIdentifier = read.Word();
    mHeader.ramp2Min = read.Short();
    mHeader.ramp2Max = read.Short();
    mHeader.colour2 = read.Word();
    mHeader.edited = read.Short();
    mHeader.lens = read.Short();
    mHeader.magnification = read.Long();
    for (UInt16& spare : mHeader.spare)
        spare = read.Word();
}

long long CBioRadFileFilterDataFile::ImageBytes() const
{
    // Widened before multiplying, so that the product times the number of images in ValidFile is
    // also worked out in 64 bits.
    return (long long)mHeader.width * mHeader.height * (HoldsDeepImages() ? 2 : 1);
}

bool CBioRadFileFilterDataFile::ValidFile()
{
    // Another identifier means that this isn't a PIC file, which is no error. From here on it is
    // taken for one, and bad sizes fail with a text saying why.
    if (mHeader.fileIdentifier != kFileIdentifier)
        return false;
    if (mHeader.width < 1 || mHeader.height < 1 || mHeader.images < 1)
        BioRadFailure(kPicSizeOutside);
    // Only a shorter file is refused; bytes after the last image are allowed.
    if (kHeaderBytes + ImageBytes() * mHeader.images > GetLength())
        BioRadFailure(kPicShorterThanImages);
    return true;
}

int CBioRadFileFilterDataFile::GetImageCount()
{
    return mHeader.images;
}

void CBioRadFileFilterDataFile::GetImageInfo(CFileImageInfo* info, int index)
{
    info->width = mHeader.width;
    info->height = mHeader.height;
    info->samples = 1;
    info->depth = HoldsDeepImages() ? 16 : 8;
    info->grey = true;
    info->position1 = (unsigned long)index;
    info->position2 = (unsigned long)-1;
    info->name = GetName();
    // A single image bears the file's name alone; in a stack the numbers start at 1, so index 0
    // gets " 1".
    if (mHeader.images >= 2) {
        info->name += ' ';
        info->name += long(index + 1);
    }
}

void CBioRadFileFilterDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CBioRadFileFilterDataFile::ImageWrite(CGWorld*, int, CFileImageInfo&)
{
}

void CBioRadFileFilterDataFile::ImageRead(CGWorld* image, int index, CFileImageInfo& info)
{
    if (index < 0 || index >= mHeader.images)
        BioRadFailure(kPicShorterThanImages);
    CRect bounds;
    image->GetSize(&bounds);
    const long width = info.width, height = info.height;
    // A larger target is allowed: the image goes in its top left part and the rest is not written.
    if (bounds.right - bounds.left < width || bounds.bottom - bounds.top < height)
        BioRadFailure(kPicImageLargerThanTarget);
    // In an 8-bit stack of 100 by 50 pixels, image 2 starts 10000 bytes after the header.
    SetMark(kHeaderBytes + ImageBytes() * index, fsFromStart);
    CGWLocker lock(image, false);
    if (HoldsDeepImages())
        ReadDeepRows(image, width, height);
    else
        ReadGreyRows(image, width, height);
}

bool CBioRadFileFilterDataFile::DeferredReadSetsEveryPixel(const CFileImageInfo&)
{
    return !HoldsDeepImages();
}

void CBioRadFileFilterDataFile::ReadGreyRows(CGWorld* image, long width, long height)
{
    // A deep grey image is refused whatever depth it reports, since its samples are reached
    // through GetPixels.
    if (dynamic_cast<CDeepGrayGWorld*>(image) || image->GetDepth() != 8)
        BioRadFailure(kPicImageLargerThanTarget);
    for (long y = 0; y < height; ++y) {
        // Rows may be longer in memory than width, so each address is found from the row bytes.
        // The bytes are read straight into place and then inverted there: 200 becomes 55.
        auto* row = reinterpret_cast<UInt8*>(image->GetBaseAddress()) + y * image->GetRowBytes();
        ReadSome(reinterpret_cast<char*>(row), width);
        // The program's grey images have 0 for white.
        for (long x = 0; x < width; ++x)
            row[x] = UInt8(255 - row[x]);
    }
}

void CBioRadFileFilterDataFile::ReadDeepRows(CGWorld* image, long width, long height)
{
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    // Each sample takes two bytes, so a row must have room for twice the width.
    if (!deep || deep->GetDeepRowBytes() < 2 * width)
        BioRadFailure(kPicImageLargerThanTarget);
    std::vector<UInt8> line(size_t(2 * width));
    for (long y = 0; y < height; ++y) {
        // Read into a separate line first because the file's byte order is little-endian: 34 12
        // becomes 0x1234 on any machine. Unlike the 8-bit samples, these are not inverted.
        ReadSome(reinterpret_cast<char*>(line.data()), 2 * width);
        // The handle is followed anew for each row, after the read, so no address is kept across a
        // file call.
        auto* samples = reinterpret_cast<UInt16*>(*deep->GetPixels() + y * deep->GetDeepRowBytes());
        for (long x = 0; x < width; ++x)
            samples[x] = toolbox::LoadLE16(line.data() + 2 * x);
    }
}
