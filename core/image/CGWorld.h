#pragma once

// The image buffer of the whole system: one block of pixel memory with a QuickDraw off-screen world built
// over it, so that the same pixels can be drawn with QuickDraw and addressed row by row. Depths 1, 2, 4, 8,
// 16 and 32 bits; the deep grey image derives from it.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Cache state of an image's pixels; the owner of a pixel cache drives it.
enum CacheStatus : SInt32 { cleanNotCached = 0, dirtyNotCached = 1, cachedInMemory = 2, cachedPurged = 3 };

enum {
    kErrLockPixels = 344,
    kErrPictureEmpty = 348,
    kErrPictureTooSmall = 349,
    kErrNoScanProc = 350,
    kErrDepthUnsupported = 352,
    kErrLockCount = 354,
    kErrReloadDirty = 356,
    kErrPixelTypeUnsupported = 1041,
    kErrPixelOutOfBounds = 1042,
    kErrPictureTooWide = 2702
};

// Transfer-mode bit that asks CopyBits to dither.
enum { kDitherCopyBit = 64 };

typedef short (*ScanPixelProc)(void* pixel, long refCon);

class CGWorld : public CCollaborator {
public:
    // An empty object without a graphics world, for derived classes and temporaries.
    CGWorld();
    CGWorld(const Rect* bounds, short depth, CTabHandle colours, unsigned char flag);
    explicit CGWorld(short pictureID);
    explicit CGWorld(PicHandle picture);
    explicit CGWorld(const CGWorld* source);
    CGWorld(const CGWorld* source, const Rect* area);
    CGWorld(const CGWorld&) = delete;
    CGWorld& operator=(const CGWorld&) = delete;
    ~CGWorld() override;

    using CCollaborator::Copy;

    virtual CGWorld* Clone(const Rect* area) const;
    virtual void Lock() const;
    virtual void Unlock() const;
    virtual void SetPurgeable(unsigned char purgeable);
    virtual GWorldFlags GetState() const;
    virtual Boolean InMemory() const;
    virtual PixMapHandle GetPixMap(unsigned char lockFirst) const;
    virtual void ReallocPixMap();
    virtual void SetColours(short id, unsigned char remap);
    virtual void SetColours(CTabHandle colours, unsigned char remap);
    virtual void SetDepth(short depth, CTabHandle colours, unsigned char dither);
    virtual void SetSize(const Rect* bounds, unsigned char scale);
    virtual short GetDepth() const;
    virtual CTabHandle GetColours() const;
    virtual CTabHandle GetRemappedColoursCopy() const;
    virtual void GetSize(Rect* bounds) const;
    virtual long GetImageMemSize() const;
    virtual long GetColourInfo() const;
    virtual short GetQuorvexType() const;

    // Pixel values at (x, y) in the image's own coordinates.
    virtual unsigned short GetIndexValueOfPixel(unsigned long x, unsigned long y) const;
    virtual unsigned short GetIntensityValueOfPixel(unsigned long x, unsigned long y) const;
    virtual RGBColor GetColourValueOfPixel(unsigned long x, unsigned long y) const;
    virtual unsigned short GetRedValueOfPixel(unsigned long x, unsigned long y) const;
    virtual unsigned short GetGreenValueOfPixel(unsigned long x, unsigned long y) const;
    virtual unsigned short GetBlueValueOfPixel(unsigned long x, unsigned long y) const;
    virtual void SetIndexValueOfPixel(unsigned long x, unsigned long y, unsigned short value);
    virtual void SetIntensityValueOfPixel(unsigned long x, unsigned long y, unsigned short value);
    virtual void SetColourValueOfPixel(unsigned long x, unsigned long y, const RGBColor& colour);
    virtual void SetRedValueOfPixel(unsigned long x, unsigned long y, unsigned char value);
    virtual void SetGreenValueOfPixel(unsigned long x, unsigned long y, unsigned char value);
    virtual void SetBlueValueOfPixel(unsigned long x, unsigned long y, unsigned char value);

    // Copies through CopyBits; rectangles of different sizes scale. The dither bit of the mode is cleared.
    virtual void CopyIn(const BitMap* source, const Rect* from, const Rect* to, short mode, RgnHandle mask);
    virtual void CopyOut(const BitMap* destination, const Rect* from, const Rect* to, short mode, RgnHandle mask) const;
    virtual void CopyFromCurrent(const Rect* from, const Rect* to, short mode, RgnHandle mask);
    virtual void CopyToCurrent(const Rect* from, const Rect* to, short mode, RgnHandle mask) const;
    virtual void CopyIn(const CGWorld* source, const Rect* from, const Rect* to, short mode, RgnHandle mask);
    virtual void CopyOut(CGWorld* destination, const Rect* from, const Rect* to, short mode, RgnHandle mask) const;
    virtual void CopyIn(GrafPtr port, const Rect* from, const Rect* to, short mode, RgnHandle mask);
    virtual void CopyOut(GrafPtr port, const Rect* from, const Rect* to, short mode, RgnHandle mask) const;
    virtual void CopyOutThroughMask(const BitMap* destination, CGWorld* mask, const Rect* from, const Rect* maskRect,
        const Rect* to, short mode) const;
    virtual void Copy(const CGWorld* source, short mode);
    virtual void Clear();

