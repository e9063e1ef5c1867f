/*
 * Shows the camera's exposure in a time editor and sends changes made there back to the camera.
 * Arrow clicks and the typed dialog both alter the editor first and then send the value it holds,
 * so the camera gets the time on screen. The editor's resolution depends on that value and has to
 * be set again whenever the value may cross 40 ms. The device is looked up through the module for
 * each action, and whether it answers switches the content on and off.
 */
#include "CDagePalette.h"

#include "CDageDevice.h"
#include "CDageHardware.h"
#include "controls/CColourIconPane.h"
#include "controls/CDialog.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CStaticText.h"
#include "controls/CTimeEdit.h"
#include "foundation/CClassRegistry.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

enum : long { kArrowUp = 'ArrB', kArrowDown = 'ArrC', kOK = 100 };
enum : short { kArrowIcon = 352, kArrowUpIcon = 353, kArrowDownIcon = 354, kCameraIconOffset = 20 };
enum : short { kLabelItem = 1, kTitleItem = 5 };
enum : short { kTimeDialog = 546, kFirstTimeItem = 4, kTimeItems = 4 };
enum : short { kEditorHeight = 20, kEditorTop = 28, kCentreOffset = 18, kDefaultWidth = 180 };
constexpr SInt64 kHourUS = 3600000000LL, kMinuteUS = 60000000LL, kSecondUS = 1000000LL, kMillisecondUS = 1000;
constexpr SInt64 kFrameUS = 40000;

// The dialog for typing the time. Its fields are visited from the field of the editor's picked part on: they
// come first in the dialog's order, so that the keyboard starts there.
class TimeDialog : public CQuorvexDLOGDirector {
public:
    explicit TimeDialog(long firstField)
        : CQuorvexDLOGDirector(kTimeDialog, gApplication, nullptr, gAppClassRegistry)
    {
        // Going from the last part down to the picked one, each field is moved to the front, which
        // leaves the picked one first. With part 2 picked, item 7 goes to the front and item 6
        // then ahead of it, followed by the others in their old order. Part 0 needs no move.
        for (long part = kTimeItems - 1; firstField > 0 && part >= firstField; --part) {
            CView* field = ItemText(short(kFirstTimeItem + part));
            CView* enclosure = field ? field->GetEnclosure() : nullptr;
            CPtrArray<CView>* order = enclosure ? enclosure->GetSubviewList() : nullptr;
            // Offset counts from zero and is negative for an absent view, while MoveItemToIndex
            // counts from one.
            if (order && order->Offset(field) >= 0)
                order->MoveItemToIndex(order->Offset(field) + 1, 1);
        }
    }
};

} // namespace

CDagePalette::CDagePalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
    SetSignature(kSignature);
    SetIcon(gRB);
    CPlugLoader own(module);
    CBetterString title;
    title.LoadIndString(short(gRB + 1), kTitleItem);
    Str255 text;
    title.GetPStr(text);
    SetPaletteTitle(text);

    CPane* main = GetMainPane();
    short w = 0, h = 0;
    main->GetLengths(&w, &h);
    if (w <= 0)
        w = kDefaultWidth;
    CBetterString labelText;
    labelText.LoadIndString(short(gRB + 1), kLabelItem);
    itsLabel = new CStaticText(main, this, short(w - 40), 16, 4, 4, sizFIXEDLEFT, sizFIXEDTOP, -1);
    labelText.GetPStr(text);
    itsLabel->SetTextString(text);

    // StringWidth measures in the current font, so the system font is set before the widest time
    // is measured.
    TextFont(systemFont);
    TextSize(0);
    Str255 widest;
    CBetterString("000:00:00.000").GetPStr(widest);
    const short tw = short(StringWidth(widest) + 4);
    const short left = short((w - tw) / 2 - kCentreOffset);
    itsTimeEdit = new CTimeEdit(main, this, tw, kEditorHeight, left, kEditorTop);
    itsTimeEdit->SetMinTime(CDageHardware::kMinExposure);
    itsTimeEdit->SetMaxTime(CDageHardware::kMaxExposure);
    itsTimeEdit->SetResolution(StepFor(CDageHardware::kMinExposure));
    itsTimeEdit->SetDoubleClickCmd(kTimeDialogCommand);
    long long start = CDageHardware::kMinExposure;
    itsTimeEdit->SetTimeValue(&start);
    itsArrows = new CNeoArrowButton(
        main, this, short(left + tw + 4), kEditorTop, kArrowIcon, kArrowUpIcon, kArrowDownIcon);
    itsIcon = new CColourIconPane(main, this, 150, 5, sizFIXEDLEFT, sizFIXEDTOP, short(gRB + kCameraIconOffset));
}

// Looked up on each use and not kept, because the module deletes the device when the serial server
// stops.
CDageDevice* CDagePalette::Device() const
{
    return gModule ? gModule->GetDevice() : nullptr;
}

SInt64 CDagePalette::StepFor(SInt64 microseconds)
{
    return microseconds > kFrameUS ? kFrameUS : kMillisecondUS;
}

SInt64 CDagePalette::EditorValue() const
{
    long long value = 0;
    itsTimeEdit->GetTimeValue(&value);
    return value;
}

