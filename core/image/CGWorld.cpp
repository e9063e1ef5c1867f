/*
 * Keeps an off-screen image as a QuickDraw graphics world over a memory block that can be purged,
 * and reads, draws, copies, converts and turns its pixels. The pixel map has an address only
 * between Lock and Unlock, so pixel work happens inside a counted lock, usually held by a
 * CGWLocker. The first lock brings a purged block back through Reload; the last unlock marks the
 * image dirtyNotCached, which keeps its block from being purged. A new size, a new depth, remapped
 * colours and a quarter turn are built in a second image, whose world SwapWorldWith then exchanges
 * with this one's.
 */
#include "image/CGWorld.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CColourTable.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CDumper.h"
#include "image/CGWLocker.h"
#include "image/CHandleLocker.h"
#include "image/PicParams.h"
#include "image/PixelMirrors.h"
#include "image/PixelTransforms.h"
#include "image/RegionSpans.h"
#include "image/SpareImageBlock.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/FixMath.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CDrawingEnvironment.h"
#include "views/COffscreenBuffer.h"
#include "views/CSavedGWorld.h"
#include "views/PortClosing.h"
#include "views/SafePort.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr short kGreyRequest = 0x80;
constexpr short kPixMapFlag = short(0x8000);
// Pixel maps keep 15 bits of row bytes under their flag: a 32-bit row of 4092 pixels or more needs them.
constexpr short kRowBytesMask = 0x7FFF;
constexpr short kNotSrcCopy = 4;
constexpr RGBColor kBlack = { 0, 0, 0 };
constexpr RGBColor kWhite = { 65535, 65535, 65535 };

// Leads from a graphics device back to its image. An entry must go before its world is disposed
// of, or ImageOfDevice would answer with an image that no longer has that device.
std::map<GDHandle, const CGWorld*>& DeviceImages()
{
    // Never destroyed: images that outlive the program's static objects still unregister themselves.
    static auto* images = new std::map<GDHandle, const CGWorld*>;
    return *images;
}

// Owns a colour table for the length of a block.
class CTableOwner {
public:
    explicit CTableOwner(CTabHandle table = nullptr)
        : fTable(table)
    {
    }
    ~CTableOwner()
    {
        if (fTable)
            DisposeCTable(fTable);
    }
    CTableOwner(const CTableOwner&) = delete;
    CTableOwner& operator=(const CTableOwner&) = delete;
    CTabHandle Get() const { return fTable; }
    // Expects an empty owner: a table already held would be replaced without being disposed of.
    void Adopt(CTabHandle table) { fTable = table; }

private:
    CTabHandle fTable;
};

// Null stays null, which is what GetColours answers for images deeper than 8 bits. Otherwise
// HandToHand puts a new handle in place of the one it is given, so the original is untouched and
// the copy is the caller's to dispose of.
CTabHandle DuplicateTable(CTabHandle table)
{
    if (!table)
        return nullptr;
    Handle copy = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&copy));
    return reinterpret_cast<CTabHandle>(copy);
}

// The caller owns the table and has to dispose of it; an id without a table fails here.
CTabHandle LoadSystemTable(short id)
{
    CTabHandle table = GetCTable(id);
    FailIfNoResource(table);
    return table;
}

// The whole number goes into the upper 16 bits, so 3 becomes 0x00030000. Multiplying works for
// negative values too.
Fixed WholeToFixed(short value)
{
    return Fixed(value) * 65536;
}

// Coordinates arrive unsigned, but bounds may start below zero. The casts bring a negative
// coordinate back: with bounds.left at -10, an x passed as -5 is inside. The right and bottom
// edges are outside.
bool InsideBounds(const Rect& bounds, unsigned long x, unsigned long y)
{
    long h = long(x);
    long v = long(y);
    return h >= bounds.left && h < bounds.right && v >= bounds.top && v < bounds.bottom;
}

} // namespace

// ---- Construction and disposal ----------------------------------------------------------------------------

CGWorld::CGWorld()
    : fGWorld(nullptr)
    , fPixelsState(0)
    , fLockCount(0)
    , status(cleanNotCached)
    , fLastUseTicks(0)
    , fCacheIndex(0)
    , fImageBuf(nullptr)
    , fDepth(0)
    , fImageSize(0)
{
}

// Once the delegated default constructor has finished, the object counts as constructed, so an
// exception from the body still runs the destructor. The same holds for the constructors below.
CGWorld::CGWorld(const Rect* bounds, short depth, CTabHandle colours, unsigned char flag)
    : CGWorld()
{
    CGWorld::MakeMacGWorld(bounds, depth, colours, flag);
}

CGWorld::CGWorld(short pictureID)
    : CGWorld()
{
    // The picture is drawn into the image's own pixels, so the resource is released on success and
    // on failure alike.
    PicHandle picture = GetPicture(pictureID);
    FailIfNoResource(picture);
    try {
        CGWorld::MakeGWorldFromPicture(picture);
    } catch (...) {
        ReleaseResource(reinterpret_cast<Handle>(picture));
        throw;
    }
    ReleaseResource(reinterpret_cast<Handle>(picture));
}

// The picture remains the caller's; it is neither released nor disposed of here.
CGWorld::CGWorld(PicHandle picture)
    : CGWorld()
{
    FailIfNull(picture);
    CGWorld::MakeGWorldFromPicture(picture);
}

CGWorld::CGWorld(const CGWorld* source)
    : CGWorld()
{
    MakeCopyOf(source, nullptr);
}

CGWorld::CGWorld(const CGWorld* source, const Rect* area)
    : CGWorld()
{
    MakeCopyOf(source, area);
}

// With an area, the new image has that area's size and starts at (0, 0). Without one it keeps the
// source's bounds, including an origin other than (0, 0).
void CGWorld::MakeCopyOf(const CGWorld* source, const Rect* area)
{
    FailIfNull(source);
    CRect bounds;
    if (area) {
        bounds = *area;
        bounds.Place(0, 0);
    } else {
        source->GetSize(&bounds);
    }
    CGWorld::MakeMacGWorld(&bounds, source->GetDepth(), source->GetColours(), 0);
    try {
        ResetPortColours();
        if (area) {
            // GetPortBits demands a locked image, and this form of CopyIn locks only the
            // destination.
            CGWLocker sourceLock(source, false);
            CGWorld::CopyIn(source->GetPortBits(), area, &bounds, 0, nullptr);
        } else {
            CopyIn(source, &bounds, &bounds, 0, nullptr);
        }
    } catch (...) {
        CGWorld::DisposeMacGWorld();
        throw;
    }
}

CGWorld::~CGWorld()
{
    try {
        QX_ASSERT(!IsLocked());
        CGWorld::DisposeMacGWorld();
    } catch (...) {
        // A locked image is left as it is: whoever holds the lock still uses its pixels.
    }
}

CGWorld* CGWorld::Clone(const Rect* area) const
{
    return new CGWorld(this, area);
}

