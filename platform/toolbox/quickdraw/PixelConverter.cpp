/*
 * Converts pixel values of one map into those of another, with optional inversion and colouring.
 * The constructor picks the cheapest way that gives the right result: a table computed in advance
 * for indexed sources, bit operations between direct maps, or a full colour conversion for each
 * pixel. Convert then runs the chosen way over a span. ConvertOne is the full path, from value to
 * colour to value, and also fills the table.
 */
#include "toolbox/quickdraw/PixelConverter.h"

#include "toolbox/quickdraw/QuickDraw.h"

namespace toolbox {

namespace {

UInt16 Mix(UInt32 c, UInt32 fore, UInt32 back)
{
    // c = 0 gives fore and c = 65535 gives back. The sum is at most 65535 * 65535, which still
    // fits in 32 unsigned bits.
    return UInt16((c * back + (65535 - c) * fore) / 65535);
}

} // namespace

RGBColor Colorize(const RGBColor& color, const RGBColor& fore, const RGBColor& back)
{
    return { Mix(color.red, fore.red, back.red), Mix(color.green, fore.green, back.green),
        Mix(color.blue, fore.blue, back.blue) };
}

PixelConverter::PixelConverter(
    const PixelAccess& src, const PixelAccess& dst, const SourceColoring& coloring, GDHandle device)
    : mSrc(src)
    , mDst(dst)
    , mColoring(coloring)
    , mDevice(HasSearchProcs(device) ? device : nullptr)
{
    // Must be ready before the table is filled below, since ConvertOne ends in the matcher for
    // indexed destinations.
    if (!dst.IsDirect())
        mMatcher = ColorMatcher::ForTable(dst.Table());
    // Colouring or a device with search procs can change any colour, which rules out the shortcuts
    // on raw values.
    bool plain = !coloring.colorize && !mDevice;
    if (!src.IsDirect()) {
        mKind = Kind::Lookup;
        bool sameColors = plain && !dst.IsDirect() && SameColors(src.Table(), dst.Table());
        // One entry for each possible source value, so 256 at depth 8.
        mLookup.resize(size_t(1) << src.Depth());
        for (UInt32 i = 0; i < mLookup.size(); ++i) {
            if (sameColors)
                mLookup[i] = coloring.invert ? (~i & src.PixelMask()) : i;
            else
                mLookup[i] = ConvertOne(i);
        }
        mIdentity = sameColors && !coloring.invert;
    } else if (plain && dst.IsDirect()) {
        mKind = Kind::Direct;
        mIdentity = src.Depth() == dst.Depth() && !coloring.invert;
    }
}

bool PixelConverter::MasksAndFlips(UInt32& mask, UInt32& flip) const
{
    // Only equal depths reduce to (value & mask) ^ flip; when this answers false the arguments are
    // left unset.
    if (mKind != Kind::Direct || mSrc.Depth() != mDst.Depth())
        return false;
    mask = ComponentsMask(mSrc.Depth());
    flip = mColoring.invert ? mask : 0;
    return true;
}

UInt32 PixelConverter::ValueOf(const RGBColor& color) const
{
    long position = 0;
    // The device's search procs go first; the usual match serves only when they decline the
    // colour.
    if (mDevice && SearchColor(mDevice, color, &position))
        return UInt32(position) & mDst.PixelMask();
    if (mDst.IsDirect())
        return mDst.DirectValueOf(color);
    return mMatcher ? mMatcher->IndexOf(color) : 0;
}

UInt32 PixelConverter::ConvertOne(UInt32 value) const
{
    RGBColor color = mSrc.ColorOf(value);
    // Inversion comes before colouring, so an inverted black counts as white and takes the back
    // colour.
    if (mColoring.invert)
        color = { UInt16(~color.red), UInt16(~color.green), UInt16(~color.blue) };
    if (mColoring.colorize)
        color = Colorize(color, mColoring.fore, mColoring.back);
    return ValueOf(color);
}

UInt32 PixelConverter::DirectToDirect(UInt32 value) const
{
    const UInt32 mask = ComponentsMask(mSrc.Depth());
    // Drops the bits outside the components, so that inverting does not set them.
    value &= mask;
    if (mColoring.invert)
        value ^= mask;
    if (mSrc.Depth() == mDst.Depth())
        return value;
    return mSrc.Depth() == 16 ? Pixel16To32(value) : Pixel32To16(value);
}

void PixelConverter::Convert(const UInt32* in, int count, UInt32* out) const
{
    switch (mKind) {
    case Kind::Lookup:
        for (int i = 0; i < count; ++i)
            out[i] = mLookup[in[i]];
        break;
    case Kind::Direct: {
        UInt32 mask = 0, flip = 0;
        if (MasksAndFlips(mask, flip)) {
            for (int i = 0; i < count; ++i)
                out[i] = (in[i] & mask) ^ flip;
        } else {
            for (int i = 0; i < count; ++i)
                out[i] = DirectToDirect(in[i]);
        }
        break;
    }
    case Kind::PerPixel:
        for (int i = 0; i < count; ++i) {
            // Neighbouring pixels are often equal, so the last result is reused, even across
            // calls. These fields change in a const method, so threads must not share a converter.
            if (!mHasLast || in[i] != mLastIn) {
                mLastIn = in[i];
                mLastOut = ConvertOne(in[i]);
                mHasLast = true;
            }
            out[i] = mLastOut;
        }
        break;
    }
}

} // namespace toolbox
