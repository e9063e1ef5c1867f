/*
 * Keeps an image of 16-bit grey values in deepBuffer beside the base class's 8-bit display, with
 * fDeepLUT giving the display index for a value. Changes to the values are shown again through
 * that LUT, while drawing done in the display travels back through GWorldToDeepBuffer. Code that
 * touches either set of pixels holds a lock for as long as it uses their addresses. Resizing and
 * recolouring with a remap build a second image and swap contents with it. Pictures carry the deep
 * data in comments, which a callback delivers to the image named by gCurDeepGWorld.
 */
#include "image/CDeepGrayGWorld.h"

#include "foundation/CRect.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CColourTable.h"
#include "image/CGWLocker.h"
#include "image/CHandleLocker.h"
#include "image/CRegionTester.h"
#include "image/DeepPictureComments.h"
#include "image/PixelMirrors.h"
#include "image/PixelTransforms.h"
#include "image/RegionSpans.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <memory>
#include <utility>
#include <vector>

// The image that receives picture comments, since the comment callback is given no object.
// SetPortToGW sets it; the last Unlock, the destructor and the recording of a picture clear it.
CDeepGrayGWorld* gCurDeepGWorld = nullptr;
// Holds the result of the latest FindBiggestPixelValue call, which starts it again from 0.
unsigned short gBiggestPix = 0;

