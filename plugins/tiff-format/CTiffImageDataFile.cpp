/*
 * Reads TIFF files. On attaching, the header is checked and IndexFile walks the chain of
 * directories, refusing kinds of image the readers cannot take. LoadTags keeps one directory at a
 * time in tags; the tag lookups and image readers work on that one, so an image's directory must
 * be loaded before its tags are asked for. ImageRead picks a reader by photometric kind. The strip
 * readers give WalkStrips a line length and a row callback, and it gets checked strips from
 * VisitStrips. SetupLayer adds frame times and the calibration.
 */
#include "CTiffImageDataFile.h"

#include "TiffDisplayWindow.h"
#include "TiffFormatGlobals.h"
#include "TiffRows.h"

#include "documents/CBenchMainDocument.h"
#include "files/OwnedHandle.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

constexpr int kHeaderBytes = 8;
constexpr int kEntryBytes = 12;
constexpr UInt16 kTiffVersion = 42;
constexpr long kMostLayerName = 255;
constexpr unsigned long long kMostRunBytes = 256 << 10;

long ImageWidth(const CGWorld* image)
{
    Rect bounds;
    image->GetSize(&bounds);
    return bounds.right - bounds.left;
}

long ImageHeight(const CGWorld* image)
{
    Rect bounds;
    image->GetSize(&bounds);
    return bounds.bottom - bounds.top;
}

// Whether the image has room for the file's image.
bool Fits(const CGWorld* image, const CFileImageInfo& info)
{
    return ImageWidth(image) >= info.width && ImageHeight(image) >= info.height;
}

} // namespace

CTiffImageDataFile::CTiffImageDataFile(CFileFilter* filter)
    : CImageDataFile(filter, 3)
{
}

CTiffImageDataFile::~CTiffImageDataFile() = default;

// Subtracting from the length, after the offset is known to lie within it, keeps the unsigned sum
// from wrapping round. In a file of 1000 bytes, 20 bytes at 990 fail because 20 is more than 10;
// zero bytes at 1000 pass.
void CTiffImageDataFile::CheckInFile(unsigned long long offset, unsigned long long size)
{
    if (offset > fileLength || size > fileLength - offset)
        TiffFailure(kErrBadImageBlock);
}

void CTiffImageDataFile::ReadAt(unsigned long long offset, void* buffer, unsigned long long size)
{
    CheckInFile(offset, size);
    SetMark((long long)offset, fsFromStart);
    ReadSome(static_cast<char*>(buffer), (long long)size);
}

void CTiffImageDataFile::ReadFileHeader()
{
    // The length must be known before the first ReadAt, which checks against it. The header is
    // zeroed so that a short file fails ValidFile's byte order test instead of showing bytes of an
    // earlier read.
    fileLength = (unsigned long long)GetLength();
    std::memset(header, 0, sizeof header);
    // A file too short for a header is simply not a TIFF file.
    if (fileLength >= kHeaderBytes)
        ReadAt(0, header, kHeaderBytes);
}

// Gives false for a file that is not TIFF by its first four bytes. Once those fit, damage or an
// unsupported image raises a failure from IndexFile instead.
bool CTiffImageDataFile::ValidFile()
{
    if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
        return false;
    const bool littleEndian = header[0] == 'I';
    // Values need swapping when the file's order differs from the host's. On a little-endian host,
    // "II" compares true with false and gives no swapping, while "MM" compares false with false
    // and gives swapping.
    swapped = littleEndian == toolbox::kHostIsBigEndian;
    UInt32 first;
    UInt16 version;
    std::memcpy(&first, header + 4, 4);
    std::memcpy(&version, header + 2, 2);
    firstIFD = swapped ? toolbox::SwapBytes32(first) : first;
    if ((swapped ? toolbox::SwapBytes16(version) : version) != kTiffVersion)
        return false;
    return IndexFile();
}

bool CTiffImageDataFile::IndexFile()
{
    // State of an earlier indexing is dropped first. Without the -1, LoadTags(0) could take the
    // old directory for the new one and return its next offset.
    imageCount = 0;
    imageJ = {};
    ifdOffsets.clear();
    loadedIFD = -1;
    if (firstIFD == 0)
        TiffFailure(kErrTiffIndex);
    // The order of the loop's tests matters. When the image limit stops the loop, the insert is
    // not reached and the offset stays out of seen; when a repeated directory stops it, the offset
    // is in seen. The test after the loop tells the two cases apart this way.
    std::unordered_set<UInt32> seen;
    UInt32 offset = firstIFD;
    // A chain that comes back to a directory it has passed, or runs on past the most images, ends there.
    while (offset != 0 && imageCount < kMostTiffImages && seen.insert(offset).second) {
        // LoadTags finds the directory through ifdOffsets, so the offset is added before the call.
        ifdOffsets.push_back(offset);
        const UInt32 next = LoadTags(imageCount);
        if (!CheckTags())
            TiffFailure(kErrNoImagesInFile);
        CheckStrips(imageCount);
        // The description is taken from the first image while its tags are still loaded; it then
        // serves the display window and frame times of the later images too.
        if (imageCount == 0)
            imageJ = ImageJ();
        ++imageCount;
        offset = next;
    }
    // Reached with directories left over, this reports the full number and the number indexed. The
    // flag keeps a second indexing by the same object from asking again.
    if (offset != 0 && !seen.count(offset) && !firstImagesAgreed) {
        AgreeToOpenFirstImages(imageCount + CountDirectories(offset, &seen), imageCount);
        firstImagesAgreed = true;
    }
    return true;
}

