/*
 * Reads the records and bits in the order they are stored, checking the reader once after the
 * fixed part and testing the colour table and pixels for null. The icon and pixel handles are
 * allocated only when the input has been read through. The result is a record with mask and bitmap
 * bits at its end, plus separate handles for pixels and colour table.
 */
#include "toolbox/quickdraw/ColorIconReader.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/StoredPixMapReader.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace toolbox {

CIconHandle ColorIconReader::Read(const void* bytes, size_t length)
{
    BigEndianReader in(bytes, length);
    PixMap pixMap;
    BitMap mask;
    BitMap image;
    if (!StoredPixMapReader::ReadPixMap(in, pixMap) || !StoredPixMapReader::ReadBitMap(in, mask, false)
        || !StoredPixMapReader::ReadBitMap(in, image, true))
        return nullptr;
    in.Skip(4); // iconData
    long maskBytes = StoredPixMapReader::PixelBytes(mask);
    long imageBytes = StoredPixMapReader::PixelBytes(image);
    const UInt8* maskBits = in.Take(size_t(maskBytes));
    const UInt8* imageBits = in.Take(size_t(imageBytes));
    if (!in.Ok())
        return nullptr;
    CTabHandle table = StoredPixMapReader::ReadColorTable(in);
    long pixelBytes = StoredPixMapReader::PixelBytes(pixMap);
    const UInt8* pixels = table ? in.Take(size_t(pixelBytes)) : nullptr;
    // The fields are written through a whole CIcon, so the record is at least that big even when
    // its tail is short.
    Size recordSize = Size(offsetof(CIcon, iconMaskData) + maskBytes + imageBytes);
    auto icon
        = pixels ? reinterpret_cast<CIconHandle>(NewHandleClear(std::max(recordSize, Size(sizeof(CIcon))))) : nullptr;
    Handle data = icon ? NewHandle(Size(pixelBytes)) : nullptr;
    // Null data stands for a failure in any step since the colour table was read, so icon or table
    // may be null here too.
    if (!data) {
        DisposeHandle(reinterpret_cast<Handle>(icon));
        DisposeHandle(reinterpret_cast<Handle>(table));
        return nullptr;
    }
    std::memcpy(*data, pixels, size_t(pixelBytes));
    CIcon& record = **icon;
    record.iconPMap = pixMap;
    record.iconPMap.pmTable = table;
    record.iconMask = mask;
    record.iconBMap = image;
    record.iconData = data;
    auto maskData = reinterpret_cast<UInt8*>(record.iconMaskData);
    std::memcpy(maskData, maskBits, size_t(maskBytes));
    if (imageBytes)
        std::memcpy(maskData + maskBytes, imageBits, size_t(imageBytes));
    return icon;
}

} // namespace toolbox
