#include "CJPEGImageDataFile.h"

#include "PictFormatGlobals.h"

#include "foundation/CRect.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/PixelComponents.h"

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
    mImages = 0;
    std::vector<UInt8> bytes(size_t(std::max<long long>(GetLength(), 0)));
    SetMark(0, fsFromStart);
    if (!bytes.empty())
        ReadSome(reinterpret_cast<char*>(bytes.data()), (long long)bytes.size());
    mDecoded = DecodeJpeg(bytes);
    mInfo = CFileImageInfo();
    mInfo.width = mDecoded.width;
    mInfo.height = mDecoded.height;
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
    if (image->GetDepth() != 32)
        PictFailure(kErrBadImageBlock, kMsgBadJPEG);
    const long width = std::min<long>(mDecoded.width, bounds.right - bounds.left);
    const long height = std::min<long>(mDecoded.height, bounds.bottom - bounds.top);
    for (long y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<UInt8*>(image->GetBaseAddress()) + y * image->GetRowBytes();
        const UInt32* from = mDecoded.pixels.data() + size_t(y) * size_t(mDecoded.width);
        for (long x = 0; x < width; ++x)
            toolbox::StorePixel32(row + 4 * x, from[x]);
    }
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