namespace {

constexpr short kGreyTableID = 40;
constexpr short kMaxBitsDepth = 16;
constexpr long kMinDeepBufSize = 128;
// Rows allocated below the image in a deep buffer. Loops that run over fDeepBufSize / 2 values
// therefore touch more than the visible pixels.
constexpr long kSpareRows = 3;
constexpr short kMessageListID = 136;
constexpr short kMessageIndex = 42;
constexpr short kMessageFont = 3;
constexpr short kMessageSize = 9;
constexpr Fixed kPictureResolution = 72 << 16;
constexpr SInt16 kExtendedVersion2 = -2;

// One standard LUT per bits depth, made on first use and kept for the run (index bits - 1).
CDeepLUT::Ref sStandardLUTs[kMaxBitsDepth];

bool IsValidBitsDepth(long bits)
{
    // A depth of 0 means not set yet: such an image has a buffer but no LUT of its depth, so its
    // values aren't shown.
    return bits == 0 || (bits >= 9 && bits <= 14) || bits == 16;
}

// The window [lo, hi] over entries: below lo 255, above hi 0, a linear ramp from 255 down to 0 between.
void FillLinearLUT(UInt8* bytes, long entries, long lo, long hi)
{
    // Four entries with the window 0 to 3 become 255, 170, 85, 0. The case lo == hi is caught
    // before the ramp because the ramp divides by hi - lo.
    for (long v = 0; v < entries; ++v) {
        if (v < lo)
            bytes[v] = 255;
        else if (v > hi)
            bytes[v] = 0;
        else if (lo == hi)
            bytes[v] = 255;
        else
            bytes[v] = UInt8(255 - (255LL * (v - lo)) / (long long)(hi - lo));
    }
}

const CDeepLUT::Ref& StandardLUT(short bits)
{
    // Depth 0 would index before the array; UseStandardLUT deals with it before calling here.
    CDeepLUT::Ref& lut = sStandardLUTs[bits - 1];
    if (!lut) {
        const long entries = 1L << bits;
        std::vector<UInt8> window(static_cast<size_t>(entries));
        FillLinearLUT(window.data(), entries, 0, entries - 1);
        lut = CDeepLUT::Share(window.data(), entries);
    }
    return lut;
}

// Whether lut is the standard LUT of bits (never changed in place: sStandardLUTs holds it too).
bool IsStandardLUT(const CDeepLUT::Ref& lut, short bits)
{
    return bits >= 1 && bits <= kMaxBitsDepth && lut && lut == sStandardLUTs[bits - 1];
}

// Shifts a value left (positive shift) or right and keeps the bits of mask.
UInt16 Rescaled(UInt32 value, long shift, UInt32 mask)
{
    // From 12 bits to 10 the shift is -2 and 4095 becomes 1023. Going back up, 1023 becomes 4092,
    // because the low bits are filled with zeros.
    UInt32 moved = shift >= 0 ? value << shift : value >> -shift;
    return UInt16(moved & mask);
}

// Nearest-neighbour source offsets (rounded down) for each of count destination positions.
std::vector<long> ScaleTable(long sourceLength, long count)
{
    // Enlarging 4 to 8 gives 0, 0, 1, 1, 2, 2, 3, 3; reducing 8 to 4 gives 0, 2, 4, 6. A negative
    // count gives an empty table, so the copying loops do nothing.
    std::vector<long> offsets(size_t(std::max(count, 0L)));
    for (long i = 0; i < count; ++i)
        offsets[size_t(i)] = i * sourceLength / count;
    return offsets;
}

bool Encloses(const Rect& outer, const Rect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

long WidthOf(const Rect& r)
{
    // Widened before subtracting, since the distance between two 16-bit coordinates may not fit in
    // 16 bits.
    return long(r.right) - r.left;
}

long HeightOf(const Rect& r)
{
    return long(r.bottom) - r.top;
}

// Counts a nested MakeMacGWorld for as long as the call runs.
class CBuildScope {
public:
    // While the count is above 0, CanRefresh answers false. The destructor lowers it again even
    // when building fails, so a failed build doesn't leave the display switched off.
    explicit CBuildScope(SInt32& depth)
        : fDepth(depth)
    {
        ++fDepth;
    }
    ~CBuildScope() { --fDepth; }
    CBuildScope(const CBuildScope&) = delete;
    CBuildScope& operator=(const CBuildScope&) = delete;

private:
    SInt32& fDepth;
};

void DisposeAndClear(Handle& h)
{
    if (h)
        DisposeHandle(h);
    h = nullptr;
}

void DrawDeepPictureMessage(const Rect& bounds)
{
    Str255 message;
    GetIndString(message, kMessageListID, kMessageIndex);
    // An empty string means the resource gave no message. The fallback is turned into a Pascal
    // string: the length goes in the first byte and the terminating zero is left out.
    if (message[0] == 0) {
        static const char fallback[] = "This picture holds a deep grey image.";
        message[0] = sizeof fallback - 1;
        std::memcpy(message + 1, fallback, sizeof fallback - 1);
    }
    ClipRect(&bounds);
    EraseRect(&bounds);
    TextFont(kMessageFont);
    TextSize(kMessageSize);
    TextMode(srcOr);
    TextFace(0);
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
    MoveTo(short(bounds.left + 10), short(bounds.top + 20));
    DrawString(message);
}

} // namespace

short GetBestBitDepth(unsigned short /*depth*/)
{
    return 1;
}

// ---- Construction ---------------------------------------------------------------------------------------------

void CDeepGrayGWorld::InitFields()
{
    // Must run before anything else in a constructor: MakeMacGWorld starts by freeing the deep
    // data, and would otherwise dispose of a handle that was never set.
    deepBuffer = nullptr;
    fDeepBufSize = 0;
    fDeepLUT = nullptr;
    fLUTSize = 0;
    fDeepRowBytes = 0;
    fBitsDepth = 0;
    std::memset(&fDeepProcs, 0, sizeof fDeepProcs);
    fMaxValue = 0;
    fBuildDepth = 0;
    fTransparentKey = 0;
}

CDeepGrayGWorld::CDeepGrayGWorld(const Rect* bounds, short bits, CTabHandle colours, unsigned char flag)
{
    InitFields();
    CDeepGrayGWorld::MakeMacGWorld(bounds, bits, colours, flag);
}

CDeepGrayGWorld::CDeepGrayGWorld(short pictureID)
{
    InitFields();
    PicHandle picture = GetPicture(pictureID);
    FailIfNoResource(picture);
    try {
        CDeepGrayGWorld::MakeGWorldFromPicture(picture);
    } catch (...) {
        ReleaseResource(reinterpret_cast<Handle>(picture));
        // The destructor of a class doesn't run when its constructor fails, so the deep data is
        // freed by hand.
        FreeDeepData();
        throw;
    }
    ReleaseResource(reinterpret_cast<Handle>(picture));
}

CDeepGrayGWorld::CDeepGrayGWorld(PicHandle picture)
{
    InitFields();
    FailIfNull(picture);
    try {
        CDeepGrayGWorld::MakeGWorldFromPicture(picture);
    } catch (...) {
        FreeDeepData();
        throw;
    }
}

CDeepGrayGWorld::CDeepGrayGWorld(const CGWorld* source)
{
    InitFields();
    FailIfNull(source);
    CopyFromSource(source, nullptr, false);
}

CDeepGrayGWorld::CDeepGrayGWorld(const CGWorld* source, const Rect* area)
{
    InitFields();
    FailIfNull(source);
    CopyFromSource(source, area, true);
}

void CDeepGrayGWorld::CopyFromSource(const CGWorld* source, const Rect* area, bool sourceColours)
{
    // The new image takes the size of the area but starts at 0, 0; without an area it takes the
    // source's own bounds.
    CRect bounds;
    if (area) {
        bounds = *area;
        bounds.Place(0, 0);
    } else {
        source->GetSize(&bounds);
    }
    long bits = source->GetColourInfo();
    // A source of unset depth (0) passes, and the copy is then unset as well.
    if (!IsValidBitsDepth(bits))
        Failure(paramErr, 0);
    // A null colour table makes MakeMacGWorld load the standard grey one.
    CDeepGrayGWorld::MakeMacGWorld(&bounds, short(bits), sourceColours ? source->GetColours() : nullptr, 0);
    try {
        if (sourceColours) {
            CGWLocker locker(this, true);
            ResetPortColours();
            if (area)
                CopyIn(source, area, &bounds, srcCopy, nullptr);
            else
                Copy(source, srcCopy);
        } else {
            Copy(source, srcCopy);
        }
        // The copy above was shown through the standard LUT of the depth. With the source's LUT in
        // place the values have to be shown once more.
        TakeOverLUT(source);
        DeepBufferToGWorld();
    } catch (...) {
        FreeDeepData();
        CGWorld::DisposeMacGWorld();
        throw;
    }
}

void CDeepGrayGWorld::TakeOverLUT(const CGWorld* source)
{
    // A plain image has no deep LUT; the cast then gives null and the standard LUT stays.
    auto deep = dynamic_cast<const CDeepGrayGWorld*>(source);
    // A source whose depth is unset has no LUT to take.
    if (deep && (deep->fBitsDepth != 0 || deep->fDeepLUT))
        CopyDeepLUT(deep);
}

CDeepGrayGWorld::~CDeepGrayGWorld()
{
    if (gCurDeepGWorld == this)
        gCurDeepGWorld = nullptr;
    // The port must let go of the comment callback while the port still exists, so this comes
    // before the world is disposed of.
    if (fGWorld)
        DeinstallBottles();
    if (IsLocked())
        return; // whoever holds the lock still uses the pixels; the base class leaves them too
    FreeDeepData();
    try {
        CGWorld::DisposeMacGWorld();
    } catch (...) {
        // Nothing may leave a destructor.
    }
}

CGWorld* CDeepGrayGWorld::Clone(const Rect* area) const
{
    return new CDeepGrayGWorld(this, area);
}

void CDeepGrayGWorld::FreeDeepData()
{
    // Sizes and depth are left as they were; a caller that goes on using the object resets them.
    DisposeAndClear(deepBuffer);
    fDeepLUT.reset();
}

void CDeepGrayGWorld::MakeMacGWorld(const Rect* bounds, short bits, CTabHandle colours, unsigned char flag)
{
    if (!IsValidBitsDepth(bits))
        Failure(paramErr, 0);
    FailIfNull(bounds);
    QX_ASSERT(!IsLocked());
    {
        // SetBitsDepth below installs a LUT and asks for a refresh; during the build that request
        // does nothing, and ShowBlankValues fills the display afterwards.
        CBuildScope building(fBuildDepth);
        FreeDeepData();
        // Cleared so that SetBitsDepth sees a change. With the old depth still in place, a rebuild
        // at the same depth would return early and leave the image without a LUT.
        fBitsDepth = 0;
        fMaxValue = 0;
        fLUTSize = 0;
        try {
            CColourTable grey;
            if (!colours) {
                grey.LoadFromResource(kGreyTableID);
                colours = grey.GetMacCT();
            }
            // The display first: it refuses bounds no image may have before the deep values are allocated.
            CGWorld::MakeMacGWorld(bounds, 8, colours, flag);
            // Rows are packed, two bytes a value. An image 100 wide and 50 high has rows of 200
            // bytes and a buffer of 200 x 53 = 10600; one of 4 by 4 needs 56 and gets the minimum
            // of 128.
            fDeepRowBytes = SInt32(2 * WidthOf(*bounds));
            fDeepBufSize = SInt32(std::max(kMinDeepBufSize, fDeepRowBytes * (HeightOf(*bounds) + kSpareRows)));
            deepBuffer = NewHandleClear(fDeepBufSize);
            FailIfNull(deepBuffer);
            SetBitsDepth(bits, false);
            InstallPicBottles();
        } catch (...) {
            // Both halves go together, so a failed build doesn't leave a display without values or
            // values without a display.
            FreeDeepData();
            if (fGWorld)
                CGWorld::DisposeMacGWorld();
            throw;
        }
    }
    // A new image shows its values from the start (all 0 until written); that is no change of its pixels.
    CacheStatus made = status;
    ShowBlankValues();
    status = made;
}

void CDeepGrayGWorld::ShowBlankValues()
{
    if (!CanRefresh())
        return;
    CGWLocker locker(this, false);
    CRect bounds;
    GetSize(&bounds);
    // The buffer was allocated cleared, so one LUT entry serves the whole display: 255 with the
    // standard LUT. That spares a lookup for each pixel.
    const UInt8 shown = fDeepLUT->Entries()[0];
    auto* row = reinterpret_cast<UInt8*>(GetBaseAddress());
    for (long y = bounds.top; y < bounds.bottom; ++y, row += GetRowBytes())
        std::memset(row, shown, size_t(bounds.right - bounds.left));
}

void CDeepGrayGWorld::DisposeMacGWorld()
{
    QX_ASSERT(!IsLocked());
    FreeDeepData();
    if (fGWorld)
        DeinstallBottles();
    CGWorld::DisposeMacGWorld();
}

void CDeepGrayGWorld::InitDeepGWCommon()
{
}

// Builds an image of this one's bits depth, beside it, for an operation that replaces this image on success.
CDeepGrayGWorld* CDeepGrayGWorld::MakeSibling(const Rect* bounds, CTabHandle colours) const
{
    return new CDeepGrayGWorld(bounds, fBitsDepth, colours, 0);
}

void CDeepGrayGWorld::SwapDeepWith(CDeepGrayGWorld& other)
{
    // Exchanges the contents while both objects stay where they are, so pointers to this image
    // remain good. The caller's temporary leaves with the old contents and disposes of them.
    // fDeepProcs isn't exchanged, which is why both ports are set up again below.
    SwapWorldWith(other);
    std::swap(deepBuffer, other.deepBuffer);
    std::swap(fDeepBufSize, other.fDeepBufSize);
    std::swap(fDeepLUT, other.fDeepLUT);
    std::swap(fLUTSize, other.fLUTSize);
    std::swap(fDeepRowBytes, other.fDeepRowBytes);
    std::swap(fBitsDepth, other.fBitsDepth);
    std::swap(fMaxValue, other.fMaxValue);
    // Each port must call its own image's comment reader record.
    InstallPicBottles();
    other.InstallPicBottles();
    status = cleanNotCached;
    InitCacheGWCommon();
    SetStatus(dirtyNotCached);
}

// ---- Locking and memory ---------------------------------------------------------------------------------------

void CDeepGrayGWorld::Lock() const
{
    CGWorld::Lock();
    // The first lock pins the deep buffer; nested locks merely count in the base class.
    if (GetLockCount() != 1)
        return;
    try {
        QX_ASSERT(deepBuffer);
        QX_ASSERT(*deepBuffer);
        if (!MemoryBlocksNeverMove())
            HLock(deepBuffer);
    } catch (...) {
        // Undoes the count taken at the top, so a failed Lock needs no matching Unlock.
        CGWorld::Unlock();
        throw;
    }
}

void CDeepGrayGWorld::Unlock() const
{
    CGWorld::Unlock();
    // Mirrors Lock: the buffer is released with the last lock. From then on the image no longer
    // receives picture comments either.
    if (GetLockCount() != 0)
        return;
    QX_ASSERT(deepBuffer);
    QX_ASSERT(*deepBuffer);
    if (!MemoryBlocksNeverMove())
        HUnlock(deepBuffer);
    if (gCurDeepGWorld == this)
        gCurDeepGWorld = nullptr;
}

void CDeepGrayGWorld::SetPurgeable(unsigned char purgeable)
{
    CGWorld::SetPurgeable(purgeable);
    if (!deepBuffer)
        return;
    if (purgeable)
        HPurge(deepBuffer);
    else
        HNoPurge(deepBuffer);
}

Boolean CDeepGrayGWorld::InMemory() const
{
    // Both halves must be present. A purged handle still exists but points to null, hence the
    // second test on deepBuffer.
    return CGWorld::InMemory() && deepBuffer && *deepBuffer;
}

void CDeepGrayGWorld::ReallocPixMap()
{
    CGWorld::ReallocPixMap();
    // Just a purged buffer gets a new block, under the same handle. Its contents are undefined
    // until they are filled again, and it is made unpurgeable so that it cannot vanish before
    // then.
    if (!deepBuffer || *deepBuffer)
        return;
    ReallocateHandle(deepBuffer, fDeepBufSize);
    FailIfOSErr(MemError());
    FailIfNull(*deepBuffer);
    HNoPurge(deepBuffer);
}

void CDeepGrayGWorld::ThrowOut()
{
    CGWorld::ThrowOut();
    // EmptyHandle frees the block but keeps the handle, so ReallocPixMap can give it memory again.
    // A locked image keeps its values.
    if (!IsLocked() && deepBuffer)
        EmptyHandle(deepBuffer);
}

void CDeepGrayGWorld::Reload()
{
    // Asked before the base class reloads, because afterwards the answer would no longer tell
    // whether anything had been missing.
    bool wasInMemory = InMemory();
    CGWorld::Reload();
    if (wasInMemory)
        return;
    // Showing the refilled values changes no pixel data: the state the reload gave stays.
    CacheStatus reloaded = status;
    DeepBufferToGWorld();
    if (status != reloaded) {
        status = reloaded;
        SetPurgeable(true);
    }
}

Handle CDeepGrayGWorld::GetPixels()
{
    return deepBuffer;
}

Handle CDeepGrayGWorld::GetPixels() const
{
    return deepBuffer;
}

long CDeepGrayGWorld::GetImageMemSize() const
{
    return CGWorld::GetImageMemSize() + fDeepBufSize + fLUTSize;
}

long CDeepGrayGWorld::GetColourInfo() const
{
    return fBitsDepth;
}

short CDeepGrayGWorld::GetQuorvexType() const
{
    return fBitsDepth != 0 && IsValidBitsDepth(fBitsDepth) ? fBitsDepth : 0;
}

// ---- Bits depth and LUT ---------------------------------------------------------------------------------------

void CDeepGrayGWorld::SetBitsDepth(short bits, unsigned char shiftValues)
{
    if (bits == fBitsDepth)
        return;
    if (!IsValidBitsDepth(bits))
        Failure(paramErr, 0);
    // Shifting keeps the brightness in proportion: from 12 bits to 14, 1000 becomes 4000. The
    // first depth an image gets has nothing to shift from, so its values stay as stored.
    if (shiftValues && fBitsDepth != 0) {
        CGWLocker locker(this, false);
        UInt16* values = DeepValues();
        UInt32 mask = (1UL << bits) - 1;
        long shift = long(bits) - fBitsDepth;
        for (long i = 0; i < fDeepBufSize / 2; ++i)
            values[i] = Rescaled(values[i], shift, mask);
    }
    // 12 bits give 4095 and 16 bits give 65535. This and fBitsDepth must be set before the LUT is
    // made, since AllocDeepLUT sizes it by the depth and the refresh cuts values to fMaxValue.
    fMaxValue = bits ? UInt16((1UL << bits) - 1) : 0;
    fBitsDepth = bits;
    if (bits) {
        AllocDeepLUT();
        SetLinearLUT(-1, -1);
    }
}

void CDeepGrayGWorld::SetBitsRange(short n)
{
    if (n < 0 || n > 8)
        Failure(paramErr, 0);
    // Shows the values from 0 to 2^(n + 8) - 1: n = 0 covers 0 to 255 and n = 4 covers 0 to 4095.
    // Values above the window get 0.
    SetLinearLUT(0, (1L << (n + 8)) - 1);
}

void CDeepGrayGWorld::AllocDeepLUT()
{
    fLUTSize = SInt32(1L << fBitsDepth);
    // A LUT of the right length is kept with its entries, so a caller that wants the standard ramp
    // asks SetLinearLUT for it as well.
    if (fDeepLUT && fDeepLUT->Count() == fLUTSize)
        return;
    // Whatever a new LUT holds until it is filled, the standard one of the depth costs no memory of its own.
    fDeepLUT.reset();
    UseStandardLUT();
}

void CDeepGrayGWorld::UseStandardLUT()
{
    if (fBitsDepth == 0) {
        // No depth, no standard: a one-entry table, as the window rule fills it.
        const UInt8 shown = 255;
        fDeepLUT = CDeepLUT::Share(&shown, 1);
        return;
    }
    fDeepLUT = StandardLUT(fBitsDepth);
}

void CDeepGrayGWorld::MakeLinearLUT(Handle lut, long lo, long hi)
{
    if (!lut || !*lut)
        return;
    FillLinearLUT(reinterpret_cast<UInt8*>(*lut), GetHandleSize(lut), lo, hi);
}

void CDeepGrayGWorld::SetLinearLUT(long lo, long hi)
{
    // -1 stands for the natural end of the range, so passing it for both gives the full ramp of
    // the depth.
    if (lo == -1)
        lo = 0;
    if (hi == -1)
        hi = fLUTSize - 1;
    if (fDeepLUT && fDeepLUT->Count() == fLUTSize) {
        // The full window is the standard LUT, which is shared between images and lets ShowRow
        // compute the entries rather than look them up.
        if (lo == 0 && hi == fLUTSize - 1 && fBitsDepth != 0) {
            UseStandardLUT();
        } else {
            // Filled apart and then put in place, since the present LUT may be shared with other
            // images. At 12 bits with the window 1000 to 3000, the value 2000 gets 255 - 127 =
            // 128.
            std::vector<UInt8> window(static_cast<size_t>(fLUTSize));
            FillLinearLUT(window.data(), fLUTSize, lo, hi);
            fDeepLUT = CDeepLUT::Share(window.data(), fLUTSize);
        }
    }
    DeepBufferToGWorld();
}

void CDeepGrayGWorld::SetDeepLUT(Handle lut)
{
    FailIfNull(lut);
    // One byte for each value of the depth, no more and no fewer; a purged handle is refused too.
    if (GetHandleSize(lut) != fLUTSize || !*lut)
        Failure(paramErr, 0);
    CHandleLocker locked(lut);
    fDeepLUT = CDeepLUT::Share(reinterpret_cast<const UInt8*>(*lut), fLUTSize);
}

void CDeepGrayGWorld::CopyDeepLUT(const CDeepGrayGWorld* source)
{
    FailIfNull(source);
    if (!source->fDeepLUT)
        Failure(memFullErr, 0);
    if (source->fLUTSize != fLUTSize || source->fDeepLUT->Count() != fLUTSize)
        Failure(paramErr, 0);
    // Both images now share one LUT; SetDeepLUTValue asks for a writable one before it changes an
    // entry. The display isn't refreshed here, so CopyFromSource and SetSize do that after the
    // call.
    fDeepLUT = source->fDeepLUT;
}

const UInt8* CDeepGrayGWorld::LUTEntries() const
{
    if (!fDeepLUT || fLUTSize < 1 || fDeepLUT->Count() < fLUTSize)
        Failure(memFullErr, 0);
    return fDeepLUT->Entries().data();
}

unsigned char CDeepGrayGWorld::GetDeepLUTValue(long index) const
{
    const UInt8* entries = LUTEntries();
    // A negative index becomes a huge unsigned number, so it is limited to the last entry just
    // like one that is too large.
    auto last = static_cast<unsigned long>(fLUTSize - 1);
    return entries[std::min(static_cast<unsigned long>(index), last)];
}

void CDeepGrayGWorld::SetDeepLUTValue(long index, long value)
{
    const UInt8* entries = LUTEntries();
    auto entry = std::min(static_cast<unsigned long>(index), static_cast<unsigned long>(fLUTSize - 1));
    // Writing the value already there does nothing, so the LUT stays shared and, if it is the
    // standard one, keeps the faster way of being shown.
    if (entries[entry] != UInt8(value))
        CDeepLUT::MakeWritable(fDeepLUT)[entry] = UInt8(value);
}

// ---- Refreshing between the deep values and the display ---------------------------------------------------

bool CDeepGrayGWorld::CanRefresh() const
{
    // The LUT must reach beyond fMaxValue, since values are cut to that limit before the lookup:
    // at 12 bits it needs at least 4096 entries for the limit 4095. The other tests rule out a
    // build in progress and a buffer that is absent, purged or too short.
    return fBuildDepth == 0 && deepBuffer && *deepBuffer && fDeepLUT && fDeepLUT->Count() > long(fMaxValue)
        && GetHandleSize(deepBuffer) >= fDeepBufSize;
}

void CDeepGrayGWorld::DeepBufferToGWorld()
{
    CRect bounds;
    GetSize(&bounds);
    RefreshDisplay(bounds);
}

namespace {

// The fewest values worth a thread of their own when the display is made again.
constexpr long kShownPieceValues = 1L << 18;

// Shows count values through the LUT; values above mask are cut back to it, in the values too. The cut is
// looked for a block at a time, so that where it is not needed it costs a few vector steps.
void ShowValues(UInt16* values, UInt8* shown, long count, const UInt8* lut, UInt16 mask)
{
    constexpr long kBlock = 16;
    long column = 0;
    for (; column + kBlock <= count; column += kBlock) {
        UInt16 block[kBlock];
        std::memcpy(block, values + column, sizeof block);
        // Gathers the bits above the mask from the whole block, so one test decides whether
        // anything has to be written back. With the mask 0x0FFF, 0x1234 is cut to 0x0234.
        UInt16 outside = 0;
        for (long n = 0; n < kBlock; ++n)
            outside |= UInt16(block[n] & ~mask);
        if (outside) {
            for (long n = 0; n < kBlock; ++n)
                block[n] &= mask;
            std::memcpy(values + column, block, sizeof block);
        }
        for (long n = 0; n < kBlock; ++n)
            shown[column + n] = lut[block[n]];
    }
    // The values left after the last full block, fewer than sixteen, by the same rule.
    for (; column < count; ++column) {
        values[column] &= mask;
        shown[column] = lut[values[column]];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// ShowValues with AVX2: sixteen values a step, their entries fetched by two gathers of 32-bit words (whose top
// bytes are dropped; the table's spare bytes keep the words of its last entries inside it). About twice as fast
// as fetching entry by entry, which is most of the cost of showing a large image.
__attribute__((target("avx2"))) void ShowValuesGathered(
    UInt16* values, UInt8* shown, long count, const UInt8* lut, UInt16 mask)
{
    constexpr long kStep = 16;
    const __m256i masks = _mm256_set1_epi16(short(mask));
    const __m256i lowBytes = _mm256_set1_epi32(0xFF);
    // Each gather reads a 32-bit word at a byte offset (scale 1), so the wanted entry lands in the
    // lowest byte, which lowBytes keeps.
    const auto* words = reinterpret_cast<const int*>(lut);
    long column = 0;
    for (; column + kStep <= count; column += kStep) {
        auto* at = reinterpret_cast<__m256i*>(values + column);
        const __m256i read = _mm256_loadu_si256(at);
        const __m256i cut = _mm256_and_si256(read, masks);
        // -1 means that all sixteen values came through the mask unchanged; the buffer is then not
        // written at all.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(read, cut)) != -1)
            _mm256_storeu_si256(at, cut);
        __m256i first = _mm256_i32gather_epi32(words, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(cut)), 1);
        __m256i second = _mm256_i32gather_epi32(words, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(cut, 1)), 1);
        first = _mm256_and_si256(first, lowBytes);
        second = _mm256_and_si256(second, lowBytes);
        // Packing works within 128-bit halves: the permutation puts the sixteen 16-bit results back in order.
        const __m256i halves = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(halves), _mm256_extracti128_si256(halves, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(shown + column), bytes);
    }
    ShowValues(values + column, shown + column, count - column, lut, mask);
}

// ShowValues for the standard LUT of bits 9 to 16, whose entry for v is 255 - 255 v / (2^bits - 1) truncated:
// that equals 255 - ((v x (65280 + 2^(16 - bits))) >> (bits + 8)) for every v the bits allow, so the entries
// are computed, thirty-two a step, instead of gathered from the table.
struct StandardEntryMaker {
    // The high half of the product already divides by 2^16, and the shift of bits - 8 completes
    // the bits + 8 of the formula.
    __m256i masks, factor, white;
    __m128i shift;

