#pragma once

// A grey image of 9 to 16 significant bits: 16-bit deep values behind an ordinary 8-bit image (the display)
// that shows them through the deep look-up table (the LUT: one display index per deep value). QuickDraw draws,
// copies and prints the display; measuring and processing use the deep values. The LUT sets brightness and
// contrast without touching the data. Drawing into the display reaches the deep values through
// GWorldToDeepBuffer. Deep images travel inside pictures as picture comments (DeepPictureComments.h).

#include "image/CDeepLUT.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <functional>
#include <span>

enum : OSErr { kErrDeepPictureIncomplete = 366 };

class CDeepGrayGWorld;

// The deep image whose port is current with its bottlenecks installed: the target of the comment reader.
extern CDeepGrayGWorld* gCurDeepGWorld;
// The running maximum of FindBiggestPixelValue.
extern unsigned short gBiggestPix;

// Always 1, whatever it is given.
short GetBestBitDepth(unsigned short depth);

class CDeepGrayGWorld : public CGWorld {
public:
    // bits: 0 (unset, no LUT) or 9-14 or 16; anything else fails with -50. No colours: the 8-bit grey table.
    CDeepGrayGWorld(const Rect* bounds, short bits, CTabHandle colours, unsigned char flag);
    explicit CDeepGrayGWorld(short pictureID);
    explicit CDeepGrayGWorld(PicHandle picture);
    // A copy of a deep source (values, LUT); a source that is not deep fails with -50.
    explicit CDeepGrayGWorld(const CGWorld* source);
    // The area of a deep source moved to (0, 0), or the whole source when area is null.
    CDeepGrayGWorld(const CGWorld* source, const Rect* area);
    ~CDeepGrayGWorld() override;

    using CGWorld::CopyIn;
    using CGWorld::SetColours;

    CGWorld* Clone(const Rect* area) const override;
    void Lock() const override;
    void Unlock() const override;
    void SetPurgeable(unsigned char purgeable) override;
    Boolean InMemory() const override;
    void ReallocPixMap() override;
    void SetColours(CTabHandle colours, unsigned char remap) override;
    // depth 9-14 or 16 re-scales the values to it; anything else fails with -50.
    void SetDepth(short depth, CTabHandle colours, unsigned char dither) override;
    void SetSize(const Rect* bounds, unsigned char scale) override;
    CTabHandle GetRemappedColoursCopy() const override;
    long GetImageMemSize() const override;
    long GetColourInfo() const override;
    short GetQuorvexType() const override;

    // Index and intensity are the deep value; colours are those of the display, and cannot be written (1041).
    unsigned short GetIndexValueOfPixel(unsigned long x, unsigned long y) const override;
    unsigned short GetIntensityValueOfPixel(unsigned long x, unsigned long y) const override;
    RGBColor GetColourValueOfPixel(unsigned long x, unsigned long y) const override;
    void SetIndexValueOfPixel(unsigned long x, unsigned long y, unsigned short value) override;
    void SetIntensityValueOfPixel(unsigned long x, unsigned long y, unsigned short value) override;
    void SetColourValueOfPixel(unsigned long x, unsigned long y, const RGBColor& colour) override;
    void SetRedValueOfPixel(unsigned long x, unsigned long y, unsigned char value) override;
    void SetGreenValueOfPixel(unsigned long x, unsigned long y, unsigned char value) override;
    void SetBlueValueOfPixel(unsigned long x, unsigned long y, unsigned char value) override;

    // A deep source copies deep values (CopyInDeep); any other source draws into the display, which is then
    // carried back into the deep values.
    void CopyIn(const CGWorld* source, const Rect* from, const Rect* to, short mode, RgnHandle mask) override;
    void Clear() override;
    // The whole image (fit null or equal to the bounds) as a deep picture; otherwise a picture of the display.
    PicHandle MakePicture(const Rect* fit) const override;
    void CopyPicture(PicHandle picture, const Rect* where) override;
    void SetPortToGW(GWorldPtr* savedPort, GDHandle* savedDevice) const override;
    // Complements the deep values within the bits depth, inside the region (everywhere when it is null).
    void Invert(RgnHandle region, unsigned char inPlace) override;
    void Flip(short horizontal) override;
    // Turns the deep values with the display; the LUT and colour table stay.
    void Rotate90(short anticlockwise) override;
    void ScanPixels(ScanPixelProc fn, RgnHandle region, long refCon) const override;
    void MakeMacGWorld(const Rect* bounds, short bits, CTabHandle colours, unsigned char flag) override;
    void MakeGWorldFromPicture(PicHandle picture) override;
    void DisposeMacGWorld() override;
    void ThrowOut() override;
    void Reload() override;
    Handle GetPixels() override;
    virtual Handle GetPixels() const;

