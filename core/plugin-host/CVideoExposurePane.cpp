/*
 * Edits an exposure time on two interchangeable faces, a time field with arrows and a slider with
 * a scale pop-up, of which one is visible at a time. The inherited value, in milliseconds, is the
 * shared state. An edit on either face is read into value, copied to the other face and sent by
 * ControlToGrabber, while a grabber report updates both through GrabberToControl. The flags
 * updatingTime and updatingSlider mark changes made by the code, so that they are not taken for
 * the user's edits. The face in use is kept in the preferences.
 */
#include "plugin-host/CVideoExposurePane.h"

#include "controls/CClickIconPane.h"
#include "controls/CMicroPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CSlider.h"
#include "controls/CStaticText.h"
#include "controls/CTimeEdit.h"
#include "foundation/CClassRegistry.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

enum : long { kArrowUp = 'ArrB', kArrowDown = 'ArrC', kSliderMoved = 'SLni', kPopupChosen = 'POP0' };
enum : short { kAutoExposureMessage = 10921 };
enum : short { kSwapIcons = 406, kAutoIcons = 410, kArrowIcon = 352, kArrowUpIcon = 353, kArrowDownIcon = 354 };
// The dialog's time fields are four consecutive items from 4 on: hours, minutes, seconds and
// milliseconds.
enum : short { kScaleMenu = 402, kTimeDialog = 546, kFirstTimeItem = 4, kTimeItems = 4 };
enum : long { kOK = 100 };
enum : OSType { kFacePref = 'Exps' };
enum : short { kFacePrefID = 10900, kSliderWithLiveFeedback = 49 };
// The time field counts in microseconds and the pane in milliseconds; this is the factor between
// them.
constexpr long long kMicroseconds = 1000;
constexpr long long kHourUS = 3600000000LL, kMinuteUS = 60000000LL, kSecondUS = 1000000LL;

// The scale pop-up's items: the slider's full scale and its quantum, in ms.
struct Scale {
    double fullScale, quantum;
};
// Indexed by the pop-up's selected item less one, so the order must match the menu's. Full scales
// rise from row to row, which SwapPanes and ValueToSlider rely on with their own copies of the
// limits.
const Scale kScales[] = { { 100, 1 }, { 1000, 10 }, { 10000, 100 }, { 60000, 1000 }, { 3600000, 60000 } };

long long Microseconds(double ms)
{
    // The cast drops anything below a microsecond: 1.5 ms gives 1500.
    return static_cast<long long>(ms * kMicroseconds);
}

} // namespace

CVideoExposurePane::CVideoExposurePane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoControlPane(enclosure, supervisor, width, kHeight)
{
    // The width of the time field is measured with StringWidth, which uses the port's font, so
    // this comes first.
    TextFont(systemFont);
    TextSize(0);
    Str255 widest;
    CBetterString("000:00:00.000").GetPStr(widest);
    const short tw = short(StringWidth(widest) + 4);
    timeFace = new CPane(this, this, 200, 150, 12, 0);
    timeFace->SetWantsClicks(true);
    sliderFace = new CPane(this, this, 200, 150, 0, 0);
    sliderFace->SetWantsClicks(true);
    // The pane starts on the time face; the saved preference may swap it at the end of the
    // constructor.
    sliderFace->Hide();
    label = new CStaticText(sliderFace, this, width, 16, 0, 52, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
    label->SetFontNumber(3);
    label->SetFontSize(9);
    label->SetAlignCmd(CAbstractText::cmdCenter);
    scalePopup = new CMicroPopupPane(kScaleMenu, sliderFace, this, 20, 20, short(width - 24), 28);
    timeEdit = new CTimeEdit(timeFace, this, tw, 20, short(width - 135), 36);
    timeEdit->SetDoubleClickCmd(kTimeDialogCommand);
    swapIcon = new CClickIconPane(this, this, short(width - 42), 5, sizFIXEDSTICKY, sizFIXEDSTICKY, kSwapIcons, 0);
    swapIcon->toggles = true;
    swapIcon->tracks = true;
    autoIcon = new CClickIconPane(this, this, short(width - 66), 5, sizFIXEDSTICKY, sizFIXEDSTICKY, kAutoIcons, 0);
    autoIcon->tracks = true;
    slider = new CSlider(
        sliderFace, this, short(width - 28), 22, 2, 28, sizFIXEDSTICKY, sizFIXEDSTICKY, kSliderWithLiveFeedback);
    short sliderWidth, sliderHeight;
    slider->GetLengths(&sliderWidth, &sliderHeight);
    slider->SetMinValue(0);
    // One slider position per pixel of its width; SliderToValue and ValueToSlider scale between
    // positions and milliseconds.
    slider->SetMaxValue(sliderWidth);
    arrows = new CNeoArrowButton(timeFace, this, short(tw + width - 131), 34, kArrowIcon, kArrowUpIcon, kArrowDownIcon);
    arrows->SetRepeatAccelerator(1);
    maximum = 3599999999999.0;
    // Needs the pop-up, slider and time field to exist. It sets sliderScale, by which
    // ValueToSlider divides.
    UpdateSliderRange();
    // Without a saved preference the default 0 keeps the time face.
    if (ReadSInt32Pref(kFacePref, kFacePrefID, 0, kUserPrefLevel) == 1)
        SwapPanes();
}

CVideoExposurePane::~CVideoExposurePane()
{
    // An exception that left the destructor would end the program, so a failed write is swallowed.
    try {
        WriteSInt32Pref(kFacePref, kFacePrefID, SliderFaceShown() ? 1 : 0, kUserPrefLevel);
    } catch (...) {
        // The face of the next session is not worth a failure while the pane goes.
    }
}

bool CVideoExposurePane::SliderFaceShown()
{
    return !timeFace->IsVisible();
}

void CVideoExposurePane::DoAutoExposure()
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kAutoExposureMessage, nullptr);
}

