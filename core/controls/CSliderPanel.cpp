/*
 * Keeps a real value and the whole-number position of a slider in step, and draws the title, icon,
 * limits and value around it. A value set by the program goes from SetValue to UpdateSlider, which
 * turns it into a position. A thumb moved by the user comes in through ProviderChanged to
 * UpdateValue, which turns the position into a snapped value and broadcasts a change. Nudges go
 * through SetValue and then broadcast. The flag updatingSlider separates the two directions, so
 * that a position set here is not read back as a new value.
 */
#include "controls/CSliderPanel.h"

#include "controls/CSlider.h"
#include "controls/WidgetText.h"
#include "foundation/Failure.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr long kValueChanged = 'SPVl';
constexpr long kSliderMoved = 'SLni';
constexpr long kNudgedUp = 'SLng';
constexpr long kNudgedDown = 'SLnh';
constexpr short kSliderTop = 20;
constexpr short kSliderHeight = 25;
constexpr short kSliderWithLiveFeedback = 49;
constexpr short kTitleHeight = 16;
constexpr short kGeneva = 3;
constexpr short kValueTextSize = 9;
constexpr short kLimitTextSize = 6;

// A step of 0 (or one that is no number) would put every value on no grid at all.
void CheckStep(double step)
{
    // Written as a negation so that NaN, for which the comparison is false, is refused too;
    // isfinite then catches the infinities. A negative step passes.
    if (!(std::fabs(step) > 0) || !std::isfinite(step))
        Failure(paramErr, 0);
}

// Checks the step before anything of the panel is made.
CView* CheckedEnclosure(CView* enclosure, double step)
{
    CheckStep(step);
    return enclosure;
}

} // namespace

