/*
 * Carries the time-lapse settings between the dialog's items, the fields, a preferences record and
 * the acquisition tool. The constructor fills the fields from the record and shows them; the
 * destructor reads the items back and writes the record. DialogToLocal and LocalToDialog are the
 * two directions between items and fields, and both let the base class do its part first. What
 * SetupAcquisitionTool adds here comes from the fields, so the items must have been read before it
 * runs.
 */
#include "CAcquireMultiChannelTimeDlg.h"

#include "AcquisitionPrefs.h"
#include "CCaptureHub.h"
#include "MAcquisitionTool.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to gRB for the number of the record; saving and restoring must use the same one.
constexpr SInt16 kSettingsRecord = 22;
constexpr char kPrefsVersion = 2;
constexpr double kLargestNumber = 1e9;

// A number of the dialog or of its record; one that is not finite leaves the value as it was.
void TakeNumber(double number, double& value)
{
    // std::clamp would hand a NaN through, so it is stopped here, and an infinity is dropped
    // instead of becoming the limit. A finite 5e12 is stored as 1e9.
    if (std::isfinite(number))
        value = std::clamp(number, -kLargestNumber, kLargestNumber);
}

// A unit of the record: an item of its pop-up, else the first.
long KnownUnit(long unit, long last, long first)
{
    // With the delay's range of 1 to 3, a stored 7 becomes 1, kDelaySeconds, so the pop-up is not
    // set to an item it lacks.
    return unit >= first && unit <= last ? unit : first;
}

} // namespace

CAcquireMultiChannelTimeDlg::CAcquireMultiChannelTimeDlg(
    short dialogID, CDirectorOwner* owner, CBenchMainDocument* target)
    : CAcquireMultiChannelDlg(dialogID, owner, target)
{
    AlignRight(kTimePeriodBox);
    AlignRight(kDelayBox);
    RestoreFromPrefs();
}

CAcquireMultiChannelTimeDlg::~CAcquireMultiChannelTimeDlg()
{
    // Saving belongs in this destructor: the fields still exist, and virtual calls still reach
    // this class's DialogToLocal.
    SaveSettingsOnClose([this] { SaveToPrefs(); });
}

double CAcquireMultiChannelTimeDlg::GetTimePeriodInSeconds() const
{
    // A timeValue of 2 with kPeriodHours gives 2 * 60 * 60 = 7200.
    switch (periodUnit) {
    case kPeriodSeconds:
        return timeValue;
    case kPeriodMinutes:
        return timeValue * 60;
    case kPeriodHours:
        return timeValue * 60 * 60;
    default:
        return 0;
    }
}

double CAcquireMultiChannelTimeDlg::GetDelayInSeconds() const
{
    switch (delayUnit) {
    case kDelayMinutes:
        return delay * 60;
    case kDelayHours:
        return delay * 60 * 60;
    default:
        return delay;
    }
}

void CAcquireMultiChannelTimeDlg::SetupAcquisitionTool()
{
    CAcquireMultiChannelDlg::SetupAcquisitionTool();
    QX_ASSERT(itsAcquisitionTool);
    itsAcquisitionTool->SetTimelapseAcquisition(true);
    // timeValue is a count or a duration depending on periodUnit, so the tool is given one or the
    // other.
    if (periodUnit == kTimePoints)
        itsAcquisitionTool->SetTimePointsToCapture(timeValue);
    else
        itsAcquisitionTool->SetTimePeriod(GetTimePeriodInSeconds());
    itsAcquisitionTool->SetDelay(GetDelayInSeconds());
}

void CAcquireMultiChannelTimeDlg::DialogToLocal()
{
    CAcquireMultiChannelDlg::DialogToLocal();
    // The returned control is not used; the call asserts that the item has one before its value is
    // read.
    ItemControl(kAutoExposureCheckBox);
    autoExposure = GetControlValue(kAutoExposureCheckBox) != 0;
    ItemControl(kMergeChannelsCheckBox);
    mergeChannels = GetControlValue(kMergeChannelsCheckBox) != 0;
    // Empty boxes, and boxes holding no number, keep the last values.
    TakeNumber(GetFPValue(kTimePeriodBox), timeValue);
    ItemControl(kPeriodPopup);
    periodUnit = GetControlValue(kPeriodPopup);
    TakeNumber(GetFPValue(kDelayBox), delay);
    ItemControl(kDelayPopup);
    delayUnit = GetControlValue(kDelayPopup);
}

void CAcquireMultiChannelTimeDlg::LocalToDialog()
{
    CAcquireMultiChannelDlg::LocalToDialog();
    SetTextItemText(kTimePeriodBox, CBetterString(timeValue));
    SetTextItemText(kDelayBox, CBetterString(delay));
    SetControlValue(kPeriodPopup, short(periodUnit));
    SetControlValue(kDelayPopup, short(delayUnit));
    SetControlValue(kAutoExposureCheckBox, autoExposure ? 1 : 0);
    SetControlValue(kMergeChannelsCheckBox, mergeChannels ? 1 : 0);
}

void CAcquireMultiChannelTimeDlg::SaveToPrefs()
{
    DialogToLocal();
    SaveAcquisitionPrefs(SInt16(gRB + kSettingsRecord), [this](CStream& stream) {
        // RestoreFromPrefs reads these fields back in the same order and widths, so a change here
        // needs the same change there and a new version.
        stream.PutChar(kPrefsVersion);
        stream.PutShort(GetChannelConfigMethod());
        stream.PutChar(autoExposure ? 1 : 0);
        stream.PutDouble(timeValue);
        stream.PutLong(SInt32(periodUnit));
        stream.PutDouble(delay);
        stream.PutLong(SInt32(delayUnit));
        PutChannelSettings(stream);
    });
}

void CAcquireMultiChannelTimeDlg::RestoreFromPrefs()
{
    RestoreAcquisitionPrefs(SInt16(gRB + kSettingsRecord), [this](CStream& stream) {
        const char version = stream.GetChar();
        // A version above 2 is reported as a stream failure before any setting is taken from the
        // record.
        if (version > kPrefsVersion)
            Failure(kObjectStreamFailure, 0);
        SetStoredMethod(stream.GetShort());
        autoExposure = stream.GetChar() != 0;
        TakeNumber(stream.GetDouble(), timeValue);
        periodUnit = KnownUnit(stream.GetLong(), kPeriodHours, kTimePoints);
        TakeNumber(stream.GetDouble(), delay);
        delayUnit = KnownUnit(stream.GetLong(), kDelayHours, kDelaySeconds);
        GetChannelSettings(stream, version);
    });
    LocalToDialog();
}