// QuickDraw compares seeds to tell whether two colour tables are the same, so a table still at
// seed 0 gets a fresh one. The change is made in the caller's own table.
void CGWorld::FixColourTableSeed(CTabHandle colours)
{
    if (colours && (**colours).ctSeed == 0 && (**colours).ctFlags == 0) {
        (**colours).ctSeed = GetCTSeed();
        (**colours).ctFlags = kPixMapFlag;
    }
}

// A depth with the 0x80 flag asks for grey: 0x88 loads table 40 and 0x84 table 36. Null means that
// no table was loaded, because the flag is missing, the caller has colours already or the depth is
// above 8. A loaded table is the caller's to dispose of.
CTabHandle CGWorld::LoadGreyRequestTable(short depth, CTabHandle colours)
{
    if (!(depth & kGreyRequest) || colours || (depth & 0x7F) > 8)
        return nullptr;
    return LoadSystemTable(short(32 + (depth & 0x7F)));
}

// Expects an image without a world, since the old handles are overwritten and not released. The
// block for the pixels is allocated here and the graphics world is laid over it; on failure both
// are given up and the fields are null again.
void CGWorld::MakeMacGWorld(const Rect* bounds, short depth, CTabHandle colours, unsigned char /*flag*/)
{
    QX_ASSERT(!IsLocked());
    fImageBuf = nullptr;
    FailIfNull(bounds);
    CTableOwner greyTable(LoadGreyRequestTable(depth, colours));
    if (greyTable.Get())
        colours = greyTable.Get();
    depth &= 0x7F;
    if (depth == 15)
        depth = 16;
    // Depth 0 leaves the choice to the screen. This comes after the flag is masked off, so 0x80
    // alone ends up here as well.
    if (depth == 0)
        depth = GetScreenDepth(bounds);
    // Refused before any memory is taken: the graphics world has no larger pixel maps.
    if (EmptyRect(bounds) || bounds->right - bounds->left > kMaxPixelMapSide
        || bounds->bottom - bounds->top > kMaxPixelMapSide)
        Failure(paramErr, 0);
    fDepth = depth;
    long rowBytes = CalcRowBytes(bounds, depth);
    fImageSize = SInt32((long(bounds->bottom) - bounds->top) * rowBytes);

    FixColourTableSeed(colours);
    CTableOwner systemTable;
    // Indexed pixels cannot do without a table. The one loaded here belongs to systemTable and is
    // disposed of on return.
    if (depth <= 8 && !colours) {
        systemTable.Adopt(GetCTable(depth));
        FailIfNull(systemTable.Get());
        colours = systemTable.Get();
    }

    CSavedGWorld savedWorld;
    MakeSafePortCurrent();
    try {
        // Cleared (but for the pixels, when their maker sets every one): the padding at the end of each row is saved
        // with the image and must not carry old memory.
        fImageBuf = TakeImageBlock(fImageSize, rowBytes, (long(bounds->right - bounds->left) * depth + 7) / 8);
        FailIfNull(fImageBuf);
        {
            // NewGWorldFromPtr is given the bare address of the block, which must not move during
            // the call.
            CHandleLocker bufferLock(fImageBuf);
            FailIfOSErr(NewGWorldFromPtr(&fGWorld, UInt32(depth), bounds, colours, nullptr, 0, *fImageBuf, rowBytes));
        }
        PixMapHandle pm = GetGWorldPixMap(fGWorld);
        fPixelsState = GetPixelsState(pm);
        // Outside a lock the block may be purged, so the pixel map holds no address.
        (**pm).baseAddr = nullptr;
        // The device exists only from here on; a failure after this point has to take the entry
        // out again.
        DeviceImages()[GetGWorldDevice(fGWorld)] = this;
        InitCacheGWCommon();
    } catch (...) {
        // The world goes before the block it was laid over. Nulling both fields keeps the
        // destructor from releasing them a second time.
        if (fGWorld) {
            DeviceImages().erase(GetGWorldDevice(fGWorld));
            DisposeGWorld(fGWorld);
            fGWorld = nullptr;
        }
        if (fImageBuf)
            DisposeHandle(fImageBuf);
        fImageBuf = nullptr;
        throw;
    }
}

// Afterwards the image has no world and no block and can be given new ones by MakeMacGWorld. The
// world is disposed of before the block is given back, as its pixel map describes that memory.
void CGWorld::DisposeMacGWorld()
{
    QX_ASSERT(!IsLocked());
    status = cleanNotCached;
    fCacheIndex = 0;
    if (fGWorld) {
        // The event-loop yield must not make the port current again once it is gone.
        TellPortClosing(fGWorld);
        DeviceImages().erase(GetGWorldDevice(fGWorld));
        DisposeGWorld(fGWorld);
    }
    // The next image of this size takes the block over.
    GiveBackImageBlock(fImageBuf);
    fImageBuf = nullptr;
    fGWorld = nullptr;
}

// Exchanges everything tied to the pixels but leaves status, cache index and time of last use with
// their objects, so callers set these anew. Neither image may be locked, because a lock belongs to
// one particular block.
void CGWorld::SwapWorldWith(CGWorld& other)
{
    QX_ASSERT(!IsLocked());
    QX_ASSERT(!other.IsLocked());
    std::swap(fGWorld, other.fGWorld);
    std::swap(fPixelsState, other.fPixelsState);
    std::swap(fImageBuf, other.fImageBuf);
    std::swap(fDepth, other.fDepth);
    std::swap(fImageSize, other.fImageSize);
    // The devices changed hands with the worlds, so both entries must point to their new owners.
    if (fGWorld)
        DeviceImages()[GetGWorldDevice(fGWorld)] = this;
    if (other.fGWorld)
        DeviceImages()[GetGWorldDevice(other.fGWorld)] = &other;
}

const CGWorld* CGWorld::ImageOfDevice(GDHandle device)
{
    auto found = DeviceImages().find(device);
    return found == DeviceImages().end() ? nullptr : found->second;
}

// Lays a world over pixels that belong to the caller. fImageBuf is not set, so disposing of the
// image leaves that memory alone, and Lock, which insists on fImageBuf, cannot be used with it.
void CGWorld::MakeGWorldFromPtr(
    unsigned long depth, const Rect* bounds, CTabHandle colours, unsigned long flags, char* pixels, long rowBytes)
{
    FailIfOSErr(NewGWorldFromPtr(
        &fGWorld, UInt32(depth), bounds, colours, nullptr, GWorldFlags(flags), pixels, SInt32(rowBytes)));
}