CSliderPanel::CSliderPanel(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, double aMinimum, double aMaximum, double aStep, CIconHandle anIcon, const CBetterString& theUnits,
    const CBetterString& theTitle, SizingOption aHSizing, SizingOption aVSizing)
    : CPane(CheckedEnclosure(enclosure, aStep), supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , slider(nullptr)
    , icon(anIcon)
    , value(aMinimum)
    , minimum(aMinimum)
    , maximum(aMaximum)
    , step(aStep)
    , units(theUnits)
    , title(theTitle)
    , squareRootScaling(false)
    , lastSliderPosition(0)
    , updatingSlider(false)
{
    SetWantsClicks(true);
    slider = new CSlider(
        this, this, aWidth, kSliderHeight, 0, kSliderTop, sizELASTIC, sizFIXEDSTICKY, kSliderWithLiveFeedback);
    slider->SetMaxValue(aWidth);
    slider->SetMinValue(0);
    // The value and lastSliderPosition already stand for the left end, so a message caused by this
    // call has nothing to report and is dropped.
    updatingSlider = true;
    slider->SetValue(0);
    updatingSlider = false;
    slider->SetNudgeable(true);
}

CSliderPanel::~CSliderPanel()
{
    if (icon)
        DisposeCIcon(icon);
}

// ---- Values --------------------------------------------------------------------------------------------------

void CSliderPanel::SetValue(double v)
{
    double clamped = std::max(minimum, std::min(v, maximum));
    if (clamped == value)
        return;
    // Stored before the calls below, because UpdateSlider and DrawValueText read the member and
    // not the argument.
    value = clamped;
    UpdateSlider();
    Prepare(true);
    DrawValueText();
}

double CSliderPanel::GetValue()
{
    return value;
}

void CSliderPanel::SetMin(double v)
{
    minimum = v;
    value = std::max(value, v);
    UpdateSlider();
}

double CSliderPanel::GetMin()
{
    return minimum;
}

void CSliderPanel::SetMax(double v)
{
    maximum = v;
    value = std::min(value, v);
    // Needed even when the value stays, since the position depends on the range: on a slider 200
    // wide, 50 in 0 to 100 is at position 100, but in 0 to 200 at position 50.
    UpdateSlider();
}

double CSliderPanel::GetMax()
{
    return maximum;
}

void CSliderPanel::SetStep(double v)
{
    CheckStep(v);
    step = v;
    SetValue(value);
}

double CSliderPanel::GetStep()
{
    return step;
}

void CSliderPanel::SetIcon(CIconHandle newIcon)
{
    // Passing the handle already held must not dispose it, because it stays in use.
    if (icon && icon != newIcon)
        DisposeCIcon(icon);
    icon = newIcon;
    Refresh();
}

void CSliderPanel::SetUnits(const CBetterString& newUnits)
{
    units = newUnits;
    Refresh();
}

void CSliderPanel::SetTitle(const CBetterString& newTitle)
{
    title = newTitle;
    Refresh();
}

CSlider* CSliderPanel::GetSlider()
{
    return slider;
}

// Takes the value's share of the range times the slider's width plus 1, cut to a whole number.
// With a range of 0 to 100 and a width of 200, the value 25 gives 0.25 * 201 = 50.25, so position
// 50.
void CSliderPanel::UpdateSlider()
{
    double x = squareRootScaling ? LogToLin(value, minimum, maximum) : value;
    short sliderWidth, sliderHeight;
    slider->GetLengths(&sliderWidth, &sliderHeight);
    long position = long((x - minimum) / (maximum - minimum) * (sliderWidth + 1));
    if (position != lastSliderPosition) {
        // Without the flag, a message sent during SetValue would run UpdateValue and replace the
        // exact value by one read from the coarser position. On a slider 50 wide with a range of 0
        // to 100 and a step of 1, 33 goes to position 16, which reads back as 31.
        updatingSlider = true;
        slider->SetValue(short(position));
        updatingSlider = false;
    }
    lastSliderPosition = position;
}

// Reverses UpdateSlider and then rounds to a multiple of the step: position 50 of 201 in 0 to 100
// gives 24.88, which a step of 1 makes 25. The multiples count from 0, not from the minimum, so in
// a range of 2 to 98 with a step of 10, 2 rounds to 0 and is brought back to 2.
void CSliderPanel::UpdateValue()
{
    short sliderWidth, sliderHeight;
    slider->GetLengths(&sliderWidth, &sliderHeight);
    double t = double(slider->GetValue()) / (sliderWidth + 1);
    double x = (maximum - minimum) * t + minimum;
    if (squareRootScaling)
        x = LinToLog(x, minimum, maximum);
    // The grid need not end on the maximum: a value snapped past either end comes back to it.
    double snapped = std::max(minimum, std::min(std::round(x / step) * step, maximum));
    double before = value;
    value = snapped;
    Prepare(true);
    DrawValueText();
    // Small thumb moves can snap to the same value; dependents hear only of a real change.
    if (value != before)
        BroadcastChange(kValueChanged, &value);
}

// The step is added to the value as it stands, without snapping. At the maximum SetValue returns
// early, but the broadcast still follows.
void CSliderPanel::NudgeUp()
{
    SetValue(value + step);
    BroadcastChange(kValueChanged, &value);
}

void CSliderPanel::NudgeDown()
{
    SetValue(value - step);
    BroadcastChange(kValueChanged, &value);
}

void CSliderPanel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == slider && (reason == kSliderMoved || reason == kNudgedUp || reason == kNudgedDown)) {
        // The message is swallowed here, not passed on to CPane, because this panel caused it
        // itself.
        if (updatingSlider)
            return;
        if (reason == kSliderMoved)
            UpdateValue();
        else if (reason == kNudgedUp)
            NudgeUp();
        else
            NudgeDown();
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}

// ---- Texts ---------------------------------------------------------------------------------------------------

void CSliderPanel::FormatNumber(double number, CBetterString& out) const
{
    char text[64];
    // %G keeps six significant digits and turns to an exponent for large or tiny numbers: 1234567
    // becomes 1.23457E+06.
    std::snprintf(text, sizeof text, "%G", number);
    out = text;
    // No space is put between number and units, so the units string must bring its own.
    if (units.length() > 0)
        out += units;
}

void CSliderPanel::MakeMinString(CBetterString& out)
{
    FormatNumber(minimum, out);
}

void CSliderPanel::MakeMaxString(CBetterString& out)
{
    FormatNumber(maximum, out);
}