// Counts the directories from offset on without loading their tags: it reads the entry count and
// jumps to the next offset. A directory at 1000 with 10 entries has it at 1000 + 2 + 120 = 1122.
// Sharing seen with IndexFile ends the count at a directory that was already indexed.
long CTiffImageDataFile::CountDirectories(UInt32 offset, std::unordered_set<UInt32>* seen)
{
    long count = 0;
    while (offset != 0 && seen->insert(offset).second) {
        ++count;
        UInt8 countBytes[2];
        ReadAt(offset, countBytes, 2);
        UInt16 entries;
        std::memcpy(&entries, countBytes, 2);
        entries = swapped ? toolbox::SwapBytes16(entries) : entries;
        UInt8 nextBytes[4];
        ReadAt(offset + 2ull + (unsigned long long)entries * kEntryBytes, nextBytes, 4);
        UInt32 next;
        std::memcpy(&next, nextBytes, 4);
        next = swapped ? toolbox::SwapBytes32(next) : next;
        offset = next < fileLength ? next : 0;
    }
    return count;
}

// Makes the directory at index the current one and returns the offset of the next, or 0 at the end
// of the chain. Asking again for the loaded directory costs no reading, so callers can call this
// freely before using tags.
UInt32 CTiffImageDataFile::LoadTags(int index)
{
    if (index < 0 || size_t(index) >= ifdOffsets.size())
        Failure(paramErr, 0);
    if (index == loadedIFD)
        return nextIFD;
    tags.clear();
    // Until the new directory is complete, none counts as loaded. A failure partway then makes the
    // next call read again instead of accepting a partial list.
    loadedIFD = -1;
    const UInt32 offset = ifdOffsets[size_t(index)];
    UInt8 countBytes[2];
    ReadAt(offset, countBytes, 2);
    UInt16 count;
    std::memcpy(&count, countBytes, 2);
    // Taken as a signed number, a count above 32767 turns negative and is refused.
    const auto entries = SInt16(swapped ? toolbox::SwapBytes16(count) : count);
    if (entries < 0)
        TiffFailure(kErrBadImageBlock);
    // The entries and the next offset must lie in the file before room is made for them.
    const unsigned long long bytes = (unsigned long long)entries * kEntryBytes + 4;
    // Ten entries need 10 * 12 + 4 = 124 bytes, the last four being the next directory's offset.
    CheckInFile(offset + 2ull, bytes);
    std::vector<UInt8> directory(static_cast<size_t>(bytes));
    ReadAt(offset + 2ull, directory.data(), bytes);
    tags.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i)
        tags.push_back(std::make_unique<CTiffTag>(directory.data() + i * kEntryBytes, swapped, this));
    UInt32 next;
    std::memcpy(&next, directory.data() + size_t(entries) * kEntryBytes, 4);
    nextIFD = swapped ? toolbox::SwapBytes32(next) : next;
    // Offsets are unsigned: files of 2 to 4 GB have them above 2^31.
    if (nextIFD >= fileLength)
        nextIFD = 0;
    loadedIFD = index;
    return nextIFD;
}

// Returns the first entry with that number if there are duplicates, or null. The entry belongs to
// tags, so the pointer dies when LoadTags loads another directory.
CTiffTag* CTiffImageDataFile::FindTag(UInt16 tag)
{
    for (auto& entry : tags)
        if (entry->Tag() == tag)
            return entry.get();
    return nullptr;
}

UInt32 CTiffImageDataFile::TagValue(UInt16 tag, UInt32 fallback)
{
    CTiffTag* entry = FindTag(tag);
    return entry ? entry->Value(0) : fallback;
}