    __attribute__((target("avx2"))) StandardEntryMaker(UInt16 mask, short bits)
        : masks(_mm256_set1_epi16(short(mask)))
        , factor(_mm256_set1_epi16(short(65280 + (1 << (16 - bits)))))
        , white(_mm256_set1_epi16(255))
        , shift(_mm_cvtsi32_si128(bits - 8))
    {
    }
    // The entries of the sixteen values at at, as 16-bit words; values beyond the mask are cut there first.
    __attribute__((target("avx2"), always_inline)) __m256i operator()(UInt16* at) const
    {
        const __m256i read = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i cut = _mm256_and_si256(read, masks);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(read, cut)) != -1)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), cut);
        // The factor exceeds the signed 16-bit range, so the unsigned multiply is essential. At 16
        // bits the factor is 65281 and the shift 8: the value 65535 gives 65280, then 255, and so
        // the entry 0.
        return _mm256_sub_epi16(white, _mm256_srl_epi16(_mm256_mulhi_epu16(cut, factor), shift));
    }
};

__attribute__((target("avx2"))) void ShowStandardValues(
    UInt16* values, UInt8* shown, long count, const UInt8* lut, UInt16 mask, short bits)
{
    constexpr long kStep = 32;
    // The overlapping last step needs at least one full step of values; shorter rows go through
    // the table, with the same result.
    if (count < kStep) {
        ShowValues(values, shown, count, lut, mask);
        return;
    }
    const StandardEntryMaker entries(mask, bits);
    // The last step overlaps the one before it (its values cut already stay as they are), so that no values are
    // left for ShowValues.
    for (long column = 0;; column += kStep) {
        // A row of 70 values is done from columns 0, 32 and 38; the last step repeats columns 38
        // to 63 and ends exactly at 70.
        column = std::min(column, count - kStep);
        const __m256i first = entries(values + column);
        const __m256i second = entries(values + column + kStep / 2);
        // Packing works within 128-bit halves: the permutation puts the thirty-two bytes back in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(shown + column), bytes);
        if (column + kStep == count)
            return;
    }
}

