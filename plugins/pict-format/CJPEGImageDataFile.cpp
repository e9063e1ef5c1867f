/*
 * Holds a whole JPEG file in memory and presents it as one 32-bit image. ReadFileHeader fills the
 * byte buffer and the image information; ImageRead later decodes from that same buffer without
 * going back to the file, so the header has to be read first. The writing methods refuse or do
 * nothing.
 */
#include "CJPEGImageDataFile.h"

#include "PictFormatGlobals.h"

#include "foundation/CRect.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <algorithm>

namespace {

// The image type code of 32-bit colour.
constexpr unsigned long kColour32TypeCode = 8;

} // namespace

CJPEGImageDataFile::CJPEGImageDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

void CJPEGImageDataFile::ReadFileHeader()
{
    // Set back to 0 first and to 1 only at the very end, so a header that throws leaves ValidFile
    // answering false.
    mImages = 0;
    // A negative length counts as 0, which leaves an empty buffer for ReadJpegSize to judge.
    mBytes.assign(size_t(std::max<long long>(GetLength(), 0)), 0);
    SetMark(0, fsFromStart);
    if (!mBytes.empty())
        ReadSome(reinterpret_cast<char*>(mBytes.data()), (long long)mBytes.size());
    const JpegSize size = ReadJpegSize(mBytes);
    mInfo = CFileImageInfo();
    mInfo.width = size.width;
    mInfo.height = size.height;
    mInfo.name = GetName();
    SetImageDepthInfo(&mInfo, kColour32TypeCode);
    mImages = 1;
}

bool CJPEGImageDataFile::ValidFile()
{
    return mImages == 1;
}

bool CJPEGImageDataFile::StartRead(CLayerManager*)
{
    return true;
}

bool CJPEGImageDataFile::StartWrite(CLayerManager*)
{
    return false;
}

int CJPEGImageDataFile::GetImageCount()
{
    return mImages;
}

bool CJPEGImageDataFile::SetImageCount(int)
{
    return false;
}

void CJPEGImageDataFile::GetImageInfo(CFileImageInfo* info, int)
{
    *info = mInfo;
}

void CJPEGImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CJPEGImageDataFile::SetupLayer(CFileImageInfo&, int, CLayer*)
{
}

void CJPEGImageDataFile::ImageRead(CGWorld* image, int, CFileImageInfo&)
{
    CRect bounds;
    image->GetSize(&bounds);
    CGWLocker lock(image, false);
    // The decoder is given a plain base address and row size, so the depth must be checked before
    // it writes.
    if (image->GetDepth() != 32)
        PictFailure(kErrBadImageBlock, kMsgBadJPEG);
    DecodeJpeg(mBytes, reinterpret_cast<UInt8*>(image->GetBaseAddress()), image->GetRowBytes(),
        bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void CJPEGImageDataFile::ImageWrite(CLayer*, int)
{
}

void CJPEGImageDataFile::ImageWrite(CGWorld*, int, CFileImageInfo&)
{
}

bool CJPEGImageDataFile::CanOpenForWrite()
{
    return false;
}
