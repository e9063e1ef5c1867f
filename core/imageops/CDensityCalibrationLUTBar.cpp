// The LUT bar of a density calibration: a picture of the image's colours from the lowest raw value (bottom) to
// the highest (top), with six calibrated values beside it when the chain has steps.

#include "image/CDensityCalibration.h"

#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"
#include "views/NeoTextBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The lines run from bar.top to bar.bottom inclusive, which makes 130: one for raw value 0, 128
// for the odd values and one for the top.
constexpr short kBarHeight = 129;
constexpr short kBarWidth = 16;
constexpr int kLabels = 6;

std::string Formatted(const char* format, double value)
{
    char text[64];
    // Text longer than 63 characters is cut, not overrun, which %.2f can reach with very large
    // values.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

short WidthOf(const std::string& text)
{
    // Measures in the current port's font, so the font must be set before the call.
    return TextWidth(text.data(), 0, short(text.size()));
}

// The colour the image shows for raw value k (0 ... the largest), through its deep LUT for deep grey.
class RawColours {
public:
    explicit RawColours(const CGWorld& image)
        : deep(dynamic_cast<const CDeepGrayGWorld*>(&image))
        , table(image.GetColours())
    {
        if (deep)
            bits = deep->GetColourInfo();
    }

    long Largest() const { return deep ? (1L << bits) - 1 : 255; }

    // The colour of the bar's line for raw value k of the 8-bit scale (0, odd values, 255 for the top).
    RGBColor ForScaleValue(long k, bool top) const
    {
        long entry = 0;
        if (deep) {
            // The 8-bit scale is shifted up to the image's depth. At 12 bits, 255 becomes 4080 and
            // not 4095, which is why the top line asks for the largest value by a flag of its own.
            long raw = top ? Largest() : k << (bits - 8);
            entry = deep->GetDeepLUTValue(raw);
        } else if (table) {
            long size = (**table).ctSize;
            // ctSize is the index of the last entry, not the number of entries. With 255, k = 255
            // gives 255 * 255 / 256 = 254, so the last entry is reached only through top.
            entry = top ? size : size * k / 256;
        } else {
            entry = top ? 255 : k;
        }
        return ColourOfEntry(entry);
    }

private:
    RGBColor ColourOfEntry(long entry) const
    {
        CTabHandle colours = table;
        if (!colours || entry < 0 || entry > (**colours).ctSize) {
            // Without a table, or outside it, entries run from white to black: 0 gives 65535, and
            // 255 gives 65535 - 255 * 257 = 0.
            auto grey = UInt16(65535 - std::clamp(entry, 0L, 255L) * 257);
            return { grey, grey, grey };
        }
        return (**colours).ctTable[entry].rgb;
    }

    const CDeepGrayGWorld* deep;
    CTabHandle table;
    long bits = 8;
};

void DrawLine(short left, short right, short v, const RGBColor& colour)
{
    RGBForeColor(&colour);
    MoveTo(left, v);
    // LineTo also draws its end point, so a line covers the column at right too; the label ticks
    // therefore start at bar.right + 1.
    LineTo(right, v);
}

} // namespace

void CDensityCalibration::MakeLUTBar(PicHandle& picture, CGWorld& image, Boolean whiteBackground, RGBColor textColour)
{
    picture = nullptr;
    CGWLocker locker(image, false);
    CDrawingEnvironment environment;
    auto setFont = [] {
        TextFont(3);
        TextSize(9);
        TextFace(0);
    };
    // Needed this early because the label widths and the line height decide the picture's frame,
    // which must be known before the picture is opened.
    setFont();
    RawColours colours(image);
    Rect bar = { 0, 0, kBarHeight, kBarWidth };
    FontInfo font;
    GetFontInfo(&font);
    const short h = short(font.ascent + font.descent);

    std::string labels[kLabels];
    short w = 0;
    if (IsCalibrated()) {
        const double minX = front().GetMinX();
        const double maxX = front().GetMaxX();
        for (int i = 0; i < kLabels; ++i) {
            // Walks from the highest X down to the lowest in fifths, to match labels placed from
            // the top: a range of 0 to 250 is mapped at 250, 200, 150, 100, 50 and 0.
            double value = GetMappedValueFor(maxX - i * (maxX - minX) / 5);
            w = std::max(w, WidthOf(Formatted("%g", value)));
            labels[i] = Formatted("%.2f", value);
        }
    }
    Rect frame = { 0, 0, short(kBarHeight + h), short(kBarWidth + (w + 1) + 9) };
    // Half a line height of room above the bar, and the rest below, lets the first and last labels
    // centre on its ends.
    OffsetRect(&bar, 3, short(h / 2));

    picture = OpenPicture(&frame);
    FailIfNull(picture);
    try {
        ClipRect(&frame);
        setFont();
        const RGBColor background = whiteBackground ? RGBColor { 65535, 65535, 65535 } : RGBColor { 0, 0, 0 };
        RGBBackColor(&background);
        EraseRect(&frame);
        PenSize(1, 1);
        PenMode(patCopy);
        DrawLine(bar.left, bar.right, bar.bottom, colours.ForScaleValue(0, false));
        for (short i = 1; i <= 128; ++i)
            DrawLine(bar.left, bar.right, short(bar.bottom - i), colours.ForScaleValue(2 * i - 1, false));
        DrawLine(bar.left, bar.right, bar.top, colours.ForScaleValue(0, true));
        if (IsCalibrated()) {
            RGBForeColor(&textColour);
            for (int i = 0; i < kLabels; ++i) {
                Rect box;
                box.left = short(bar.right + 7);
                // Multiplied before the division, so the steps spread over the full 129 pixels:
                // the label centres fall at 0, 25, 51, 77, 103 and 129 below the bar's top.
                box.top = short(bar.top + (bar.bottom - bar.top) * i / 5 - h / 2);
                box.right = short(box.left + w + 1);
                box.bottom = short(box.top + h);
                NeoNeoTextBox(labels[i].data(), long(labels[i].size()), &box, teFlushLeft, 0, nullptr, nullptr, true,
                    false);
                MoveTo(short(bar.right + 1), short(box.top + h / 2));
                LineTo(short(bar.right + 2), short(box.top + h / 2));
            }
        }
    } catch (...) {
        // The picture has to be closed before it can be disposed of. The caller's reference is
        // then cleared, so a failure does not leave it pointing to a picture that is gone.
        ClosePicture();
        KillPicture(picture);
        picture = nullptr;
        throw;
    }
    ClosePicture();
}