void CVideoExposurePane::SwapPanes()
{
    if (timeFace->IsVisible()) {
        const double v = value;
        short item = 0;
        // Picks the smallest scale that holds the value: 2500 ms gives item 3, which reaches
        // 10000. Values up to 100 or above 3600000 leave item at 0 and the pop-up as it was.
        if (v <= 100)
            item = 0;
        else if (v <= 1000)
            item = 2;
        else if (v <= 10000)
            item = 3;
        else if (v <= 60000)
            item = 4;
        else if (v <= 3600000)
            item = 5;
        // The larger of the two items wins, so a wider scale already chosen is kept.
        if (item > 0)
            scalePopup->SetSelectedItem(std::max(item, scalePopup->GetSelectedItem()), false);
        timeFace->Hide();
        sliderFace->Show();
    } else {
        sliderFace->Hide();
        timeFace->Show();
    }
    Refresh();
}

void CVideoExposurePane::UpdateExposureLabel()
{
    CBetterString text;
    BuildString(text);
    Str255 words;
    text.GetPStr(words);
    label->SetTextString(words);
    label->Refresh();
}

void CVideoExposurePane::UpdateSliderRange()
{
    const short item = scalePopup->GetSelectedItem();
    // Items count from 1; anything outside the table would index past kScales.
    QX_ASSERT(item >= 1 && item <= short(std::size(kScales)));
    sliderScale = kScales[item - 1].fullScale;
    // Choosing a scale below the present value shortens the exposure itself: 5000 ms on the 1000
    // ms scale becomes 1000, and this goes to the time field and the grabber.
    if (value > sliderScale) {
        value = sliderScale;
        ValueToTimeEdit(value);
        ControlToGrabber();
    }
    ValueToSlider(value);
}

void CVideoExposurePane::MillSecondsToString(long t, char* h, char* m, char* s, char* ms)
{
    // Takes whole units off in turn: 7384005 gives 2 hours, leaving 184005, then 3 minutes,
    // leaving 4005, then 4 seconds and 5 milliseconds. The parts are not padded here, and each
    // buffer must hold 16 characters.
    const long hours = t / 3600000;
    long rest = t - hours * 3600000;
    const long minutes = rest / 60000;
    rest -= minutes * 60000;
    const long seconds = rest / 1000;
    std::snprintf(h, 16, "%d", int(hours));
    std::snprintf(m, 16, "%d", int(minutes));
    std::snprintf(s, 16, "%d", int(seconds));
    std::snprintf(ms, 16, "%d", int(rest - seconds * 1000));
}

