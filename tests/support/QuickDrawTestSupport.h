/*
 * Gives QuickDraw tests a scoped off-screen world and lets them set and inspect single pixels
 * without going through drawing calls. Construction saves the current port and device, then makes
 * the new world current and locks its pixels; destruction undoes this. Pixel, SetPixel and Fill
 * take coordinates in the world's own bounds and do no range check.
 */
#pragma once

// Off-screen worlds for QuickDraw tests, with raw access to their pixels.

#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

namespace qdtest {

inline Rect MakeRect(int left, int top, int right, int bottom)
{
    // Rect stores top before left, so the arguments change places here; each is narrowed to 16
    // bits.
    return Rect { SInt16(top), SInt16(left), SInt16(bottom), SInt16(right) };
}

// A world of the given depth (and colour table), current while it lives; the previous port comes back
// afterwards. Pixels are read and written raw: indices, 16-bit x-5-5-5 or 32-bit x-8-8-8 words.
class World {
public:
    explicit World(int depth, Rect bounds = MakeRect(0, 0, 4, 1), CTabHandle table = nullptr, GWorldFlags flags = 0)
    {
        // Saved before SetGWorld below replaces them. Worlds that overlap in life must end in
        // reverse order, or a stale port is restored.
        GetGWorld(&mSavedPort, &mSavedDevice);
        EXPECT_EQ(NewGWorld(&mWorld, short(depth), &bounds, table, nullptr, flags), noErr);
        if (mWorld) {
            SetGWorld(mWorld, nullptr);
            LockPixels(GetGWorldPixMap(mWorld));
        }
    }
    ~World()
    {
        // Restored first, so that the world being disposed is no longer the current port.
        SetGWorld(mSavedPort, mSavedDevice);
        DisposeGWorld(mWorld);
    }
    // A copy would dispose the same world a second time.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GWorldPtr Get() const { return mWorld; }
    const BitMap* Bits() const { return GetPortBitMapForCopyBits(mWorld); }
    PixMapHandle Map() const { return GetGWorldPixMap(mWorld); }
    Rect Bounds() const { return (**Map()).bounds; }
    void MakeCurrent() const { SetGWorld(mWorld, nullptr); }

    UInt32 Pixel(int h, int v) const
    {
        const PixMap& map = **Map();
        auto row = reinterpret_cast<const UInt8*>(GetPixBaseAddr(Map())) + (v - map.bounds.top) * GetPixRowBytes(Map());
        int x = h - map.bounds.left;
        switch (map.pixelSize) {
        case 32:
            return reinterpret_cast<const UInt32*>(row)[x];
        case 16:
            return reinterpret_cast<const UInt16*>(row)[x];
        default: {
            int depth = map.pixelSize;
            int bit = x * depth;
            // The leftmost pixel sits in the high bits: at depth 4, x = 5 gives bit 20, so byte 2
            // shifted by 0, its low nibble.
            return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        }
        }
    }

    void SetPixel(int h, int v, UInt32 value) const
    {
        const PixMap& map = **Map();
        auto row = reinterpret_cast<UInt8*>(GetPixBaseAddr(Map())) + (v - map.bounds.top) * GetPixRowBytes(Map());
        int x = h - map.bounds.left;
        switch (map.pixelSize) {
        case 32:
            reinterpret_cast<UInt32*>(row)[x] = value;
            break;
        case 16:
            reinterpret_cast<UInt16*>(row)[x] = UInt16(value);
            break;
        default: {
            int depth = map.pixelSize;
            int bit = x * depth;
            int shift = 8 - depth - bit % 8;
            UInt8 mask = UInt8(((1u << depth) - 1) << shift);
            // Keeps the neighbours sharing the byte; value bits beyond the depth are dropped.
            row[bit / 8] = UInt8((row[bit / 8] & ~mask) | ((value << shift) & mask));
        }
        }
    }

    void Fill(UInt32 value) const
    {
        Rect b = Bounds();
        for (int v = b.top; v < b.bottom; ++v) {
            for (int h = b.left; h < b.right; ++h)
                SetPixel(h, v, value);
        }
    }

private:
    GWorldPtr mWorld = nullptr;
    CGrafPtr mSavedPort = nullptr;
    GDHandle mSavedDevice = nullptr;
};

} // namespace qdtest