void CSliderPanel::MakeValueString(CBetterString& out)
{
    FormatNumber(value, out);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CSliderPanel::SetUpTextDrawing()
{
    TextFont(kGeneva);
    TextFace(normal);
    TextMode(srcCopy);
    if (IsActive() && IsViewEnabled())
        return;
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    GDHandle device;
    CGrafPtr port;
    GetGWorld(&port, &device);
    if (!device)
        device = GetMainDevice();
    // GetGray replaces fore with a colour between the two on that device, which is why the
    // background is passed as well.
    GetGray(device, &back, &fore);
    RGBForeColor(&fore);
}

void CSliderPanel::Draw(const Rect*)
{
    if (!ReallyVisible())
        return;
    CDrawingEnvironment saved;
    SetUpTextDrawing();
    LongRect titleLine { frame.top, frame.left, frame.top + kTitleHeight, frame.right };
    Rect titleBox;
    FrameToQDR(&titleLine, &titleBox);
    EraseRect(&titleBox);
    DrawWidgetText(title, titleBox, teFlushLeft, GetThemeDrawState());
    DrawValueText();
    if (icon) {
        Rect box = (**icon).iconPMap.bounds;
        // Moves the icon's right and top edges onto those of the title line: bounds 0 to 16 in a
        // line ending at 200 shift by 184. The icon is plotted after the title because the erasing
        // of that line would wipe it out.
        OffsetRect(&box, short(titleBox.right - box.right), short(titleBox.top - box.top));
        PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformNone, icon);
    }
}

void CSliderPanel::DrawValueText()
{
    if (!ReallyVisible())
        return;
    CDrawingEnvironment saved;
    SetUpTextDrawing();
    LongRect bandFrame { frame.top + kSliderTop + kSliderHeight, frame.left, frame.bottom, frame.right };
    Rect band;
    FrameToQDR(&bandFrame, &band);
    CBetterString minText, maxText, valueText;
    MakeMinString(minText);
    MakeMaxString(maxText);
    MakeValueString(valueText);
    TextSize(kValueTextSize);
    // Measured while the value's text size is set; after the change to the smaller size below, the
    // width would come out too small.
    short half = short(WidgetTextWidth(valueText) / 2);
    short centre = short(band.right / 2);
    ThemeDrawState state = GetThemeDrawState();
    TextSize(kLimitTextSize);
    // The limits get the space on either side of the value. In a band from 0 to 200 with a value
    // text 40 wide, the minimum has 0 to 80 and the maximum 120 to 200.
    Rect minBox { band.top, band.left, band.bottom, short(centre - half) };
    EraseRect(&minBox);
    DrawWidgetText(minText, minBox, teFlushLeft, state);
    Rect maxBox { band.top, short(centre + half), band.bottom, band.right };
    EraseRect(&maxBox);
    DrawWidgetText(maxText, maxBox, teFlushRight, state);
    // Measured at the limits' own size, before the size changes again. The wider of the two is
    // kept free at both ends, so erasing the value's box clears an older, longer value without
    // touching the limits.
    short margin = std::max(WidgetTextWidth(minText), WidgetTextWidth(maxText));
    TextSize(kValueTextSize);
    Rect valueBox { band.top, margin, band.bottom, short(band.right - margin) };
    EraseRect(&valueBox);
    DrawWidgetText(valueText, valueBox, teCenter, state);
}

// ---- Square-root scaling -------------------------------------------------------------------------------------

double CSliderPanel::LinToLog(double x, double min, double max)
{
    // The input runs from 0 to m, one more than the maximum.
    double m = max + 1;
    if (min < 0 && max > 0) {
        // z is the input at which the result is 0, and each side has its own square curve from
        // there. For -100 to 100, m is 101 and z is 50.5; x = 75.75 lies halfway up the right side
        // and gives a quarter of 100, so 25.
        double z = -min * m / (max - min);
        if (x >= z)
            return (x - z) * (x - z) / ((m - z) * (m - z)) * max;
        return (z - x) * (z - x) / (z * z) * min;
    }
    if (min >= 0)
        return x * x / (m * m) * (max - min) + min;
    // A range that ends at or below 0 is curved from its upper end, so the result changes slowest
    // near the maximum.
    return max - (m - x) * (m - x) / (m * m) * (max - min);
}

double CSliderPanel::LogToLin(double v, double min, double max)
{
    double m = max + 1;
    if (min < 0 && max > 0) {
        double z = -min * m / (max - min);
        if (v >= 0)
            return z + std::sqrt(v * (m - z) * (m - z) / max);
        // v and min are both negative here, so the root's argument is positive. For -100 to 100, v
        // = -25 gives 50.5 - 25.25 = 25.25.
        return z - std::sqrt(v * z * z / min);
    }
    // v must lie within the range in this case and the next, or the root is taken of a negative
    // number.
    if (min >= 0)
        return std::sqrt((v - min) * m * m / (max - min));
    return m - std::sqrt((max - v) * m * m / (max - min));
}