void CVideoExposurePane::BuildString(CBetterString& text)
{
    const double v = value;
    char buffer[64];
    if (v < 1000) {
        std::snprintf(buffer, sizeof buffer, "%ld ms", long(v));
        text = buffer;
    } else if (v < 60000) {
        std::snprintf(buffer, sizeof buffer, "%.3f s", v / 1000);
        text = buffer;
    } else {
        char h[16], m[16], s[16], ms[16];
        MillSecondsToString(long(v), h, m, s, ms);
        // Padding is done here, so the split above becomes 002:03:04.005.
        text = AddZeros(CBetterString(h), 3);
        text += ":";
        text += AddZeros(CBetterString(m), 2);
        text += ":";
        text += AddZeros(CBetterString(s), 2);
        text += ".";
        text += AddZeros(CBetterString(ms), 3);
    }
}

CBetterString CVideoExposurePane::AddZeros(const CBetterString& text, short length)
{
    CBetterString padded = text;
    while (padded.length() < length) {
        // Zeros go in front, so each round starts a new string and appends the old one. Text
        // already long enough comes back unchanged.
        CBetterString zero("0");
        zero += padded;
        padded = zero;
    }
    return padded;
}

void CVideoExposurePane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == arrows && (reason == kArrowUp || reason == kArrowDown)) {
        // Set while ValueToTimeEdit writes the field; a notice arriving then is not a user's
        // click.
        if (updatingTime)
            return;
        // The field changes first and is then read back, so value gets the rounding of
        // TimeEditToValue before the slider and grabber follow.
        timeEdit->IncDecCurEdit(reason == kArrowUp);
        value = TimeEditToValue();
        ValueToSlider(value);
        ControlToGrabber();
    } else if (provider == slider && reason == kSliderMoved) {
        // Set while ValueToSlider moves the thumb; without this test such a move would be read
        // back, rounded to the scale's quantum, and sent to the grabber.
        if (updatingSlider)
            return;
        value = SliderToValue();
        ValueToTimeEdit(value);
        UpdateExposureLabel();
        ControlToGrabber();
    } else if (provider == scalePopup && reason == kPopupChosen) {
        UpdateSliderRange();
    } else if (provider == swapIcon && reason == kClickIconClicked) {
        SwapPanes();
    } else if (provider == autoIcon && reason == kClickIconClicked) {
        DoAutoExposure();
    } else {
        // Grabber broadcasts go to the base class, which calls this class's GrabberToControl and
        // so refreshes both faces.
        CVideoControlPane::ProviderChanged(provider, reason, info);
    }
}

void CVideoExposurePane::DoCommand(long command)
{
    if (command == kTimeDialogCommand)
        RunTimeDialog();
}

void CVideoExposurePane::SetStep(double v)
{
    CVideoControlPane::SetStep(v);
    // The time field keeps its own resolution in microseconds, so a step of 1 ms is passed on as
    // 1000.
    timeEdit->SetResolution(Microseconds(v));
}

void CVideoExposurePane::SetMin(double v)
{
    CVideoControlPane::SetMin(v);
    timeEdit->SetMinTime(Microseconds(v));
}

void CVideoExposurePane::SetMax(double v)
{
    CVideoControlPane::SetMax(v);
    timeEdit->SetMaxTime(Microseconds(v));
}

void CVideoExposurePane::GrabberToControl()
{
    // The base reads and rounds the value first; both faces then follow, the hidden one included,
    // so that a swap shows the current time.
    CVideoControlPane::GrabberToControl();
    ValueToSlider(value);
    ValueToTimeEdit(value);
}

double CVideoExposurePane::SliderQuantize(double v)
{
    const double q = kScales[scalePopup->GetSelectedItem() - 1].quantum;
    return std::round(v / q) * q;
}

double CVideoExposurePane::SliderToValue()
{
    // With a span of 200, position 51 and a 1000 ms scale, the raw value is 255; the quantum of 10
    // rounds it to 260. A span of 0 gives 0 instead of a division by zero.
    const double span = slider->GetMaxValue() - slider->GetMinValue();
    double v = span > 0 ? slider->GetValue() * sliderScale / span : 0;
    // The coarser of the control's step and the scale's quantum decides the rounding.
    const double q = std::max(step, kScales[scalePopup->GetSelectedItem() - 1].quantum);
    v = std::round(v / q) * q;
    // Limits are applied after rounding, so they hold even when they are not multiples of the
    // quantum.
    return std::max(std::min(v, maximum), minimum);
}