// Returns false just for a missing required tag; other unsupported content raises its own failure.
// Later code relies on what passes here: VisitStrips uses the strip tags without a null test, and
// the line and strip sums need a width and height above zero.
bool CTiffImageDataFile::CheckTags()
{
    for (UInt16 needed : { kTagImageWidth, kTagImageLength, kTagPhotometric, kTagStripByteCounts, kTagStripOffsets })
        if (!FindTag(needed))
            return false;
    CTiffTag* samples = FindTag(kTagSamplesPerPixel);
    if (samples && samples->Count() > 1)
        TiffFailure(kErrTiffSamplesPerPixel);
    CTiffTag* bits = FindTag(kTagBitsPerSample);
    if (bits) {
        // BitsPerSample holds one value a sample, so 3 samples need 3 values. With at most 3
        // values accepted, this also limits the samples when both tags are present.
        if (samples && samples->Value(0) != bits->Count())
            TiffFailure(kErrTiffSamplesPerPixel);
        if (bits->Count() < 1)
            TiffFailure(kErrTiffBadTag);
        if (bits->Count() > 3 || !bits->IsInteger())
            TiffFailure(kErrNoImagesInFile);
        for (UInt32 n = 0; n < bits->Count(); ++n)
            if (bits->Value(n) < 1 || bits->Value(n) > 16)
                TiffFailure(kErrNoImagesInFile);
    }
    // Samples are read as unsigned integers: signed and floating-point ones would read as other numbers.
    if (CTiffTag* format = FindTag(kTagSampleFormat)) {
        for (UInt32 n = 0; n < format->Count(); ++n)
            if (!format->IsInteger() || format->Value(n) != kUnsignedSamples)
                TiffFailure(kErrNoImagesInFile);
    }
    // Compression 1 means uncompressed data; a missing tag is taken the same way. The strip
    // readers compute row positions from a fixed line length, which compressed strips would not
    // have.
    CTiffTag* compression = FindTag(kTagCompression);
    if (compression && (!compression->IsInteger() || compression->Value(0) != 1))
        TiffFailure(kErrNoImagesInFile);
    // These fallbacks match GetImageInfo, which also takes 1 sample of 8 bits when the tags are
    // missing.
    const UInt32 firstBits = bits ? bits->Value(0) : 8;
    const UInt32 perPixel = samples ? samples->Value(0) : 1;
    // Grey and palette images with extra samples (an alpha channel) have no layer to go to: they would read as
    // colour pixels made of grey and alpha.
    const UInt32 photometric = TagValue(kTagPhotometric, kWhiteIsZero);
    if (perPixel != 1 && photometric != kPhotometricRGB)
        TiffFailure(kErrNoImagesInFile);
    // RGB of 16 bits a sample is not read (rather than giving an empty layer).
    if (photometric == kPhotometricRGB && firstBits == 16)
        TiffFailure(kErrTiffSamplesPerPixel);
    // Single samples of 3, 5, 6 or 7 bits have no layer to go to.
    if (perPixel == 1 && TiffRows::GreyLineBytes(long(firstBits), 1) == 0 && firstBits < 9)
        TiffFailure(kErrNoImagesInFile);
    const UInt32 width = TagValue(kTagImageWidth, 0);
    const UInt32 height = TagValue(kTagImageLength, 0);
    if (width == 0 || height == 0)
        TiffFailure(kErrBadImageBlock);
    // The sizes are compared as unsigned numbers here, before GetImageInfo turns them into long.
    if (width > UInt32(CGWorld::GetMaximumImageDimension()) || height > UInt32(CGWorld::GetMaximumImageDimension()))
        Failure(kErrPictureTooWide, 0);
    return true;
}

bool CTiffImageDataFile::StartRead(CLayerManager*)
{
    return true;
}

int CTiffImageDataFile::GetImageCount()
{
    return imageCount;
}

bool CTiffImageDataFile::SetImageCount(int count)
{
    imagesToWrite = count;
    return true;
}

void CTiffImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CTiffImageDataFile::Attached()
{
    // The header and file length must be in place before ValidFile, which judges by them and then
    // indexes the directories.
    ReadFileHeader();
    ValidFile();
}

// Describes one image from its tags and leaves its directory loaded, which CheckStrips relies on.
// The depth is that of the layer to make, not always the bits in the file.
void CTiffImageDataFile::GetImageInfo(CFileImageInfo* info, int index)
{
    LoadTags(index);
    info->width = long(TagValue(kTagImageWidth, 100));
    info->height = long(TagValue(kTagImageLength, 100));
    info->samples = long(TagValue(kTagSamplesPerPixel, 1));
    CTiffTag* bits = FindTag(kTagBitsPerSample);
    // The depth starts as samples times bits: 3 * 5 = 15 becomes 16 and 3 * 8 = 24 becomes 32,
    // while one 12-bit sample stays 12.
    info->depth = bits ? info->samples * long(bits->Value(0)) : info->samples * 8;
    // 5-bit RGB is a 16-bit colour image, 8-bit RGB a 32-bit one.
    if (info->depth == 15)
        info->depth = 16;
    else if (info->depth == 24)
        info->depth = 32;
    if (CTiffTag* name = FindTag(kTagPageName)) {
        // Exactly the entry's bytes, up to the NUL its writer ended them with.
        std::vector<UInt8> bytes = name->Bytes();
        auto end = std::find(bytes.begin(), bytes.end(), UInt8(0));
        const long length = std::min(long(end - bytes.begin()), kMostLayerName);
        info->name = CBetterString(std::string(bytes.begin(), bytes.begin() + length).c_str());
    }
    info->position1 = (unsigned long)index;
    info->position2 = 0;
    info->layerNumber = index;
    // A palette image keeps its colours: it is not a grey layer.
    info->grey = info->samples == 1 && TagValue(kTagPhotometric, kWhiteIsZero) != kPhotometricPalette;
    CTiffTag* most = FindTag(kTagMaxSampleValue);
    if (info->depth >= 9 && info->grey && most) {
        if (!most->IsInteger()) {
            info->depth = 8;
            return;
        }
        // The depth rises while the maximum exceeds 256, 512, 1024 and so on. A maximum of 4095
        // passes 256, 512, 1024 and 2048 and stops at 4096 with depth 12; 32767 gives 15, which
        // becomes 16; 255 gives 8, which is raised to 9.
        const UInt32 maximum = most->Value(0);
        long depth = 8;
        for (UInt64 bound = 256; maximum > bound && depth < 16; bound *= 2)
            ++depth;
        // Samples of two bytes stay deep whatever maximum the file claims; deep images have no 15 bits.
        info->depth = depth == 15 ? 16 : std::max(depth, 9L);
    }
}

