/*
 * Runs a time-lapse series from a dialog. Starting copies the dialog's items into fields and
 * installs a repeating event-loop timer; its callback calls the capture step, which ends the
 * series, waits, or takes one frame into a new layer. Two countdowns steer that step, one for the
 * gap between frames and one for the whole duration, together with the count of frames taken. A
 * failed capture stops the series before it is reported. The settings are read from the
 * preferences on opening and written back on destruction.
 */
#include "CTimelapseDlg.h"

#include "AcquisitionCapture.h"
#include "AcquisitionPrefs.h"
#include "AcquisitionStatus.h"
#include "CCaptureHub.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayerManager.h"
#include "toolbox/storage/Resources.h"
#include "views/CDrawingEnvironment.h"

#include <cmath>

namespace {

// Texts of the buttons (list gRB + 7).
enum : short { kButtonTexts = 7 };
enum : short { kStartTitle = 1, kStopTitle = 2, kCloseTitle = 4 };
enum : short { kSeconds = 1, kMinutes = 2, kHours = 3 };
// Zero bytes that end the stored record; saving and restoring must agree on this size, written as
// three longs of 0.
constexpr long kReservedBytes = 12;
constexpr EventTimerInterval kFiringPeriod = 0.01;
// The items locked during a series. The second button is among them, so it cannot be pressed until
// the series has stopped.
const short kSettingItems[] = { CTimelapseDlg::kDurationBox, CTimelapseDlg::kIntervalBox, CTimelapseDlg::kNameBox,
    CTimelapseDlg::kStopItem, CTimelapseDlg::kIntervalUnitPopup, CTimelapseDlg::kDurationModePopup };

// Seconds per unit of the interval popup; an item other than minutes or hours counts as seconds.
// An interval of 1.5 minutes becomes 90.
double UnitFactor(short item)
{
    return item == kMinutes ? 60 : item == kHours ? 3600 : 1;
}

} // namespace

CTimelapseDlg::CTimelapseDlg(short dialogID, CDirectorOwner* owner)
    : CTimelapseDlg(dialogID, owner, FrontAcquisitionDocument())
{
}

CTimelapseDlg::CTimelapseDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target)
    : CToolboxDialogDirector(dialogID, owner, gCaptureHub->GetPlugIn(), nullptr)
    , intervalTimer(0)
    , durationTimer(0)
{
    QX_ASSERT(target);
    // Held but not owned: the layer manager has to outlive every capture made by this dialog.
    layerManager = target->GetLayerManager();
    RestoreFromPrefs();
    UpdateText();
}

CTimelapseDlg::~CTimelapseDlg()
{
    // The timer goes first because it calls through timerProc with this object as its data;
    // neither may vanish while it can still fire.
    RemoveTimer();
    if (timerProc)
        DisposeEventLoopTimerUPP(timerProc);
    SaveSettingsOnClose([this] { SaveToPrefs(); });
}

void CTimelapseDlg::DoCommand(long command)
{
    if (command == kStartStopCommand) {
        if (running)
            Stop();
        else
            Start();
    } else if (command == kEndCommand) {
        EndDialog(kEndCommand, false);
    }
}

void CTimelapseDlg::EnableSettings(bool enable)
{
    for (short item : kSettingItems)
        SetControlState(item, enable);
}

void CTimelapseDlg::Start()
{
    if (running)
        return;
    running = true;
    // Each run counts its own frames, so that a second run takes its whole number of frames.
    captured = 0;
    // The run works on copies of the items taken here, so later changes to them have no effect
    // until the next start.
    DialogToLocal();
    EnableSettings(false);
    SetButtonTitle(GetDialog(), kStartItem, gCaptureHub->ModuleText(kButtonTexts, kStopTitle, {}));
    SetButtonTitle(GetDialog(), kStopItem, gCaptureHub->ModuleText(kButtonTexts, kCloseTitle, {}));
    // Made once and kept for later runs; the destructor disposes of it.
    if (!timerProc)
        timerProc = NewEventLoopTimerUPP(TimerCallback);
    if (!timer) {
        OSStatus status = InstallEventLoopTimer(GetCurrentEventLoop(), 0, kFiringPeriod, timerProc, this, &timer);
        if (status != noErr) {
            timer = nullptr;
            // Stop needs running to be true in order to unlock the items and reset the title, so
            // it is called before the failure is raised.
            Stop();
            Failure(status, 0);
        }
    }
    // Setting the countdowns after installing the timer is sound, since it fires only from the
    // event loop. Zero makes the first firing capture at once.
    intervalTimer.SetTimer(0);
    // Milliseconds: 5 minutes are 300 seconds, so 300000. In frames mode the duration is 0 and the
    // count alone decides the end.
    durationTimer.SetTimer((long long)(duration * 1000));
    UpdateText();
}

void CTimelapseDlg::RemoveTimer()
{
    if (timer)
        RemoveEventLoopTimer(timer);
    timer = nullptr;
}

