// The QCam grabber's camera controls: which it offers, their panes, and how each value maps onto the library's
// parameters (exposure, gain, offset, binning, output format, trigger, intensifier gain) or the grabber's own
// fields (bit shift, saturation band, colour gains).

#include "MQCamFrameGrabber.h"

#include "CQImagingModule.h"
#include "QCamLibrary.h"
#include "controls/CBetterPopupPane.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "plugin-host/CVideoSliderPane.h"
#include "toolbox/quickdraw/Icons.h"

#include <algorithm>
#include <cmath>

namespace {

// These ids tie a control together across the file: MakeControls puts them on panes,
// GetListOfControls reports them, and GetControlValue and SetControlValue switch on them. A new
// control needs an entry in each of those places.
enum : long {
    kExposure = 6,
    kGain = 7,
    kOffset = 8,
    kBitShift = 9,
    kSaturationBand = 10,
    kRedGain = 14,
    kGreenGain = 15,
    kBlueGain = 16,
    kBinning = 17,
    kWhiteBalance = 23,
    kOutputFormat = 24,
    kTrigger = 25,
    kIntensifierGain = 26
};
// STR# gRB + 7: the own controls' names; menus gRB + 1 (output format) and gRB + 2 (trigger).
enum : short { kControlNames = 7, kWhiteBalanceName = 1, kOutputFormatName = 3, kTriggerName = 4 };
// The menu numbers are offsets added to gRB, while the icon number goes to GetCIcon as it stands.
enum : short { kIntensifierName = 5, kOutputFormatMenu = 1, kTriggerMenu = 2, kIntensifierIcon = 15901 };
// The item number must agree with the format cases in GetControlValue and SetControlValue, where 3
// is the colour filter format.
enum : short { kColourFilterItem = 3 };
enum : std::int32_t { kTriggerTableSize = 6, kSparseCapacity = 32 };
// The colour gains' controls run to 100 for a gain of 3.
constexpr double kGainScale = 3.0;

// Truncated toward zero after saturating at the ends of the unsigned range.
std::uint32_t ToUnsigned(double v)
{
    // Written as a negated test so that NaN lands here too and gives 0, along with zero and
    // negative values.
    if (!(v > 0))
        return 0;
    // The upper end is tested first because converting a double beyond the range of the target
    // type is undefined. Within range the fraction is dropped, so 7.9 gives 7.
    return v >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(v);
}

// Converts the library's microseconds to whole milliseconds for the exposure pane, never below 1:
// 2500 gives 3, and 10 would round to 0 but gives 1.
double Milliseconds(std::uint32_t microseconds)
{
    return std::max(1.0, std::round(double(microseconds) / 1000.0));
}

// The trigger type of a menu item, and the item that reports a type.
std::uint32_t TriggerOfItem(long item)
{
    // Items 3 to 6 stand for types 1 to 4, so item 5 gives type 3. Any other item asks for the
    // software trigger.
    return item >= 3 && item <= 6 ? std::uint32_t(item - 2) : kQCamTriggerSoftware;
}

long ItemOfTrigger(std::uint32_t type)
{
    // The inverse of TriggerOfItem for types 1 to 4; every other type is reported as item 1.
    return type >= 1 && type <= 4 ? long(type) + 2 : 1;
}

} // namespace

// Prefers the normalized gain where the camera knows it. The pane's range, the getter and the
// setter all ask here, so they work on the same parameter.
std::uint32_t MQCamFrameGrabber::GainParam()
{
    return QCam_IsParamSupported(camera, kQCamParamNormalizedGain) != kQCamNotSupported ? kQCamParamNormalizedGain
                                                                                        : kQCamParamGain;
}

// The answer depends on the current binning as well as the camera: with only the Bayer format to
// go by, the choice appears at a binning of 2 or more, unless the camera is of the type that stays
// colour when binned.
bool MQCamFrameGrabber::OffersOutputFormat()
{
    const unsigned long mask = GetSupportedFormats();
    return (mask & kQCamMaskColourFilter)
        || ((mask & kQCamMaskBayer) && GetCameraBinning() >= 2 && GetCameraType() != kQCamTypeColourWhenBinned);
}

