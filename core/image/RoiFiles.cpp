/*
 * Converts selection regions to and from region files. Writing builds the complete file in memory
 * before the target is replaced. Reading checks the stated length against the file size, loads the
 * region data and hands it to a shared decoder; a stored frame is passed back once decoding has
 * succeeded. The last two functions connect this to a selection: opening picks a reader by file
 * type and applies the result as a task, and saving takes the region from the selection and the
 * frame from its view.
 */
#include "image/RoiFiles.h"

#include "foundation/CDataFile.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "image/CImageSelection.h"
#include "image/CImageView.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include <vector>

namespace {


// The whole 'NRoi' file: header and flattened region.
std::vector<UInt8> NRoiBytes(RgnHandle region, const Rect* frame)
{
    Handle flat = NewHandle(0);
    FailIfNull(flat);
    OSStatus err = RgnToHandle(region, flat);
    if (err != noErr) {
        // Failure does not return here, so the handle has to be disposed of first.
        DisposeHandle(flat);
        Failure(err, 0);
    }
    Size n = GetHandleSize(flat);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    std::vector<UInt8> out;
    out.reserve(kNRoiHeaderSize + size_t(n));
    toolbox::BigEndianWriter writer(out);
    // The fields up to the region data add up to the 28 header bytes: 4 + 2 + 2 + 4 + 8 + 8. A
    // plain rectangle, 10 bytes when flattened, thus gives a 38-byte file.
    writer.Long(kNRoiSignature);
    writer.Word(kNRoiVersion);
    writer.Word(0);
    writer.Long(UInt32(n));
    writer.WriteRect(*frame);
    writer.WriteRect(bounds);
    writer.Bytes(*flat, size_t(n));
    DisposeHandle(flat);
    return out;
}

// An open data fork that is closed on every path, and reads that answer false instead of failing at the end.
class RoiReader {
public:
    explicit RoiReader(const MFileSpec& spec)
    {
        file.SpecifySpec(spec);
        file.Open(fsRdPerm);
        length = file.GetLength();
    }

    // count bytes at offset, or false when the file does not hold them all.
    bool Read(long long offset, size_t count, std::vector<UInt8>& bytes)
    {
        // Comparing with length - offset avoids a sum that could overflow. Refusing before the
        // resize means that a stated length beyond the end of the file, up to 4294967295 in an
        // 'NRoi' header, causes no allocation.
        if (offset < 0 || offset > length || (long long)count > length - offset)
            return false;
        bytes.resize(count);
        if (count == 0)
            return true;
        file.SetMark(offset, fsFromStart);
        file.ReadSome(reinterpret_cast<char*>(bytes.data()), (long long)count);
        return true;
    }

private:
    CDataFile file;
    long long length = 0;
};

OSErr DecodeInto(const std::vector<UInt8>& data, RgnHandle region)
{
    return toolbox::RegionFromFlattened(data.data(), data.size(), region);
}

} // namespace

void WriteNRoiFile(MFileSpec spec, RgnHandle region, const Rect* frame)
{
    std::vector<UInt8> bytes = NRoiBytes(region, frame);
    spec.ReplaceFile(bytes.data(), bytes.size(), UInt32(gSignature), kNRoiFileType);
}

OSErr ReadNRoiFile(const MFileSpec& spec, RgnHandle region, Rect* storedFrame)
{
    RoiReader reader(spec);
    std::vector<UInt8> header;
    if (!reader.Read(0, kNRoiHeaderSize, header))
        return eofErr;
    toolbox::BigEndianReader fields(header.data(), header.size());
    UInt32 signature = fields.Long();
    UInt16 version = fields.Word();
    UInt16 reserved = fields.Word();
    UInt32 n = fields.Long();
    Rect frame = fields.ReadRect();
    // The region's bounds, the last 8 bytes of the header, are left unread; the decoder is given
    // the region data alone.
    if (signature != kNRoiSignature || version != kNRoiVersion || reserved != 0)
        return badFormat;
    std::vector<UInt8> data;
    if (!reader.Read(kNRoiHeaderSize, n, data))
        return eofErr;
    OSErr err = DecodeInto(data, region);
    if (err == noErr)
        *storedFrame = frame;
    return err;
}

OSErr ReadRroiFile(const MFileSpec& spec, RgnHandle region, Rect* storedFrame)
{
    RoiReader reader(spec);
    std::vector<UInt8> header;
    if (!reader.Read(0, kRroiHeaderSize + 2, header))
        return eofErr;
    toolbox::BigEndianReader fields(header.data(), header.size());
    Rect frame = fields.ReadRect();
    fields.Skip(8);
    SInt16 n = SInt16(fields.Word());
    std::vector<UInt8> data;
    // The length counts its own two bytes, so a value below 2 is refused and the data is read
    // again from offset 16, not 18.
    if (n < 2 || !reader.Read(kRroiHeaderSize, size_t(n), data))
        return eofErr;
    OSErr err = DecodeInto(data, region);
    if (err == noErr)
        *storedFrame = frame;
    return err;
}

OSErr ReadTroiFile(const MFileSpec& spec, RgnHandle region)
{
    RoiReader reader(spec);
    std::vector<UInt8> field;
    if (!reader.Read(0, 2, field))
        return eofErr;
    SInt16 n = toolbox::LoadSignedBE16(field.data());
    std::vector<UInt8> data;
    // The sign test comes first because -1 would turn into a huge size_t. A length of 0 passes and
    // leaves the decoder an empty buffer.
    if (n < 0 || !reader.Read(2, size_t(n), data))
        return eofErr;
    return DecodeInto(data, region);
}

void OpenROIFileAsSelection(CImageSelection* selection, const MFileSpec& spec)
{
    CRegion region;
    OSErr error = noErr;
    switch (MFileSpec(spec).GetType()) {
    case kNRoiFileType:
        error = selection->OpenNewQuorvexROIFileToRegion(spec, region);
        break;
    case kRroiFileType:
        error = selection->OpenQuorvexROIFileToRegion(spec, region);
        break;
    case kTroiFileType:
        error = selection->OpenTessivaneROIFileToRegion(spec, region);
        break;
    default:
        return;
    }
    // Raising the error here, before the task is applied, leaves the current selection in place.
    FailIfOSErr(error);
    selection->ApplyNewImageTask(region, kSelectReplace, kRectSelectTool);
}

void SaveSelectionAsROIFile(CImageSelection* selection, const MFileSpec& spec)
{
    RgnHandle copy = selection->GetSelectionRgn();
    FailIfNull(copy);
    // The CRegion keeps its own copy, so the handle can go at once and a failed write leaves no
    // raw handle behind.
    CRegion region(copy);
    DisposeRgn(copy);
    Rect frame;
    selection->GetView()->GetImageSrcFrame(&frame);
    WriteNRoiFile(spec, region, &frame);
}