void CDagePalette::ShowExposure(SInt64 microseconds)
{
    // Rounds down to the step, then limits: 5123000 becomes 5120000, and 500 stays 500 only until
    // the 1 ms step makes it 0 and the limit 1000. The resolution is taken from the result, since
    // 41000 falls to 40000, where the step is 1 ms again.
    const SInt64 step = StepFor(microseconds);
    SInt64 value = microseconds - microseconds % step;
    value = std::clamp(value, CDageHardware::kMinExposure, CDageHardware::kMaxExposure);
    itsTimeEdit->SetResolution(StepFor(value));
    long long shown = value;
    itsTimeEdit->SetTimeValue(&shown);
    itsTimeEdit->Refresh();
}

void CDagePalette::SetToCameraExposure()
{
    try {
        CDageDevice* device = Device();
        if (!device)
            return;
        device->SendExposureRequest();
        ShowExposure(device->GetExposure());
    } catch (...) {
        // The editor keeps what it showed.
    }
}

void CDagePalette::SetContentEnabled(bool enabled)
{
    itsEnabled = enabled;
    for (CPane* pane : { static_cast<CPane*>(itsLabel), static_cast<CPane*>(itsTimeEdit),
             static_cast<CPane*>(itsArrows), static_cast<CPane*>(itsIcon) }) {
        if (enabled)
            pane->Enable();
        else
            pane->Disable();
    }
    GetMainPane()->Refresh();
}

void CDagePalette::Update(bool cameraAnswers)
{
    try {
        const bool first = !itsUpdated;
        itsUpdated = true;
        // Only a change acts: the exposure is read when the content goes from disabled to enabled,
        // not on every idle pass.
        if (cameraAnswers) {
            if (!itsEnabled) {
                SetContentEnabled(true);
                SetToCameraExposure();
            }
        } else if (itsEnabled || first) {
            SetContentEnabled(false);
        }
    } catch (...) {
        // The next idle tries again.
    }
}

void CDagePalette::Step(bool up)
{
    CDageDevice* device = Device();
    if (!device)
        return;
    // The camera's own value decides whether there is room to move, while the step is applied to
    // the editor's. Zero is the device's value before any exposure is known and stops the step.
    // Failures are not caught here and reach the caller.
    device->SendExposureRequest();
    const SInt64 exposure = device->GetExposure();
    const bool room = up ? exposure < CDageHardware::kMaxExposure : exposure > CDageHardware::kMinExposure;
    if (exposure == 0 || !room)
        return;
    // The step follows the value before the click: 80000 goes down by 40 ms to 40000. Setting it
    // again after sending readies the editor for the new value, here with 1 ms steps.
    itsTimeEdit->SetResolution(StepFor(EditorValue()));
    itsTimeEdit->IncDecCurEdit(up);
    itsTimeEdit->Refresh();
    device->SetExposure(EditorValue());
    itsTimeEdit->SetResolution(StepFor(EditorValue()));
}

void CDagePalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == itsArrows && (reason == kArrowUp || reason == kArrowDown)) {
        Step(reason == kArrowUp);
        return;
    }
    CPIPalette::ProviderChanged(provider, reason, info);
}

void CDagePalette::DoCommand(long command)
{
    if (command == kTimeDialogCommand)
        RunTimeDialog();
    else
        CPIPalette::DoCommand(command);
}

void CDagePalette::RunTimeDialog()
{
    TimeDialog dialog(itsTimeEdit->GetEditPart());
    const SInt64 t = EditorValue();
    // 5120000 splits into 0, 0, 5 and 120, shown as 000, 00, 05 and 120.
    const SInt64 parts[kTimeItems]
        = { t / kHourUS, t % kHourUS / kMinuteUS, t % kMinuteUS / kSecondUS, t % kSecondUS / kMillisecondUS };
    const char* formats[kTimeItems] = { "%03lld", "%02lld", "%02lld", "%03lld" };
    for (short n = 0; n < kTimeItems; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, formats[n], static_cast<long long>(parts[n]));
        dialog.SetTextItemText(short(kFirstTimeItem + n), CBetterString(text));
    }
    if (dialog.DoModalDialog(kOK) != kOK)
        return;
    const SInt64 units[kTimeItems] = { kHourUS, kMinuteUS, kSecondUS, kMillisecondUS };
    // Summed as doubles: a field typed with many digits cannot overflow the total before it is limited.
    double total = 0;
    for (short n = 0; n < kTimeItems; ++n) {
        CBetterString text;
        dialog.GetTextItemText(short(kFirstTimeItem + n), text);
        // Base 10 is given so that padded text such as 010 reads as ten and not as octal. An empty
        // field or letters count as zero.
        total += double(std::strtoll(std::string(text.View()).c_str(), nullptr, 10)) * double(units[n]);
    }
    total = std::clamp(total, double(CDageHardware::kMinExposure), double(CDageHardware::kMaxExposure));
    ShowExposure(SInt64(total));
    // The editor's value is sent and not the typed total: 5.123 seconds is shown and sent as
    // 5120000.
    if (CDageDevice* device = Device())
        device->SetExposure(EditorValue());
}