// Builds the panes for the connected camera and sets their ranges from the limits in its default
// settings. The conditions for optional panes lean on the same helpers as GetListOfControls, so a
// change to one usually belongs in the other.
void MQCamFrameGrabber::MakeControls(CPane* enclosure)
{
    if (!camera)
        return;
    CPlugLoader own(gModule);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    // These limits are in microseconds and are traced that way; the pane itself works in
    // milliseconds.
    const std::uint32_t least = DefaultMin(kQCamParamExposure), most = DefaultMax(kQCamParamExposure);
    CBetterString limits("Exposure Time Limits: %1 - %2");
    limits.Replace(CBetterString("%1"), CBetterString(long(least)));
    limits.Replace(CBetterString("%2"), CBetterString(long(most)));
    Trace(limits);
    CVideoControlPane* exposurePane = MakeStandardControl(enclosure, kExposure);
    QX_ASSERT(exposurePane);
    exposurePane->SetMin(Milliseconds(least));
    exposurePane->SetMax(Milliseconds(most));
    if (binningMode != kNoBinning) {
        CVideoControlPane* binning = MakeStandardControl(enclosure, kBinning);
        QX_ASSERT(binning);
        binning->SetMin(1.0);
        binning->SetMax(double(maxBinning));
    }
    auto* gain = dynamic_cast<CVideoSliderPane*>(MakeStandardControl(enclosure, kGain));
    QX_ASSERT(gain);
    const std::uint32_t g = GainParam();
    // When the default lies above the minimum, the slider runs both ways from it, -100 to 100 with
    // 0 as the default. Otherwise there is nothing below the default and it runs from 0 to 100.
    // PercentOf and SetPercent use the same split.
    const bool gainBelowDefault = DefaultMin(g) < DefaultValue(g);
    gain->SetSquareLaw(gainBelowDefault);
    gain->SetMin(gainBelowDefault ? -100 : 0);
    gain->SetMax(100);
    gain->SetUnits(CBetterString(""));
    auto* offset = dynamic_cast<CVideoSliderPane*>(MakeStandardControl(enclosure, kOffset));
    QX_ASSERT(offset);
    const bool offsetBelowDefault = DefaultMin(kQCamParamOffset) < DefaultValue(kQCamParamOffset);
    offset->SetSquareLaw(offsetBelowDefault);
    offset->SetMin(offsetBelowDefault ? -100 : 0);
    offset->SetMax(100);
    offset->SetUnits(CBetterString(""));
    if (OffersOutputFormat()) {
        auto* format = new CVideoPopupPane(enclosure, enclosure, width);
        format->SetMenu(short(gRB + kOutputFormatMenu));
        format->SetControlType(kOutputFormat);
        format->SetName(Text(kControlNames, kOutputFormatName));
        // The colour filter entry goes when the camera cannot deliver it. Items 1 and 2 come
        // before it and keep their numbers.
        if (!(GetSupportedFormats() & kQCamMaskColourFilter))
            format->GetPopup()->RemoveMenuItem(kColourFilterItem);
    }
    // Colour cameras get the balance button and three gains; the others get the saturation band
    // and bit shift instead.
    if (IsColour()) {
        auto* balance = new CVideoButtonPane(enclosure, enclosure, width);
        balance->SetName(Text(kControlNames, kWhiteBalanceName));
        balance->SetControlType(kWhiteBalance);
        for (long id : { long(kRedGain), long(kGreenGain), long(kBlueGain) }) {
            CVideoControlPane* pane = MakeStandardControl(enclosure, id);
            QX_ASSERT(pane);
            pane->SetMin(0);
            pane->SetMax(100);
        }
    } else {
        MakeStandardControl(enclosure, kSaturationBand);
        MakeStandardControl(enclosure, kBitShift);
    }
    if (Supported(kQCamParamTriggerType)) {
        std::uint32_t table[kTriggerTableSize] = {};
        // Goes in as the room in the table and comes back as the number of entries filled.
        std::int32_t count = kTriggerTableSize;
        FailQCam(QCam_GetParamSparseTable(&defaultSettings, kQCamParamTriggerType, table, &count));
        // The popup is built only when the camera lists at least three trigger types.
        if (count > 2) {
            auto* trigger = new CVideoPopupPane(enclosure, enclosure, width);
            trigger->SetMenu(short(gRB + kTriggerMenu));
            trigger->SetControlType(kTrigger);
            trigger->SetName(Text(kControlNames, kTriggerName));
            SetupTriggerTypes(*trigger->GetPopup());
        }
    }
    if (Supported(kQCamParamIntensifierGain)) {
        auto* intensifier = new CVideoSliderPane(enclosure, enclosure, width);
        intensifier->SetName(CBetterString("Intensifier Gain"));
        intensifier->SetUnits(CBetterString(" levels"));
        intensifier->SetControlType(kIntensifierGain);
        intensifier->SetMin(double(DefaultMin(kQCamParamIntensifierGain)));
        intensifier->SetMax(double(DefaultMax(kQCamParamIntensifierGain)));
        intensifier->SetIcon(GetCIcon(kIntensifierIcon));
    }
}

