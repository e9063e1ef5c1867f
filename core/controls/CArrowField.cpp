/*
 * Builds a number field from an arrow button and a text pane, and steps its value while an arrow
 * is held. The button's broadcasts enter through ProviderChanged; each repeat changes the value,
 * and AfterStep then decides by the tick count whether to announce it, halve the repeat period or
 * enlarge the multiplier. The release resets the pace and sends a change still held back.
 * CommonInit must run before MakePanes, which ends by showing the value clamped to the limits.
 */
#include "controls/CArrowField.h"

#include "controls/CColourTextPane.h"
#include "controls/CNeoArrowButton.h"
#include "foundation/CThread.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "views/C3DPaneBorder.h"

#include <bit>

TCL_DEFINE_CLASS_INFO(CArrowField)

namespace {

constexpr long kValueChanged = 'ArrF';
constexpr long kFirstRepeat = 'ArrB';
constexpr long kSecondRepeat = 'ArrC';
constexpr long kReleased = 'ArrD';

constexpr short kArrowRoom = 16;
constexpr short kTextGap = 8;
constexpr short kTextHeight = 12;
constexpr short kTextLeft = 2;
constexpr RGBColor kTextBackground { 0x9999, 0xBBBB, 0x9999 };
constexpr short kCentred = 1;

// Byte offsets into the view template: three two-byte icon ids fill 22 to 27, then four eight-byte
// doubles follow from 28.
constexpr short kTemplateIcons = 22;
constexpr short kTemplateMinimum = 28;
constexpr short kTemplateMaximum = 36;
constexpr short kTemplateStep = 44;
constexpr short kTemplateValue = 52;

double TemplateDouble(const char* viewTemplate, int offset)
{
    // Takes the eight big-endian bytes as an integer and reuses its bits, rather than casting a
    // pointer to an offset that is not a multiple of eight.
    return std::bit_cast<double>(toolbox::LoadBE64(viewTemplate + offset));
}

} // namespace

CArrowField::CArrowField()
{
    CommonInit();
}

CArrowField::CArrowField(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, short normalIcon, short firstIcon, short secondIcon, double aMinimum, double aMaximum, double aStep)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
    CommonInit();
    SetWantsClicks(true);
    minimum = aMinimum;
    maximum = aMaximum;
    step = aStep;
    value = minimum;
    MakePanes(normalIcon, firstIcon, secondIcon);
}

void CArrowField::CommonInit()
{
    minimum = 0.0;
    maximum = 100.0;
    step = 1.0;
    value = 0.0;
    decPlaces = 0;
    nextSendTime = 0;
    sendPeriod = 15;
    speedUpPeriod = 0;
    nextSpeedUpTime = 0;
    accelerator = 10;
    multiplier = 1;
    accelPeriod = 120;
    accelLimit = 1000;
    nextAccelTime = 0;
    changePending = false;
    // Null until MakePanes has run; SetValue tests textPane for this.
    arrowPane = nullptr;
    textPane = nullptr;
}

void CArrowField::MakePanes(short normalIcon, short firstIcon, short secondIcon)
{
    arrowPane = new CNeoArrowButton(this, this, short(width - kArrowRoom), 0, normalIcon, firstIcon, secondIcon);
    short arrowWidth, arrowHeight;
    // The button's width is known only once it exists, so it is first placed 16 pixels from the
    // right edge. A width of 20 gives an overhang of -4 and moves it 4 pixels left.
    arrowPane->GetLengths(&arrowWidth, &arrowHeight);
    // The arrow ends at the field's right edge, whatever its width.
    if (short overhang = short(width - (width - kArrowRoom + arrowWidth)))
        arrowPane->Offset(overhang, 0, false);
    arrowPane->SetYielding(false);

    // Centred on the arrow's height: an arrow 22 high puts the 12-pixel text at 5.
    textPane = new CColourTextPane(this, this, short(width - arrowWidth - kTextGap), kTextHeight, kTextLeft,
        short((arrowHeight - kTextHeight) / 2), sizFIXEDSTICKY, sizFIXEDSTICKY, false);
    textPane->SetColour(&kTextBackground);
    textPane->SetAlign(kCentred);
    auto* border = new C3DPaneBorder(C3DPaneBorder::kOutsideMargin);
    Rect margin { -2, -2, 2, 2 };
    border->SetMargin(&margin);
    textPane->SetBorder(border);
    SetValue(value);
    Refresh();
}

