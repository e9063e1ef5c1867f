#pragma once

// One outline face at one pixel size, with the advances and pixels of the Mac Roman characters, each
// worked out once and kept. Outlines are hinted lightly (only up and down, so letters keep their
// places along the line) and drawn either smooth (grey coverage) or plain (every pixel in or out).
// Advances are the face's unhinted ones rounded to whole pixels, the same for both, so that text
// measures alike on every port. Without a face (the font files are missing) every character is an
// empty box.

#include "toolbox/base/MacTypes.h"

#include <array>
#include <memory>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace toolbox {

// The pixels of one character with the pen at (0, 0): left and top place its first column and row
// (top counts rows above the baseline); coverage holds width x height values, 0 (none) to 255 (all).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<UInt8> coverage;

    UInt8 At(int x, int y) const { return coverage[size_t(y * width + x)]; }
};

class GlyphStrike {
public:
    // slant leans the upright face (for a missing oblique face), embolden thickens its strokes (for a
    // missing bold face). Without file, or when FreeType refuses it, the strike draws boxes.
    GlyphStrike(FT_LibraryRec_* library, std::shared_ptr<const std::vector<UInt8>> file, int pixelSize, bool slant,
        bool embolden);
    ~GlyphStrike();
    GlyphStrike(const GlyphStrike&) = delete;
    GlyphStrike& operator=(const GlyphStrike&) = delete;

    bool HasFace() const { return mFace != nullptr; }
    int Ascent() const { return mAscent; }
    int Descent() const { return mDescent; }
    int Leading() const { return mLeading; }
    int MaxAdvance();
    int Advance(UInt8 character);
    const GlyphImage& Glyph(UInt8 character, bool smooth);

private:
    unsigned GlyphIndex(UInt8 character) const;
    GlyphImage Render(UInt8 character, bool smooth) const;
    GlyphImage Box(UInt8 character);

    std::shared_ptr<const std::vector<UInt8>> mFile;
    FT_FaceRec_* mFace = nullptr;
    int mPixelSize = 0;
    bool mSlant = false;
    int mBoldExtra = 0;
    int mAscent = 0;
    int mDescent = 0;
    int mLeading = 0;
    int mMaxAdvance = -1;
    std::array<int, 256> mAdvances;
    std::array<std::unique_ptr<GlyphImage>, 256> mSmooth;
    std::array<std::unique_ptr<GlyphImage>, 256> mPlain;
};

} // namespace toolbox