// Fills in the pixel map of an existing world. The address stays null, as it does for any image
// outside a lock, and the map gets a colour table of its own.
void CGWorld::BuildPixMap(const Rect* bounds, short depth, short rowBytes, CTabHandle aCTab)
{
    QX_ASSERT(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32);
    PixMapHandle pp = GetPortPixMap(fGWorld);
    QX_ASSERT(pp);
    CTabHandle table;
    // Direct pixels count bits per component, 5 for 16-bit and 8 for 32-bit pixels; an indexed
    // pixel is a single component of the full depth.
    short componentSize = depth == 16 ? 5 : depth == 32 ? 8 : depth;
    if (depth > 8) {
        // Direct pixels need no colours, only a table header of 8 bytes. Its seed is three times
        // the component size: 15 for 16-bit and 24 for 32-bit pixels.
        table = reinterpret_cast<CTabHandle>(NewHandleClear(8));
        FailIfNull(table);
        (**table).ctSeed = 3 * componentSize;
    } else {
        QX_ASSERT(aCTab);
        table = DuplicateTable(aCTab);
        HNoPurge(reinterpret_cast<Handle>(table));
    }
    // The reference is taken after the allocations above, because they can move the block that the
    // handle leads to.
    PixMap& map = **pp;
    if (map.pmTable && map.pmTable != table)
        DisposeCTable(map.pmTable);
    map.baseAddr = nullptr;
    // The top bit of rowBytes tells QuickDraw that this is a pixel map and not a plain bitmap.
    map.rowBytes = short(rowBytes | kPixMapFlag);
    map.bounds = *bounds;
    map.pmVersion = 4;
    map.packType = 0;
    map.packSize = 0;
    map.pixelType = depth > 8 ? 16 : 0;
    map.pixelSize = depth;
    map.cmpCount = depth > 8 ? 3 : 1;
    map.cmpSize = componentSize;
    map.pixelFormat = depth == 32 ? 0 : OSType(depth);
    map.pmTable = table;
}

// ---- Locking, memory and cache ----------------------------------------------------------------------------

void CGWorld::Lock() const
{
    QX_ASSERT(fImageBuf != NULL);
    // Reload may clear a new block, and Clear locks this same image again. That inner lock finds
    // the block in memory, so its own Reload returns at once and the count is back at 0
    // afterwards.
    if (fLockCount == 0)
        const_cast<CGWorld*>(this)->Reload();
    if (fLockCount < 0)
        Failure(kErrLockCount, 0);
    // Only the first lock fixes the block in place and sets the address; nested locks just count.
    if (fLockCount == 0) {
        PixMapHandle pp = GetPortPixMap(fGWorld);
        QX_ASSERT(pp);
        if (!MemoryBlocksNeverMove()) {
            HLock(fImageBuf);
            FailIfOSErr(MemError());
        }
        (*pp)->baseAddr = *fImageBuf;
        QX_ASSERT((*pp)->baseAddr != NULL);
        if (!LockPixels(pp))
            Failure(kErrLockPixels, 0);
    }
    // Counted last, so a lock that failed on the way leaves the count as it was.
    fLockCount++;
}

// One call for each Lock. With a count of 2 the first call only lowers it to 1 and the address
// stays valid; the second takes the address away and lets the block move.
void CGWorld::Unlock() const
{
    if (fLockCount <= 0)
        Failure(kErrLockCount, 0);
    fLockCount--;
    if (fLockCount > 0)
        return;
    PixMapHandle pp = GetPortPixMap(fGWorld);
    QX_ASSERT(pp);
    UnlockPixels(pp);
    (*pp)->baseAddr = nullptr;
    if (!MemoryBlocksNeverMove())
        HUnlock(fImageBuf);
    // Whoever held the lock may have changed the pixels.
    const_cast<CGWorld*>(this)->SetStatus(dirtyNotCached);
    fLastUseTicks = TickCount();
}

// A purgeable block can lose its pixels whenever memory is needed, so an image with unsaved
// changes must not be made purgeable.
void CGWorld::SetPurgeable(unsigned char purgeable)
{
    QX_ASSERT(fImageBuf != NULL);
    if (!purgeable) {
        HNoPurge(fImageBuf);
        return;
    }
    QX_ASSERT(status != dirtyNotCached);
    HPurge(fImageBuf);
}

// Purging leaves the handle in place but makes its master pointer null, so both levels are tested.
Boolean CGWorld::InMemory() const
{
    return fImageBuf && *fImageBuf;
}

// Gives a purged handle a block of the old size. Its contents are undefined, and it is kept from
// being purged until Reload has settled the status.
void CGWorld::ReallocPixMap()
{
    if (InMemory())
        return;
    QX_ASSERT(fImageBuf != NULL);
    ReallocateHandle(fImageBuf, fImageSize);
    FailIfOSErr(MemError());
    FailIfNull(*fImageBuf);
    HNoPurge(fImageBuf);
}

// Setting the status an image already has does nothing, not even to the purge state of its block.
// Code that replaces the block of a changed image must therefore change the status first.
void CGWorld::SetStatus(CacheStatus newStatus)
{
    if (newStatus == status)
        return;
    status = newStatus;
    if (newStatus == dirtyNotCached)
        SetPurgeable(false);
}

CacheStatus CGWorld::GetStatus() const
{
    return status;
}

// Only the status changes here; no pixels are copied.
void CGWorld::CacheData()
{
    status = cachedInMemory;
}

// Gives up the memory but keeps the handle for Reload. A locked image is left alone, because its
// holder still uses the address.
void CGWorld::ThrowOut()
{
    if (IsLocked() || !fImageBuf)
        return;
    if (status == dirtyNotCached)
        CacheData();
    EmptyHandle(fImageBuf);
    fLastUseTicks = TickCount();
    // A clean image keeps its status, which tells Reload to clear the new block to white.
    if (status != cleanNotCached)
        status = cachedPurged;
}

// Runs when the first lock is taken and costs nothing while the block is in memory. Changed pixels
// that are gone cannot be made again, so that case fails.
void CGWorld::Reload()
{
    if (InMemory())
        return;
    if (status == dirtyNotCached)
        Failure(kErrReloadDirty, 0);
    ReallocPixMap();
    if (status == cleanNotCached) {
        Clear();
        // Clearing went through a lock, whose end marks the pixels changed; they are as new.
        status = cleanNotCached;
    } else {
        status = cachedInMemory;
    }
    // Must follow the status assignments: SetPurgeable refuses an image that is still marked
    // changed.
    SetPurgeable(true);
}

// Starts the cache bookkeeping afresh for a new block. The status is left as it is, and a changed
// image has its block protected again.
void CGWorld::InitCacheGWCommon()
{
    fCacheIndex = 0;
    fLastUseTicks = TickCount();
    if (status == dirtyNotCached)
        SetPurgeable(false);
}

void CGWorld::SetCacheIndex(long index)
{
    fCacheIndex = SInt32(index);
}

Handle CGWorld::GetPixels()
{
    return fImageBuf;
}

// ---- Reading the image's state ----------------------------------------------------------------------------

PixMapHandle CGWorld::GetPixMap(unsigned char lockFirst) const
{
    // A lock taken here is the caller's to release with Unlock.
    if (lockFirst)
        Lock();
    return fGWorld ? GetPortPixMap(fGWorld) : nullptr;
}

GWorldFlags CGWorld::GetState() const
{
    return GetPixelsState(GetPortPixMap(fGWorld));
}

void CGWorld::SetState(short state)
{
    SetPixelsState(GetPortPixMap(fGWorld), GWorldFlags(UInt16(state)));
}

short CGWorld::GetDepth() const
{
    return fGWorld ? (**GetPortPixMap(fGWorld)).pixelSize : 0;
}

