/*
 * Supplies the built-in one-bit patterns, reads pattern resources, and creates, copies and
 * disposes of pixel patterns. A 'ppat' resource goes through ReadPixPat, which checks each offset
 * against the resource's size, turns the stored parts into handles and hands them to
 * InstallColors; CopyPixPat and MakeRGBPat end in the same call. A pixel pattern owns its map and
 * data handles, which FreePatternParts releases. The pen and background setters only store the
 * pattern in the current port, which they reach through Port.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/StoredPixMapReader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Patterns and pixel patterns.

namespace {

GrafPtr Port()
{
    return toolbox::CurrentPort();
}

constexpr Pattern kBlack = { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
constexpr Pattern kWhite = { { 0, 0, 0, 0, 0, 0, 0, 0 } };
// Rows 10101010 and 01010101 alternate, a checkerboard with half the pixels set.
constexpr Pattern kGray = { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
// Two bits of eight are set in each row, a quarter of the pixels.
constexpr Pattern kLightGray = { { 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22 } };
// The complement of kLightGray (0x77 is ~0x88, 0xDD is ~0x22), with three quarters of the pixels
// set.
constexpr Pattern kDarkGray = { { 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD } };

// The system pattern list: solids and greys first, then lines, bricks, dots and weaves.
constexpr Pattern kSystemPatterns[kSystemPatternCount] = {
    kBlack,
    kDarkGray,
    { { 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD } },
    kGray,
    kLightGray,
    { { 0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00 } },
    { { 0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00 } },
    { { 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88 } },
    { { 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00 } },
    { { 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01 } },
    { { 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80 } },
    { { 0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11 } },
    { { 0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88 } },
    { { 0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08 } },
    { { 0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88 } },
    { { 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81 } },
    { { 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33 } },
    { { 0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F } },
    { { 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00 } },
    { { 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF } },
    { { 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA } },
    { { 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00 } },
    { { 0xC0, 0xC0, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00 } },
    { { 0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00 } },
    { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } },
    { { 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80 } },
    { { 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } },
    { { 0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01 } },
    { { 0x80, 0x80, 0x41, 0x3E, 0x08, 0x08, 0x14, 0xE3 } },
    { { 0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D } },
    { { 0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8 } },
    { { 0x00, 0x08, 0x14, 0x2A, 0x55, 0x2A, 0x14, 0x08 } },
    { { 0x82, 0x44, 0x39, 0x44, 0x82, 0x01, 0x01, 0x01 } },
    { { 0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71 } },
    { { 0x55, 0xA0, 0x40, 0x40, 0x55, 0x0A, 0x04, 0x04 } },
    { { 0x20, 0x50, 0x88, 0x88, 0x88, 0x88, 0x05, 0x02 } },
    { { 0xBF, 0x00, 0xBF, 0xBF, 0xB0, 0xB0, 0xB0, 0xB0 } },
    kWhite,
};

Pattern* CopyOut(Pattern* out, const Pattern& pat)
{
    if (out)
        *out = pat;
    return out;
}

// A resource's bytes, for reads at offsets checked against its size first.
class ResourceBytes {
public:
    explicit ResourceBytes(Handle h)
        : mBytes(reinterpret_cast<const UInt8*>(*h))
        , mSize(size_t(GetHandleSize(h)))
    {
    }
    // Subtracting instead of adding offset and count keeps a huge stored offset from wrapping
    // round. In 28 bytes, offset 20 with count 8 fits, while offset 21 leaves only 7.
    bool Has(size_t offset, size_t count) const { return offset <= mSize && count <= mSize - offset; }
    const UInt8* At(size_t offset) const { return mBytes + offset; }
    size_t Size() const { return mSize; }

private:
    const UInt8* mBytes;
    size_t mSize;
};

constexpr size_t kPixPatRecordBytes = 28;
constexpr size_t kPixMapRecordBytes = 50;
constexpr int kMaxPatternSide = 256;

// The shape of a pattern's pixels. data and table are offsets from the start of the resource;
// patterns built in memory leave them 0, since InstallColors reads only depth, bounds and
// rowBytes.
struct PatternMap {
    int depth = 0;
    Rect bounds {};
    long rowBytes = 0;
    size_t data = 0;
    size_t table = 0;
};

// The stored colour table at offset, or null when it does not fit.
CTabHandle ReadColorTable(const ResourceBytes& in, size_t offset)
{
    if (!in.Has(offset, 0))
        return nullptr;
    // The reader covers the rest of the resource from offset on, so the table cannot run past its
    // end.
    toolbox::BigEndianReader table(in.At(offset), in.Size() - offset);
    return toolbox::StoredPixMapReader::ReadColorTable(table);
}

// Fills in everything but data, whose offset is in the pattern record and not in the map;
// ReadPixPat sets it afterwards. When the answer is false, map may already be partly filled and
// must not be used.
bool ReadPatternMap(const ResourceBytes& in, size_t offset, PatternMap* map)
{
    if (!in.Has(offset, kPixMapRecordBytes))
        return false;
    // The top two bits are not part of the row length: 0x8004 means 4 bytes a row.
    map->rowBytes = toolbox::LoadBE16(in.At(offset + 4)) & 0x3FFF;
    map->bounds = toolbox::BigEndianReader(in.At(offset + 6), 8).ReadRect();
    map->depth = SInt16(toolbox::LoadBE16(in.At(offset + 32)));
    map->table = toolbox::LoadBE32(in.At(offset + 42));
    int width = map->bounds.right - map->bounds.left;
    int height = map->bounds.bottom - map->bounds.top;
    bool depthOk = map->depth == 1 || map->depth == 2 || map->depth == 4 || map->depth == 8 || map->depth == 16
        || map->depth == 32;
    // A row must hold all its pixels: 9 pixels at depth 4 need 36 bits, so 5 bytes pass and 4 do
    // not. The limit on the sides also bounds the memory a resource can ask for.
    return depthOk && width > 0 && height > 0 && width <= kMaxPatternSide && height <= kMaxPatternSide
        && map->rowBytes * 8 >= long(width) * map->depth;
}

// Copies the pattern's pixel rows into a handle, direct pixels turned into the processor's words.
Handle ReadPatternPixels(const ResourceBytes& in, const PatternMap& map)
{
    // ReadPatternMap has to accept the map first: it makes the height positive and limits the
    // product to 16383 * 256 bytes.
    size_t bytes = size_t(map.rowBytes) * size_t(map.bounds.bottom - map.bounds.top);
    if (!in.Has(map.data, bytes))
        return nullptr;
    Handle pixels = NewHandle(Size(bytes));
    if (!pixels)
        return nullptr;
    // Indexed pixels are finished after this copy, as their bytes need no swapping. For depths 16
    // and 32 the loops below overwrite the words from the big-endian source.
    std::memcpy(*pixels, in.At(map.data), bytes);
    if (map.depth == 16) {
        auto words = reinterpret_cast<UInt16*>(*pixels);
        for (size_t i = 0; i < bytes / 2; ++i)
            words[i] = toolbox::LoadBE16(in.At(map.data + i * 2));
    } else if (map.depth == 32) {
        auto words = reinterpret_cast<UInt32*>(*pixels);
        for (size_t i = 0; i < bytes / 4; ++i)
            words[i] = toolbox::LoadBE32(in.At(map.data + i * 4));
    }
    return pixels;
}

void FreePatternParts(PixPat& pp)
{
    DisposePixMap(pp.patMap);
    DisposeHandle(pp.patData);
    DisposeHandle(pp.patXData);
    DisposeHandle(pp.patXMap);
    // Cleared so that a later InstallColors or DisposePixPat does not dispose of the same parts
    // again.
    pp.patMap = nullptr;
    pp.patData = pp.patXData = pp.patXMap = nullptr;
}

// Gives ppat the colour pattern of map over pixels (which it takes); false when out of memory.
bool InstallColors(PixPatHandle ppat, const PatternMap& map, Handle pixels, CTabHandle table)
{
    // The new map is made before the old parts are freed, so on failure ppat keeps what it had.
    // pixels is used up either way, but table stays the caller's: ReadPixPat disposes of its own
    // after the call.
    PixMapHandle pm = toolbox::MakePixMap(map.depth, map.bounds, map.rowBytes, nullptr, table);
    if (!pm) {
        DisposeHandle(pixels);
        return false;
    }
    FreePatternParts(**ppat);
    (**ppat).patMap = pm;
    (**ppat).patData = pixels;
    return true;
}

// Offsets in the record count from the start of the resource: the type is at 0, the map's offset
// at 2, the pixel data's offset at 6 and the one-bit pattern at 20. Answers null for a short or
// malformed resource and when memory runs out.
PixPatHandle ReadPixPat(Handle resource)
{
    ResourceBytes in(resource);
    if (!in.Has(0, kPixPatRecordBytes))
        return nullptr;
    PixPatHandle ppat = NewPixPat();
    if (!ppat)
        return nullptr;
    SInt16 type = SInt16(toolbox::LoadBE16(in.At(0)));
    std::memcpy((**ppat).pat1Data.pat, in.At(20), 8);
    (**ppat).patType = type;
    // This type needs only the eight bytes just copied; its map and data stay the empty ones from
    // NewPixPat.
    if (type == kPixPatTypeOld)
        return ppat;
    PatternMap map;
    // Types other than kPixPatTypeFull are refused from here on.
    bool ok = type == kPixPatTypeFull && ReadPatternMap(in, toolbox::LoadBE32(in.At(2)), &map);
    if (ok) {
        map.data = toolbox::LoadBE32(in.At(6));
        // Only depths up to 8 look colours up in a table. The deleter disposes of the table on
        // success and failure alike.
        std::unique_ptr<ColorTable*, void (*)(CTabHandle)> table(
            map.depth <= 8 ? ReadColorTable(in, map.table) : nullptr, [](CTabHandle t) { DisposeCTable(t); });
        // An indexed map whose table cannot be read stops here, before pixels are allocated.
        Handle pixels = (map.depth > 8 || table) ? ReadPatternPixels(in, map) : nullptr;
        ok = pixels && InstallColors(ppat, map, pixels, table.get());
    }
    if (!ok) {
        DisposePixPat(ppat);
        return nullptr;
    }
    return ppat;
}

} // namespace

Pattern* GetQDGlobalsBlack(Pattern* black)
{
    return CopyOut(black, kBlack);
}

Pattern* GetQDGlobalsWhite(Pattern* white)
{
    return CopyOut(white, kWhite);
}

Pattern* GetQDGlobalsGray(Pattern* gray)
{
    return CopyOut(gray, kGray);
}

Pattern* GetQDGlobalsLightGray(Pattern* ltGray)
{
    return CopyOut(ltGray, kLightGray);
}

Pattern* GetQDGlobalsDarkGray(Pattern* dkGray)
{
    return CopyOut(dkGray, kDarkGray);
}

void GetIndPattern(Pattern* thePattern, short patternListID, short index)
{
    if (!thePattern || index < 1)
        return;
    // The system list comes from the built-in table and does not touch the resource chain. Indexes
    // start at 1; one beyond the end leaves thePattern unchanged.
    if (patternListID == sysPatListID) {
        if (index <= kSystemPatternCount)
            *thePattern = kSystemPatterns[index - 1];
        return;
    }
    Handle list = GetResource('PAT#', patternListID);
    if (!list)
        return;
    ResourceBytes in(list);
    // A 16-bit count comes before the eight-byte patterns, so index 3 starts at 2 + 2 * 8 = 18.
    size_t offset = 2 + size_t(index - 1) * sizeof(Pattern);
    // The index must fit both the resource's real size and its stored count.
    if (in.Has(offset, sizeof(Pattern)) && index <= toolbox::LoadBE16(in.At(0)))
        std::memcpy(thePattern->pat, in.At(offset), sizeof(Pattern));
}

PatHandle GetPattern(short patID)
{
    Handle h = GetResource('PAT ', patID);
    if (!h || GetHandleSize(h) < Size(sizeof(Pattern)))
        return nullptr;
    // The result is the resource's own handle, not a copy: changing its bytes changes what later
    // users of the loaded resource see.
    return reinterpret_cast<PatHandle>(h);
}

void BackPat(const Pattern* pat)
{
    if (!pat)
        return;
    GrafPtr port = Port();
    port->bkPat = *pat;
    // The pixel pattern is dropped so that the plain one is the port's only background pattern.
    port->bkPixPat = nullptr;
}

void QDSetPatternOrigin(Point origin)
{
    Port()->patOrigin = origin;
}

void QDGetPatternOrigin(Point* origin)
{
    if (origin)
        *origin = Port()->patOrigin;
}

// The block starts zeroed, so patXData and patXMap are null and DisposePixPat can take apart a
// half-made pattern. Until colours are installed the pattern is a full one with an empty data
// handle and a black one-bit pattern.
PixPatHandle NewPixPat()
{
    auto ppat = reinterpret_cast<PixPatHandle>(NewHandleClear(sizeof(PixPat)));
    if (!ppat) {
        toolbox::SetQDError(memFullErr);
        return nullptr;
    }
    (**ppat).patType = kPixPatTypeFull;
    (**ppat).patMap = NewPixMap();
    (**ppat).patData = NewHandle(0);
    (**ppat).pat1Data = kBlack;
    if (!(**ppat).patMap || !(**ppat).patData) {
        DisposePixPat(ppat);
        toolbox::SetQDError(memFullErr);
        return nullptr;
    }
    return ppat;
}

void DisposePixPat(PixPatHandle ppat)
{
    if (!ppat)
        return;
    FreePatternParts(**ppat);
    DisposeHandle(reinterpret_cast<Handle>(ppat));
}

void CopyPixPat(PixPatHandle srcPP, PixPatHandle dstPP)
{
    if (!srcPP || !dstPP || srcPP == dstPP)
        return;
    const PixPat& src = **srcPP;
    (**dstPP).patType = src.patType;
    (**dstPP).pat1Data = src.pat1Data;
    // A source without colour parts passes on just its type and one-bit pattern.
    if (!src.patMap || !src.patData)
        return;
    Handle pixels = src.patData;
    // HandToHand replaces pixels with a handle to a copy, so the two patterns never own the same
    // data. InstallColors then takes that copy.
    if (HandToHand(&pixels) != noErr)
        return;
    const PixMap& map = **src.patMap;
    PatternMap shape { map.pixelSize, map.bounds, map.rowBytes & 0x3FFF, 0, 0 };
    InstallColors(dstPP, shape, pixels, map.pmTable);
}

PixPatHandle GetPixPat(short patID)
{
    Handle resource = GetResource('ppat', patID);
    if (!resource) {
        toolbox::SetQDError(resNotFound);
        return nullptr;
    }
    PixPatHandle ppat = ReadPixPat(resource);
    // Every failure after the resource was found reports paramErr, in place of an error NewPixPat
    // may have set.
    toolbox::SetQDError(ppat ? OSErr(noErr) : OSErr(paramErr));
    return ppat;
}

void MakeRGBPat(PixPatHandle ppat, const RGBColor* myColor)
{
    if (!ppat || !myColor)
        return;
    constexpr int kSide = 8;
    // Eight rows of eight 32-bit pixels: 32 bytes a row, 256 in all.
    Handle pixels = NewHandle(kSide * kSide * sizeof(UInt32));
    if (!pixels)
        return;
    UInt32 value = toolbox::DirectPixelOf(32, *myColor);
    auto words = reinterpret_cast<UInt32*>(*pixels);
    std::fill(words, words + kSide * kSide, value);
    PatternMap map { 32, Rect { 0, 0, kSide, kSide }, kSide * sizeof(UInt32), 0, 0 };
    // The type changes only once the colours are in, so a failure leaves ppat as it was.
    if (InstallColors(ppat, map, pixels, nullptr))
        (**ppat).patType = kPixPatTypeRGB;
}

void PixPatChanged(PixPatHandle)
{
    // Patterns are read afresh at every drawing: nothing is cached.
}

void PenPixPat(PixPatHandle ppat)
{
    GrafPtr port = Port();
    // The port keeps the handle itself, so the pattern must outlive its use as the pen. Null
    // removes the pixel pattern and leaves pnPat alone.
    port->pnPixPat = ppat;
    // An old-style pattern has no colours of its own, so its one-bit pattern is copied into the
    // port as well.
    if (ppat && (**ppat).patType == kPixPatTypeOld)
        port->pnPat = (**ppat).pat1Data;
}

void BackPixPat(PixPatHandle ppat)
{
    GrafPtr port = Port();
    // Stored without a copy, as in PenPixPat; a later BackPat clears it again.
    port->bkPixPat = ppat;
    if (ppat && (**ppat).patType == kPixPatTypeOld)
        port->bkPat = (**ppat).pat1Data;
}
