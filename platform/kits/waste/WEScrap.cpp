/*
 * Packs style runs and embedded objects into two byte formats and reads them back. The styles are
 * written with raw memory copies in the host's byte order, and WEFlipStyleScrap turns such a block
 * to big-endian or back in place. The soup goes through the big-endian reader and writer, so it
 * needs no flipping. Objects are decoded onto runs that already exist for the text, so a caller
 * wanting both decodes the styles first. Offsets in both count from the start of the range.
 */
#include "kits/waste/WEScrap.h"

#include "kits/waste/WEObjectRecord.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

template <typename T> void Put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Copies bytes instead of casting the pointer, since entries may lie at addresses not aligned for
// T.
template <typename T> T Get(const UInt8* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Attaches one object at offset of a run list over a text of textLength.
void AttachObject(std::vector<WERun>& runs, SInt32 offset, SInt32 textLength, std::shared_ptr<WEObjectRecord> object)
{
    WEStyleRuns styles(runs.empty() ? WERunStyle() : runs.front().style);
    // The temporary list starts as that of an empty text, hence the old length of 0.
    styles.Replace(0, 0, textLength, runs, 0);
    std::vector<WERun> one = styles.Extract(offset, offset + 1, textLength);
    if (one.empty())
        return;
    one.resize(1);
    one.front().object = std::move(object);
    styles.Replace(offset, offset + 1, 1, one, textLength);
    runs = styles.Extract(0, textLength, textLength);
}

} // namespace

std::string WEScrap::EncodeStyles(const std::vector<WERun>& runs, WETextMeasurer& measurer)
{
    std::string out;
    Put<UInt16>(out, UInt16(runs.size()));
    for (const WERun& run : runs) {
        const FontInfo& info = measurer.Metrics(run.style);
        Put<SInt32>(out, run.start);
        // Line height and ascent are there for other readers of the scrap; DecodeStyles skips
        // them.
        Put<SInt16>(out, SInt16(info.ascent + info.descent + info.leading));
        Put<SInt16>(out, info.ascent);
        Put<SInt16>(out, run.style.font);
        out.push_back(char(run.style.face));
        out.push_back(0);
        Put<SInt16>(out, run.style.size);
        Put<UInt16>(out, run.style.color.red);
        Put<UInt16>(out, run.style.color.green);
        Put<UInt16>(out, run.style.color.blue);
    }
    return out;
}

// Two entries may share an offset, and bytes after the last entry are ignored. On false, runs may
// hold the entries read so far.
bool WEScrap::DecodeStyles(const void* data, size_t size, SInt32 textLength, std::vector<WERun>& runs)
{
    runs.clear();
    if (size < 2)
        return false;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    const size_t count = Get<UInt16>(bytes);
    // Checked before any entry is read: a count of 3 needs 62 bytes.
    if (2 + kStyleEntrySize * count > size)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const UInt8* entry = bytes + 2 + kStyleEntrySize * i;
        WERun run;
        run.start = Get<SInt32>(entry);
        if (run.start < 0 || run.start > textLength || (!runs.empty() && run.start < runs.back().start))
            return false;
        run.style.font = Get<SInt16>(entry + 8);
        run.style.face = Style(entry[10]);
        run.style.size = Get<SInt16>(entry + 12);
        run.style.color = { Get<UInt16>(entry + 14), Get<UInt16>(entry + 16), Get<UInt16>(entry + 18) };
        runs.push_back(run);
    }
    return true;
}

std::string WEScrap::EncodeSoup(const std::vector<WERun>& runs)
{
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    // The count stands ahead of the entries, so the objects are counted in a pass of their own.
    UInt32 count = 0;
    for (const WERun& run : runs)
        count += run.object ? 1 : 0;
    out.Long(kSoupMagic);
    out.Long(count);
    for (const WERun& run : runs) {
        if (!run.object)
            continue;
        const WEObjectRecord& object = *run.object;
        const Size length = object.data ? GetHandleSize(object.data) : 0;
        out.Long(UInt32(run.start));
        out.Long(object.type);
        out.Word(UInt16(object.size.v));
        out.Word(UInt16(object.size.h));
        out.Long(UInt32(length));
        if (length > 0)
            out.Bytes(*object.data, size_t(length));
    }
    return std::string(bytes.begin(), bytes.end());
}

bool WEScrap::DecodeSoup(const void* data, size_t size, const std::string& text, std::vector<WERun>& runs)
{
    toolbox::BigEndianReader in(data, size);
    if (in.Long() != kSoupMagic || !in.Ok())
        return false;
    const UInt32 count = in.Long();
    // Works on a copy and swaps it in at the very end, so a failure halfway leaves the caller's
    // runs alone.
    std::vector<WERun> result = runs;
    for (UInt32 i = 0; i < count && in.Ok(); ++i) {
        const SInt32 offset = SInt32(in.Long());
        const FourCharCode type = in.Long();
        const SInt16 height = SInt16(in.Word());
        const SInt16 width = SInt16(in.Word());
        const UInt32 length = in.Long();
        // The length comes from the data, so it is held against the bytes that remain before
        // anything is taken or allocated.
        const UInt8* bytes = length <= in.Remaining() ? in.Take(length) : nullptr;
        if (!in.Ok() || !bytes || offset < 0 || size_t(offset) >= text.size() || text[size_t(offset)] != kObjectMarker)
            return false;
        Handle copy = NewHandle(Size(length));
        if (!copy)
            return false;
        std::memcpy(*copy, bytes, length);
        OSErr err = noErr;
        // A stored size of (0, 0) makes the type's 'new ' handler choose one here.
        auto object = WEMakeObject(type, copy, Point { height, width }, &err);
        if (!object) {
            // A refused object does not take the handle, so it is still ours to dispose of.
            DisposeHandle(copy);
            return false;
        }
        AttachObject(result, offset, SInt32(text.size()), std::move(object));
    }
    // Catches a soup that ends before its count, for which the loop never runs.
    if (!in.Ok())
        return false;
    runs.swap(result);
    return true;
}

// Swapping is its own reverse, so one loop serves both directions and currentlyNative only decides
// how the count is read. A big-endian host has nothing to swap.
OSStatus WEFlipStyleScrap(void* data, ByteCount size, Boolean currentlyNative)
{
    if constexpr (toolbox::kHostIsBigEndian)
        return noErr;
    UInt8* bytes = static_cast<UInt8*>(data);
    if (size < 2)
        return paramErr;
    // The count must be read before its own bytes are swapped. The size check follows before any
    // write, so paramErr leaves the data unchanged.
    const size_t count = currentlyNative ? Get<UInt16>(bytes) : toolbox::LoadBE16(bytes);
    if (2 + WEScrap::kStyleEntrySize * count > size)
        return paramErr;
    auto swap16 = [](UInt8* at) { std::swap(at[0], at[1]); };
    auto swap32 = [](UInt8* at) {
        std::swap(at[0], at[3]);
        std::swap(at[1], at[2]);
    };
    swap16(bytes);
    for (size_t i = 0; i < count; ++i) {
        UInt8* entry = bytes + 2 + WEScrap::kStyleEntrySize * i;
        swap32(entry);
        // The 16-bit fields; the single bytes at 10 and 11, face and filler, keep their places.
        for (size_t at : { 4, 6, 8, 12, 14, 16, 18 })
            swap16(entry + at);
    }
    return noErr;
}