// The table still belongs to the pixel map: callers must not dispose of it, and changing it
// recolours the image. Null means no world or more than 8 bits per pixel.
CTabHandle CGWorld::GetColours() const
{
    if (!fGWorld || GetDepth() > 8)
        return nullptr;
    return (**GetPortPixMap(fGWorld)).pmTable;
}

// Fails for images deeper than 8 bits, because GetColours has no table for them.
CTabHandle CGWorld::GetRemappedColoursCopy() const
{
    CTabHandle own = GetColours();
    FailIfNull(own);
    CColourTable table;
    table.SetMacCT(own);
    return table.GetMacCTCopy();
}

void CGWorld::GetSize(Rect* bounds) const
{
    if (!fGWorld) {
        *bounds = Rect { 0, 0, 0, 0 };
        return;
    }
    *bounds = (**GetPortPixMap(fGWorld)).bounds;
}

// A purged image counts as 0, although its next lock takes the memory again.
long CGWorld::GetImageMemSize() const
{
    if (!InMemory())
        return 0;
    long size = fImageSize;
    if (CTabHandle table = GetColours())
        size += 8L * (**table).ctSize + 4096;
    return size;
}

// The seed identifies the colour table; -1 stands for an image without one.
long CGWorld::GetColourInfo() const
{
    CTabHandle table = GetColours();
    return table ? (**table).ctSeed : -1;
}

// For 4 and 8 bits the seed decides as well: 36 and 40 are the numbers of the grey tables that
// LoadGreyRequestTable loads for these depths.
short CGWorld::GetQuorvexType() const
{
    switch (GetDepth()) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return GetColourInfo() == 36 ? 3 : 4;
    case 8:
        return GetColourInfo() == 40 ? 5 : 6;
    case 16:
        return 7;
    case 32:
        return 8;
    default:
        return 0;
    }
}

Ptr CGWorld::GetBaseAddress() const
{
    QX_ASSERT(IsLocked());
    return GetPixBaseAddr(GetPortPixMap(fGWorld));
}

// Without the mask the pixel map flag would make the value negative: 0x8080 stands for 128 bytes.
long CGWorld::GetRowBytes() const
{
    PixMapHandle pm = fGWorld ? GetPortPixMap(fGWorld) : nullptr;
    FailIfNull(pm);
    return (**pm).rowBytes & kRowBytesMask;
}

// Outside a lock the bitmap would carry a null address, so the caller must hold one for as long as
// it uses the result.
const BitMap* CGWorld::GetPortBits() const
{
    QX_ASSERT(IsLocked());
    return GetPortBitMapForCopyBits(fGWorld);
}

// Rounds the row up to whole groups of 16 bytes and adds one more group. A row of 100 pixels at 8
// bits is 800 bits: (800 + 127) / 128 = 7 groups, so 112 + 16 = 128 bytes.
long CGWorld::CalcRowBytes(const Rect* bounds, short depth) const
{
    long width = long(bounds->right) - bounds->left;
    return ((depth * width + 127) / 128) * 16 + 16;
}

GWorldPtr CGWorld::GetGWorldPort()
{
    return fGWorld;
}

GWorldPtr CGWorld::GetGWorldPort() const
{
    return fGWorld;
}

// ---- Port and drawing -------------------------------------------------------------------------------------

void CGWorld::SetPortToGW(GWorldPtr* savedPort, GDHandle* savedDevice) const
{
    // The old port and device must be read before the switch; the caller passes them to SetGWorld
    // afterwards, as CGWLocker does.
    GetGWorld(savedPort, savedDevice);
    SetGWorld(fGWorld, nullptr);
    // MakeGWorldFromPtr does not register its device, so such an image becomes known here.
    DeviceImages()[GetGWorldDevice(fGWorld)] = this;
}

void CGWorld::SetPortColours(const RGBColor* fore, const RGBColor* back)
{
    CSavedGWorld saved;
    SetGWorld(fGWorld, nullptr);
    RGBForeColor(fore);
    RGBBackColor(back);
}

void CGWorld::GetPortColours(RGBColor* fore, RGBColor* back) const
{
    GetPortForeColor(fGWorld, fore);
    GetPortBackColor(fGWorld, back);
}

void CGWorld::ResetPortColours()
{
    SetPortColours(&kBlack, &kWhite);
}

void CGWorld::SetOperandColour(const RGBColor* colour)
{
    CSavedGWorld saved;
    SetGWorld(fGWorld, nullptr);
    OpColor(colour);
}

// Erasing paints the port's background colour, hence the white set first. It remains the port's
// background colour afterwards.
void CGWorld::Clear()
{
    CGWLocker locker(this, true);
    RGBBackColor(&kWhite);
    Rect bounds;
    GetPortBounds(fGWorld, &bounds);
    EraseRect(&bounds);
}

void CGWorld::SetBoundsOrigin(short h, short v)
{
    PlaceWorldBounds(fGWorld, h, v);
}

void CGWorld::InstallGrafProcs(CQDProcs* procs) const
{
    SetPortGrafProcs(fGWorld, procs);
}

void CGWorld::RemoveGrafProcs() const
{
    SetPortGrafProcs(fGWorld, nullptr);
}

// AddSearch works on the current device, so the image's port has to be current during the call.
// RemoveSearchProc needs the same for DelSearch.
void CGWorld::InstallSearchProc(ColorSearchUPP proc)
{
    CGWLocker locker(this, true);
    AddSearch(proc);
}

void CGWorld::RemoveSearchProc(ColorSearchUPP proc)
{
    CGWLocker locker(this, true);
    DelSearch(proc);
}

void CGWorld::Dump(const char* title) const
{
    // The dumper belongs to the application from now on and goes when its window is closed.
    new CDumper(this, title);
}

// ---- Changing the image -----------------------------------------------------------------------------------

void CGWorld::SetSize(const Rect* bounds, unsigned char scale)
{
    CRect oldBounds;
    GetSize(&oldBounds);
    if (oldBounds.Equal(*bounds))
        return;
    QX_ASSERT(!IsLocked());
    CTableOwner colours(DuplicateTable(GetColours()));
    // The new image is built beside the old one, so a failure leaves the old one as it was.
    CGWorld resized(bounds, GetDepth(), colours.Get(), 0);
    // Whatever the copy below does not reach stays white.
    resized.Clear();
    if (scale) {
        resized.CopyIn(this, &oldBounds, bounds, 0, nullptr);
    } else {
        // Without scaling, source and destination are cut to the same size, since CopyBits would
        // stretch between unequal rectangles. For an image of 100 x 100 growing to 200 x 200, both
        // from (0, 0), the source stays whole and the destination runs from 50 to 150 in both
        // directions.
        CRect source = oldBounds;
        source.Sect(CRect(bounds));
        CRect destination = oldBounds;
        destination.CentreOn(*bounds);
        destination.Sect(CRect(bounds));
        resized.CopyIn(this, &source, &destination, 0, nullptr);
    }
    SwapWorldWith(resized);
    // The old status may already be dirtyNotCached, and SetStatus would then return without
    // protecting the new block. Going through cleanNotCached first makes the call below take
    // effect; the other users of SwapWorldWith follow the same steps.
    status = cleanNotCached;
    InitCacheGWCommon();
    SetStatus(dirtyNotCached);
}