// Fills the image with the pixels of one directory, choosing the reader by photometric kind. The
// image must have the depth GetImageInfo gave, since readers that find another kind of image
// return 0 without writing.
void CTiffImageDataFile::ImageRead(CGWorld* image, int index, CFileImageInfo& info)
{
    LoadTags(index);
    // A deep image, or a colour one of RGB rows, of the file's width is read straight into its pixels, with no
    // clearing (and for a deep image no display of the blank image) first: only the rows no strip gives are
    // cleared afterwards.
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    const bool chunkyRGB = Photometric() == kPhotometricRGB && HasChunkyRGB8();
    // A filled unreadRows marks a direct read: one flag a row, which MarkRowRead takes away. Both
    // kinds of reader allowed here mark their rows; a reader that did not would have its rows
    // overwritten by the clearing.
    if (ImageWidth(image) == info.width && (deep || (chunkyRGB && image->GetDepth() == 32)))
        unreadRows.assign(size_t(ImageHeight(image)), 1);
    else
        image->Clear();
    // As a guard this also runs when a read fails partway, so rows not reached do not keep
    // whatever the memory held.
    ScopeGuard clearRest([&] {
        if (!unreadRows.empty())
            ClearUnreadRows(image);
    });
    switch (Photometric()) {
    case kWhiteIsZero:
        ImageReadGreyScale(image, index, info);
        ApplyDisplayWindow(image);
        break;
    case kBlackIsZero:
        ImageReadGreyScale(image, index, info);
        ApplyDisplayWindow(image);
        // Grey images of 8 bits and less keep 0 as white.
        if (info.depth <= 8)
            image->Invert(nullptr, false);
        break;
    case kPhotometricRGB: {
        CTiffTag* bits = FindTag(kTagBitsPerSample);
        const UInt32 first = bits ? bits->Value(0) : 0;
        if (first == 5)
            ImageRead15Colour(image, index, info);
        else if (chunkyRGB)
            ImageRead24Colour(image, index, info);
        else if (first == 8)
            ImageRead24ColourPlanar(image, index, info);
        break;
    }
    case kPhotometricPalette:
        // The file's colours are set after a complete read of the pixels; a zero strip or an
        // unsuitable image leaves the image's own table.
        if (ImageReadPalette(image, index, info))
            ReadColourTable(image);
        break;
    default:
        break;
    }
}

// True for 8-bit samples stored pixel by pixel, three bytes together; a missing planar tag counts
// as that layout. Being true allows ImageRead to skip the clearing, so it must stay in step with
// the choice of ImageRead24Colour.
bool CTiffImageDataFile::HasChunkyRGB8()
{
    CTiffTag* bits = FindTag(kTagBitsPerSample);
    return bits && bits->Value(0) == 8 && TagValue(kTagPlanarConfiguration, 1) == 1;
}

// A missing or non-integer tag reads as white-is-zero, so CheckStrips and ImageRead come to the
// same kind.
UInt32 CTiffImageDataFile::Photometric()
{
    CTiffTag* tag = FindTag(kTagPhotometric);
    return tag && tag->IsInteger() ? tag->Value(0) : UInt32(kWhiteIsZero);
}

long CTiffImageDataFile::PaletteDepth()
{
    CTiffTag* bits = FindTag(kTagBitsPerSample);
    return bits ? (bits->IsInteger() ? long(bits->Value(0)) : 0) : 8;
}

