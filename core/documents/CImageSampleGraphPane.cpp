/*
 * Draws a list of samples over one another as lines, steps or solid bars on a coloured background.
 * Draw picks the samples by lineMask and the style by lineMode; the drawing methods take heights
 * from GetValue, which applies the optional scaling, and turn them into pixel rows with RowOf. The
 * pane owns its list and deletes it when it is replaced, when the pane goes away, or on hiding if
 * autoDisposeData is set. A click changes the background colour through a pop-up palette.
 */
#include "documents/CImageSampleGraphPane.h"

#include "documents/CImageSampleLinear.h"
#include "documents/CImageSampleList.h"
#include "toolbox/base/BigEndian.h"
#include "views/CPaneBuffer.h"
#include "views/ColourPopUp.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CImageSampleGraphPane)

namespace {

constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr long kChangeBackColour = 'GPNC';
constexpr short kBackColourTable = 132;
constexpr short kPopUpOffset = 5;

// Byte offsets into the view template: five 16-bit big-endian values, then two single-byte flags.
enum TemplateOffset : short {
    kTemplateLineMode = 22,
    kTemplateLineMask = 24,
    kTemplateRed = 26,
    kTemplateGreen = 28,
    kTemplateBlue = 30,
    kTemplateLogScaling = 32,
    kTemplateAutoDispose = 33
};

} // namespace

CImageSampleGraphPane::CImageSampleGraphPane()
{
    CommonInit();
}

CImageSampleGraphPane::CImageSampleGraphPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    CommonInit();
}

CImageSampleGraphPane::~CImageSampleGraphPane()
{
    delete sampleList;
}

// Overwrites the list pointer without deleting, so it must run before the pane is given a list.
void CImageSampleGraphPane::CommonInit()
{
    wantsClicks = true;
    sampleList = nullptr;
    backColour = kWhite;
    backColourItem = 0;
    lineMask = kAllLines;
    logScaling = false;
    autoDisposeData = false;
    lineMode = kPolyline;
}

void CImageSampleGraphPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    CommonInit();
    // The template's settings are read after CommonInit, which would otherwise reset them to the
    // defaults.
    lineMode = toolbox::LoadSignedBE16(viewTemplate + kTemplateLineMode);
    lineMask = toolbox::LoadSignedBE16(viewTemplate + kTemplateLineMask);
    backColour.red = toolbox::LoadBE16(viewTemplate + kTemplateRed);
    backColour.green = toolbox::LoadBE16(viewTemplate + kTemplateGreen);
    backColour.blue = toolbox::LoadBE16(viewTemplate + kTemplateBlue);
    logScaling = viewTemplate[kTemplateLogScaling] != 0;
    autoDisposeData = viewTemplate[kTemplateAutoDispose] != 0;
}

// ---- Settings ------------------------------------------------------------------------------------------------

void CImageSampleGraphPane::SetBackColour(const RGBColor* colour)
{
    if (!colour)
        return;
    backColour = *colour;
    BroadcastChange(kChangeBackColour, &backColour);
}

RGBColor CImageSampleGraphPane::GetBackColour() const
{
    return backColour;
}

void CImageSampleGraphPane::UseThisList(CImageSampleList* list)
{
    // Passing the present list again must do nothing, or it would be deleted and then kept. Null
    // is allowed and leaves the pane without data.
    if (list == sampleList)
        return;
    delete sampleList;
    sampleList = list;
}

CImageSampleList* CImageSampleGraphPane::List() const
{
    return sampleList;
}

void CImageSampleGraphPane::SetLineMode(int mode)
{
    lineMode = mode;
}

int CImageSampleGraphPane::GetLineMode() const
{
    return lineMode;
}

void CImageSampleGraphPane::SetLineMask(int mask)
{
    lineMask = mask;
}

int CImageSampleGraphPane::GetLineMask() const
{
    return lineMask;
}

int CImageSampleGraphPane::CountLines() const
{
    return sampleList ? int(sampleList->GetNumItems()) : 0;
}

void CImageSampleGraphPane::SetLogscaling(int on)
{
    logScaling = on != 0;
    Refresh();
}

int CImageSampleGraphPane::GetLogscaling() const
{
    return logScaling;
}

void CImageSampleGraphPane::SetAutoDisposeData(bool on)
{
    autoDisposeData = on;
    Refresh();
}

bool CImageSampleGraphPane::GetAutoDisposeData() const
{
    return autoDisposeData;
}

int CImageSampleGraphPane::GetValue(CImageSampleLinear* sample, int index) const
{
    int value = sample->GetValue(index);
    if (!logScaling)
        return value;
    // The scaling is a reciprocal, not a true logarithm, and lifts small values strongly. With a
    // maximum of 101, top is 100: values 0 and 1 give 0, 2 gives 50, 10 gives 90 and 100 gives 99.
    // Zero is replaced by 1 to avoid dividing by it.
    int top = sample->GetMaxValue() - 1;
    return top - top / (value == 0 ? 1 : value);
}

int CImageSampleGraphPane::GetMaxValue() const
{
    if (!sampleList || sampleList->GetNumItems() == 0)
        return 0;
    // The first sample speaks for the whole list, which suits lists whose samples share one
    // maximum.
    return sampleList->FirstItem()->GetMaxValue();
}

// ---- Events --------------------------------------------------------------------------------------------------

void CImageSampleGraphPane::Hide()
{
    if (autoDisposeData) {
        delete sampleList;
        sampleList = nullptr;
    }
    CPane::Hide();
}