void CGWorld::SetDepth(short depth, CTabHandle colours, unsigned char dither)
{
    // The flag is still part of depth here, so 0x88 goes on even for an image of 8 bits and
    // converts it to the grey table.
    if (GetDepth() == depth)
        return;
    CRect bounds;
    GetSize(&bounds);
    CTableOwner greyTable(LoadGreyRequestTable(depth, colours));
    if (greyTable.Get())
        colours = greyTable.Get();
    FixColourTableSeed(colours);
    // The flag has done its work in choosing the table and is taken off for the new image.
    CGWorld converted(&bounds, short(depth & 0x7F), colours, 0);
    converted.CopyIn(this, &bounds, &bounds, dither ? kDitherCopyBit : 0, nullptr);
    SwapWorldWith(converted);
    status = cleanNotCached;
    InitCacheGWCommon();
    SetStatus(dirtyNotCached);
}

// With remap the pixels are converted to match the new colours. Without it only the table is
// exchanged: pixel values stay and the image looks different. The caller keeps its table in both
// cases.
void CGWorld::SetColours(CTabHandle colours, unsigned char remap)
{
    FixColourTableSeed(colours);
    if (remap) {
        CRect bounds;
        GetSize(&bounds);
        CGWorld remapped(&bounds, GetDepth(), colours, 0);
        remapped.Copy(this, 0);
        SwapWorldWith(remapped);
        status = cleanNotCached;
        InitCacheGWCommon();
        SetStatus(dirtyNotCached);
        return;
    }
    CTabHandle own = GetColours();
    // Handing the image its own table back needs no work, and memcpy must not be given overlapping
    // memory.
    if (colours == own)
        return;
    FailIfNull(colours);
    FailIfNull(own);
    Size size = GetHandleSize(reinterpret_cast<Handle>(colours));
    SetHandleSize(reinterpret_cast<Handle>(own), size);
    FailIfOSErr(MemError());
    // Both handles are dereferenced only now, because SetHandleSize may have moved the table.
    std::memcpy(*own, *colours, size_t(size));
    // The table was changed behind QuickDraw's back, so what it derived from the old colours has
    // to be made anew.
    GDeviceChanged(GetGWorldDevice(fGWorld));
}

void CGWorld::SetColours(short id, unsigned char remap)
{
    // Lives until the call below is over; the image has taken what it needs by then.
    CTableOwner table(LoadSystemTable(id));
    SetColours(table.Get(), remap);
}

// ---- Pixel access -----------------------------------------------------------------------------------------

unsigned short CGWorld::GetIndexValueOfPixel(unsigned long x, unsigned long y) const
{
    CRect bounds;
    GetSize(&bounds);
    if (!InsideBounds(bounds, x, y))
        Failure(kErrPixelOutOfBounds, 0);
    short depth = GetDepth();
    if (depth != 1 && depth != 8)
        Failure(kErrPixelTypeUnsupported, 0);
    CGWLocker locker(this, false);
    const UInt8* row = reinterpret_cast<const UInt8*>(GetBaseAddress()) + (long(y) - bounds.top) * GetRowBytes();
    long column = long(x) - bounds.left;
    if (depth == 8)
        return row[column];
    // The leftmost pixel is the highest bit of its byte: column 10 is in byte 1, and 7 - 10 % 8 =
    // 5 shifts its bit to the bottom.
    return (row[column / 8] >> (7 - column % 8)) & 1;
}

unsigned short CGWorld::GetIntensityValueOfPixel(unsigned long x, unsigned long y) const
{
    switch (GetDepth()) {
    case 1:
        return GetIndexValueOfPixel(x, y);
    case 8:
        // The 8-bit value counts from white to black, so 0 is read as intensity 255. The colour
        // table is not consulted.
        return 255 - GetIndexValueOfPixel(x, y);
    case 32: {
        RGBColor colour = GetColourValueOfPixel(x, y);
        return (colour.red + colour.green + colour.blue) / 3;
    }
    default:
        Failure(kErrPixelTypeUnsupported, 0);
    }
}

RGBColor CGWorld::GetColourValueOfPixel(unsigned long x, unsigned long y) const
{
    short depth = GetDepth();
    if (depth == 1 || depth == 8) {
        unsigned short index = GetIndexValueOfPixel(x, y);
        CTabHandle table = GetColours();
        // A table shorter than the pixel values it is asked for has no colour for them.
        if (!table || index > (**table).ctSize)
            return kBlack;
        return (**table).ctTable[index].rgb;
    }
    if (depth != 32)
        Failure(kErrPixelTypeUnsupported, 0);
    CRect bounds;
    GetSize(&bounds);
    if (!InsideBounds(bounds, x, y))
        Failure(kErrPixelOutOfBounds, 0);
    CGWLocker locker(this, false);
    const UInt8* row = reinterpret_cast<const UInt8*>(GetBaseAddress()) + (long(y) - bounds.top) * GetRowBytes();
    UInt32 word = toolbox::LoadPixel32(row + (long(x) - bounds.left) * 4);
    return RGBColor { UInt16(toolbox::Red32(word)), UInt16(toolbox::Green32(word)), UInt16(toolbox::Blue32(word)) };
}

unsigned short CGWorld::GetRedValueOfPixel(unsigned long x, unsigned long y) const
{
    return GetColourValueOfPixel(x, y).red;
}

unsigned short CGWorld::GetGreenValueOfPixel(unsigned long x, unsigned long y) const
{
    return GetColourValueOfPixel(x, y).green;
}

unsigned short CGWorld::GetBlueValueOfPixel(unsigned long x, unsigned long y) const
{
    return GetColourValueOfPixel(x, y).blue;
}

void CGWorld::SetIndexValueOfPixel(unsigned long x, unsigned long y, unsigned short value)
{
    CRect bounds;
    GetSize(&bounds);
    if (!InsideBounds(bounds, x, y))
        Failure(kErrPixelOutOfBounds, 0);
    short depth = GetDepth();
    if (depth != 1 && depth != 8)
        Failure(kErrPixelTypeUnsupported, 0);
    CGWLocker locker(this, true);
    UInt8* row = reinterpret_cast<UInt8*>(GetBaseAddress()) + (long(y) - bounds.top) * GetRowBytes();
    long column = long(x) - bounds.left;
    if (depth == 8) {
        row[column] = UInt8(value);
        return;
    }
    // Writing 0 (black) sets the bit.
    UInt8 bit = UInt8(0x80 >> (column % 8));
    if (value == 0)
        row[column / 8] |= bit;
    else
        row[column / 8] &= UInt8(~bit);
}

