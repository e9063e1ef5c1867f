// The DCAM grabber's camera controls: which it offers, their panes, and how each value reaches the camera (exposure,
// binning, scan mode, cooling fan, the features) or the grabber's own fields (shift, saturation band, auto
// contrast).

#include "CDCamFrameGrabber.h"

#include "CDCamModule.h"
#include "CVideoAutoContrastPane.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"

#include <algorithm>
#include <cmath>

namespace {

enum : long { kExposure = 6, kGain = 7, kContrast = 8, kShift = 9, kSaturationBand = 10, kBinning = 17 };
enum : long { kUnused18 = 18, kUnused19 = 19 };
// Menus gRB + 1 (scan modes) and gRB + 2 (fan off, on); STR# gRB + 3 items 6 and 7: their names.
enum : short { kScanModeMenu = 1, kFanMenu = 2, kControlNames = 3, kScanModeName = 6, kFanName = 7 };

// Cuts toward zero, so 12.9 gives 12 and -12.9 gives -12. Values beyond 32 bits are held at the
// limit: 3e9 gives 2147483647. The clamp has to come before the cast, because casting a double
// that long cannot hold is undefined.
long Truncated(double value)
{
    // NaN would pass through the clamp unchanged. Infinities also end here, as 0 and not as the
    // nearest limit.
    if (!std::isfinite(value))
        return 0;
    return long(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace

// Feature limits are in seconds and the pane works in milliseconds, hence the factor 1000: a range
// of 0.002 s to 10 s becomes 2 to 10000. Another id, a null pane or a closed camera leaves the
// pane's range alone.
void CDCamFrameGrabber::ChangeControlRange(long id, CVideoControlPane* pane)
{
    if (id != kExposure || !pane || !camera)
        return;
    // SetControlValue truncates the exposure to a whole number, so a minimum of 0.5 ms would turn
    // into 0. The pane therefore starts at 1 or higher.
    pane->SetMin(std::max(1.0, 1000.0 * features.GetFeatureMin(kDCamExposureFeature)));
    pane->SetMax(1000.0 * features.GetFeatureMax(kDCamExposureFeature));
}

// The tests for scan mode, binning and cooling are repeated in GetListOfControls. Change them in
// both places, or the list and the panes will disagree.
void CDCamFrameGrabber::MakeControls(CPane* enclosure)
{
    if (!camera)
        return;
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    const double least = features.GetFeatureMin(kDCamExposureFeature);
    const double most = features.GetFeatureMax(kDCamExposureFeature);
    // Equal limits leave nothing to adjust, so the exposure gets no pane and no trace line.
    if (least != most) {
        if (CVideoControlPane* exposure = MakeStandardControl(enclosure, kExposure))
            ChangeControlRange(kExposure, exposure);
        CBetterString text("Exposure range is %1s to %2s");
        text.Replace(CBetterString("%1"), CBetterString(least));
        text.Replace(CBetterString("%2"), CBetterString(most));
        Trace(text);
    }
    // Lives to the end of the function, so it is in force for the menus and names loaded below.
    CPlugLoader own(gModule);
    if (maxScanmode > 1) {
        auto* scan = new CVideoPopupPane(enclosure, enclosure, width);
        scan->SetMenu(short(gRB + kScanModeMenu));
        scan->SetControlType(kDCamScanModeControl);
        scan->SetName(GetCustomControlName(kDCamScanModeControl));
    }
    if (functionCaps & kDCamCapBinning2) {
        if (CVideoControlPane* pane = MakeStandardControl(enclosure, kBinning)) {
            // The highest binning capability present sets the limit: a camera with the bits for 2,
            // 4 and 8 gets a range of 1 to 8. The range does not rule out factors in between, such
            // as 3; those go on to SetBinning.
            const double largest = (functionCaps & kDCamCapBinning32) ? 32
                : (functionCaps & kDCamCapBinning16)                  ? 16
                : (functionCaps & kDCamCapBinning8)                   ? 8
                : (functionCaps & kDCamCapBinning4)                   ? 4
                                                                      : 2;
            pane->SetMin(1);
            pane->SetMax(largest);
        }
    }
    features.MakeControls(enclosure);
    MakeStandardControl(enclosure, kSaturationBand);
    MakeStandardControl(enclosure, kShift);
    new CVideoAutoContrastPane(enclosure, enclosure, width);
    if (features.IsSupported(kDCamCooling)) {
        auto* fan = new CVideoPopupPane(enclosure, enclosure, width);
        fan->SetMenu(short(gRB + kFanMenu));
        fan->SetControlType(kDCamCoolingControl);
        fan->SetName(GetCustomControlName(kDCamCoolingControl));
    }
}

// Being a set, the result is sorted and holds an id once even if the feature manager names it too.
// The leaveOutButton flag affects the features' part alone.
std::set<long> CDCamFrameGrabber::GetListOfControls(bool leaveOutButton)
{
    std::set<long> controls = { kExposure };
    if (maxScanmode > 1)
        controls.insert(kDCamScanModeControl);
    if (functionCaps & kDCamCapBinning2)
        controls.insert(kBinning);
    const std::set<long> own = features.GetListOfControls(leaveOutButton);
    controls.insert(own.begin(), own.end());
    controls.insert({ kSaturationBand, kShift, kDCamAutoContrastControl });
    if (features.IsSupported(kDCamCooling))
        controls.insert(kDCamCoolingControl);
    return controls;
}

CBetterString CDCamFrameGrabber::GetCustomControlName(long id)
{
    // The offset from the first feature id must be below the number of supported features: with
    // three, offsets 0 to 2 are answered by the feature manager. Ids that match no test give an
    // empty name.
    if (id >= kDCamFirstFeatureControl && id <= kDCamLastFeatureControl
        && id - kDCamFirstFeatureControl < features.GetNumSupportedFeatures())
        return features.GetCustomControlName(id);
    if (id == kDCamScanModeControl)
        return Text(kControlNames, kScanModeName);
    if (id == kDCamCoolingControl)
        return Text(kControlNames, kFanName);
    return CBetterString();
}

double CDCamFrameGrabber::GetControlValue(long id)
{
    // Gain and contrast have fixed ids here but are features of the camera, so their place is
    // looked up at each call. A negative index means the feature was not found, and the value
    // reads as 0.
    const auto featureControl = [this](long feature) {
        const long index = features.GetFeatureIndex(feature);
        return index < 0 ? 0.0 : features.GetControlValue(CDCamFeatureManager::ControlOfIndex(index));
    };
    switch (id) {
    case kExposure:
        return camera ? double(GetExposure()) : 0.0;
    case kGain:
        return featureControl(kDCamGain);
    case kContrast:
        return featureControl(kDCamContrast);
    case kShift:
        return shift;
    case kSaturationBand:
        return saturationBand;
    case kBinning:
        return binning;
    case kDCamScanModeControl:
        return scanMode;
    // Pop-up items count from 1, so a stopped fan (0) reads as item 1 and a running one (1) as
    // item 2. SetControlValue takes the 1 off again.
    case kDCamCoolingControl:
        return coolingFan + 1;
    case kDCamAutoContrastControl:
    case kControlOwnDeepLUT:
        return autoContrast;
    default:
        return id >= kDCamFirstFeatureControl && id <= kDCamLastFeatureControl ? features.GetControlValue(id) : 0.0;
    }
}

// Without a camera nothing is stored or broadcast, not even for the grabber's own fields.
// Otherwise each case ends in the broadcast at the bottom, which sends the value read back through
// GetControlValue, so listeners learn what took effect: a shift of 40 is announced as 16.
void CDCamFrameGrabber::SetControlValue(long id, double value)
{
    if (!camera)
        return;
    const auto setFeature = [this](long feature, double v) {
        const long index = features.GetFeatureIndex(feature);
        features.SetControlValue(index < 0 ? 0 : CDCamFeatureManager::ControlOfIndex(index), v);
    };
    switch (id) {
    case kExposure:
        SetExposure(Truncated(value));
        break;
    case kGain:
        setFeature(kDCamGain, value);
        break;
    case kContrast:
        setFeature(kDCamContrast, value);
        break;
    case kShift:
        shift = std::int32_t(std::clamp<long>(Truncated(value), -16, 16));
        break;
    case kSaturationBand:
        saturationBand = std::int32_t(Truncated(value));
        break;
    case kBinning:
        SetBinning(Truncated(value));
        break;
    // Caught here so that these two ids do not reach the feature manager through the default case.
    // The change is still broadcast.
    case kUnused18:
    case kUnused19:
        break;
    case kDCamScanModeControl:
        SetScanmode(Truncated(value));
        break;
    case kDCamCoolingControl:
        // Item 1 stops the fan; any other number runs it.
        SetCoolingFanState(Truncated(value) - 1 != 0);
        break;
    case kDCamAutoContrastControl: {
        // Any value but 0 counts as on. The extra 'GRB[' message goes out just when the flag goes
        // from on to off, so setting it off twice sends it once.
        const std::uint32_t on = value != 0 ? 1 : 0;
        if (on != autoContrast) {
            autoContrast = on;
            if (!on)
                BroadcastChange('GRB[', nullptr);
        }
        break;
    }
    default:
        features.SetControlValue(id, value);
        break;
    }
    TGrabberControlChange change = { SInt32(id), GetControlValue(id) };
    BroadcastChange(kGrabberControlChanged, &change);
}