// bits: those of a standard LUT (0 for any other).
void ShowRow(UInt16* values, UInt8* shown, long count, const UInt8* lut, UInt16 mask, short bits)
{
    // The processor is asked once, on the first call, and the answer is kept for the run.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && bits >= 9)
        ShowStandardValues(values, shown, count, lut, mask, bits);
    else if (avx2)
        ShowValuesGathered(values, shown, count, lut, mask);
    else
        ShowValues(values, shown, count, lut, mask);
}
#else
void ShowRow(UInt16* values, UInt8* shown, long count, const UInt8* lut, UInt16 mask, short)
{
    ShowValues(values, shown, count, lut, mask);
}
#endif

} // namespace

void CDeepGrayGWorld::RefreshDisplay(const Rect& area)
{
    if (!CanRefresh())
        return;
    ChangeAndShowRows(area, nullptr);
}

void CDeepGrayGWorld::RewriteRows(const RowChange& change)
{
    // Doesn't ask CanRefresh as RefreshDisplay does: the change to the values has to happen even
    // when they can't be shown. RowWriter leaves out the showing in that case.
    CRect bounds;
    GetSize(&bounds);
    ChangeAndShowRows(bounds, &change);
}

CDeepGrayGWorld::RowWriter::RowWriter(CDeepGrayGWorld& image, const Rect& area)
    : locker(&image, false)
{
    // Everything the rows need is fetched once, here, while the locker member keeps the addresses
    // valid for the writer's lifetime. The bands then read these fields and write their own rows.
    if (!image.deepBuffer || !*image.deepBuffer)
        Failure(memFullErr, 0);
    show = image.CanRefresh();
    CRect bounds;
    image.GetSize(&bounds);
    // The LUT's spare bytes after its entries let ShowRow read whole words at any entry.
    lut = show ? image.fDeepLUT->Entries().data() : nullptr;
    // Nonzero when the LUT in use is the shared standard one of this depth; ShowRow may then
    // compute the entries.
    standardBits = show && IsStandardLUT(image.fDeepLUT, image.fBitsDepth) ? image.fBitsDepth : 0;
    maxValue = UInt16(image.fMaxValue);
    display = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    rowBytes = image.GetRowBytes();
    // Columns and rows are counted from the image's own corner, since its bounds need not start at
    // 0.
    left = area.left - bounds.left;
    right = area.right - bounds.left;
    width = WidthOf(bounds);
    deepValues = image.DeepValues();
    deepStride = image.fDeepRowBytes / 2;
}