// Cuts the trigger menu down to what the camera offers. Only items 3 to 6 are candidates, so item
// 1, the software trigger, always stays.
void MQCamFrameGrabber::SetupTriggerTypes(CBetterPopupPane& popup)
{
    // Without a sparse table there is no list of types to compare with, so the menu is left whole.
    if (!IsSparse(kQCamParamTriggerType))
        return;
    std::uint32_t table[kSparseCapacity] = {};
    std::int32_t count = kSparseCapacity;
    FailQCam(QCam_GetParamSparseTable(&settings, kQCamParamTriggerType, table, &count));
    // Keeps the search below inside the table, whatever count the library hands back.
    count = std::clamp<std::int32_t>(count, 0, kSparseCapacity);
    // From the last item down, so that the lower items keep their numbers.
    for (std::uint32_t kind = 4; kind >= 1; --kind)
        if (std::find(table, table + count, kind) == table + count)
            popup.RemoveMenuItem(short(kind + 2));
}

// Gives the ids that apply to the connected camera, or an empty set without one. With
// leaveOutButton the white balance is dropped: it has no value to read, and setting it starts a
// balance.
std::set<long> MQCamFrameGrabber::GetListOfControls(bool leaveOutButton)
{
    std::set<long> controls;
    if (!camera)
        return controls;
    controls.insert({ kExposure, kGain, kOffset });
    if (binningMode != kNoBinning)
        controls.insert(kBinning);
    if (OffersOutputFormat())
        controls.insert(kOutputFormat);
    if (IsColour()) {
        if (!leaveOutButton)
            controls.insert(kWhiteBalance);
        controls.insert({ kRedGain, kGreenGain, kBlueGain });
    } else {
        controls.insert({ kBitShift, kSaturationBand });
    }
    if (Supported(kQCamParamTriggerType))
        controls.insert(kTrigger);
    if (Supported(kQCamParamIntensifierGain))
        controls.insert(kIntensifierGain);
    return controls;
}

// Names only the grabber's own controls; for any other id the empty string is returned.
CBetterString MQCamFrameGrabber::GetCustomControlName(long id)
{
    switch (id) {
    case kWhiteBalance:
        return Text(kControlNames, kWhiteBalanceName);
    case kOutputFormat:
        return Text(kControlNames, kOutputFormatName);
    case kTrigger:
        return Text(kControlNames, kTriggerName);
    case kIntensifierGain:
        return Text(kControlNames, kIntensifierName);
    default:
        return CBetterString();
    }
}

// Returns each value in the units of its pane: milliseconds for exposure, percent for gain and
// offset, item numbers for the popups. Ids without a value, such as the white balance button, give
// 0.
double MQCamFrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return GetCameraExposure();
    case kGain:
        return GetCameraGain();
    case kOffset:
        return GetCameraOffset();
    case kBitShift:
        return bitShift;
    case kSaturationBand:
        return saturationBand;
    case kRedGain:
        // A gain of 1.5 reads as 50, and a gain of 3 as 100. SetControlValue applies the inverse.
        return redGain / kGainScale * 100;
    case kGreenGain:
        return greenGain / kGainScale * 100;
    case kBlueGain:
        return blueGain / kGainScale * 100;
    case kBinning:
        return double(GetCameraBinning());
    case kOutputFormat:
        switch (userFormat) {
        case kQCamUser8Bit:
            return 1;
        case kQCamUser16Bit:
            return 2;
        case kQCamUserColourFilter:
            return 3;
        default:
            QX_ASSERT(false);
            return 0;
        }
    case kTrigger:
        return double(ItemOfTrigger(GetCameraTrigger()));
    case kIntensifierGain:
        return GetCameraIntensifierGain();
    default:
        return 0;
    }
}