void CArrowField::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // The limits have to be in place before MakePanes, or its SetValue would clamp the template's
    // value to the defaults 0 and 100.
    minimum = TemplateDouble(viewTemplate, kTemplateMinimum);
    maximum = TemplateDouble(viewTemplate, kTemplateMaximum);
    step = TemplateDouble(viewTemplate, kTemplateStep);
    value = TemplateDouble(viewTemplate, kTemplateValue);
    MakePanes(toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons),
        toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons + 2),
        toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons + 4));
}

// ---- Value and limits ----------------------------------------------------------------------------------------

void CArrowField::SetValue(double newValue)
{
    // The maximum is applied last, so it wins if the limits cross: with a minimum of 10 and a
    // maximum of 5 the value becomes 5.
    value = std::min(std::max(minimum, newValue), maximum);
    if (!textPane)
        return;
    CBetterString text;
    text.SetFromDouble(value, CBetterString::kFixedFormat, decPlaces);
    textPane->SetText(text, kNoTruncation, true);
}

double CArrowField::GetValue()
{
    return value;
}

void CArrowField::SetMin(double newMinimum)
{
    // Clamping may change the value here without an announcement; the same holds for SetMax.
    minimum = newMinimum;
    SetValue(value);
}

double CArrowField::GetMin()
{
    return minimum;
}

void CArrowField::SetMax(double newMaximum)
{
    maximum = newMaximum;
    SetValue(value);
}

double CArrowField::GetMax()
{
    return maximum;
}

void CArrowField::SetStep(double newStep)
{
    step = newStep;
}

double CArrowField::GetStep()
{
    return step;
}

void CArrowField::SetDecPlaces(long places)
{
    // The text keeps its old form until the next SetValue.
    decPlaces = places;
}

long CArrowField::GetDecPlaces()
{
    return decPlaces;
}

CNeoArrowButton* CArrowField::GetArrowPane()
{
    return arrowPane;
}

CColourTextPane* CArrowField::GetTextPane()
{
    return textPane;
}

void CArrowField::SetSendPeriod(long ticks)
{
    sendPeriod = ticks;
}

void CArrowField::SetAccelerator(long factor)
{
    accelerator = factor;
}

void CArrowField::SetAccelPeriod(long ticks)
{
    accelPeriod = ticks;
}

void CArrowField::SetAccelLimit(long limit)
{
    accelLimit = limit;
}

void CArrowField::SetSpeedUpPeriod(long ticks)
{
    speedUpPeriod = ticks;
}

void CArrowField::SetHelpID(short, short)
{
}

// ---- Stepping ------------------------------------------------------------------------------------------------

void CArrowField::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kFirstRepeat:
        ClickUp();
        break;
    case kSecondRepeat:
        ClickDown();
        break;
    case kReleased:
        ClickReleased();
        break;
    default:
        CPane::ProviderChanged(provider, reason, info);
        break;
    }
}

void CArrowField::ClickUp()
{
    SetValue(value + double(multiplier) * step);
    AfterStep();
}

void CArrowField::ClickDown()
{
    SetValue(value - double(multiplier) * step);
    AfterStep();
}

void CArrowField::AfterStep()
{
    UInt32 now = TickCount();
    // With a period of 15, a step at tick 100 is announced and sets 115. A step at 110 is only
    // marked as pending, and one at 116 goes out with the value reached by then.
    if (now > nextSendTime) {
        nextSendTime = now + UInt32(sendPeriod);
        BroadcastChange(kValueChanged, &value);
        changePending = false;
        // Gives other threads a turn during the hold.
        CThread::Yield(0);
    } else {
        changePending = true;
    }
    if (speedUpPeriod != 0 && now > nextSpeedUpTime) {
        // A time of 0 marks the first step of a hold, which only starts the clock; the halving
        // begins a period later.
        if (nextSpeedUpTime != 0)
            arrowPane->SetRepeatPeriod(long(double(arrowPane->GetRepeatPeriod()) * 0.5));
        nextSpeedUpTime = now + UInt32(speedUpPeriod);
    }
    // The limit is tested before multiplying, so the multiplier can pass it: by tens with a limit
    // of 500 it runs 1, 10, 100, 1000 and then stays.
    if (now > nextAccelTime && multiplier < accelLimit) {
        if (nextAccelTime != 0)
            multiplier *= accelerator;
        nextAccelTime = now + UInt32(accelPeriod);
    }
}

void CArrowField::ClickReleased()
{
    arrowPane->ResetRepeats();
    // Zero times and a multiplier of 1 make the next hold start slowly again. nextSendTime is
    // kept, so a quick new press still respects the send period.
    nextSpeedUpTime = 0;
    nextAccelTime = 0;
    multiplier = 1;
    if (changePending) {
        changePending = false;
        BroadcastChange(kValueChanged, &value);
    }
}