void CDeepGrayGWorld::RowWriter::Rows(long top, long bottom, const RowChange* change) const
{
    for (long row = top; row < bottom; ++row) {
        UInt16* values = deepValues + row * deepStride;
        // The change gets the full row whatever the area's width, and runs before the row is
        // shown; the display is renewed between left and right alone.
        if (change)
            (*change)(row, values, width);
        if (show)
            ShowRow(values + left, display + row * rowBytes + left, right - left, lut, maxValue, standardBits);
    }
}

void CDeepGrayGWorld::ChangeAndShowRows(const Rect& area, const RowChange* change)
{
    // Built before the work is divided, so the image stays locked until all the bands are done.
    const RowWriter writer(*this, area);
    CRect bounds;
    GetSize(&bounds);
    // A band holds enough rows to make up kShownPieceValues: an area 1024 wide gives 256 rows. The
    // inner limit of 1 prevents a division by zero for an empty area.
    const long top = area.top - bounds.top;
    // A large area is worked on in bands of rows on several threads: each row is its own.
    toolbox::ParallelFor(area.bottom - area.top,
        std::max(1L, kShownPieceValues / std::max(long(area.right - area.left), 1L)),
        [&](long begin, long end) { writer.Rows(top + begin, top + end, change); });
}

void CDeepGrayGWorld::GWorldToDeepBuffer()
{
    if (!CanRefresh())
        return;
    const UInt8* lut = fDeepLUT->Entries().data();
    // For each display index, the largest deep value shown as it (or as the next index that has one).
    long largest[256];
    std::fill(std::begin(largest), std::end(largest), -1L);
    // Values run upwards, so the last one written for a display index is the largest. With the
    // standard LUT at 10 bits, index 255 gets 4, index 254 gets 8 and index 0 gets 1023.
    for (long value = 0; value < fLUTSize; ++value)
        largest[lut[value]] = value;
    UInt16 inverse[256];
    // Goes downwards because an index that no value shows borrows the answer of the index above
    // it, which must be ready by then. Index 255 has none above and falls back to 0.
    for (long d = 255; d >= 0; --d)
        inverse[d] = largest[d] >= 0 ? UInt16(largest[d]) : d == 255 ? 0 : inverse[d + 1];

    CGWLocker locker(this, false);
    CRect bounds;
    GetSize(&bounds);
    auto display = reinterpret_cast<const UInt8*>(GetBaseAddress());
    long rowBytes = GetRowBytes();
    long width = WidthOf(bounds);
    for (long row = 0; row < HeightOf(bounds); ++row) {
        UInt16* values = DeepValues() + row * (fDeepRowBytes / 2);
        const UInt8* shown = display + row * rowBytes;
        for (long column = 0; column < width; ++column) {
            // A pixel whose display still matches its value wasn't drawn on and keeps full
            // precision: at 10 bits with the standard LUT, a value of 2 under display 255 stays 2
            // rather than becoming 4.
            if (shown[column] != lut[values[column] & fMaxValue])
                values[column] = inverse[shown[column]];
        }
    }
}

// ---- Pixel access -----------------------------------------------------------------------------------------

void CDeepGrayGWorld::CheckPixel(unsigned long x, unsigned long y) const
{
    CRect bounds;
    GetSize(&bounds);
    // Back to signed, so that images whose bounds begin at negative coordinates can be addressed
    // through the unsigned parameters.
    long h = long(x);
    long v = long(y);
    if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom)
        Failure(kErrPixelOutOfBounds, 0);
}

UInt16* CDeepGrayGWorld::DeepValueAt(unsigned long x, unsigned long y) const
{
    CRect bounds;
    GetSize(&bounds);
    // Coordinates are those of the bounds. No range check is made, and the address holds for as
    // long as the image stays locked.
    long row = long(y) - bounds.top;
    long column = long(x) - bounds.left;
    return DeepValues() + row * (fDeepRowBytes / 2) + column;
}

unsigned short CDeepGrayGWorld::GetIndexValueOfPixel(unsigned long x, unsigned long y) const
{
    CheckPixel(x, y);
    CGWLocker locker(this, false);
    return *DeepValueAt(x, y);
}

unsigned short CDeepGrayGWorld::GetIntensityValueOfPixel(unsigned long x, unsigned long y) const
{
    return GetIndexValueOfPixel(x, y);
}

void CDeepGrayGWorld::SetIndexValueOfPixel(unsigned long x, unsigned long y, unsigned short value)
{
    CheckPixel(x, y);
    {
        CGWLocker locker(this, false);
        *DeepValueAt(x, y) = value;
    }
    // Refreshes this one pixel. The refresh also cuts the stored value to the depth: at 12 bits,
    // 4097 ends up as 1.
    Rect pixel = { SInt16(y), SInt16(x), SInt16(y + 1), SInt16(x + 1) };
    RefreshDisplay(pixel);
}

void CDeepGrayGWorld::SetIntensityValueOfPixel(unsigned long x, unsigned long y, unsigned short value)
{
    SetIndexValueOfPixel(x, y, value);
}

RGBColor CDeepGrayGWorld::DisplayColourOf(unsigned short value) const
{
    // Value to display index through the LUT, then index to colour through the table. Both steps
    // stop at the last entry, so a large value or a short table still gives a colour.
    UInt8 index = LUTEntries()[std::min(long(value), long(fLUTSize - 1))];
    CTabHandle table = GetColours();
    FailIfNull(table);
    long last = std::max<long>((**table).ctSize, 0);
    return (**table).ctTable[std::min<long>(index, last)].rgb;
}

RGBColor CDeepGrayGWorld::GetColourValueOfPixel(unsigned long x, unsigned long y) const
{
    return DisplayColourOf(GetIndexValueOfPixel(x, y));
}

void CDeepGrayGWorld::SetColourValueOfPixel(unsigned long, unsigned long, const RGBColor&)
{
    // A pixel here is a single grey value, so a colour or one of its components has nowhere to go.
    // The three setters below refuse in the same way.
    Failure(kErrPixelTypeUnsupported, 0);
}

void CDeepGrayGWorld::SetRedValueOfPixel(unsigned long, unsigned long, unsigned char)
{
    Failure(kErrPixelTypeUnsupported, 0);
}

void CDeepGrayGWorld::SetGreenValueOfPixel(unsigned long, unsigned long, unsigned char)
{
    Failure(kErrPixelTypeUnsupported, 0);
}

void CDeepGrayGWorld::SetBlueValueOfPixel(unsigned long, unsigned long, unsigned char)
{
    Failure(kErrPixelTypeUnsupported, 0);
}