void CImageSampleGraphPane::DoClick(Point hitPt, short, long)
{
    LongRect spot { hitPt.v, hitPt.h, short(hitPt.v + 1), short(hitPt.h + 1) };
    Rect global;
    FrameToGlobalR(&spot, &global);
    Point where { short(global.top - kPopUpOffset), short(global.left + kPopUpOffset) };
    // The palette works on a copy, so backColour changes only once an item has been chosen.
    RGBColor chosen = backColour;
    long choice = PopUpColourPalette(where, kBackColourTable, &chosen, short(backColourItem));
    // The low word of the result is the item number; 0 or less leaves the colour as it was. The
    // item is remembered and passed to the next pop-up.
    short item = short(choice & 0xFFFF);
    if (item <= 0)
        return;
    backColour = chosen;
    backColourItem = item;
    Refresh();
}

void CImageSampleGraphPane::SetupThemeState()
{
    CPane::SetupThemeState();
    Pattern white;
    GetQDGlobalsWhite(&white);
    // With a white background pattern, erasing fills with the plain background colour.
    BackPat(&white);
    RGBBackColor(&backColour);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

short CImageSampleGraphPane::RowOf(long long value, int h, int m)
{
    // Rows count downwards, so value 0 lands on the bottom row and m on row 0: for h = 100 and m =
    // 50, the values 0, 25 and 50 give rows 99, 50 and 0. The product is taken in 64 bits because
    // a large count times the height overflows an int.
    return short(h - (long long)(h - 1) * value / m - 1);
}

// A curve divides by count - 1 and by its top value: with fewer than two values or no top there is nothing to
// draw but the background.
bool CImageSampleGraphPane::Drawable(CImageSampleLinear* sample) const
{
    return sample && sample->GetCount() >= 2 && sample->GetMaxValue() > 0;
}

void CImageSampleGraphPane::DrawLine(CImageSampleLinear* sample)
{
    if (!Drawable(sample))
        return;
    const int n = sample->GetCount(), m = sample->GetMaxValue();
    const long long w = width;
    RGBForeColor(sample->GetColour());
    // The n values are spread over the width with n - 1 gaps, so the first lies at x = 0 and the
    // last at x = width.
    MoveTo(0, RowOf(GetValue(sample, 0), height, m));
    for (int i = 0; i < n; ++i)
        LineTo(short(w * i / (n - 1)), RowOf(GetValue(sample, i), height, m));
}

void CImageSampleGraphPane::DrawBarLine(CImageSampleLinear* sample)
{
    if (!Drawable(sample))
        return;
    const int n = sample->GetCount(), m = sample->GetMaxValue();
    const long long w = width;
    RGBForeColor(sample->GetColour());
    MoveTo(0, height);
    if (n < w) {
        for (int i = 0; i < n; ++i) {
            short y = RowOf(GetValue(sample, i), height, m);
            // Each value makes a vertical move to its height and then a level step to the start of
            // the next: with 5 values and a width of 102, value 1 runs from x = 25 to 50.
            LineTo(short((w - 2) * i / (n - 1)), y);
            LineTo(short((w - 2) * (i + 1) / (n - 1)), y);
        }
        return;
    }
    // More values than pixels: each column shows the peak of the values it covers.
    if (w < 3)
        return;
    // Carries on from column to column, so each value is read once.
    int next = 0;
    for (long long x = 0; x < w; ++x) {
        // With 256 values and a width of 66, column 1 covers values 0 to 3 and column 64 covers
        // 252 to 255. The first and last columns cover none and stay on the bottom row.
        int end = int(std::min<long long>(x * n / (w - 2), n));
        int peak = 0;
        for (; next < end; ++next)
            peak = std::max(peak, GetValue(sample, next));
        short y = RowOf(peak, height, m);
        LineTo(short(x), y);
        LineTo(short(x + 1), y);
    }
}

void CImageSampleGraphPane::DrawSolidBar(CImageSampleLinear* sample)
{
    if (!Drawable(sample))
        return;
    const int n = sample->GetCount(), m = sample->GetMaxValue();
    const long long w = width;
    RGBForeColor(sample->GetColour());
    for (int i = 0; i < n; ++i) {
        Rect bar { RowOf(GetValue(sample, i), height, m), short((w - 1) * i / (n - 1)), height,
            short((w - 1) * (i + 1) / (n - 1)) };
        // With more values than pixels a bar can come out with no width, and PaintRect would draw
        // nothing: for 511 values across 256 pixels, value 0 runs from 0 to 0 and is widened to
        // one pixel.
        if (bar.right == bar.left)
            ++bar.right;
        PaintRect(&bar);
    }
}

void CImageSampleGraphPane::Draw(const Rect*)
{
    // The whole pane is redrawn whatever area was asked for.
    Rect whole { 0, 0, height, width };
    CPaneBuffer buffer(this, &whole);
    RGBBackColor(&backColour);
    EraseRect(&whole);
    if (!sampleList)
        return;
    unsigned bit = 1;
    // Bit 0 of the mask stands for item 1, so a mask of 5 draws items 1 and 3. The bit becomes 0
    // after its last shift, which ends the loop: items past the width of the mask cannot be
    // selected.
    for (long index = 1; index <= sampleList->GetNumItems() && bit != 0; ++index, bit <<= 1) {
        if (!(unsigned(lineMask) & bit))
            continue;
        // An item of another sample class gives null here, which Drawable turns away.
        auto* sample = dynamic_cast<CImageSampleLinear*>(sampleList->NthItem(index));
        switch (lineMode) {
        case kStepLine:
            DrawBarLine(sample);
            break;
        case kSolidBars:
            DrawSolidBar(sample);
            break;
        // An unknown line mode is drawn as a polyline.
        default:
            DrawLine(sample);
            break;
        }
    }
}