void CGWorld::SetIntensityValueOfPixel(unsigned long x, unsigned long y, unsigned short value)
{
    switch (GetDepth()) {
    case 1:
        SetIndexValueOfPixel(x, y, value);
        return;
    case 8:
        SetIndexValueOfPixel(x, y, (255 - value) & 0xFFFF);
        return;
    // Multiplying by 257 repeats the byte in both halves of the component: 128 becomes 0x8080 and
    // 255 becomes 65535.
    case 32: {
        // An intensity is an 8-bit level, as it is read; the colour write takes the high byte of each component.
        UInt16 component = UInt16((value > 255 ? 255 : value) * 257);
        SetColourValueOfPixel(x, y, RGBColor { component, component, component });
        return;
    }
    default:
        Failure(kErrPixelTypeUnsupported, 0);
    }
}

void CGWorld::SetColourValueOfPixel(unsigned long x, unsigned long y, const RGBColor& colour)
{
    if (GetDepth() != 32)
        Failure(kErrPixelTypeUnsupported, 0);
    CRect bounds;
    GetSize(&bounds);
    if (!InsideBounds(bounds, x, y))
        Failure(kErrPixelOutOfBounds, 0);
    CGWLocker locker(this, true);
    UInt8* row = reinterpret_cast<UInt8*>(GetBaseAddress()) + (long(y) - bounds.top) * GetRowBytes();
    toolbox::StorePixel32(row + (long(x) - bounds.left) * 4, toolbox::DirectPixelOf(32, colour));
}

namespace {

// Replaces one component of a 32-bit pixel.
void SetComponentOfPixel(CGWorld& image, unsigned long x, unsigned long y, int component, unsigned char value)
{
    if (image.GetDepth() != 32)
        Failure(kErrPixelTypeUnsupported, 0);
    CRect bounds;
    image.GetSize(&bounds);
    if (!InsideBounds(bounds, x, y))
        Failure(kErrPixelOutOfBounds, 0);
    CGWLocker locker(image, true);
    UInt8* row = reinterpret_cast<UInt8*>(image.GetBaseAddress()) + (long(y) - bounds.top) * image.GetRowBytes();
    UInt8* address = row + (long(x) - bounds.left) * 4;
    // The whole pixel is read, changed and stored again, so the other components keep their
    // values.
    toolbox::StorePixel32(address, toolbox::WithComponent(32, toolbox::LoadPixel32(address), component, value));
}

} // namespace

void CGWorld::SetRedValueOfPixel(unsigned long x, unsigned long y, unsigned char value)
{
    SetComponentOfPixel(*this, x, y, toolbox::kRedComponent, value);
}

void CGWorld::SetGreenValueOfPixel(unsigned long x, unsigned long y, unsigned char value)
{
    SetComponentOfPixel(*this, x, y, toolbox::kGreenComponent, value);
}

void CGWorld::SetBlueValueOfPixel(unsigned long x, unsigned long y, unsigned char value)
{
    SetComponentOfPixel(*this, x, y, toolbox::kBlueComponent, value);
}

// ---- Scanning ---------------------------------------------------------------------------------------------

namespace {

// Calls fn for columns first .. end - 1 of a row of an image of that depth, until it answers other than 0; a
// 1-bit pixel is handed over as a byte of 0x80 (set) or 0, a 4-bit one as its byte. Answers fn's last answer.
short ScanRow(UInt8* row, long first, long end, short depth, ScanPixelProc fn, long refCon)
{
    short result = 0;
    // The function is given a copy of the bit, so what it writes there does not reach the image.
    // At the other depths it receives the address of the pixel itself and can change it.
    if (depth == 1) {
        for (long column = first; column < end && result == 0; ++column) {
            UInt8 bit = (row[column / 8] & (0x80 >> (column % 8))) ? 0x80 : 0;
            result = fn(&bit, refCon);
        }
    } else if (depth == 4) {
        // Two neighbours share a byte: columns 6 and 7 both hand over byte 3, and the function is
        // not told which half is meant.
        for (long column = first; column < end && result == 0; ++column)
            result = fn(row + column / 2, refCon);
    } else {
        // 1, 2 or 4 bytes for depths of 8, 16 and 32 bits.
        long bytes = depth / 8;
        for (UInt8* pixel = row + first * bytes; pixel < row + end * bytes && result == 0; pixel += bytes)
            result = fn(pixel, refCon);
    }
    return result;
}

} // namespace

void CGWorld::ScanPixels(ScanPixelProc fn, RgnHandle region, long refCon) const
{
    // Declared outside the block so that the failure at the end is raised only after the lock and
    // the drawing environment are gone.
    short result = 0;
    {
        CDrawingEnvironment environment;
        if (!fn)
            Failure(kErrNoScanProc, 0);
        short depth = GetDepth();
        // ScanRow has no case for 2-bit pixels: depth / 8 would be 0 bytes and no pixel would be
        // visited.
        if (depth == 2)
            Failure(kErrDepthUnsupported, 0);
        CGWLocker locker(this, true);
        auto* base = reinterpret_cast<UInt8*>(GetBaseAddress());
        long rowBytes = GetRowBytes();
        CRect bounds;
        GetSize(&bounds);
        // Spans come in the image's own coordinates, and subtracting the bounds' corner turns them
        // into rows and columns. After an answer other than 0 the remaining spans are passed over
        // without calling the function.
        ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
            if (result == 0) {
                UInt8* row = base + (v - bounds.top) * rowBytes;
                result = ScanRow(row, left - bounds.left, right - bounds.left, depth, fn, refCon);
            }
        });
    }
    FailIfOSErr(result);
}

// ---- Copying ----------------------------------------------------------------------------------------------

void CGWorld::CopyIn(const BitMap* srcBits, const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    QX_ASSERT(srcBits);
    // The caller must keep the source's pixels locked; an unlocked image has no address and is
    // refused here.
    QX_ASSERT(srcBits->baseAddr);
    {
        CGWLocker locker(this, true);
        // The dither bit is taken off the mode, so it does not reach CopyBits; the other bits pass
        // unchanged.
        CopyBits(srcBits, GetPortBits(), from, to, short(mode & ~kDitherCopyBit), mask);
    }
    // The end of the lock above marks the image only if it was the last one. When a caller holds
    // an outer lock, the change is recorded here.
    SetStatus(dirtyNotCached);
}

void CGWorld::CopyOut(const BitMap* destBits, const Rect* from, const Rect* to, short mode, RgnHandle mask) const
{
    QX_ASSERT(destBits);
    QX_ASSERT(destBits->baseAddr);
    CGWLocker locker(this, false);
    CopyBits(GetPortBits(), destBits, from, to, short(mode & ~kDitherCopyBit), mask);
}

void CGWorld::CopyIn(const CGWorld* source, const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    FailIfNull(source);
    // Has to last until the copy is done, since the bitmap below points into the source's pixels.
    CGWLocker sourceLock(source, false);
    CopyIn(source->GetPortBits(), from, to, mode, mask);
}

void CGWorld::CopyOut(CGWorld* destination, const Rect* from, const Rect* to, short mode, RgnHandle mask) const
{
    FailIfNull(destination);
    // Turned round into a CopyIn, so that the destination locks itself and is marked as changed.
    destination->CopyIn(this, from, to, mode, mask);
}

void CGWorld::CopyIn(GrafPtr port, const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    FailIfNull(port);
    CopyIn(GetPortBitMapForCopyBits(port), from, to, mode, mask);
}