    // Pictures (the caller owns the picture made).
    virtual PicHandle MakePicture(const Rect* fit) const;
    virtual void CopyPicture(PicHandle picture, const Rect* where);

    virtual void SetPortToGW(GWorldPtr* savedPort, GDHandle* savedDevice) const;
    virtual void SetPortColours(const RGBColor* fore, const RGBColor* back);
    virtual void GetPortColours(RGBColor* fore, RGBColor* back) const;
    virtual void ResetPortColours();
    virtual void CopyIcon(CIconHandle icon, const Rect* where, short alignment, short transform);
    virtual void CopyIcon(short iconID, const Rect* where, short alignment, short transform);
    virtual void Invert(RgnHandle region, unsigned char inPlace);
    virtual void Flip(short horizontal);
    virtual void Rotate90(short anticlockwise);
    virtual void SetOperandColour(const RGBColor* colour);
    virtual void GetBitsRgn(RgnHandle region) const;
    virtual void ScanPixels(ScanPixelProc fn, RgnHandle region, long refCon) const;
    virtual void SetBoundsOrigin(short h, short v);
    virtual Ptr GetBaseAddress() const;
    virtual long GetRowBytes() const;
    virtual void SetState(short state);
    virtual long CalcRowBytes(const Rect* bounds, short depth) const;
    virtual GWorldPtr GetGWorldPort();
    virtual GWorldPtr GetGWorldPort() const;
    virtual void SetStatus(CacheStatus newStatus);
    virtual CacheStatus GetStatus() const;
    virtual void Dump(const char* title) const;
    virtual void MakeMacGWorld(const Rect* bounds, short depth, CTabHandle colours, unsigned char flag);
    virtual void MakeGWorldFromPicture(PicHandle picture);
    virtual void DisposeMacGWorld();
    virtual void InitCacheGWCommon();
    virtual void ThrowOut();
    virtual void Reload();
    virtual void CacheData();
    virtual Handle GetPixels();
    virtual void SetCacheIndex(long index);

    // The port's bit map as CopyBits takes it; the image must be locked.
    const BitMap* GetPortBits() const;
    void InstallGrafProcs(CQDProcs* procs) const;
    void RemoveGrafProcs() const;
    void InstallSearchProc(ColorSearchUPP proc);
    void RemoveSearchProc(ColorSearchUPP proc);
    Boolean IsLocked() const { return fLockCount > 0; }
    short GetLockCount() const { return fLockCount; }
    long GetCacheIndex() const { return fCacheIndex; }
    UInt32 GetLastUseTicks() const { return fLastUseTicks; }

    static short GetMaximumImageDimension() { return 4080; }
    // The image whose port last made this device current (search procedures find their image here; the
    // device's own reference value is too narrow for an address).
    static const CGWorld* ImageOfDevice(GDHandle device);

    // Makes fGWorld over memory the caller owns; fImageBuf is not touched.
    void MakeGWorldFromPtr(
        unsigned long depth, const Rect* bounds, CTabHandle colours, unsigned long flags, char* pixels, long rowBytes);
    // Rewrites the pixel map description for the depth, row bytes, bounds and colour table.
    void BuildPixMap(const Rect* bounds, short depth, short rowBytes, CTabHandle colours);

protected:
    // Gives a caller's colour table with seed 0 and flags 0 a fresh seed and the flags 0x8000.
    static void FixColourTableSeed(CTabHandle colours);
    // Loads system table 32 + depth for a grey request (0x80 set, no table, depth 8 or less); null otherwise.
    static CTabHandle LoadGreyRequestTable(short depth, CTabHandle colours);
    // Takes over the other image's graphics world and pixels, giving it this one's; used to replace the
    // image only once its new form has been built.
    void SwapWorldWith(CGWorld& other);
    // Writes this image's pixels (of bounds b), turned a quarter, into turned, of the same depth and the turned
    // size; both locked.
    void TurnPixelsInto(CGWorld& turned, Rect b, short anticlockwise) const;

    GWorldPtr fGWorld;
    UInt32 fPixelsState;
    mutable SInt16 fLockCount;
    CacheStatus status;
    mutable UInt32 fLastUseTicks;
    SInt32 fCacheIndex;
    Handle fImageBuf;
    SInt32 fDepth;
    SInt32 fImageSize;

private:
    void MakeCopyOf(const CGWorld* source, const Rect* area);
    // Draws a picture of deep grey data through a temporary deep grey image.
    void CopyDeepPicture(PicHandle picture, const Rect* target);
};