// Passes a pane's value to the matching setter or field, then broadcasts the change. Listeners get
// the value as requested, not one read back after clamping or truncation.
void MQCamFrameGrabber::SetControlValue(long id, double value)
{
    switch (id) {
    case kExposure:
        SetCameraExposure(value);
        break;
    case kGain:
        SetCameraGain(value);
        break;
    case kOffset:
        SetCameraOffset(value);
        break;
    case kBitShift:
        bitShift = SInt32(value);
        break;
    case kSaturationBand:
        saturationBand = SInt32(value);
        break;
    case kBinning:
        SetCameraBinning(long(value));
        break;
    case kWhiteBalance:
        DoWhiteBalance();
        break;
    case kOutputFormat:
        // Zero, negative and unknown item numbers match no case and leave the format as it was.
        switch (ToUnsigned(value)) {
        case 1:
            SetUserFormat(kQCamUser8Bit);
            break;
        case 2:
            SetUserFormat(kQCamUser16Bit);
            break;
        case 3:
            QX_ASSERT(GetSupportedFormats() & kQCamMaskColourFilter);
            SetUserFormat(kQCamUserColourFilter);
            break;
        default:
            break;
        }
        break;
    case kTrigger:
        SetCameraTrigger(TriggerOfItem(long(value)));
        break;
    case kIntensifierGain:
        SetCameraIntensifierGain(value);
        break;
    case kRedGain:
    case kGreenGain:
    case kBlueGain:
        (id == kRedGain ? redGain : id == kGreenGain ? greenGain : blueGain) = value / 100 * kGainScale;
        // In this format the colour gains take effect through separate exposure times per channel,
        // so the current exposure has to be sent again. In other formats the new gain is only
        // stored here.
        if (GetCameraFormat() == kQCamFormatXRGB32)
            SetCameraExposure(GetCameraExposure());
        break;
    default:
        break;
    }
    BroadcastControl(id, value);
}

void MQCamFrameGrabber::BroadcastControl(long id, double value)
{
    TGrabberControlChange change = { SInt32(id), value };
    BroadcastChange(kGrabberControlChanged, &change);
}

// Expresses a parameter relative to its default, using the limits from the default settings and
// the present value from the current ones. With limits 100 and 1000 and a default of 200, a value
// of 600 gives 50 and 150 gives -50.
double MQCamFrameGrabber::PercentOf(std::uint32_t param, bool signedForm)
{
    double least = 0, most = 0, initial = 0, current = 0;
    // The signed calls are needed for a parameter that can go below zero, which the unsigned ones
    // could not represent.
    if (signedForm) {
        std::int32_t v = 0;
        FailQCam(QCam_GetParamS32Min(&defaultSettings, param, &v));
        least = v;
        FailQCam(QCam_GetParamS32Max(&defaultSettings, param, &v));
        most = v;
        FailQCam(QCam_GetParamS32(&defaultSettings, param, &v));
        initial = v;
        FailQCam(QCam_GetParamS32(&settings, param, &v));
        current = v;
    } else {
        least = DefaultMin(param);
        most = DefaultMax(param);
        initial = DefaultValue(param);
        current = Param(param);
    }
    double percent = 0;
    if (initial > least && current == initial)
        percent = 0;
    else if (initial > least && current < initial)
        percent = (current - initial) / (initial - least) * 100;
    else
        percent = (current - initial) / (most - initial) * 100;
    // Negated so that NaN is caught as well: if minimum, default and maximum coincide, the
    // division is 0 by 0 and the result is 100.
    if (!(percent < 100))
        return 100;
    return std::max(percent, -100.0);
}

// The inverse of PercentOf, scaling each side of the default by its own span. With limits 100 and
// 1000 and a default of 200, 50 percent sets 600 and -50 percent sets 150.
void MQCamFrameGrabber::SetPercent(std::uint32_t param, double percent)
{
    CGrabberStateSaver saver(this);
    const double least = DefaultMin(param), most = DefaultMax(param), initial = DefaultValue(param);
    // Stays at the default when the percentage is exactly 0.
    double value = initial;
    if (least >= initial || percent > 0)
        value = percent / 100 * (most - initial) + initial;
    else if (percent < 0)
        value = percent / 100 * (initial - least) + initial;
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    SetParam(param,
        std::clamp(ToUnsigned(value), std::uint32_t(least), std::max(std::uint32_t(least), std::uint32_t(most))));
    // SetParam alone changes the settings held here; they are then sent in one go, while the saver
    // is still in scope.
    SendSettings();
}

double MQCamFrameGrabber::GetCameraGain()
{
    return PercentOf(GainParam(), false);
}

void MQCamFrameGrabber::SetCameraGain(double percent)
{
    Trace(CBetterString("Entering SetCameraGain()"));
    SetPercent(GainParam(), percent);
    Trace(CBetterString("Exiting SetCameraGain()"));
}

// The signed form is chosen by asking the camera, since an offset may be negative on some models.
double MQCamFrameGrabber::GetCameraOffset()
{
    const bool signedForm = QCam_IsParamS32Supported(camera, kQCamParamOffset) != kQCamNotSupported;
    return PercentOf(kQCamParamOffset, signedForm);
}

