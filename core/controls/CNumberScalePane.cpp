/*
 * Draws a numeric scale: a bracket, its two end values and labelled ticks between them. Draw picks
 * the layout from the vertical flag, and both layouts take each tick's place from TickPosition and
 * its number from TickValue, so marks and labels stay in step. The setters and the template only
 * store values, which take effect at the next draw.
 */
#include "controls/CNumberScalePane.h"

#include "controls/MUtils.h"
#include "foundation/CBetterString.h"
#include "foundation/CRect.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"

TCL_DEFINE_CLASS_INFO(CNumberScalePane)

namespace {

constexpr long kDefaultMaximum = 100;
constexpr short kTickLength = 4;
constexpr short kLabelGap = 6;
constexpr ThemeFontID kLabelFont = 200;

enum TemplateOffset : short {
    kTemplateMinimum = 22,
    kTemplateMaximum = 26,
    kTemplateTicks = 30,
    kTemplateStartIndent = 34,
    kTemplateEndIndent = 38,
    kTemplateVertical = 42
};

// The number centred on x with its baseline at y, in the port's font.
void DrawCentredNumber(long value, short x, short y)
{
    Str255 text;
    NumToString(value, text);
    // A number 18 pixels wide centred on x 60 starts at 51.
    MoveTo(short(x - StringWidth(text) / 2), y);
    DrawString(text);
}

} // namespace

CNumberScalePane::CNumberScalePane()
{
    CommonInit();
}

CNumberScalePane::CNumberScalePane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, long aMinimum, long aMaximum, long aTicks,
    unsigned char upright)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    // Comes before the assignments because it resets the range too; it is here for the indents,
    // which the parameters do not give.
    CommonInit();
    minimum = aMinimum;
    maximum = aMaximum;
    ticks = aTicks;
    vertical = upright;
}

void CNumberScalePane::CommonInit()
{
    minimum = 0;
    maximum = kDefaultMaximum;
    ticks = 0;
    startIndent = 0;
    endIndent = 0;
    vertical = 0;
}

void CNumberScalePane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    CommonInit();
    minimum = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateMinimum));
    maximum = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateMaximum));
    ticks = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateTicks));
    startIndent = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateStartIndent));
    endIndent = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateEndIndent));
    vertical = static_cast<unsigned char>(viewTemplate[kTemplateVertical]);
}

void CNumberScalePane::SetMinValue(long value)
{
    minimum = value;
}

void CNumberScalePane::SetMaxValue(long value)
{
    maximum = value;
}

void CNumberScalePane::SetTicks(long count)
{
    ticks = count;
}

void CNumberScalePane::SetStartIndent(long pixels)
{
    startIndent = pixels;
}

void CNumberScalePane::SetEndIndent(long pixels)
{
    endIndent = pixels;
}

void CNumberScalePane::SetVertical(unsigned char upright)
{
    vertical = upright;
}

long CNumberScalePane::TickValue(long i) const
{
    // ticks counts only the marks between the ends, so there are ticks + 1 gaps: 0 to 100 with 3
    // ticks gives 25, 50 and 75. Multiplying before dividing keeps rounding from adding up: 0 to
    // 10 with 2 ticks gives 3 and 6.
    return minimum + (maximum - minimum) * i / (ticks + 1);
}

long CNumberScalePane::TickPosition(long i) const
{
    const long span = startIndent + endIndent;
    // Width 220, both indents 10 and 3 ticks put the ticks at x 60, 110 and 160.
    if (!vertical)
        return (width - span) * i / (ticks + 1) + startIndent;
    // Pane coordinates grow downwards, so the distance is taken from the bottom: with height 220
    // and the same settings, tick 1 lies at y 160 and tick 3 at y 60.
    return height - ((height - span) * i / (ticks + 1) + startIndent);
}

void CNumberScalePane::Draw(const Rect*)
{
    CDrawingEnvironment environment;
    if (vertical)
        DrawUpright();
    else
        DrawAcross();
}

void CNumberScalePane::DrawAcross()
{
    // The pen draws to the right of its point, so with no end indent the last column inside the
    // pane is width - 1.
    const short right = short(width - endIndent - 1);
    MoveTo(short(startIndent), kTickLength);
    LineTo(short(startIndent), 0);
    LineTo(right, 0);
    LineTo(right, kTickLength);
    FontInfo font;
    GetFontInfo(&font);
    // Leaves room for descenders: height 30 and descent 3 put the baseline at 27.
    const short baseline = short(height - font.descent);
    DrawCentredNumber(minimum, short(startIndent), baseline);
    DrawCentredNumber(maximum, short(width - endIndent), baseline);
    // The ends are already labelled, so counting starts at 1; with 0 ticks only the bracket and
    // end values appear.
    for (long i = 1; i <= ticks; ++i) {
        const short x = short(TickPosition(i));
        MoveTo(x, 0);
        LineTo(x, kTickLength);
        DrawCentredNumber(TickValue(i), x, baseline);
    }
}

void CNumberScalePane::DrawUpright()
{
    FontInfo font;
    GetFontInfo(&font);
    const short boxHeight = short(font.ascent + font.descent);
    const short state = GetThemeDrawState();
    auto label = [&](long value, long y) {
        // Centres the label on y: a box 12 high at y 50 runs from 44 to 56. Its right edge stops 6
        // pixels short of the pane's, clear of the 4-pixel ticks.
        short top = short(y - boxHeight / 2);
        CRect box(short(0), top, short(width - kLabelGap), short(top + boxHeight));
        MUtils::DrawThemeText(CBetterString(value), box, teFlushRight, kLabelFont, state, false, false);
    };
    // One path: the minimum's arm at the bottom, up the right edge, then the maximum's arm at the
    // top.
    MoveTo(short(width - 5), short(height - startIndent));
    LineTo(short(width - 1), short(height - startIndent));
    LineTo(short(width - 1), short(endIndent + 1));
    LineTo(short(width - 5), short(endIndent + 1));
    label(minimum, height - startIndent);
    label(maximum, endIndent);
    for (long i = 1; i <= ticks; ++i) {
        const short y = short(TickPosition(i));
        MoveTo(width, y);
        LineTo(short(width - kTickLength), y);
        label(TickValue(i), y);
    }
}