    virtual void SetBitsDepth(short bits, unsigned char shiftValues);
    // The window [0, 2^(n + 8) - 1]; n from 0 to 8, else -50.
    virtual void SetBitsRange(short n);
    // The raw value at that column and row of the deep values; the caller keeps within the image.
    virtual unsigned short GetXYPix(unsigned short column, unsigned short row) const;
    virtual void DeepBufferToGWorld();
    // DeepBufferToGWorld for area only (within the bounds): a whole-image operation can show each band of rows
    // as it finishes it, while the band's values are still in the processor's cache.
    void RefreshDisplay(const Rect& area);
    // change(row, values, width) rewrites each row of deep values (rows counted from the top), and the row is
    // shown right after, while its values are still in the processor's cache. Large images are shared among
    // threads: change may touch only the row it is given and what belongs to that row alone.
    using RowChange = std::function<void(long row, UInt16* values, long width)>;
    void RewriteRows(const RowChange& change);
    // RewriteRows for an operation that shares the rows among threads of its own: made on the image's thread,
    // it keeps the image locked while it lives, and Rows may then run on any thread, each call on rows that no
    // other call touches. change may be null: the rows are only shown.
    class RowWriter {
    public:
        // The columns of area (within the bounds) are shown.
        RowWriter(CDeepGrayGWorld& image, const Rect& area);
        // Rows [top, bottom), counted from the top of the image.
        void Rows(long top, long bottom, const RowChange* change) const;

    private:
        CGWLocker locker;
        bool show = false;
        const UInt8* lut = nullptr;
        short standardBits = 0;
        UInt16 maxValue = 0;
        UInt8* display = nullptr;
        long rowBytes = 0;
        long left = 0;
        long right = 0;
        long width = 0;
        UInt16* deepValues = nullptr;
        long deepStride = 0;
    };
    virtual void GWorldToDeepBuffer();
    virtual void MakeTestRamp();
    // lo -1 means 0, hi -1 the last LUT entry; the full window installs the standard LUT.
    virtual void SetLinearLUT(long lo, long hi);
    virtual void AllocDeepLUT();
    virtual void CopyDeepLUT(const CDeepGrayGWorld* source);
    virtual unsigned short FindBiggestPixelValue() const;
    virtual void InitDeepGWCommon();
    virtual void CopyInDeep(
        const CDeepGrayGWorld* source, const Rect* from, const Rect* to, short mode, RgnHandle mask);
    virtual void WritePicComments() const;
    virtual void InstallPicBottles();
    virtual void DeinstallBottles();

    // Fills any LUT (its size gives the entries) with the linear window [lo, hi]: below lo 255, above hi 0.
    static void MakeLinearLUT(Handle lut, long lo, long hi);
    // A copy of lut (which must have GetLUTSize () bytes, else -50) becomes the LUT; no display refresh.
    void SetDeepLUT(Handle lut);
    // An index beyond the last entry, or negative, means the last entry. No display refresh.
    unsigned char GetDeepLUTValue(long index) const;
    void SetDeepLUTValue(long index, long value);

    // The comment procedure installed in the image's port: reads deep data into gCurDeepGWorld. Never raises.
    static void DeepGWPicComment(short kind, short dataSize, Handle data);

    short GetBitsDepth() const { return fBitsDepth; }
    unsigned short GetMaxValue() const { return fMaxValue; }
    long GetLUTSize() const { return fLUTSize; }
    // The LUT's entries, for reading only (other images may share them); empty when there is none.
    std::span<const UInt8> GetDeepLUT() const { return fDeepLUT ? fDeepLUT->Entries() : std::span<const UInt8>(); }
    long GetDeepBufSize() const { return fDeepBufSize; }
    long GetDeepRowBytes() const { return fDeepRowBytes; }

private:
    typedef void (CDeepGrayGWorld::*CopyHelper)(unsigned short source, unsigned short* destination);

    CopyHelper GetCopyHelperForMode(short mode) const;
    // The rows of area changed (when change is given) and shown (when the display can be refreshed).
    void ChangeAndShowRows(const Rect& area, const RowChange* change);
    void SrcXor(unsigned short source, unsigned short* destination);
    void Transparent(unsigned short source, unsigned short* destination);

    void InitFields();
    void CopyFromSource(const CGWorld* source, const Rect* area, bool sourceColours);
    void TakeOverLUT(const CGWorld* source);
    void FreeDeepData();
    UInt16* DeepValues() const { return reinterpret_cast<UInt16*>(*deepBuffer); }
    UInt16* DeepValueAt(unsigned long x, unsigned long y) const;
    void CheckPixel(unsigned long x, unsigned long y) const;
    // The deep values and a LUT that covers every value the bits depth allows, outside MakeMacGWorld.
    bool CanRefresh() const;
    // Shows the value 0 everywhere, as a new image's values are.
    void ShowBlankValues();
    RGBColor DisplayColourOf(unsigned short value) const;
    // The LUT entries; -108 when there is no LUT.
    const UInt8* LUTEntries() const;
    // Installs the full-window LUT of this depth, shared by every image of the depth.
    void UseStandardLUT();
    void CopyRowsDeep(const CDeepGrayGWorld* source, const Rect& from, const Rect& to);
    void CopyScaledDeep(const CDeepGrayGWorld* source, const Rect& from, const Rect& to, short mode, RgnHandle mask);
    CDeepGrayGWorld* MakeSibling(const Rect* bounds, CTabHandle colours) const;
    void SwapDeepWith(CDeepGrayGWorld& other);
    void RestoreDepthAfterPicture(short bits);

    Handle deepBuffer;
    SInt32 fDeepBufSize;
    // Shared with the images whose LUTs are equal; made this image's own before it is changed.
    CDeepLUT::Ref fDeepLUT;
    SInt32 fLUTSize;
    SInt32 fDeepRowBytes;
    SInt16 fBitsDepth;
    CQDProcs fDeepProcs;
    UInt16 fMaxValue;
    SInt32 fBuildDepth;
    UInt16 fTransparentKey;
};