// Finds how grey lines are stored by dividing the first strip's byte count by its rows. For 100
// samples of 12 bits and 10 rows a strip, 2000 bytes give 200 a line, two bytes a sample, and 1500
// give 150, packed. Other results fail; 0 means a depth with no line format. The division drops a
// remainder, so 2005 bytes still count as 200 a line.
long CTiffImageDataFile::StoredGreyLineBytes(long depth, long width, bool* packed)
{
    *packed = false;
    const long bytesPerLine = TiffRows::GreyLineBytes(depth, width);
    if (bytesPerLine == 0)
        return 0;
    // The result is at least 1, so the divisions below hold: RowsPerStrip refuses 0 rows and
    // CheckTags a height of 0.
    const long perStrip = RowsPerStrip(bytesPerLine, TagValue(kTagImageLength, 0));
    const UInt32 firstCount = TagValue(kTagStripByteCounts, 0);
    if (bytesPerLine == long(firstCount / UInt32(perStrip)))
        return bytesPerLine;
    // Packed 12-bit samples: one and a half bytes each.
    if (depth != 12 || TiffRows::PackedLineBytes(width) != long(firstCount / UInt32(perStrip)))
        TiffFailure(kErrBadImageBlock);
    *packed = true;
    return TiffRows::PackedLineBytes(width);
}

// Walks the strips as the readers will, but with a callback that does nothing, so that a strip
// outside the file fails at indexing and not in the middle of reading. Its line lengths and plane
// count must match the readers' own.
void CTiffImageDataFile::CheckStrips(int index)
{
    CFileImageInfo info;
    GetImageInfo(&info, index);
    long lineBytes = 0;
    int planes = 1;
    const UInt32 kind = Photometric();
    if (kind == kPhotometricRGB) {
        // Without the bits tag this gives 0, as in ImageRead, and an RGB image then has no reader.
        const UInt32 first = TagValue(kTagBitsPerSample, 0);
        const bool planar = TagValue(kTagPlanarConfiguration, 1) != 1;
        if (first == 5)
            lineBytes = 2 * info.width;
        else if (first == 8)
            lineBytes = planar ? info.width : 3 * info.width;
        planes = first == 8 && planar ? 3 : 1;
    } else if (kind <= kPhotometricPalette) {
        bool packed;
        lineBytes = StoredGreyLineBytes(kind == kPhotometricPalette ? PaletteDepth() : info.depth, info.width, &packed);
        // The colours are read with the pixels: their values must lie in the file as well.
        if (CTiffTag* map = kind == kPhotometricPalette ? FindTag(kTagColorMap) : nullptr)
            map->Value(0);
    }
    // An image of a kind nothing reads has no strips to check.
    if (lineBytes == 0)
        return;
    // One strip number runs through the planes, because planar files list the red, green and blue
    // strips one after another.
    size_t strip = 0;
    for (int plane = 0; plane < planes; ++plane)
        VisitStrips(lineBytes, info.height, &strip, planes > 1, [](long, long, UInt32) {});
}

// Fills the rows still flagged after a direct read: deep rows with the image's maximum value,
// colour rows with the full component mask. Whole image rows are covered, including those below
// the file's height when the image is taller.
void CTiffImageDataFile::ClearUnreadRows(CGWorld* image)
{
    const long width = ImageWidth(image);
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        auto* base = reinterpret_cast<UInt8*>(*deep->GetPixels());
        const long stride = deep->GetDeepRowBytes();
        for (size_t y = 0; y < unreadRows.size(); ++y)
            if (unreadRows[y])
                std::fill_n(reinterpret_cast<UInt16*>(base + long(y) * stride), width, deep->GetMaxValue());
    } else {
        auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        const long stride = image->GetRowBytes();
        const UInt32 white = toolbox::ComponentsMask(32);
        for (size_t y = 0; y < unreadRows.size(); ++y)
            if (unreadRows[y])
                for (long x = 0; x < width; ++x)
                    toolbox::StorePixel32(base + long(y) * stride + 4 * x, white);
    }
    // An empty list stands for an image cleared beforehand, so the flags must not outlive this
    // image.
    unreadRows.clear();
}

void CTiffImageDataFile::MarkRowRead(long y)
{
    // With no direct read under way the list is empty and the call does nothing, so readers can
    // call it in both cases.
    if (size_t(y) < unreadRows.size())
        unreadRows[size_t(y)] = 0;
}

// This rests on ImageRead, which either clears the image first or fills the unread rows
// afterwards. A new path there that did neither would make the answer wrong.
bool CTiffImageDataFile::DeferredReadSetsEveryPixel(const CFileImageInfo&)
{
    return true;
}

// Gives the rows of a full strip, from 1 to the height. The line length is refused at zero or
// below because VisitStrips divides by it.
long CTiffImageDataFile::RowsPerStrip(long bytesPerLine, long height)
{
    if (bytesPerLine <= 0)
        TiffFailure(kErrBadImageBlock);
    CTiffTag* rows = FindTag(kTagRowsPerStrip);
    // Without the tag the whole image is one strip; more rows than the image has mean the same.
    if (!rows)
        return height;
    const UInt32 value = rows->Value(0);
    if (value == 0)
        TiffFailure(kErrBadImageBlock);
    // The minimum is taken unsigned, before the change to long: a tag value of 4294967295 with a
    // height of 100 gives 100 and not a negative number.
    return long(std::min<UInt32>(value, UInt32(height)));
}