void CTimelapseDlg::Stop()
{
    if (!running)
        return;
    RemoveTimer();
    running = false;
    EnableSettings(true);
    SetButtonTitle(GetDialog(), kStartItem, gCaptureHub->ModuleText(kButtonTexts, kStartTitle, {}));
    UpdateText();
}

void CTimelapseDlg::Capture()
{
    if (!running)
        return;
    UpdateText();
    // Both limits must be reached, and the unused one is 0 and so already met. With 3 frames asked
    // for, captures happen at counts 0, 1 and 2, and the firing that finds 3 stops. A request for
    // 0 frames stops without capturing.
    if (durationTimer.GetTimeRemaining() <= 0 && (framesToCapture < 1 || framesToCapture <= captured)) {
        Stop();
        return;
    }
    if (intervalTimer.GetTimeRemaining() > 0)
        return;
    // The interval runs from the start of one capture to the start of the next.
    intervalTimer.SetTimer((long long)(interval * 1000));
    CBetterString layerName = name;
    layerName += captured + 1;
    // Counted before the capture, so a frame that fails is included in the count.
    ++captured;
    CaptureIntoNewLayer(layerManager, layerName, interval >= 10);
    AttachTimepoint(layerManager->GetLastAddedLayer(), captured);
    layerManager->SelectLayerAndRefresh(layerManager->GetLastAddedLayer());
    UpdateText();
}

void CTimelapseDlg::TimerCallback(EventLoopTimerRef, void* data)
{
    auto* dialog = static_cast<CTimelapseDlg*>(data);
    QX_ASSERT(dialog);
    // Capturing may change the current resource file; the code interrupted by the timer gets its
    // own back, after a caught failure too.
    short savedResFile = CurResFile();
    CDrawingEnvironment environment;
    try {
        dialog->Capture();
    } catch (const CException&) {
        // A failure must not pass through the event loop while the timer keeps firing: the series ends and the
        // failure is told once.
        dialog->Stop();
        dialog->ReportCaptureFailure();
    }
    UseResFile(savedResFile);
}

void CTimelapseDlg::ReportCaptureFailure()
{
    gCaptureHub->ReportFailure();
}

void CTimelapseDlg::UpdateText()
{
    CBetterString text = AcquisitionStatusText(running, captured, intervalTimer.GetTimeRemaining());
    // Runs on every firing, up to a hundred times a second, so an unchanged text is not drawn
    // again.
    if (GetTextItemText(kStatusItem) == text)
        return;
    SetTextItemText(kStatusItem, text);
    RedrawSubview(kStatusItem);
}

void CTimelapseDlg::DialogToLocal()
{
    // A box holding no number counts as 0.
    auto number = [this](short item) {
        double value = GetFPValue(item);
        return std::isfinite(value) && value > 0 ? value : 0.0;
    };
    interval = number(kIntervalBox) * UnitFactor(GetControlValue(kIntervalUnitPopup));
    name = GetTextItemText(kNameBox);
    short mode = GetControlValue(kDurationModePopup);
    framesToCapture = 0;
    duration = 0;
    double amount = number(kDurationBox);
    // The cap keeps the count within a 32-bit long, and fractions are dropped: 2.7 gives 2 frames.
    // A mode not listed here leaves both limits at 0, which ends the series at its first firing.
    if (mode == kFramesMode)
        framesToCapture = long(std::min(amount, 2e9));
    else if (mode == kSecondsMode)
        duration = amount;
    else if (mode == kMinutesMode)
        duration = amount * 60;
    else if (mode == kHoursMode)
        duration = amount * 3600;
}

void CTimelapseDlg::SaveToPrefs()
{
    // The order and sizes written here are the record's format; RestoreFromPrefs must read the
    // same sequence.
    SaveAcquisitionPrefs(gRB, [this](CStream& stream) {
        GetTextItemText(kDurationBox).PutPsz(stream);
        GetTextItemText(kIntervalBox).PutPsz(stream);
        GetTextItemText(kNameBox).PutPsz(stream);
        stream.PutLong(GetControlValue(kIntervalUnitPopup));
        stream.PutLong(GetControlValue(kDurationModePopup));
        for (long i = 0; i < kReservedBytes / 4; ++i)
            stream.PutLong(0);
    });
}

void CTimelapseDlg::RestoreFromPrefs()
{
    // A damaged record is passed over whole: the dialog keeps its defaults.
    CBetterString durationText, intervalText, nameText;
    SInt32 unit = 0, mode = 0;
    // Read into locals first, so that the items are touched only once the whole record has been
    // read.
    bool complete = RestoreAcquisitionPrefs(gRB, [&](CStream& stream) {
        durationText.GetPsz(stream);
        intervalText.GetPsz(stream);
        nameText.GetPsz(stream);
        unit = stream.GetLong();
        mode = stream.GetLong();
        char reserved[kReservedBytes];
        stream.GetRaw(reserved, kReservedBytes);
    });
    if (!complete)
        return;
    SetTextItemText(kDurationBox, durationText);
    SetTextItemText(kIntervalBox, intervalText);
    SetTextItemText(kNameBox, nameText);
    SetControlValue(kIntervalUnitPopup, short(unit));
    SetControlValue(kDurationModePopup, short(mode));
}
