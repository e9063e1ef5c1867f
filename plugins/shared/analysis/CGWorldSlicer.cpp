/*
 * Turns an image into a 1-bit image by testing its pixels against stored ranges. Mode 0 tests red,
 * green and blue; other modes test hue, saturation and intensity. SliceCopy picks a path by pixel
 * kind: 8-bit images get a table of 256 answers, 32-bit images a test that remembers its last
 * colour, and deep grey images a single low and high limit. All three paths end in WriteSlice,
 * which clips, locks the destination and sets the bits. The settings can also be saved, loaded, or
 * attached to a layer as named values.
 */
#include "shared/analysis/CGWorldSlicer.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CStream.h"
#include "foundation/ColourConversions.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/RegionSpans.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <array>

namespace {

// Colour ranges compare high bytes only: a minimum of 0x80FF still admits 0x8000.
constexpr unsigned short kHighByte = 0xFF00;

// The part of the destination rectangle that lies within the destination and whose source pixels lie within
// the source, and the offset from source to destination coordinates.
struct SliceArea {
    Rect area;
    short dh, dv;
};

// Both rectangles must have the same size, or this fails with paramErr. From left 10 and to left 4
// give dh -6, so a source right edge of 30 must meet 24.
SliceArea AreaOf(const Rect& sourceBounds, const Rect& destinationBounds, const Rect& from, const Rect& to)
{
    SliceArea slice { {}, short(to.left - from.left), short(to.top - from.top) };
    if (from.right + slice.dh != to.right || from.bottom + slice.dv != to.bottom)
        Failure(paramErr, 0);
    SectRect(&to, &destinationBounds, &slice.area);
    // The area moves into source coordinates for the second clip and back afterwards, as the
    // source bounds mean nothing in destination coordinates. An empty overlap stays empty through
    // both moves.
    OffsetRect(&slice.area, short(-slice.dh), short(-slice.dv));
    SectRect(&slice.area, &sourceBounds, &slice.area);
    OffsetRect(&slice.area, slice.dh, slice.dv);
    return slice;
}

// Writes inside(source row, source column) into each destination bit of the area, within the mask.
template <class Inside>
void WriteSlice(const Rect& sourceBounds, const UInt8* sourceBase, long sourceRowBytes, CGWorld& destination,
    const Rect& from, const Rect& to, RgnHandle mask, Inside inside)
{
    Rect destinationBounds;
    destination.GetSize(&destinationBounds);
    const SliceArea slice = AreaOf(sourceBounds, destinationBounds, from, to);
    CGWLocker destinationLock(destination, false);
    UInt8* destinationBase = reinterpret_cast<UInt8*>(destination.GetBaseAddress());
    const long destinationRowBytes = destination.GetRowBytes();
    ForEachSpanWithin(mask, slice.area, [&](int v, int left, int right) {
        const UInt8* row = sourceBase + long(v - slice.dv - sourceBounds.top) * sourceRowBytes;
        UInt8* bits = destinationBase + long(v - destinationBounds.top) * destinationRowBytes;
        // Each destination byte is gathered in a register and stored once.
        for (int h = left; h < right;) {
            const long x = h - destinationBounds.left;
            // Starting from the stored byte keeps the bits outside the span. The leftmost pixel is
            // the high bit: x = 10 starts in byte 1 at 0x20, with at most 6 pixels to do in that
            // byte.
            UInt8 byte = bits[x >> 3];
            const int end = std::min(right, h + int(8 - (x & 7)));
            for (UInt8 bit = UInt8(0x80 >> (x & 7)); h < end; ++h, bit >>= 1)
                byte = inside(row, h - slice.dh - sourceBounds.left) ? byte | bit : byte & ~bit;
            bits[x >> 3] = byte;
        }
    });
    destination.SetStatus(dirtyNotCached);
}

void CheckDestination(const CGWorld* destination, const Rect* sourceRect, const Rect* destinationRect)
{
    if (!destination || !sourceRect || !destinationRect || destination->GetDepth() != 1)
        Failure(paramErr, 0);
}

// Multiplying by 257 copies the byte into both halves, 0x80 to 0x8080, so 255 reaches the full
// 65535.
RGBColor Widened(UInt32 pixel)
{
    return RGBColor { UInt16(toolbox::Red32(pixel) * 257), UInt16(toolbox::Green32(pixel) * 257),
        UInt16(toolbox::Blue32(pixel) * 257) };
}

// The answers for the 256 indexes of an 8-bit image, by its colour table (entries beyond it are black).
std::array<bool, 256> IndexAnswers(const CGWorldSlicer& slicer, const CGWorld& image)
{
    std::array<bool, 256> answers {};
    const CTabHandle table = image.GetColours();
    // ctSize is the last index, not the number of entries, hence the inclusive test.
    for (long index = 0; index < 256; ++index)
        answers[size_t(index)]
            = slicer.Inside(table && index <= (**table).ctSize ? (**table).ctTable[index].rgb : RGBColor { 0, 0, 0 });
    return answers;
}

constexpr double kFull = 65535.0;
constexpr int kWiden = 257;

// The components of widened colours over the full scale, c x 257 / 65535, as FastRGB2HSV divides them.
const std::array<double, 256>& Units()
{
    static const std::array<double, 256> units = [] {
        std::array<double, 256> table {};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = double(c * kWiden) / kFull;
        return table;
    }();
    return units;
}

} // namespace