// Calls each with the first row, row count and offset of successive strips, leaving *strip at the
// next one. With 10 rows and 4 a strip, the calls are for rows 0, 4 and 8 with 4, 4 and 2 rows. A
// strip with zero offset or size ends the walk: it fails if zeroFails is set, and otherwise gives
// false with the later strips unvisited. CheckTags must have found both strip tags.
bool CTiffImageDataFile::VisitStrips(long bytesPerLine, long height, size_t* strip, bool zeroFails,
    const std::function<void(long y, long rows, UInt32 offset)>& each)
{
    CTiffTag* offsets = FindTag(kTagStripOffsets);
    CTiffTag* counts = FindTag(kTagStripByteCounts);
    const long perStrip = RowsPerStrip(bytesPerLine, height);
    for (long y = 0; y < height; y += perStrip) {
        if (*strip >= offsets->Count())
            TiffFailure(kErrBadImageBlock);
        const UInt32 offset = offsets->Value(UInt32(*strip));
        const UInt32 size = counts->Value(UInt32(*strip));
        ++*strip;
        if (offset == 0 || size == 0) {
            if (zeroFails)
                TiffFailure(kErrBadImageBlock);
            return false;
        }
        // A short strip gives the rows it holds; the others stay cleared.
        const long rows = std::min({ perStrip, height - y, long(size / UInt32(bytesPerLine)) });
        // Just the rows to be read must lie in the file; spare bytes a strip claims behind them
        // are not checked.
        CheckInFile(offset, (unsigned long long)rows * (unsigned long long)bytesPerLine);
        each(y, rows, offset);
    }
    return true;
}

// Returns room for at least that many bytes, reusing the buffer if it is large enough. Growing
// drops the old contents, and the new bytes are uninitialised because flush reads over them. The
// old buffer goes first so that both are not held at once.
UInt8* CTiffImageDataFile::RunBuffer(size_t bytes)
{
    if (runBytes < bytes) {
        runBuffer.reset();
        runBuffer.reset(new UInt8[bytes]);
        runBytes = bytes;
    }
    return runBuffer.get();
}

// A buffer of up to 262144 bytes stays for the next image; one made larger for a very long row is
// given back.
void CTiffImageDataFile::DropLargeRunBuffer()
{
    if (runBytes > kMostRunBytes) {
        runBuffer.reset();
        runBytes = 0;
    }
}

// Hands the rows of successive strips to row, in the order VisitStrips gives them, and returns 1
// if no zero strip ended the walk, otherwise 0. The bytes passed to row are valid during that call
// alone, since the next run reuses the buffer.
int CTiffImageDataFile::WalkStrips(long bytesPerLine, long height, size_t* strip, bool zeroFails,
    const std::function<void(long row, const UInt8* bytes)>& row)
{
    // Strips that follow each other in the file are read together, up to a buffer of kMostRunBytes that stays in
    // the processor's cache while its rows are taken from it (larger only for a row that does not fit it).
    struct Piece {
        unsigned long long at;
        long y, rows;
    };
    std::vector<Piece> run;
    unsigned long long runStart = 0, runEnd = 0;
    ScopeGuard drop([this] { DropLargeRunBuffer(); });
    // Reads the collected range at once and takes the rows of its pieces from it. Clearing the
    // list lets the next piece start a new range.
    auto flush = [&] {
        if (run.empty())
            return;
        UInt8* buffer = RunBuffer(size_t(runEnd - runStart));
        ReadAt(runStart, buffer, runEnd - runStart);
        for (const Piece& piece : run)
            for (long r = 0; r < piece.rows; ++r)
                row(piece.y + r, buffer + (piece.at - runStart) + r * bytesPerLine);
        run.clear();
    };
    // A strip of more rows than a run holds is read a run's rows at a time.
    const long runRows = std::max(1L, long(kMostRunBytes / (unsigned long long)bytesPerLine));
    const bool whole = VisitStrips(bytesPerLine, height, strip, zeroFails, [&](long y, long rows, UInt32 offset) {
        for (unsigned long long at = offset; rows > 0;) {
            const long taken = std::min(rows, runRows);
            const unsigned long long bytes = (unsigned long long)taken * (unsigned long long)bytesPerLine;
            // A run ends at a gap in the file or when the next piece would pass the limit.
            // Adjoining strips of 30000 bytes go eight to a run: a ninth would make 270000, above
            // 262144.
            if (!run.empty() && (at != runEnd || runEnd - runStart + bytes > kMostRunBytes))
                flush();
            if (run.empty())
                runStart = runEnd = at;
            run.push_back({ at, y, taken });
            runEnd = at + bytes;
            at += bytes;
            y += taken;
            rows -= taken;
        }
    });
    // The last run is still waiting here. This also delivers the strips collected before a zero
    // strip ended the walk.
    flush();
    return whole ? 1 : 0;
}

