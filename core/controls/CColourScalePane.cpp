/*
 * Paints a scale as one bar per level from rangeMin to rangeMax, both included. Draw widens each
 * level to 16 bits, BarRect places its bar by the direction, and ColourOf picks the colour by the
 * mode; the two combined modes split each bar into several ramps. The pane owns its copy of the
 * colour table. SetDirection and SetRange only store, SetColourMode asks for a redraw, and
 * SetHSVBase draws directly.
 */
#include "controls/CColourScalePane.h"

#include "foundation/ColourConversions.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

TCL_DEFINE_CLASS_INFO(CColourScalePane)

namespace {

constexpr UInt16 kDefaultSaturation = 65535;
constexpr UInt16 kDefaultValue = 32639;
constexpr long kDefaultRangeMax = 255;
constexpr short kTemplateColourMode = 22;
constexpr short kTemplateDirection = 24;

RGBColor HSVToRGB(UInt16 hue, UInt16 saturation, UInt16 value)
{
    HSVColor hsv { hue, saturation, value };
    RGBColor rgb;
    FastHSV2RGB(&hsv, &rgb);
    return rgb;
}

} // namespace

CColourScalePane::CColourScalePane()
{
    // Inside a constructor this virtual call reaches this class's version, not an override in a
    // subclass.
    CommonInit();
}

CColourScalePane::CColourScalePane(CView* enclosure, CBureaucrat* supervisor, short aColourMode, short aDirection,
    short aWidth, short aHeight, short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    // The defaults come first, so that the arguments can then replace mode and direction.
    CommonInit();
    colourMode = aColourMode;
    direction = aDirection;
}

CColourScalePane::~CColourScalePane()
{
    DisposeCTable(colourTable);
}

void CColourScalePane::CommonInit()
{
    direction = kTopToBottom;
    colourMode = kRedMode;
    baseHue = 0;
    baseSaturation = kDefaultSaturation;
    baseValue = kDefaultValue;
    colourTable = nullptr;
    rangeMin = 0;
    rangeMax = kDefaultRangeMax;
}

// ---- Settings ------------------------------------------------------------------------------------------------

void CColourScalePane::SetColourMode(short mode)
{
    if (mode == colourMode)
        return;
    colourMode = mode;
    Refresh();
}

void CColourScalePane::SetHSVBase(UInt16 hue, UInt16 saturation, UInt16 value)
{
    if (hue == baseHue && saturation == baseSaturation && value == baseValue)
        return;
    baseHue = hue;
    baseSaturation = saturation;
    baseValue = value;
    if (!ReallyVisible())
        return;
    // Draw is called directly here, so the port has to be set up first. A pane that cannot be seen
    // just keeps the new base.
    Prepare(true);
    Rect whole { 0, 0, height, width };
    Draw(&whole);
}

void CColourScalePane::SetDirection(short aDirection)
{
    direction = aDirection;
}

void CColourScalePane::SetRange(long minimum, long maximum)
{
    rangeMin = minimum;
    rangeMax = maximum;
}

void CColourScalePane::GetRange(long* minimum, long* maximum) const
{
    *minimum = rangeMin;
    *maximum = rangeMax;
}

void CColourScalePane::SetColourTable(CTabHandle table)
{
    // GetColourTable hands out the pane's own copy. If it comes back here, it must not be disposed
    // of before it is copied.
    if (table == colourTable)
        return;
    if (!table)
        Failure(memFullErr, 0);
    // The old copy goes and the member is cleared before the steps that can fail, so a failure
    // leaves the pane without a table rather than with a freed one.
    DisposeCTable(colourTable);
    colourTable = nullptr;
    // ctSize is one less than the number of entries, so 0 means a single colour.
    if ((**table).ctSize == 0)
        Failure(paramErr, 0);
    Handle copy = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&copy));
    colourTable = reinterpret_cast<CTabHandle>(copy);
    SetRange(0, (**colourTable).ctSize);
    Refresh();
}

void CColourScalePane::SetColourTable(long resourceID)
{
    // The guard disposes of the loaded table once the pane has its copy, and also when an
    // exception leaves the call.
    std::unique_ptr<ColorTable*, void (*)(CTabHandle)> loaded(GetCTable(short(resourceID)), DisposeCTable);
    SetColourTable(loaded.get());
}