void CVideoExposurePane::ValueToSlider(double v)
{
    updatingSlider = true;
    // Clears the flag on every way out, the early return and a failure included; left set, it
    // would make the pane ignore the slider.
    ScopeGuard clear([&] { updatingSlider = false; });
    // Many values share one thumb position. If the thumb already reads as v it stays put, so a
    // grabber report of the value just dragged to does not shift it.
    if (SliderToValue() == v)
        return;
    const long span = slider->GetMaxValue() - slider->GetMinValue();
    // The reverse of SliderToValue: 255 ms on a 1000 ms scale with a span of 200 gives position
    // 51. Values beyond the scale are pinned to the right end.
    const long position = std::min(long(std::trunc(double(span) * v / sliderScale)), long(slider->GetMaxValue()));
    slider->SetValue(short(position));
    slider->Refresh();
    UpdateExposureLabel();
    // Everything is enabled first, because the maximum may have grown since the last call.
    scalePopup->SetItemStateAll(true);
    const double limits[] = { 100, 1000, 10000, 60000 };
    for (short item = 2; item <= 5; ++item) {
        // An item is disabled when the scale before it already reaches the maximum: with 5000 ms,
        // items 4 and 5 go, while item 3 with its 10000 ms stays.
        if (maximum <= limits[item - 2])
            scalePopup->SetItemState(item, false);
    }
}

double CVideoExposurePane::TimeEditToValue()
{
    long long t = 0;
    timeEdit->GetTimeValue(&t);
    // The integer division drops the microseconds before Quantize rounds to the step, so 1500999
    // counts as 1500 ms.
    return Quantize(double(t / kMicroseconds));
}

void CVideoExposurePane::ValueToTimeEdit(double v)
{
    updatingTime = true;
    // The flag must fall even if the field fails, or the arrows would stay dead.
    ScopeGuard clear([&] { updatingTime = false; });
    long long t = Microseconds(v);
    timeEdit->SetTimeValue(&t);
    timeEdit->Refresh();
}

void CVideoExposurePane::RunTimeDialog()
{
    CQuorvexDLOGDirector dialog(kTimeDialog, gApplication, nullptr, gAppClassRegistry);
    long long t = 0;
    timeEdit->GetTimeValue(&t);
    // Each remainder is taken before its division: 3723004000 microseconds give 1, 2, 3 and 4,
    // shown as 001, 02, 03 and 004.
    const long long parts[kTimeItems]
        = { t / kHourUS, t % kHourUS / kMinuteUS, t % kMinuteUS / kSecondUS, t % kSecondUS / kMicroseconds };
    const char* formats[kTimeItems] = { "%03lld", "%02lld", "%02lld", "%03lld" };
    for (short n = 0; n < kTimeItems; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, formats[n], parts[n]);
        dialog.SetTextItemText(short(kFirstTimeItem + n), CBetterString(text));
    }
    // Any other answer leaves the field, value and grabber untouched.
    if (dialog.DoModalDialog(kOK) != kOK)
        return;
    const long long units[kTimeItems] = { kHourUS, kMinuteUS, kSecondUS, kMicroseconds };
    t = 0;
    for (short n = 0; n < kTimeItems; ++n) {
        CBetterString text;
        dialog.GetTextItemText(short(kFirstTimeItem + n), text);
        // atol gives 0 for an empty field, and no part is held to its usual range: 90 in the
        // seconds field adds a minute and a half.
        t += (long long)std::atol(std::string(text.View()).c_str()) * units[n];
    }
    t = std::max(std::min(t, timeEdit->GetMaxTime()), timeEdit->GetMinTime());
    // The test avoids a remainder by zero. Otherwise the time is cut down to a multiple: 1234567
    // at a resolution of 1000 becomes 1234000.
    if (timeEdit->GetResolution() > 0)
        t -= t % timeEdit->GetResolution();
    timeEdit->SetTimeValue(&t);
    timeEdit->Refresh();
    // Read back from the field, so a dialog entry is rounded just as an arrow edit is.
    value = TimeEditToValue();
    ValueToSlider(value);
    ControlToGrabber();
}
