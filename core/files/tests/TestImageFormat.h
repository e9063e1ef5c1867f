/*
 * Turns images into the bytes of a tiny format and back, so tests can drive the file filter code
 * without a real image format. When reading, the header pass records each image's size, name and
 * pixel offset, and the later calls look these up by index. When writing, the image count has to
 * be set first, because it goes out in front of image 0, and the images must follow in order.
 * Public fields let a test make a read cancel or a write fail at a chosen index, and count the
 * reads.
 */
#pragma once

// A small image format of the tests' own, read and written through CImageDataFile:
//   "QXTI", image count (16 bits), then per image: width, height (16 bits each), depth (8 bits, 8 only),
//   grey (8 bits), name (length-prefixed), then width x height pixel indexes, one byte each.
// Options let a test make the format fail or stop at an image.

#include "files/CImageDataFile.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"

#include <string>
#include <vector>

namespace files_test {

struct TestImage {
    int width = 0;
    int height = 0;
    std::string name;
    std::vector<UInt8> pixels; // row by row
};

// An image of 2 x 1 pixels named "a" gives 6 bytes of file header, 7 of image header, 1 of name
// and 2 of pixels, 16 in all. The name's length has one byte, so a name may have at most 255.
inline std::string EncodeTestImages(const std::vector<TestImage>& images)
{
    std::string bytes = "QXTI";
    auto put16 = [&](int value) {
        // High byte first, as LoadBE16 reads it: 300 is written as 01 2C.
        bytes += char(value >> 8);
        bytes += char(value & 0xFF);
    };
    put16(int(images.size()));
    for (const TestImage& image : images) {
        put16(image.width);
        put16(image.height);
        bytes += char(8);
        bytes += char(0);
        bytes += char(image.name.size());
        bytes += image.name;
        bytes.append(image.pixels.begin(), image.pixels.end());
    }
    return bytes;
}

class TestImageFile : public CImageDataFile {
public:
    explicit TestImageFile(CFileFilter* filter, CSFSizeOption option = 0)
        : CImageDataFile(filter, option)
    {
    }

    void ReadFileHeader() override
    {
        mEntries.clear();
        // Stays false on the early returns below, so a file that is too short or has another
        // signature is invalid and counts no images.
        mValid = false;
        char magic[6];
        SetMark(0, fsFromStart);
        if (GetLength() < 6)
            return;
        ReadSome(magic, 6);
        if (std::string(magic, 4) != "QXTI")
            return;
        int count = toolbox::LoadBE16(magic + 4);
        for (int i = 0; i < count; ++i) {
            char head[7];
            ReadSome(head, 7);
            Entry entry;
            entry.width = toolbox::LoadBE16(head);
            entry.height = toolbox::LoadBE16(head + 2);
            // The cast to UInt8 keeps lengths above 127 from turning negative where char is
            // signed.
            std::string name(UInt8(head[6]), '\0');
            ReadSome(name.data(), static_cast<long long>(name.size()));
            entry.name = name;
            entry.offset = GetMark();
            // Skips the pixels, which ImageRead fetches later from the stored offset. Widening the
            // width first has the product worked out in 64 bits.
            SetMark(entry.offset + static_cast<long long>(entry.width) * entry.height, fsFromStart);
            mEntries.push_back(entry);
        }
        mValid = true;
    }
    bool ValidFile() override { return mValid; }
    int GetImageCount() override { return int(mEntries.size()); }
    void GetImageInfo(CFileImageInfo* info, int index) override
    {
        const Entry& entry = mEntries.at(size_t(index));
        info->width = entry.width;
        info->height = entry.height;
        info->depth = 8;
        info->samples = 1;
        info->grey = false;
        if (giveNames)
            info->name = entry.name.c_str();
        info->position1 = UInt32(entry.offset);
        info->position2 = 0;
        // Unlike the index on purpose of the numbers: image 0 reports layer 10, so a test can tell
        // the two apart.
        info->layerNumber = index + 10;
    }
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override
    {
        // Counted before the cancel check, so a cancelled read is included.
        ++reads;
        if (index == cancelAt)
            Failure(userCanceledErr, 0);
        const Entry& entry = mEntries.at(size_t(index));
        Rect bounds;
        image->GetSize(&bounds);
        if (bounds.right - bounds.left != info.width || bounds.bottom - bounds.top != info.height)
            Failure(paramErr, 0); // a buffer of another size is refused, never written past
        std::vector<char> pixels(size_t(entry.width) * size_t(entry.height));
        SetMark(entry.offset, fsFromStart);
        ReadSome(pixels.data(), static_cast<long long>(pixels.size()));
        // The pixels are read from the file first, so the image is locked just while they are
        // copied into it.
        CGWLocker lock(image, false);
        for (int y = 0; y < entry.height; ++y)
            for (int x = 0; x < entry.width; ++x)
                image->SetIndexValueOfPixel(x, y, UInt8(pixels[size_t(y * entry.width + x)]));
    }

    bool SetImageCount(int count) override
    {
        // Held back until ImageWrite writes the file header with image 0.
        mCount = count;
        return true;
    }
    void SetImageInfo(CFileImageInfo* info, int) override { mInfo = *info; }
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override
    {
        // Raised before anything is written for this image, so a failure at 0 leaves not even the
        // file header.
        if (index == failWriteAt)
            Failure(ioErr, 0);
        std::string bytes;
        if (index == 0)
            bytes = EncodeTestImages({}).substr(0, 4) + char(mCount >> 8) + char(mCount & 0xFF);
        TestImage header { int(info.width), int(info.height), std::string(info.name), {} };
        // Encoding one image without pixels and dropping the 6 bytes of file header leaves its
        // size, depth, grey and name fields; the pixels are added from the image below.
        bytes += EncodeTestImages({ header }).substr(6);
        CGWLocker lock(image, false);
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x)
                bytes += char(image->GetIndexValueOfPixel(x, y));
        WriteSome(bytes.data(), static_cast<long long>(bytes.size()));
    }

    using CImageDataFile::ImageRead;
    using CImageDataFile::ImageWrite;

    // The OSType the file answers from now on.
    void SetFileType(OSType type) { mFileType = type; }

    bool giveNames = true;
    int cancelAt = -1;
    int failWriteAt = -1;
    int reads = 0;
    CFileImageInfo mInfo;

private:
    struct Entry {
        int width = 0;
        int height = 0;
        std::string name;
        // Where the first pixel lies, counted from the start of the file.
        long long offset = 0;
    };
    std::vector<Entry> mEntries;
    bool mValid = false;
    int mCount = 0;
};

} // namespace files_test