CGWorldSlicer::CGWorldSlicer()
{
    for (int range = 0; range < kRanges; ++range)
        SetRange(Range(range), 0, 0xFFFF);
}

void CGWorldSlicer::SetGreyRange(unsigned short min, unsigned short max)
{
    SetRedRange(min, max);
    SetGreenRange(min, max);
    SetBlueRange(min, max);
}

void CGWorldSlicer::SetForeColourToTint() const
{
    // QuickDraw keeps the fore colour in the current port, so the caller must have set the port to
    // draw in.
    RGBForeColor(&tint_);
}

void CGWorldSlicer::SaveSettingsTo(CStream& stream) const
{
    // LoadSettingsFrom relies on this order: mode, a minimum and maximum for each range, then the
    // tint. kSettingsSize has to match it, at two bytes a value.
    stream << UInt16(mode_);
    for (int range = 0; range < kRanges; ++range)
        stream << minimum[range] << maximum[range];
    stream << tint_.red << tint_.green << tint_.blue;
}

void CGWorldSlicer::LoadSettingsFrom(CStream& stream)
{
    stream.CheckRemaining(kSettingsSize);
    std::array<UInt16, kSettingsSize / 2> record;
    // The record is read in full before a member changes, so a failure while reading leaves the
    // old settings whole.
    for (UInt16& value : record)
        value = UInt16(stream.GetShort());
    const UInt16* next = record.data();
    mode_ = short(*next++);
    for (int range = 0; range < kRanges; ++range, next += 2)
        SetRange(Range(range), next[0], next[1]);
    tint_ = RGBColor { next[0], next[1], next[2] };
}

bool CGWorldSlicer::InRange(Range range, unsigned short value) const
{
    const unsigned short v = value & kHighByte;
    return v >= (minimum[range] & kHighByte) && v <= (maximum[range] & kHighByte);
}

bool CGWorldSlicer::Inside(const RGBColor& colour) const
{
    if (mode_ == 0)
        return InRange(kRed, colour.red) && InRange(kGreen, colour.green) && InRange(kBlue, colour.blue);
    RGBColor in = colour;
    HSVColor hsv;
    FastRGB2HSV(&in, &hsv);
    // A grey has no hue, so the hue range is not asked, and its saturation of 0 passes only if the
    // minimum's high byte is 0.
    if (hsv.saturation == 0)
        return (minimum[kSaturation] & kHighByte) == 0 && InRange(kIntensity, hsv.value);
    return InRange(kHue, hsv.hue) && InRange(kSaturation, hsv.saturation) && InRange(kIntensity, hsv.value);
}

// Gives a 32-bit pixel the answer Inside gives its widened colour, with the cheaper tests first.
// For red 200, green 100 and blue 50, intensity is 51400, saturation is 150/200 of 65535, cut to
// 49151, and hue is 1/18 of 65535, cut to 3640. The rounding has to follow FastRGB2HSV, or a
// colour near a limit could answer differently in 8-bit and 32-bit images.
bool CGWorldSlicer::InsideHSI32(UInt32 pixel) const
{
    const int red = toolbox::Red32(pixel), green = toolbox::Green32(pixel), blue = toolbox::Blue32(pixel);
    const int top = std::max({ red, green, blue }), bottom = std::min({ red, green, blue });
    if (!InRange(kIntensity, UInt16(top * kWiden)))
        return false;
    // Widened components that differ differ by 257 at least, which no saturation rounds down to 0.
    if (top == bottom)
        return (minimum[kSaturation] & kHighByte) == 0;
    // top is above bottom here and therefore above 0, so the divisions below have no zero divisor.
    const double delta = double((top - bottom) * kWiden);
    if (!InRange(kSaturation, UInt16(delta / double(top * kWiden) * kFull)))
        return false;
    const std::array<double, 256>& units = Units();
    const double r = units[size_t(red)], g = units[size_t(green)], b = units[size_t(blue)];
    const double d = delta / kFull;
    double h;
    if (top == red)
        h = ((g - b) / d) / 6.0;
    else if (top == green)
        h = ((b - r) / d + 2.0) / 6.0;
    else
        h = ((r - g) / d + 4.0) / 6.0;
    // Hue is a circle: red 200, green 50 and blue 100 give -1/18, which becomes 17/18, or 61894.
    if (h < 0.0)
        h += 1.0;
    return InRange(kHue, UInt16(h * kFull));
}

// Compares all 16 bits, where InRange drops the low byte.
bool CGWorldSlicer::InsideDeep(unsigned short value) const
{
    const DeepWindow window = GetDeepWindow();
    return value >= window.low && value <= window.high;
}