void MQCamFrameGrabber::SetCameraOffset(double percent)
{
    Trace(CBetterString("Entering SetCameraOffset()"));
    SetPercent(kQCamParamOffset, percent);
    Trace(CBetterString("Exiting SetCameraOffset()"));
}

// Returns the remembered milliseconds rather than asking the camera, because with XRGB32 the
// stored parameters already include the colour gains.
double MQCamFrameGrabber::GetCameraExposure()
{
    return exposure;
}

// Takes milliseconds and programs microseconds. The inner block ends the saver before the closing
// trace.
void MQCamFrameGrabber::SetCameraExposure(double milliseconds)
{
    Trace(CBetterString("Entering SetCameraExposure()"));
    {
        CGrabberStateSaver saver(this);
        const double microseconds = milliseconds * 1000;
        // Each channel's time is the exposure multiplied by its gain: 10 ms with a red gain of 1.5
        // gives red 15000 microseconds. Green uses the general exposure parameter.
        if (GetCameraFormat() == kQCamFormatXRGB32) {
            SetParam(kQCamParamExposureRed, std::uint32_t(SInt32(microseconds * redGain)));
            SetParam(kQCamParamExposureBlue, std::uint32_t(SInt32(microseconds * blueGain)));
            SetParam(kQCamParamExposure, std::uint32_t(SInt32(microseconds * greenGain)));
        } else {
            SetParam(kQCamParamExposure, ToUnsigned(microseconds));
        }
        SendSettings();
        // Updated only after the settings have been sent, and kept in whole milliseconds.
        exposure = SInt32(milliseconds);
    }
    Trace(CBetterString("Exiting SetCameraExposure()"));
}

// Works in the parameter's own levels, not percent, and holds the reading within the limits given
// to the slider.
double MQCamFrameGrabber::GetCameraIntensifierGain()
{
    const std::uint32_t least = DefaultMin(kQCamParamIntensifierGain);
    const std::uint32_t most = DefaultMax(kQCamParamIntensifierGain);
    return double(std::max(least, std::min(Param(kQCamParamIntensifierGain), most)));
}

void MQCamFrameGrabber::SetCameraIntensifierGain(double gain)
{
    Trace(CBetterString("Entering SetCameraIntensifierGain()"));
    {
        CGrabberStateSaver saver(this);
        const double least = DefaultMin(kQCamParamIntensifierGain);
        const double most = DefaultMax(kQCamParamIntensifierGain);
        // Limited as a double before conversion, so a request outside the range ends at the
        // nearest limit.
        const std::uint32_t value = ToUnsigned(std::max(least, std::min(gain, most)));
        Trace(CBetterString("Attempting to program intensifier gain"));
        SetParam(kQCamParamIntensifierGain, value);
        SendSettings();
    }
    Trace(CBetterString("Exiting SetCameraIntensifierGain()"));
}

// Switches the trigger type and keeps softwareTrigger in step with it. Freerun and software
// requests are handled alike: software is tried first and freerun is the fallback.
void MQCamFrameGrabber::SetCameraTrigger(std::uint32_t type)
{
    // Nothing is reprogrammed when the type is already in force.
    if (type == GetCameraTrigger())
        return;
    CGrabberStateSaver saver(this);
    if (type != kQCamTriggerFreerun && type != kQCamTriggerSoftware) {
        Trace(CBetterString("Programming external trigger"));
        SetParam(kQCamParamTriggerType, type);
        softwareTrigger = false;
    } else {
        std::uint32_t able = 0;
        QCam_GetInfo(camera, kQCamInfoSoftwareTrigger, &able);
        // Starting from this answer sends a camera without a software trigger straight to the
        // freerun fallback below.
        QCam_Err answer = kQCamNotSupported;
        if (able) {
            Trace(CBetterString("Attempting to program software triggerring"));
            // Calls the library directly because a refusal is an expected answer here and must be
            // examined; any other error still goes to FailQCam.
            answer = QCam_SetParam(&settings, kQCamParamTriggerType, kQCamTriggerSoftware);
            if (answer == kQCamSuccess)
                softwareTrigger = true;
            else if (answer != kQCamNotSupported)
                FailQCam(answer);
        }
        if (answer == kQCamNotSupported) {
            Trace(CBetterString("Software trigger not supported by this device"));
            SetParam(kQCamParamTriggerType, kQCamTriggerFreerun);
            softwareTrigger = false;
        }
    }
    SendSettings();
}
