/*
 * Draws one icon into the current port in up to three passes: a copy through the mask, a blend
 * towards black if the icon is selected, and a blend towards white for certain other transforms.
 * Placed decides where the icon goes, and each pass uses that same rectangle. The port's colours
 * are replaced for the whole of Plot, because both the copy and the blends depend on them.
 */
#include "toolbox/quickdraw/IconPlotter.h"

#include "toolbox/quickdraw/PixelCopier.h"

#include <algorithm>
#include <vector>

namespace toolbox {

namespace {

constexpr int kVerticalBits = 0x03;
constexpr int kHorizontalBits = 0x0C;
constexpr int kTransformKindBits = 0x0F;
// Used as the blend weight, so source and destination count about equally.
constexpr UInt16 kHalf = 0x8000;

// Icons keep their own colours: black on white while they are drawn, and an op colour for shading.
class IconColors {
public:
    explicit IconColors(GrafPtr port)
        : mPort(port)
        , mFore(port->rgbFgColor)
        , mBack(port->rgbBkColor)
        , mOp(port->rgbOpColor)
    {
        mPort->rgbFgColor = { 0, 0, 0 };
        mPort->rgbBkColor = { 0xFFFF, 0xFFFF, 0xFFFF };
        mPort->rgbOpColor = { kHalf, kHalf, kHalf };
        UpdatePortPixelColors(mPort);
    }
    ~IconColors()
    {
        mPort->rgbFgColor = mFore;
        mPort->rgbBkColor = mBack;
        mPort->rgbOpColor = mOp;
        UpdatePortPixelColors(mPort);
    }
    IconColors(const IconColors&) = delete;
    IconColors& operator=(const IconColors&) = delete;

private:
    GrafPtr mPort;
    RGBColor mFore;
    RGBColor mBack;
    RGBColor mOp;
};

// Where a length goes along one side of [low, high): at its start or end as the alignment's part for
// that side says, centred otherwise.
int Along(int low, int high, int length, int part, int start, int end)
{
    if (part == start)
        return low;
    if (part == end)
        return high - length;
    // A length of 4 in [0, 10) starts at 0 + (10 - 4) / 2 = 3.
    return low + (high - low - length) / 2;
}

} // namespace

IconPlotter::IconPlotter(IconAlignmentType align, IconTransformType transform)
    : mAlign(align)
    , mTransform(transform)
{
}

// Without alignment the icon fills the whole target, scaled if need be. With one it keeps its
// size, shrinks in proportion when it doesn't fit, and is never enlarged.
Rect IconPlotter::Placed(const Rect& target, int width, int height) const
{
    if (mAlign == kAlignNone || width <= 0 || height <= 0)
        return target;
    int roomH = target.right - target.left;
    int roomV = target.bottom - target.top;
    if (width > roomH || height > roomV) {
        // Shrink in proportion to fit.
        long scaledH = long(width) * roomV / height;
        // Full height is tried first. A 32 x 32 icon in a room 20 wide and 16 high becomes 16 x
        // 16; in one 16 wide and 40 high the scaled width 40 is too much, so the width sets the
        // size, again 16 x 16.
        if (scaledH <= roomH) {
            width = int(scaledH);
            height = roomV;
        } else {
            // The height has to be worked out before width is overwritten, as it needs the
            // original proportion.
            height = int(long(height) * roomH / width);
            width = roomH;
        }
    }
    int left = Along(target.left, target.right, width, mAlign & kHorizontalBits, kAlignLeft, kAlignRight);
    int top = Along(target.top, target.bottom, height, mAlign & kVerticalBits, kAlignTop, kAlignBottom);
    return { SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width) };
}

OSErr IconPlotter::Plot(const Rect& target, const BitMap* image, const BitMap* mask) const
{
    if (!image)
        return paramErr;
    GrafPtr port = CurrentPort();
    const Rect& bounds = image->bounds;
    Rect where = Placed(target, bounds.right - bounds.left, bounds.bottom - bounds.top);
    // Must stay alive until the Shade calls are done, since they blend with its op colour.
    IconColors colors(port);
    CopyRequest request;
    request.src = image;
    request.mask = mask;
    request.dst = GetPortBitMapForCopyBits(port);
    request.srcRect = bounds;
    // A null mask goes with an empty mask rectangle, and the whole image is drawn.
    request.maskRect = mask ? mask->bounds : Rect {};
    request.dstRect = where;
    request.mode = srcCopy;
    request.colorPort = port;
    request.clipPort = port;
    OSErr err = PixelCopier::Copy(request);
    // The shading works on pixels already in the port, so the copy comes first. An icon both
    // selected and, say, disabled is darkened and then lightened: white goes to about half grey,
    // then to about three quarters.
    if (err == noErr && (mTransform & kTransformSelected))
        err = Shade(port, where, mask, true);
    int kind = mTransform & kTransformKindBits;
    if (err == noErr && kind >= kTransformDisabled && kind <= kTransformOpen)
        err = Shade(port, where, mask, false);
    return err;
}

// Blends the icon's pixels halfway to black or white.
OSErr IconPlotter::Shade(GrafPtr port, const Rect& where, const BitMap* mask, bool toBlack) const
{
    Rect bounds = { 0, 0, SInt16(where.bottom - where.top), SInt16(where.right - where.left) };
    // Rows are rounded up to whole 16-bit words: 20 pixels take (20 + 15) / 16 * 2 = 4 bytes.
    SInt16 rowBytes = SInt16((bounds.right + 15) / 16 * 2);
    // Set bits draw in the foreground colour and clear bits in the background, which IconColors
    // has made black and white. The vector must live until Copy returns, because shade only points
    // into it.
    std::vector<UInt8> bits(size_t(rowBytes) * size_t(std::max(0, int(bounds.bottom))), toBlack ? 0xFF : 0x00);
    BitMap shade = { reinterpret_cast<Ptr>(bits.data()), rowBytes, bounds };
    CopyRequest request;
    request.src = &shade;
    request.mask = mask;
    request.dst = GetPortBitMapForCopyBits(port);
    request.srcRect = bounds;
    request.maskRect = mask ? mask->bounds : Rect {};
    // The mask is mapped onto the same rectangle as in the first pass, so the shading covers just
    // the pixels the icon drew.
    request.dstRect = where;
    request.mode = blend;
    request.colorPort = port;
    request.clipPort = port;
    return PixelCopier::Copy(request);
}

} // namespace toolbox