void CColourScalePane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    colourMode = toolbox::LoadSignedBE16(viewTemplate + kTemplateColourMode);
    direction = toolbox::LoadSignedBE16(viewTemplate + kTemplateDirection);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

Rect CColourScalePane::BarRect(long j, long n) const
{
    long w = width, h = height;
    switch (direction) {
    case kTopToBottom:
    case kBottomToTop: {
        // Multiplying before dividing spreads the rounding over the bars: 4 levels in a height of
        // 10 start at 0, 2, 5 and 7. Bottom to top reverses the index, so level 0 gets the lowest
        // bar.
        long top = direction == kTopToBottom ? h * j / n : (n - j - 1) * h / n;
        // The extra pixel closes rounding gaps: in that example the bar at 2 ends at 5, where the
        // next one starts, instead of at 4.
        return Rect { short(top), 0, short(top + h / n + 1), short(w) };
    }
    default: {
        long left = direction == kLeftToRight ? w * j / n : (n - j - 1) * w / n;
        return Rect { 0, short(left), short(h), short(left + w / n + 1) };
    }
    }
}

RGBColor CColourScalePane::ColourOf(short mode, UInt16 v) const
{
    switch (mode) {
    case kRedMode:
        return RGBColor { v, 0, 0 };
    case kGreenMode:
        return RGBColor { 0, v, 0 };
    case kBlueMode:
        return RGBColor { 0, 0, v };
    case kGreyMode:
        return RGBColor { v, v, v };
    case kHueMode:
        // In these three modes the level replaces one component and the base supplies the other
        // two.
        return HSVToRGB(v, baseSaturation, baseValue);
    case kSaturationMode:
        return HSVToRGB(baseHue, v, baseValue);
    case kValueMode:
        return HSVToRGB(baseHue, baseSaturation, v);
    case kTableMode:
        if (colourTable)
            return (**colourTable).ctTable[(long(v & 0xFF) * (**colourTable).ctSize) / 255].rgb;
        return RGBColor { v, v, v };
    // The combined modes have no single colour and give black here; Draw splits their bars instead
    // of asking for one.
    default:
        return RGBColor { 0, 0, 0 };
    }
}

void CColourScalePane::DrawOneBar(const Rect* r, UInt16 level)
{
    RGBColor colour = ColourOf(colourMode, level);
    RGBForeColor(&colour);
    PaintRect(r);
}

void CColourScalePane::DrawSplitBar(const Rect& bar, short parts, UInt16 level)
{
    // The ramps lie across the run of the levels: side by side in a vertical scale, stacked in a
    // horizontal one.
    bool sideBySide = direction == kTopToBottom || direction == kBottomToTop;
    // A bar 90 wide in 3 parts gets ramps at 0, 30 and 60.
    short size = short(((sideBySide ? bar.right - bar.left : bar.bottom - bar.top)) / parts);
    for (short part = 0; part < parts; ++part) {
        Rect r = bar;
        if (sideBySide) {
            r.left = short(bar.left + part * size);
            r.right = short(r.left + size);
        } else {
            r.top = short(bar.top + part * size);
            r.bottom = short(r.top + size);
        }
        // The part number serves as the mode, which ties this loop to the order of the first four
        // ColourMode values.
        RGBColor colour = ColourOf(part, level);
        RGBForeColor(&colour);
        PaintRect(&r);
    }
}

void CColourScalePane::Draw(const Rect*)
{
    // A reversed range ends here, so n is at least 1 and BarRect can divide by it.
    if (rangeMax < rangeMin)
        return;
    RGBColor savedFore;
    GetForeColor(&savedFore);
    long n = rangeMax - rangeMin + 1;
    for (long level = rangeMin; level <= rangeMax; ++level) {
        Rect bar = BarRect(level - rangeMin, n);
        // Repeating the level in both bytes stretches 0-255 over 0-65535: 128 gives 32896 and 255
        // gives 65535.
        auto value = UInt16(level * 256 + level);
        if (colourMode == kRGBMode)
            DrawSplitBar(bar, 3, value);
        else if (colourMode == kRGBGreyMode)
            DrawSplitBar(bar, 4, value);
        else
            DrawOneBar(&bar, value);
    }
    RGBForeColor(&savedFore);
}