// Reads one-sample images, palette ones included. Depths up to 8 are copied row by row as stored;
// deeper ones are converted into a deep image's 16-bit samples. Gives 0 if the image is too small
// or of the wrong kind, or a zero strip ends the walk.
int CTiffImageDataFile::ImageReadGreyScale(CGWorld* image, int index, CFileImageInfo& info)
{
    bool packed;
    const long bytesPerLine = StoredGreyLineBytes(info.depth, info.width, &packed);
    if (bytesPerLine == 0 || !Fits(image, info))
        return 0;
    if (packed)
        return ImageReadIPP12Bit(image, index, info);
    size_t strip = 0;
    if (info.depth <= 8) {
        auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        const long stride = image->GetRowBytes();
        return WalkStrips(bytesPerLine, info.height, &strip, false,
            [&](long y, const UInt8* bytes) { std::memcpy(base + y * stride, bytes, size_t(bytesPerLine)); });
    }
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    if (!deep)
        return 0;
    auto* base = reinterpret_cast<UInt8*>(*deep->GetPixels());
    const long stride = deep->GetDeepRowBytes();
    const UInt16 most = deep->GetMaxValue();
    return WalkStrips(bytesPerLine, info.height, &strip, false, [&](long y, const UInt8* bytes) {
        // The conversion needs the file's byte order for its two-byte samples and the image's
        // maximum value.
        TiffRows::ReadSamples16(bytes, reinterpret_cast<UInt16*>(base + y * stride), info.width, swapped, most);
        MarkRowRead(y);
    });
}

// Reads packed 12-bit lines, two samples in three bytes, into a deep image. ImageReadGreyScale
// comes here after checking the room and the line length, which this method does not check again.
int CTiffImageDataFile::ImageReadIPP12Bit(CGWorld* image, int, CFileImageInfo& info)
{
    QX_ASSERT(info.depth == 12);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    if (!deep)
        return 0;
    auto* base = reinterpret_cast<UInt8*>(*deep->GetPixels());
    const long stride = deep->GetDeepRowBytes();
    size_t strip = 0;
    return WalkStrips(
        TiffRows::PackedLineBytes(info.width), info.height, &strip, false, [&](long y, const UInt8* bytes) {
            TiffRows::UnpackSamples12(bytes, reinterpret_cast<UInt16*>(base + y * stride), info.width);
            MarkRowRead(y);
        });
}

int CTiffImageDataFile::ImageRead24Colour(CGWorld* image, int, CFileImageInfo& info)
{
    if (image->GetDepth() != 32 || !Fits(image, info))
        return 0;
    auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    const long stride = image->GetRowBytes();
    size_t strip = 0;
    return WalkStrips(3 * info.width, info.height, &strip, false, [&](long y, const UInt8* bytes) {
        TiffRows::ReadChunkyRGB(bytes, base + y * stride, info.width);
        // ImageRead may have left the image uncleared for this reader, so a row must be marked or
        // it would be cleared again after the read.
        MarkRowRead(y);
    });
}

// Reads the red, green and blue planes one after another into the same rows. ImageRead has cleared
// the image beforehand, so rows are not marked.
int CTiffImageDataFile::ImageRead24ColourPlanar(CGWorld* image, int, CFileImageInfo& info)
{
    if (image->GetDepth() != 32 || !Fits(image, info))
        return 0;
    auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    const long stride = image->GetRowBytes();
    // The strip number carries on from plane to plane: with 100 rows and 50 a strip, red takes
    // strips 0 and 1, green 2 and 3, blue 4 and 5. Zero strips must fail here, because a walk
    // ended early at strip 0 would start green at strip 1.
    size_t strip = 0;
    for (int component = toolbox::kRedComponent; component <= toolbox::kBlueComponent; ++component)
        WalkStrips(info.width, info.height, &strip, true,
            [&](long y, const UInt8* bytes) { TiffRows::ReadPlane(bytes, base + y * stride, info.width, component); });
    return 1;
}

int CTiffImageDataFile::ImageRead15Colour(CGWorld* image, int, CFileImageInfo& info)
{
    if (image->GetDepth() != 16 || !Fits(image, info))
        return 0;
    auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    const long stride = image->GetRowBytes();
    size_t strip = 0;
    // Two bytes hold one pixel. Rows need no marking, as ImageRead clears a 16-bit colour image
    // before it is read.
    return WalkStrips(2 * info.width, info.height, &strip, false,
        [&](long y, const UInt8* bytes) { TiffRows::ReadPixels15(bytes, base + y * stride, info.width); });
}

int CTiffImageDataFile::ImageReadPalette(CGWorld* image, int index, CFileImageInfo& info)
{
    // The depth is set on a copy, leaving the caller's info as it was. CheckStrips takes the same
    // PaletteDepth, so the checked line length is the one read.
    CFileImageInfo palette = info;
    palette.depth = PaletteDepth();
    return ImageReadGreyScale(image, index, palette);
}

