#pragma once

// Turns the pixel values of one map into those of another: through the two colour tables (indices pass
// unchanged between tables of the same colours), between direct depths by cutting or widening the
// components, into an indexed map through the nearest colour. Before the mapping a source can be
// inverted and colourised: black becomes the fore colour, white the back colour and every other colour
// the mixture between them (what the boolean transfer modes do when the colours are not black on white).
// The device's colour search procedures, when it has any, choose the value of every colour first.

#include "toolbox/quickdraw/ColorMatcher.h"
#include "toolbox/quickdraw/PixelAccess.h"

#include <memory>
#include <vector>

namespace toolbox {

struct SourceColoring {
    bool invert = false;
    bool colorize = false;
    RGBColor fore {};
    RGBColor back {};
};

class PixelConverter {
public:
    PixelConverter(const PixelAccess& src, const PixelAccess& dst, const SourceColoring& coloring, GDHandle device);

    void Convert(const UInt32* in, int count, UInt32* out) const;
    // True when every source value is its own destination value.
    bool IsIdentity() const { return mIdentity; }
    // True when source and destination are direct maps of one depth and each value becomes
    // (value & mask) ^ flip: its colour bits, complemented when inverting.
    bool MasksAndFlips(UInt32& mask, UInt32& flip) const;
    // For indexed sources: the destination value of every source value, else null.
    const UInt32* Lookup() const { return mLookup.empty() ? nullptr : mLookup.data(); }
    // The destination value of a colour, as the last step of the conversion makes it.
    UInt32 ValueOf(const RGBColor& color) const;

private:
    enum class Kind { Lookup, Direct, PerPixel };

    UInt32 ConvertOne(UInt32 value) const;
    UInt32 DirectToDirect(UInt32 value) const;

    const PixelAccess& mSrc;
    const PixelAccess& mDst;
    SourceColoring mColoring;
    GDHandle mDevice;
    std::shared_ptr<const ColorMatcher> mMatcher;
    Kind mKind = Kind::PerPixel;
    bool mIdentity = false;
    std::vector<UInt32> mLookup;
    mutable UInt32 mLastIn = 0;
    mutable UInt32 mLastOut = 0;
    mutable bool mHasLast = false;
};

// Mixes fore and back colours by a colour's darkness, per component: black gives fore, white back.
RGBColor Colorize(const RGBColor& color, const RGBColor& fore, const RGBColor& back);

} // namespace toolbox
