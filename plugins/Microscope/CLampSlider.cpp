/*
 * Turns the thumb's position into a lamp voltage and back, on a scale that ends at the current
 * stand's maximum. During a drag, ActionProc reads the thumb, updates the read-out and broadcasts
 * the new voltage. Outside a drag, SetVoltsValue places the thumb, and SetValue then compares the
 * stand's reported voltage with the read-out. itsTracking keeps the two directions apart, and
 * itsShownVolts remembers the number last written to the read-out.
 */
#include "CLampSlider.h"

#include "CMicroscopeModule.h"
#include "controls/CColourTextPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "views/RedrawPane.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultMaxVolts = 12.0;
constexpr double kShownStep = 0.05;

double MaxVolts()
{
    CMicroscope* stand = CurrentStand();
    return stand ? stand->GetLampMaxVolts() : kDefaultMaxVolts;
}

} // namespace

CLampSlider::CLampSlider(short resID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(resID, enclosure, supervisor)
{
    if (!GetMacControl())
        Failure(memFullErr, 0);
    vSizing = sizFIXEDBOTTOM;
}

double CLampSlider::GetVoltsValue()
{
    const double maximum = MaxVolts();
    const short range = GetMaxValue();
    const double volts = range > 0 ? maximum * GetValue() / range : 0.0;
    // Written as a negation so that NaN, like a negative result, ends as 0.
    if (!(volts > 0))
        return 0.0;
    return volts >= maximum ? maximum : volts;
}

void CLampSlider::SetVoltsValue(double volts)
{
    if (itsTracking)
        return;
    const double maximum = MaxVolts();
    if (!(maximum > 0) || std::isnan(volts))
        return;
    // The nearest step, so that a voltage the slider set comes back to its own step: in binary 120 * 4.1 / 12 is a
    // hair below 41.
    const double steps = std::clamp(GetMaxValue() * volts / maximum, -32768.0, 32767.0);
    SetValue(short(std::lround(steps)));
}

void CLampSlider::ShowVolts(double volts, bool atOnce)
{
    itsShownVolts = volts;
    CBetterString text;
    text.SetFromDouble(volts, CBetterString::kFixedFormat, 1);
    itsDisplay->SetText(text, kNoTruncation, false);
    if (atOnce)
        RedrawPane(itsDisplay);
}

void CLampSlider::SetValue(short value)
{
    CButton::SetValue(value);
    CMicroscope* stand = CurrentStand();
    if (!stand || !itsDisplay)
        return;
    const double volts = stand->GetLampVolts();
    // Measured from the last voltage written, so small drifts add up: after 4.10, a reading of
    // 4.13 changes nothing, 4.16 shows as 4.2.
    if (std::fabs(volts - itsShownVolts) >= kShownStep)
        ShowVolts(volts, false);
}

void CLampSlider::DoClick(Point hitPt, short modifiers, long when)
{
    BroadcastChange(kClickStarts, nullptr);
    CButton::DoClick(hitPt, modifiers, when);
    BroadcastChange(kVoltsChanged, nullptr);
}

void CLampSlider::ActionProc(OpaqueControlRef* control, short)
{
    if (!CurrentStand())
        return;
    auto* slider = reinterpret_cast<CLampSlider*>(GetControlReference(control));
    if (!slider)
        Failure(memFullErr, 0);
    try {
        slider->itsTracking = true;
        ScopeGuard done([slider] { slider->itsTracking = false; });
        if (slider->itsDisplay) {
            const double volts = slider->GetVoltsValue();
            if (volts != slider->itsShownVolts || std::isnan(volts) || std::isnan(slider->itsShownVolts)) {
                // ShowVolts stores the voltage before the broadcast, so a further call with the
                // thumb at rest sends nothing.
                slider->ShowVolts(volts, true);
                slider->BroadcastChange(kVoltsChanged, nullptr);
            }
        }
        slider->Prepare(true);
    } catch (const CException&) {
        // A failing lamp must not end the drag.
    }
}