unsigned short CDeepGrayGWorld::GetXYPix(unsigned short column, unsigned short row) const
{
    // Counts from the first stored pixel rather than from the bounds, and neither locks nor checks
    // the range: the caller must hold a lock and stay inside.
    return DeepValues()[long(row) * (fDeepRowBytes / 2) + column];
}

namespace {

// Hands each value from first up to end to fn; an answer other than 0 fails with it.
void ScanSpan(UInt16* first, UInt16* end, ScanPixelProc fn, long refCon)
{
    for (UInt16* value = first; value < end; ++value) {
        if (short result = fn(value, refCon))
            Failure(result, 0);
    }
}

} // namespace

void CDeepGrayGWorld::ScanPixels(ScanPixelProc fn, RgnHandle region, long refCon) const
{
    if (!fn)
        Failure(kErrNoScanProc, 0);
    // Held for the whole scan, because fn is handed addresses inside the buffer. The display isn't
    // refreshed here, and the first nonzero answer ends the scan with a failure.
    CGWLocker locker(this, false);
    CRect bounds;
    GetSize(&bounds);
    ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
        UInt16* row = DeepValues() + (v - bounds.top) * (fDeepRowBytes / 2);
        ScanSpan(row + (left - bounds.left), row + (right - bounds.left), fn, refCon);
    });
}

namespace {

// The largest of count values, in four vectors of 32 lanes so that the comparisons of one need not wait for
// those of the others. The function is built three times, for AVX-512, for AVX2 and for the baseline (where
// each vector takes several registers), and the loader picks the one the processor runs: reading the values
// is then as fast as the memory delivers them.
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) UInt16 LargestOf(
    const UInt16* values, long count)
{
    using Lanes = UInt16 __attribute__((vector_size(64)));
    // 32 lanes in each of four vectors make 128 values a step. Of 300 values, 256 go through the
    // vectors and the last 44 through the loop at the end.
    constexpr long kLanes = sizeof(Lanes) / sizeof(UInt16);
    constexpr int kVectors = 4;
    Lanes lanes[kVectors] = {};
    long i = 0;
    for (; i + kVectors * kLanes <= count; i += kVectors * kLanes) {
        for (int r = 0; r < kVectors; ++r) {
            Lanes next;
            // Copied rather than read through a vector pointer, since a row need not begin on a
            // 64-byte boundary.
            std::memcpy(&next, values + i + r * kLanes, sizeof next);
            lanes[r] = lanes[r] > next ? lanes[r] : next;
        }
    }
    UInt16 largest = 0;
    for (const Lanes& r : lanes) {
        for (long k = 0; k < kLanes; ++k)
            largest = std::max(largest, UInt16(r[k]));
    }
    for (; i < count; ++i)
        largest = std::max(largest, values[i]);
    return largest;
}

} // namespace

unsigned short CDeepGrayGWorld::FindBiggestPixelValue() const
{
    CGWLocker locker(this, false);
    CRect bounds;
    GetSize(&bounds);
    gBiggestPix = 0;
    // Row by row over the visible height, which leaves the spare rows out of the answer. An empty
    // image gives 0.
    for (long row = 0; row < HeightOf(bounds); ++row)
        gBiggestPix = std::max(gBiggestPix, LargestOf(DeepValues() + row * (fDeepRowBytes / 2), WidthOf(bounds)));
    return gBiggestPix;
}

void CDeepGrayGWorld::MakeTestRamp()
{
    CGWLocker locker(this, false);
    CRect bounds;
    GetSize(&bounds);
    long height = HeightOf(bounds);
    for (long row = 0; row < height; ++row) {
        UInt16* values = DeepValues() + row * (fDeepRowBytes / 2);
        // Equal values along a row, rising down the image: at 12 bits and four rows they are 0,
        // 1023, 2047 and 3071. The display isn't refreshed here.
        std::fill(values, values + WidthOf(bounds), UInt16(long(fMaxValue) * row / height));
    }
}

// ---- Copying ----------------------------------------------------------------------------------------------

void CDeepGrayGWorld::CopyIn(const CGWorld* source, const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    // Between deep images the values themselves are copied. A plain source is drawn into the
    // display instead, and the values are then worked out from what was drawn.
    if (auto deep = dynamic_cast<const CDeepGrayGWorld*>(source)) {
        CopyInDeep(deep, from, to, mode, mask);
        SetStatus(dirtyNotCached);
        return;
    }
    CGWorld::CopyIn(source, from, to, mode, mask);
    GWorldToDeepBuffer();
}

CDeepGrayGWorld::CopyHelper CDeepGrayGWorld::GetCopyHelperForMode(short mode) const
{
    // The dither bit is ignored. Null stands for a plain copy, which is also what modes not listed
    // here get.
    switch (mode & ~kDitherCopyBit) {
    case srcXor:
        return &CDeepGrayGWorld::SrcXor;
    case transparent:
        return &CDeepGrayGWorld::Transparent;
    default:
        return nullptr;
    }
}

void CDeepGrayGWorld::SrcXor(unsigned short source, unsigned short* destination)
{
    // A nonzero source pixel inverts the destination within this image's range, whatever its own
    // value; zero leaves the destination alone.
    if (source != 0)
        *destination = UInt16(fMaxValue - *destination);
}

void CDeepGrayGWorld::Transparent(unsigned short source, unsigned short* destination)
{
    if (source != fTransparentKey)
        *destination = source;
}

void CDeepGrayGWorld::CopyInDeep(
    const CDeepGrayGWorld* source, const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    QX_ASSERT(source);
    QX_ASSERT(from);
    QX_ASSERT(to);
    if (source == this) {
        // Reading and writing the same values: copy from a snapshot.
        std::unique_ptr<CGWorld> snapshot(Clone(nullptr));
        CopyInDeep(static_cast<const CDeepGrayGWorld*>(snapshot.get()), from, to, mode, mask);
        return;
    }
    CRect sourceBounds;
    CRect bounds;
    source->GetSize(&sourceBounds);
    GetSize(&bounds);
    // The conditions under which whole rows can be copied as bytes: no mask, no scaling, the same
    // depth, and both rectangles inside their images. CopyRowsDeep makes no checks of its own.
    bool simple = mode == srcCopy && !mask && source->fBitsDepth == fBitsDepth && WidthOf(*from) == WidthOf(*to)
        && HeightOf(*from) == HeightOf(*to) && Encloses(sourceBounds, *from) && Encloses(bounds, *to);
    if (simple)
        CopyRowsDeep(source, *from, *to);
    else
        CopyScaledDeep(source, *from, *to, mode, mask);
    DeepBufferToGWorld();
}

void CDeepGrayGWorld::CopyRowsDeep(const CDeepGrayGWorld* source, const Rect& from, const Rect& to)
{
    CGWLocker sourceLock(source, false);
    CGWLocker locker(this, false);
    long width = WidthOf(to);
    for (long row = 0; row < HeightOf(to); ++row) {
        const UInt16* in = source->DeepValueAt(from.left, from.top + row);
        std::memcpy(DeepValueAt(to.left, to.top + row), in, size_t(width * 2));
    }
}

void CDeepGrayGWorld::CopyScaledDeep(
    const CDeepGrayGWorld* source, const Rect& from, const Rect& to, short mode, RgnHandle mask)
{
    CopyHelper helper = GetCopyHelperForMode(mode);
    // The source's largest value counts as transparent. It is compared in the source's own depth,
    // before rescaling: from 12 bits to 10, 4095 is skipped while 4094 is copied as 1023.
    fTransparentKey = source->fMaxValue;
    CRect sourceBounds;
    CRect bounds;
    source->GetSize(&sourceBounds);
    GetSize(&bounds);
    CRegion area(bounds);
    // The mask can only narrow the image's bounds, so a destination that passes the tester lies
    // inside the buffer.
    if (mask)
        area.SectWith(CRegion(mask));
    CRegionTester tester(area);
    std::vector<long> columns = ScaleTable(WidthOf(from), WidthOf(to));
    std::vector<long> rows = ScaleTable(HeightOf(from), HeightOf(to));
    long shift = long(fBitsDepth) - source->fBitsDepth;

    CGWLocker sourceLock(source, false);
    CGWLocker locker(this, false);
    for (size_t j = 0; j < rows.size(); ++j) {
        long sv = from.top + rows[j];
        long dv = to.top + long(j);
        for (size_t i = 0; i < columns.size(); ++i) {
            long sh = from.left + columns[i];
            long dh = to.left + long(i);
            // A source position outside its image, or a destination outside the region, leaves the
            // destination pixel unchanged.
            if (!sourceBounds.Contains(sh, sv) || !tester.Contains(dh, dv))
                continue;
            UInt16 value = *source->DeepValueAt(sh, sv);
            UInt16* destination = DeepValueAt(dh, dv);
            if (helper == &CDeepGrayGWorld::SrcXor) {
                SrcXor(value, destination);
            } else if (helper == &CDeepGrayGWorld::Transparent) {
                // Done here rather than through Transparent, which copies the value without
                // adapting it to this image's depth.
                if (value != fTransparentKey)
                    *destination = Rescaled(value, shift, fMaxValue);
            } else {
                *destination = Rescaled(value, shift, fMaxValue);
            }
        }
    }
}