CGWorldSlicer::DeepWindow CGWorldSlicer::GetDeepWindow() const
{
    // A grey value has saturation 0 and its own value as intensity.
    if (mode_ != 0)
        return minimum[kSaturation] == 0 ? DeepWindow { minimum[kIntensity], maximum[kIntensity] }
                                         : DeepWindow { 1, 0 };
    // A grey must pass all three ranges, so the window is their overlap: 100 to 1000, 200 to 900
    // and 300 to 800 leave 300 to 800. Ranges without an overlap give a low above the high, which
    // admits nothing, just as the window 1, 0 does.
    return DeepWindow { std::max({ minimum[kRed], minimum[kGreen], minimum[kBlue] }),
        std::min({ maximum[kRed], maximum[kGreen], maximum[kBlue] }) };
}

void CGWorldSlicer::SliceCopy(
    const CGWorld* source, CGWorld* destination, const Rect* sourceRect, const Rect* destinationRect, RgnHandle mask)
{
    // Deep images go first because their values are read from a handle of their own, not from the
    // base address. A null source comes out of the cast as null and fails below.
    if (const auto* deep = dynamic_cast<const CDeepGrayGWorld*>(source)) {
        SliceCopyDeep(deep, destination, sourceRect, destinationRect, mask);
        return;
    }
    CheckDestination(destination, sourceRect, destinationRect);
    if (!source || (source->GetDepth() != 8 && source->GetDepth() != 32))
        Failure(paramErr, 0);
    Rect bounds;
    source->GetSize(&bounds);
    CGWLocker sourceLock(source, false);
    const UInt8* base = reinterpret_cast<const UInt8*>(source->GetBaseAddress());
    const long rowBytes = source->GetRowBytes();
    if (source->GetDepth() == 8) {
        const std::array<bool, 256> answers = IndexAnswers(*this, *source);
        WriteSlice(bounds, base, rowBytes, *destination, *sourceRect, *destinationRect, mask,
            [&](const UInt8* row, long x) { return answers[row[x]]; });
        return;
    }
    // Most images hold few colours in long runs: the last answer is kept.
    const bool hsi = mode_ != 0;
    UInt32 lastKey = 0;
    // The remembered pair starts as black with its true answer, so the first pixel needs no
    // special case.
    bool lastInside = Inside(Widened(0));
    WriteSlice(
        bounds, base, rowBytes, *destination, *sourceRect, *destinationRect, mask, [&](const UInt8* row, long x) {
            // The top byte is not part of the colour; left in, it would make equal colours look
            // different.
            const UInt32 key = toolbox::LoadPixel32(row + x * 4) & 0x00FFFFFF;
            if (key != lastKey) {
                lastKey = key;
                lastInside = hsi ? InsideHSI32(key) : Inside(Widened(key));
            }
            return lastInside;
        });
}

void CGWorldSlicer::SliceCopyDeep(const CDeepGrayGWorld* source, CGWorld* destination, const Rect* sourceRect,
    const Rect* destinationRect, RgnHandle mask)
{
    CheckDestination(destination, sourceRect, destinationRect);
    if (!source)
        Failure(paramErr, 0);
    Rect bounds;
    source->GetSize(&bounds);
    CGWLocker sourceLock(source, false);
    const Handle values = source->GetPixels();
    const DeepWindow window = GetDeepWindow();
    if (!values || !*values)
        Failure(paramErr, 0);
    WriteSlice(bounds, reinterpret_cast<const UInt8*>(*values), source->GetDeepRowBytes(), *destination, *sourceRect,
        *destinationRect, mask, [low = window.low, high = window.high](const UInt8* row, long x) {
            const UInt16 value = reinterpret_cast<const UInt16*>(row)[x];
            return value >= low && value <= high;
        });
}

void CGWorldSlicer::AddSettingsAsUserDataToLayer(CLayer& layer, unsigned long shift) const
{
    static const char* const kKeys[2][6] = {
        { "MinRedDensitySliced", "MaxRedDensitySliced", "MinGreenDensitySliced", "MaxGreenDensitySliced",
            "MinBlueDensitySliced", "MaxBlueDensitySliced" },
        { "MinHueDensitySliced", "MaxHueDensitySliced", "MinSaturationDensitySliced", "MaxSaturationDensitySliced",
            "MinIntensityDensitySliced", "MaxIntensityDensitySliced" },
    };
    // mode_ indexes kKeys below, so any other mode attaches nothing.
    if (mode_ != 0 && mode_ != 1)
        return;
    // Only the low byte of the shift counts, and 16 or more writes 0. A shift of 8 turns 65280
    // into 255.
    const int by = int(shift & 0xFF);
    const int first = mode_ == 0 ? kRed : kHue;
    for (int i = 0; i < 6; ++i) {
        // i / 2 picks the range and i % 2 the bound, so i = 3 in mode 1 is the saturation maximum.
        // The three ranges of a mode must therefore be numbered in a row, in the order of the
        // keys.
        const int range = first + i / 2;
        const unsigned short bound = i % 2 ? maximum[range] : minimum[range];
        layer.AttachUserData(
            new CFloatVariable(CBetterString(kKeys[mode_][i]), nullptr, 1, double(by < 16 ? bound >> by : 0)));
    }
}