// Replaces the image's colours with the file's map if both have the same number of entries.
// Otherwise, or without a map or table, the image keeps its own.
void CTiffImageDataFile::ReadColourTable(CGWorld* image)
{
    CTiffTag* map = FindTag(kTagColorMap);
    CTabHandle own = image->GetColours();
    if (!map || !own)
        return;
    // ctSize holds the number of entries less one. The map has three values an entry, so 768
    // values fit a table of 256.
    const long entries = (**own).ctSize + 1;
    const UInt32 n = map->Count() / 3;
    if (long(n) != entries)
        return;
    // The changes are made on a copy, which the guard disposes of on leaving, so the image's table
    // is not altered entry by entry.
    Handle copy = reinterpret_cast<Handle>(own);
    if (HandToHand(&copy) != noErr || !copy)
        Failure(memFullErr, 0);
    auto colours = reinterpret_cast<CTabHandle>(copy);
    ScopeGuard dispose([&] { DisposeHandle(copy); });
    // The map lists the reds first, then the greens, then the blues: with 256 entries, entry 5
    // takes values 5, 261 and 517. They are 16-bit like QuickDraw's components and need no
    // scaling.
    for (UInt32 i = 0; i < n; ++i) {
        ColorSpec& entry = (**colours).ctTable[i];
        entry.rgb.red = UInt16(map->Value(i));
        entry.rgb.green = UInt16(map->Value(n + i));
        entry.rgb.blue = UInt16(map->Value(2 * n + i));
    }
    (**colours).ctSeed = GetCTSeed();
    image->SetColours(colours, false);
}

// Reads the description of the directory now loaded, up to its first NUL or the end of its bytes.
// Without the tag the result is an empty description.
ImageJDescription CTiffImageDataFile::ImageJ()
{
    CTiffTag* description = FindTag(kTagImageDescription);
    if (!description)
        return {};
    std::vector<UInt8> bytes = description->Bytes();
    auto end = std::find(bytes.begin(), bytes.end(), UInt8(0));
    return ReadImageJDescription(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), size_t(end - bytes.begin())));
}

void CTiffImageDataFile::ApplyDisplayWindow(CGWorld* image)
{
    // The reading shows the samples once they are in: the table is set without a display of its own.
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image))
        ApplyTiffDisplayWindow(*deep, imageJ);
}

// Gives the layer a time from its place in the series: with 0.5 seconds between frames, frame 3
// comes 1500000 microseconds after frame 0. Multiplying by the index keeps rounding errors from
// adding up.
void CTiffImageDataFile::StampFrame(int index, CLayer* layer)
{
    CTimeStamp* stamp = layer ? layer->GetTimeStamp() : nullptr;
    if (!stamp || imageJ.frameInterval <= 0)
        return;
    // Frame 0 supplies the starting time, so it must be set up before the later frames.
    if (index == 0)
        stamp->GetMicroseconds(&firstFrameTime);
    stamp->SetMicroseconds(firstFrameTime + SInt64(std::llround(index * imageJ.frameInterval * 1e6)));
}

void CTiffImageDataFile::SetupLayer(CFileImageInfo&, int index, CLayer* layer)
{
    // The time is set first, since the returns below concern the resolution alone and would
    // otherwise skip it.
    StampFrame(index, layer);
    LoadTags(index);
    CTiffTag* x = FindTag(kTagXResolution);
    CTiffTag* y = FindTag(kTagYResolution);
    CTiffTag* unit = FindTag(kTagResolutionUnit);
    // A file of ImageJ's names the unit of its resolution in its description, and none in the tags.
    const short describedUnit = imageJ.unitCode;
    if (!x || !y || (!unit && !describedUnit) || (unit && !unit->IsInteger()) || !layer || !layer->GetManager())
        return;
    TiffResolution resolution;
    resolution.unit = unit ? UInt16(unit->Value(0)) : UInt16(kTiffUnitNone);
    if (!x->Rational(0, &resolution.x.numerator, &resolution.x.denominator)
        || !y->Rational(0, &resolution.y.numerator, &resolution.y.denominator))
        return;
    // The calibration belongs to the document and not to the layer, so a later layer with a usable
    // resolution replaces the values an earlier one set.
    CBenchMainDocument* document = CBenchMainDocument::Of(layer->GetManager());
    CCalibration* calibration = document ? document->GetCalibration() : nullptr;
    TiffCalibration found;
    if (!calibration || !CalibrationOfResolution(resolution, &found))
        return;
    // A unit named in the tags wins; the described one is used just where the tags give none.
    if (resolution.unit == kTiffUnitNone && describedUnit)
        found.unitCode = describedUnit;
    calibration->SetUnits(found.unitCode);
    calibration->SetCalibration(found.unitsPerPixelX, found.unitsPerPixelY);
}