void CDeepGrayGWorld::Clear()
{
    {
        CGWLocker locker(this, false);
        CRect bounds;
        GetSize(&bounds);
        // Rows are packed, so the visible pixels form one run. They are filled with the largest
        // value, which the standard LUT shows as 0.
        long count = WidthOf(bounds) * HeightOf(bounds);
        std::fill(DeepValues(), DeepValues() + count, fMaxValue);
    }
    DeepBufferToGWorld();
}

void CDeepGrayGWorld::Invert(RgnHandle region, unsigned char /*inPlace*/)
{
    {
        CGWLocker locker(this, false);
        // Without a region the whole buffer is inverted, spare rows included; with one, each pixel
        // is tested. At 12 bits, 1000 becomes 3095.
        if (!region) {
            UInt16* values = DeepValues();
            for (long i = 0; i < fDeepBufSize / 2; ++i)
                values[i] = UInt16(fMaxValue - values[i]);
        } else {
            CRegionTester tester(region);
            CRect bounds;
            GetSize(&bounds);
            for (long v = bounds.top; v < bounds.bottom; ++v) {
                for (long h = bounds.left; h < bounds.right; ++h) {
                    if (tester.Contains(h, v)) {
                        UInt16* value = DeepValueAt(h, v);
                        *value = UInt16(fMaxValue - *value);
                    }
                }
            }
        }
    }
    DeepBufferToGWorld();
}

void CDeepGrayGWorld::Flip(short horizontal)
{
    if (horizontal) {
        // Each row is shown again as soon as it is reversed.
        RewriteRows([](long, UInt16* values, long width) { ReversePixels(values, width); });
    } else {
        {
            // Rows trade places in a vertical flip, so the values are all moved first and the
            // display is made again afterwards.
            CGWLocker locker(this, false);
            CRect bounds;
            GetSize(&bounds);
            MirrorPixels(reinterpret_cast<char*>(DeepValues()), fDeepRowBytes, WidthOf(bounds), HeightOf(bounds),
                sizeof(UInt16), false);
        }
        DeepBufferToGWorld();
    }
    SetStatus(dirtyNotCached);
}

void CDeepGrayGWorld::Rotate90(short anticlockwise)
{
    // The deep buffer is replaced below, which would leave anyone holding a lock with an old
    // address.
    QX_ASSERT(!IsLocked());
    CRect bounds;
    GetSize(&bounds);
    // A Rect lists top, left, bottom, right: this is the image as it stands, moved to 0, 0. The
    // turned image is as wide as this one is high.
    Rect area = { 0, 0, bounds.Height(), bounds.Width() };
    if (!fDeepLUT) {
        // Without a LUT the values are turned into a new image of this depth, which then shows them.
        CRect turnedBounds(short(0), short(0), bounds.Height(), bounds.Width());
        std::unique_ptr<CDeepGrayGWorld> turned(MakeSibling(&turnedBounds, GetColours()));
        {
            CGWLocker sourceLock(this, false);
            CGWLocker locker(turned.get(), false);
            Transform16BitPixels(reinterpret_cast<char*>(DeepValues()), reinterpret_cast<char*>(turned->DeepValues()),
                &area, anticlockwise ? 1 : 0, fDeepRowBytes, turned->fDeepRowBytes);
        }
        turned->DeepBufferToGWorld();
        SwapDeepWith(*turned);
        return;
    }
    // The values are turned into a buffer of their own, and the display, which shows them through the same LUT,
    // by the plain image's turn: nothing new is cleared or shown first, as in a new deep image.
    const long turnedRowBytes = 2L * bounds.Height();
    const long turnedBytes = turnedRowBytes * bounds.Width();
    const long bufferSize = std::max(kMinDeepBufSize, turnedRowBytes * (bounds.Width() + kSpareRows));
    Handle turned = NewHandle(bufferSize);
    FailIfNull(turned);
    // Disposes of whatever the variable holds at the end: the new buffer after a failure, the old
    // one after the swap below.
    ScopeGuard disposeTurned([&] { DisposeHandle(turned); });
    {
        CGWLocker sourceLock(this, false);
        Transform16BitPixels(reinterpret_cast<char*>(DeepValues()), *turned, &area, anticlockwise ? 1 : 0,
            fDeepRowBytes, turnedRowBytes);
        // NewHandle doesn't clear its block. The spare bytes are zeroed because whole-buffer loops
        // and WritePicComments go over them as well.
        std::memset(*turned + turnedBytes, 0, size_t(bufferSize - turnedBytes));
    }
    // Turned before the buffers are exchanged, so a failure here leaves the deep values as they
    // were.
    CGWorld::Rotate90(anticlockwise);
    std::swap(deepBuffer, turned);
    fDeepBufSize = SInt32(bufferSize);
    fDeepRowBytes = SInt32(turnedRowBytes);
    // The turned display's port calls this image's comment reader.
    InstallPicBottles();
}

void CDeepGrayGWorld::SetSize(const Rect* bounds, unsigned char scale)
{
    CRect oldBounds;
    GetSize(&oldBounds);
    if (oldBounds.Equal(*bounds))
        return;
    QX_ASSERT(!IsLocked());
    // The new image is built beside this one, so a failure leaves this one as it was.
    std::unique_ptr<CDeepGrayGWorld> resized(MakeSibling(bounds, GetColours()));
    // Pixels that the copy below doesn't reach keep the cleared value.
    resized->Clear();
    if (scale) {
        resized->CopyIn(this, &oldBounds, bounds, srcCopy, nullptr);
    } else {
        // Without scaling, the old image is centred on the new bounds and both rectangles are cut
        // to them. From 100 by 100 to 200 by 200, the source 0 to 100 lands on 50 to 150.
        CRect from = oldBounds;
        from.Sect(CRect(bounds));
        CRect to = oldBounds;
        to.CentreOn(*bounds);
        to.Sect(CRect(bounds));
        resized->CopyIn(this, &from, &to, srcCopy, nullptr);
    }
    // The sibling has the same depth, so the sizes agree and its standard LUT can give way to this
    // image's. The values are then shown again through it.
    if (fDeepLUT)
        resized->CopyDeepLUT(this);
    resized->DeepBufferToGWorld();
    SwapDeepWith(*resized);
}

void CDeepGrayGWorld::SetDepth(short depth, CTabHandle, unsigned char)
{
    // Here 0 is refused, although it counts as a valid depth elsewhere: a caller can't unset the
    // depth. The values are shifted to the new range, and the other two arguments have no effect.
    if (depth == 0 || !IsValidBitsDepth(depth))
        Failure(paramErr, 0);
    SetBitsDepth(depth, true);
}

void CDeepGrayGWorld::SetColours(CTabHandle colours, unsigned char remap)
{
    FixColourTableSeed(colours);
    // Without remapping, the display merely gets a new table and the values stay untouched.
    // Otherwise they are copied into an image built with the new colours, which then takes this
    // one's place.
    if (!remap) {
        CGWorld::SetColours(colours, false);
        return;
    }
    CRect bounds;
    GetSize(&bounds);
    std::unique_ptr<CDeepGrayGWorld> remapped(MakeSibling(&bounds, colours));
    remapped->Copy(this, srcCopy);
    SwapDeepWith(*remapped);
}