void CGWorld::CopyOut(GrafPtr port, const Rect* from, const Rect* to, short mode, RgnHandle mask) const
{
    FailIfNull(port);
    CopyOut(GetPortBitMapForCopyBits(port), from, to, mode, mask);
}

void CGWorld::CopyFromCurrent(const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    // The port is asked for first, because CopyIn makes the image's own port current.
    GrafPtr port;
    GetPort(&port);
    CopyIn(port, from, to, mode, mask);
}

void CGWorld::CopyToCurrent(const Rect* from, const Rect* to, short mode, RgnHandle mask) const
{
    GrafPtr port;
    GetPort(&port);
    CopyOut(port, from, to, mode, mask);
}

// Whole image to whole image; when the sizes differ, CopyBits scales.
void CGWorld::Copy(const CGWorld* source, short mode)
{
    FailIfNull(source);
    Rect from;
    Rect to;
    source->GetSize(&from);
    GetSize(&to);
    CopyIn(source, &from, &to, mode, nullptr);
}

void CGWorld::CopyOutThroughMask(
    const BitMap* destBits, CGWorld* mask, const Rect* from, const Rect* maskRect, const Rect* to, short mode) const
{
    QX_ASSERT(mask);
    QX_ASSERT(destBits);
    CGWLocker locker(this, false);
    // The mask's pixels are read during the same call, so both images stay locked. The
    // destination's pixels are for the caller to keep in place.
    CGWLocker maskLock(mask, false);
    CopyDeepMask(GetPortBits(), mask->GetPortBits(), destBits, from, maskRect, to, mode, nullptr);
}

// ---- Regions, inverting and icons -------------------------------------------------------------------------

void CGWorld::GetBitsRgn(RgnHandle region) const
{
    if (!region)
        Failure(paramErr, 0);
    if (GetDepth() != 1)
        Failure(kErrDepthUnsupported, 0);
    CRect bounds;
    GetSize(&bounds);
    // The scratch image is 8 pixels larger on each side and white there, so black pixels at the
    // image's edge still have white beyond them. The copy keeps its coordinates, so the region
    // comes out in those of the image.
    CRect margined = bounds;
    margined.Delta(-8, -8, 8, 8);
    CGWorld scratch(&margined, 1, nullptr, 0);
    scratch.Clear();
    {
        CGWLocker locker(this, false);
        scratch.CGWorld::CopyIn(GetPortBits(), &bounds, &bounds, 0, nullptr);
    }
    // The bitmap passed below has an address only while scratch is locked.
    CGWLocker scratchLock(scratch, false);
    FailIfOSErr(BitMapToRegion(region, scratch.GetPortBits()));
}

void CGWorld::Invert(RgnHandle region, unsigned char inPlace)
{
    CGWLocker locker(this, true);
    short depth = GetDepth();
    // In place, the colours are inverted and the pixel values stay, which affects the whole image
    // whatever the region. Other depths, or calls without inPlace, invert the pixels themselves
    // within the region.
    if (inPlace && (depth == 4 || depth == 8)) {
        CTabHandle table = GetColours();
        // ctSize is the index of the last entry, so the loop includes it.
        for (long i = 0; i <= (**table).ctSize; i++) {
            RGBColor& c = (**table).ctTable[i].rgb;
            c = RGBColor { UInt16(65535 - c.red), UInt16(65535 - c.green), UInt16(65535 - c.blue) };
        }
        CTabChanged(table);
        return;
    }
    Rect bounds;
    GetSize(&bounds);
    // Source and destination are the same pixels: each one is replaced by its own inverse.
    CopyBits(GetPortBits(), GetPortBits(), &bounds, &bounds, kNotSrcCopy, region);
}

void CGWorld::CopyIcon(CIconHandle icon, const Rect* where, short alignment, short transform)
{
    CGWLocker locker(this, true);
    PlotCIconHandle(where, IconAlignmentType(alignment), IconTransformType(transform), icon);
}

void CGWorld::CopyIcon(short iconID, const Rect* where, short alignment, short transform)
{
    // A colour icon is tried first, then the icon family and last the plain icon. If none exists
    // under that number, the image stays as it is.
    if (CIconHandle icon = GetCIcon(iconID)) {
        try {
            CopyIcon(icon, where, alignment, transform);
        } catch (...) {
            DisposeCIcon(icon);
            throw;
        }
        DisposeCIcon(icon);
        return;
    }
    CGWLocker locker(this, true);
    if (PlotIconID(where, IconAlignmentType(alignment), IconTransformType(transform), iconID) == noErr)
        return;
    if (Handle plain = GetIcon(iconID)) {
        PlotIcon(where, plain);
        ReleaseResource(plain);
    }
}

// ---- Pictures ---------------------------------------------------------------------------------------------

void CGWorld::MakeGWorldFromPicture(PicHandle picture)
{
    FailIfNull(picture);
    Handle pictureHandle = reinterpret_cast<Handle>(picture);
    // The allocations below could purge a picture that came from a resource. Its state is put back
    // on both ways out.
    HandleState state = HGetState(pictureHandle);
    HNoPurge(pictureHandle);
    CTabHandle found = nullptr;
    try {
        CRect frame;
        short depth;
        GetPicParams(picture, &frame, &depth, &found);
        FailIfOSErr(QDError());
        // A plain image shows deep data as its 8-bit display.
        if (depth & 0x80)
            depth = found ? 8 : 8 | kGreyRequest;
        MakeMacGWorld(&frame, depth, found, 0);
        FailIfOSErr(MemError());
        // White first, because a picture need not paint its whole frame.
        Clear();
        CopyPicture(picture, nullptr);
    } catch (...) {
        // The table found in the picture is this method's to dispose of, also when making the
        // image failed.
        if (found)
            DisposeCTable(found);
        HSetState(pictureHandle, state);
        throw;
    }
    if (found)
        DisposeCTable(found);
    HSetState(pictureHandle, state);
}

void CGWorld::CopyPicture(PicHandle picture, const Rect* where)
{
    FailIfNull(picture);
    Rect target;
    if (where)
        target = *where;
    else
        GetPortBounds(fGWorld, &target);
    // Types below 9 are drawn by QuickDraw straight into the port. The others are first read into
    // a deep grey image and copied from there.
    short type = GetPicParams(picture);
    if (type < 9) {
        CGWLocker locker(this, true);
        DrawPicture(picture, &target);
    } else {
        CopyDeepPicture(picture, &target);
    }
    // Needed when the caller holds a lock of its own, as the inner unlock then does not mark the
    // image.
    SetStatus(dirtyNotCached);
}

void CGWorld::CopyDeepPicture(PicHandle picture, const Rect* target)
{
    CDeepGrayGWorld deep(picture);
    Rect whole;
    deep.GetSize(&whole);
    CopyIn(&deep, &whole, target, 0, nullptr);
}