CTabHandle CDeepGrayGWorld::GetRemappedColoursCopy() const
{
    if (!fDeepLUT)
        Failure(memFullErr, 0);
    constexpr long kEntries = 256;
    // A colour table has a header of 8 bytes and 8 bytes for each entry: 2056 in all.
    auto table = reinterpret_cast<CTabHandle>(NewHandle(8 + 8 * kEntries));
    FailIfNull(table);
    CTabHandle own = GetColours();
    (**table).ctSeed = GetCTSeed();
    (**table).ctFlags = own ? (**own).ctFlags : 0;
    (**table).ctSize = kEntries - 1;
    try {
        for (long i = 0; i < kEntries; ++i) {
            // Spreads the 256 entries evenly over the range of the depth: at 12 bits, entry 128
            // takes the colour shown for the value 2048.
            long value = std::min((i << fBitsDepth) / kEntries, long(fLUTSize - 1));
            (**table).ctTable[i].value = SInt16(i);
            (**table).ctTable[i].rgb = DisplayColourOf(UInt16(value));
        }
    } catch (...) {
        // The table belongs to the caller once it is returned; before that, a failure must dispose
        // of it here.
        DisposeCTable(table);
        throw;
    }
    return table;
}

// ---- Ports, bottlenecks and pictures ----------------------------------------------------------------------

void CDeepGrayGWorld::SetPortToGW(GWorldPtr* savedPort, GDHandle* savedDevice) const
{
    CGWorld::SetPortToGW(savedPort, savedDevice);
    // Done after the base class has made this image's port the current one. Drawing a picture into
    // it now brings the comments to this image.
    gCurDeepGWorld = const_cast<CDeepGrayGWorld*>(this);
    InstallGrafProcs(const_cast<CQDProcs*>(&fDeepProcs));
}

void CDeepGrayGWorld::InstallPicBottles()
{
    // Starts from the standard procedures and replaces the comment reader alone, so the rest of
    // the drawing is unaffected.
    SetStdCProcs(&fDeepProcs);
    fDeepProcs.commentProc = NewQDCommentUPP(DeepGWPicComment);
    InstallGrafProcs(&fDeepProcs);
}

void CDeepGrayGWorld::DeinstallBottles()
{
    // Taken off the port before the callback is disposed of, or the port would still point to it.
    RemoveGrafProcs();
    DisposeQDCommentUPP(fDeepProcs.commentProc);
    fDeepProcs.commentProc = nullptr;
}

void CDeepGrayGWorld::DeepGWPicComment(short kind, short dataSize, Handle data)
{
    // Called in the middle of DrawPicture, with no object of its own. Comments without data, or
    // that come while no image is current, are ignored; a failure must not pass through the
    // drawing code.
    if (!data || dataSize < 1 || !gCurDeepGWorld)
        return;
    try {
        ReadDeepPictureComment(gCurDeepGWorld, kind, dataSize, data);
    } catch (...) {
        // A comment that cannot be read is dropped; the picture goes on drawing.
    }
}

void CDeepGrayGWorld::WritePicComments() const
{
    CGWLocker locker(this, false);
    // The image must not read its own comments back.
    RemoveGrafProcs();
    gCurDeepGWorld = nullptr;
    // Room for one header and one chunk; the same buffer serves the pixels and the LUT in turn.
    Handle buffer = NewHandle(kDPCHeaderSize + kDeepChunkBytes);
    FailIfNull(buffer);
    try {
        // Declared inside the try block so that the buffer is unlocked again before it is disposed
        // of, on success and on failure alike.
        CHandleLocker bufferLock(buffer);
        WriteDeepSeries(buffer, kDeepTagPixels, *deepBuffer, fDeepBufSize, fBitsDepth, true);
        if (fDeepLUT && fDeepLUT->Count() >= fLUTSize)
            WriteDeepSeries(buffer, kDeepTagLUT, fDeepLUT->Entries().data(), fLUTSize, 0, false);
        if (CTabHandle colours = GetColours())
            WriteDeepColours(colours);
    } catch (...) {
        DisposeHandle(buffer);
        throw;
    }
    DisposeHandle(buffer);
}

PicHandle CDeepGrayGWorld::MakePicture(const Rect* fit) const
{
    CRect bounds;
    GetSize(&bounds);
    if (fit && !bounds.Equal(*fit)) {
        // A fitted picture shows the display only: record it from a plain copy of the display.
        CGWorld display(static_cast<const CGWorld*>(this));
        return display.MakePicture(fit);
    }
    PicHandle picture = nullptr;
    try {
        CGWLocker locker(this, true);
        // Recording must use the standard procedures, and no image may take the comments for its
        // own.
        RemoveGrafProcs();
        gCurDeepGWorld = nullptr;
        OpenCPicParams header = { bounds, kPictureResolution, kPictureResolution, kExtendedVersion2, 0, 0 };
        picture = OpenCPicture(&header);
        FailIfNull(picture);
        try {
            DrawDeepPictureMessage(bounds);
            WritePicComments();
        } catch (...) {
            // An open picture has to be closed before the outer handler can kill it.
            ClosePicture();
            throw;
        }
        ClosePicture();
        // The pixels are recorded in full, so a picture smaller than the deep buffer cannot hold
        // them all: something was lost while recording, and the picture is given up.
        if (GetHandleSize(reinterpret_cast<Handle>(picture)) < fDeepBufSize)
            Failure(kErrDeepPictureIncomplete, 0);
    } catch (...) {
        if (picture)
            KillPicture(picture);
        throw;
    }
    return picture;
}

void CDeepGrayGWorld::RestoreDepthAfterPicture(short bits)
{
    // The image had no depth before the picture, so whatever the picture brought stands.
    if (bits == 0)
        return;
    // Set directly rather than through SetBitsDepth, which would replace the LUT; one of the right
    // size, perhaps brought by the picture, is kept.
    fBitsDepth = bits;
    fMaxValue = UInt16((1UL << bits) - 1);
    if (fLUTSize == (1L << bits) && fDeepLUT)
        return;
    // The picture brought a LUT of another depth: show this image's depth through its standard LUT.
    AllocDeepLUT();
    SetLinearLUT(-1, -1);
}

void CDeepGrayGWorld::CopyPicture(PicHandle picture, const Rect* where)
{
    FailIfNull(picture);
    short bits = fBitsDepth;
    // Set to 0 as a marker: if the depth is no longer 0 after drawing, a comment in the picture
    // has set it.
    fBitsDepth = 0;
    fMaxValue = 0;
    try {
        CGWLocker locker(this, true);
        CRect bounds;
        GetSize(&bounds);
        DrawPicture(picture, where ? where : &bounds);
    } catch (...) {
        RestoreDepthAfterPicture(bits);
        throw;
    }
    // Has to be read before the old depth is put back, which would hide the marker.
    bool deepDataCame = fBitsDepth != 0;
    RestoreDepthAfterPicture(bits);
    // Without deep data, what was drawn reaches the values through the image's own LUT.
    if (!deepDataCame)
        GWorldToDeepBuffer();
    SetStatus(dirtyNotCached);
}

void CDeepGrayGWorld::MakeGWorldFromPicture(PicHandle picture)
{
    FailIfNull(picture);
    // The picture must not be purged while it is read. Its former state is restored on both ways
    // out, so the caller finds the handle as it was.
    HandleState state = HGetState(reinterpret_cast<Handle>(picture));
    HNoPurge(reinterpret_cast<Handle>(picture));
    try {
        Rect bounds;
        QDGetPictureBounds(picture, &bounds);
        // Built with no depth, since the picture's comments may supply one. CopyPicture then sees
        // 0 as the old depth and leaves the new one in place.
        MakeMacGWorld(&bounds, 0, nullptr, 0);
        FailIfOSErr(MemError());
        fBitsDepth = 0;
        fMaxValue = 0;
        CopyPicture(picture, nullptr);
        // A picture without deep data leaves the depth unset, and the image becomes a 16-bit one.
        if (fBitsDepth == 0)
            SetBitsDepth(16, false);
    } catch (...) {
        HSetState(reinterpret_cast<Handle>(picture), state);
        throw;
    }
    HSetState(reinterpret_cast<Handle>(picture), state);
}