// Records the image as a picture that the caller must dispose of. Without fit the frame equals the
// bounds; with it the longer side takes the full length of fit and the other follows in
// proportion.
PicHandle CGWorld::MakePicture(const Rect* fit) const
{
    CRect bounds;
    GetSize(&bounds);
    CRect frame = bounds;
    if (fit) {
        short width = bounds.Width();
        short height = bounds.Height();
        short fitWidth = short(fit->right - fit->left);
        short fitHeight = short(fit->bottom - fit->top);
        // For an image of 400 x 200 and a fit of 100 x 100, the ratio 0.5 gives a height of 50,
        // and (100 - 50) / 2 = 25 places the frame in the middle.
        if (width >= height) {
            short frameHeight = FixRound(FixMul(FixRatio(height, width), WholeToFixed(fitWidth)));
            frame.Set(fit->left, short(fit->top + (fitHeight - frameHeight) / 2), short(fit->left + fitWidth),
                short(fit->top + (fitHeight - frameHeight) / 2 + frameHeight));
        } else {
            short frameWidth = FixRound(FixMul(FixRatio(width, height), WholeToFixed(fitHeight)));
            frame.Set(short(fit->left + (fitWidth - frameWidth) / 2), fit->top,
                short(fit->left + (fitWidth - frameWidth) / 2 + frameWidth), short(fit->top + fitHeight));
        }
    }
    if (long(frame.right) - frame.left > GetMaximumImageDimension())
        Failure(kErrPictureTooWide, 0);

    PicHandle picture;
    {
        // OpenPicture records what is drawn in the current port, so the image's port must be
        // current. While the picture is open, drawing is recorded and not shown, which lets the
        // image be copied onto itself without changing its pixels.
        CGWLocker locker(this, true);
        picture = OpenPicture(&frame);
        FailIfNull(picture);
        try {
            EraseRect(&frame);
            const_cast<CGWorld*>(this)->CopyIn(this, &bounds, &frame, fit ? kDitherCopyBit : 0, nullptr);
        } catch (...) {
            // The recording has to be closed before its picture can be disposed of.
            ClosePicture();
            KillPicture(picture);
            throw;
        }
        ClosePicture();
    }
    // Recording reports no error of its own; a picture that could not be completed shows by its
    // empty frame.
    Rect pictureBounds;
    QDGetPictureBounds(picture, &pictureBounds);
    if (EmptyRect(&pictureBounds)) {
        KillPicture(picture);
        Failure(kErrPictureEmpty, 0);
    }
    // A picture starts with 10 bytes for its size and frame; no more than that means nothing was
    // recorded.
    if (GetHandleSize(reinterpret_cast<Handle>(picture)) <= 10) {
        KillPicture(picture);
        Failure(kErrPictureTooSmall, 0);
    }
    return picture;
}

// ---- Rotation and flipping --------------------------------------------------------------------------------

// The pixels are turned straight into a new image of the turned size, which then takes this one's place.
void CGWorld::Rotate90(short anticlockwise)
{
    CRect b;
    GetSize(&b);
    // Width and height change places: 300 x 200 becomes 200 x 300. The turned image starts at (0,
    // 0) whatever the old origin was.
    CRect turnedBounds(0, 0, b.Height(), b.Width());
    QX_ASSERT(!IsLocked());
    CTableOwner colours(DuplicateTable(GetColours()));
    CGWorld turned(&turnedBounds, GetDepth(), colours.Get(), 0);
    {
        // Both locks end with this block, because SwapWorldWith refuses locked images.
        CGWLocker sourceLock(this, false);
        CGWLocker turnedLock(turned, false);
        TurnPixelsInto(turned, b, anticlockwise);
    }
    SwapWorldWith(turned);
    status = cleanNotCached;
    InitCacheGWCommon();
    SetStatus(dirtyNotCached);
}

void CGWorld::TurnPixelsInto(CGWorld& turned, Rect b, short anticlockwise) const
{
    // The caller holds the locks on both images, and turned must have this one's depth and its
    // sides exchanged. A depth without a case copies nothing.
    FailIfNull(GetPixMap(false));
    char* source = GetBaseAddress();
    char* destination = turned.GetBaseAddress();
    long sourceRowBytes = GetRowBytes();
    long destinationRowBytes = turned.GetRowBytes();
    CRect turnedBounds(0, 0, short(b.bottom - b.top), short(b.right - b.left));
    switch (GetDepth()) {
    case 1:
        std::memset(destination, 0, size_t(destinationRowBytes * turnedBounds.Height()));
        Transform1BitPixels(source, destination, &b, anticlockwise != 0, sourceRowBytes, destinationRowBytes);
        break;
    case 2:
        Transform2BitPixels(source, destination, &b, anticlockwise != 0, sourceRowBytes, destinationRowBytes);
        break;
    case 4:
        Transform4BitPixels(source, destination, &b, anticlockwise != 0, sourceRowBytes, destinationRowBytes);
        break;
    case 8:
        Transform8BitPixels(source, destination, &b, anticlockwise != 0, sourceRowBytes, destinationRowBytes);
        break;
    case 16:
        Transform16BitPixels(source, destination, &b, anticlockwise != 0, sourceRowBytes, destinationRowBytes);
        break;
    case 32:
        Transform32BitPixels(source, destination, &b, anticlockwise != 0, sourceRowBytes, destinationRowBytes);
        break;
    default:
        break;
    }
}

void CGWorld::Flip(short horizontal)
{
    CRect bounds;
    GetSize(&bounds);
    const short depth = GetDepth();
    // Pixels of whole bytes are mirrored within the image's own memory, without a second image.
    if (depth == 8 || depth == 16 || depth == 32) {
        CGWLocker locker(this, false);
        char* base = GetBaseAddress();
        const long rowBytes = GetRowBytes();
        const long width = bounds.Width(), height = bounds.Height();
        MirrorPixels(base, rowBytes, width, height, depth / 8, horizontal != 0);
        SetStatus(dirtyNotCached);
        return;
    }
    // Pixels smaller than a byte: one column or row at a time through CopyBits.
    CGWorld copy(this);
    // Reading from a copy is essential: from the middle on, the loop would otherwise fetch lines
    // it had already overwritten. Both locks are held over the whole loop, as the two bitmaps are
    // fetched only once.
    CGWLocker copyLock(copy, false);
    CGWLocker locker(this, true);
    const BitMap* from = copy.GetPortBits();
    const BitMap* to = GetPortBits();
    short count = horizontal ? bounds.Width() : bounds.Height();
    for (short i = 0; i < count; i++) {
        CRect source = bounds;
        CRect destination = bounds;
        if (horizontal) {
            source.left = short(bounds.left + i);
            source.right = short(source.left + 1);
            // The lines run in opposite directions: with columns 0 to 9, column 0 goes to 10 - 1 -
            // 0 = 9 and column 9 to 0.
            destination.left = short(bounds.right - 1 - i);
            destination.right = short(destination.left + 1);
        } else {
            source.top = short(bounds.top + i);
            source.bottom = short(source.top + 1);
            destination.top = short(bounds.bottom - 1 - i);
            destination.bottom = short(destination.top + 1);
        }
        CopyBits(from, to, &source, &destination, srcCopy, nullptr);
    }
    SetStatus(dirtyNotCached);
}
