/*
 * Asks the open camera for its numbered features and keeps a cached record of those it can use, in
 * ascending id order. A record's place in that list decides its control id, so panes, value access
 * and state strategies reach a feature by converting between index, feature id and control id.
 * RegisterFeatures must run before the rest, because it fills the list and starts the values at
 * the camera's defaults; ProgramFeatures then sends those values. A single new value goes to the
 * camera first and to the cache afterwards, while restored settings are cached first and then
 * programmed together.
 */
#include "CDCamFeatureManager.h"

#include "CDCamFrameGrabber.h"
#include "CDCamModule.h"
#include "DCamLibrary.h"
#include "MDCamAutoContrastStateStrategy.h"
#include "MDCamLightLevelStateStrategy.h"
#include "MDCamSensitivityStateStrategy.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "plugin-host/CVideoSliderPane.h"
#include "plugin-host/MStateSaverManager.h"

#include <cmath>
#include <cstring>

namespace {

enum : std::uint32_t { kAskEverything = 0, kAskMinimum = 5, kAskMaximum = 9, kWriteValue = 7, kReadValue = 3 };
enum : std::uint32_t { kFeatureOutFlags = 6 };
// STR# gRB + 2: the strategies' names and the gain's user data; gRB + 3: the controls' names. Menus gRB (light
// mode) and gRB + 3 (a two-state gain).
enum : short { kStateTexts = 2, kLightLevelName = 1, kSensitivityName = 6, kGainOff = 7, kGainOn = 8 };
enum : short { kAutoContrastName = 9, kControlNames = 3, kSensitivityControl = 4, kLightModeControl = 8 };
enum : short { kOtherControl = 9, kLightModeMenu = 0, kGainMenu = 3 };
enum : long { kGainControl = 7, kContrastControl = 8 };

// Builds the block for both reading and writing a feature, with inFlags telling the two apart. It
// starts zeroed, states its own size in the header and has the on flag set, so writing a value
// through it also sends the on state.
DCamFeatureBlock FeatureBlock(std::int32_t id, std::uint32_t inFlags, float value)
{
    DCamFeatureBlock block = {};
    block.header = { std::int32_t(sizeof block), kDCamParamFeature, inFlags, kFeatureOutFlags };
    block.featureId = id;
    block.flags = kDCamFeatureOn;
    block.value = value;
    return block;
}

// Registered once for the plug-in: a later camera only moves the strategy to its own control.
template <typename Strategy> Strategy* RegisteredStrategy()
{
    MStateSaverManager* manager = MStateSaverManager::sStateSaver;
    QX_ASSERT(manager);
    for (long n = 1; n <= manager->GetNumItems(); ++n)
        if (auto* strategy = dynamic_cast<Strategy*>(manager->NthItem(n)))
            return strategy;
    return nullptr;
}

CBetterString StateName(short item)
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), item);
    return text;
}

template <typename Strategy> void RegisterFor(long control, short nameItem)
{
    // A control of -1 still reaches a strategy that is already registered, so it stops pointing at
    // the previous camera's control. With no strategy yet, a control of 0 or less registers
    // nothing.
    if (Strategy* strategy = RegisteredStrategy<Strategy>()) {
        strategy->SetControlId(control);
        return;
    }
    if (control > 0)
        MStateSaverManager::sStateSaver->RegisterStrategy(new Strategy(StateName(nameItem), control));
}

} // namespace

CDCamFeatureManager::CDCamFeatureManager(CDCamFrameGrabber& owner)
    : grabber(owner)
{
}

long CDCamFeatureManager::ControlOfIndex(long index)
{
    const long id = index + kDCamFirstFeatureControl;
    return index >= 0 && id <= kDCamLastFeatureControl ? id : 0;
}

// Inverse of ControlOfIndex that also checks the list's length. With 5 features, control 27 gives
// index 4, while 28 is within the custom ids but gives -1.
long CDCamFeatureManager::IndexOfControl(long id) const
{
    const long index = id - kDCamFirstFeatureControl;
    return id >= kDCamFirstFeatureControl && id <= kDCamLastFeatureControl && index < long(features.size()) ? index
                                                                                                            : -1;
}

DCamFeatureInquiry CDCamFeatureManager::Inquire(long id, std::uint32_t inFlags)
{
    DCamFeatureInquiry inquiry = {};
    inquiry.header = { std::int32_t(sizeof inquiry), kDCamParamFeatureInquiry, inFlags, 0 };
    inquiry.featureId = std::int32_t(id);
    return inquiry;
}

bool CDCamFeatureManager::Usable(const DCamFeatureInquiry& inquiry)
{
    const bool finite = std::isfinite(inquiry.minimum) && std::isfinite(inquiry.maximum) && std::isfinite(inquiry.step)
        && std::isfinite(inquiry.defaultValue);
    // A range of a single value and a step of 0 both pass. The limits must be in order because
    // values are later clamped between them and asserted against them.
    if (finite && inquiry.minimum <= inquiry.maximum && inquiry.step >= 0)
        return true;
    CBetterString text("Feature ");
    text += long(inquiry.featureId);
    text += " left out: the camera reports no usable range";
    grabber.Trace(text);
    return false;
}

void CDCamFeatureManager::RegisterFeatures()
{
    grabber.Trace(CBetterString("Entering features->RegisterFeatures()"));
    if (!grabber.GetCamera())
        quorvex_assertion_failed("grabber.camera", __FILE__, __LINE__);
    features.clear();
    for (std::int32_t id = 1; id <= kDCamLastFeature; ++id) {
        DCamFeatureInquiry inquiry = Inquire(id, kAskEverything);
        // The result is not checked with FailDCam, because a feature the camera lacks is an
        // ordinary case. It shows as outFlags still 0, and the loop goes on to the next id.
        dcam::extended(grabber.GetCamera(), kDCamGetParameter, &inquiry, sizeof inquiry);
        if (inquiry.header.outFlags == 0 || id == kDCamExposureFeature || !Usable(inquiry))
            continue;
        inquiry.units[sizeof inquiry.units - 1] = 0;
        TraceParamInq(inquiry);
        TDCamFeatureStruct feature;
        feature.id = id;
        // The cached value starts at the default, pulled into the range: a default of 300 with
        // limits 0 and 255 becomes 255. The camera itself is unchanged until the value is
        // programmed.
        feature.value = std::fmin(std::fmax(inquiry.defaultValue, inquiry.minimum), inquiry.maximum);
        feature.min = inquiry.minimum;
        feature.max = inquiry.maximum;
        feature.step = inquiry.step;
        std::memcpy(feature.units, inquiry.units, sizeof feature.units);
        feature.capabilities = inquiry.capabilities;
        features.push_back(feature);
    }
    RegisterStrategies();
    grabber.Trace(CBetterString("Exiting features->RegisterFeatures()"));
}

void CDCamFeatureManager::RegisterStrategies()
{
    QX_ASSERT(MStateSaverManager::sStateSaver);
    // Gives -1 both for an unsupported feature and for one past the last custom control. If the
    // camera has every feature, ids 1 to 21 without 14 fill indexes 0 to 19, so sensitivity (22)
    // sits at index 20 and has no control.
    const auto controlOf = [this](long id) {
        const long index = GetFeatureIndex(id);
        return index < 0 || ControlOfIndex(index) == 0 ? -1 : ControlOfIndex(index);
    };
    RegisterFor<MDCamLightLevelStateStrategy>(controlOf(kDCamLightMode), kLightLevelName);
    RegisterFor<MDCamSensitivityStateStrategy>(controlOf(kDCamSensitivity), kSensitivityName);
    if (!RegisteredStrategy<MDCamAutoContrastStateStrategy>())
        MStateSaverManager::sStateSaver->RegisterStrategy(
            new MDCamAutoContrastStateStrategy(StateName(kAutoContrastName)));
}

void CDCamFeatureManager::TraceParamInq(const DCamFeatureInquiry& inquiry)
{
    CBetterString text("Feature ID: %1, Default: %2, Min: %3, Max: %4, Step: %5, Units: %6");
    text.Replace(CBetterString("%1"), CBetterString(long(inquiry.featureId)));
    text.Replace(CBetterString("%2"), CBetterString(double(inquiry.defaultValue)));
    text.Replace(CBetterString("%3"), CBetterString(double(inquiry.minimum)));
    text.Replace(CBetterString("%4"), CBetterString(double(inquiry.maximum)));
    text.Replace(CBetterString("%5"), CBetterString(double(inquiry.step)));
    char units[sizeof inquiry.units + 1] = {};
    std::memcpy(units, inquiry.units, sizeof inquiry.units);
    // Replaced last, so a percent sign in the camera's own text cannot be taken for one of the
    // earlier placeholders.
    text.Replace(CBetterString("%6"), CBetterString(units));
    grabber.Trace(text);
}

// Gives the type of standard control to build, or 0 when there is none for the feature. The
// feature must be registered, and its capabilities must mark it as standard before the table is
// consulted. Apart from gain and contrast, the result is not the id the finished pane keeps:
// MakeControls replaces it with the positional one.
long CDCamFeatureManager::FeatureIdToControlId(long id)
{
    const long index = GetFeatureIndex(id);
    QX_ASSERT(index >= 0);
    if (!(features[std::size_t(index)].capabilities & kDCamFeatureStandard))
        return 0;
    switch (id) {
    case kDCamGain:
        return kGainControl;
    case 3:
        return 3;
    case 4:
        return 5;
    case 5:
        return 4;
    case 10:
        return 21;
    case 15:
        return 20;
    case kDCamContrast:
        return kContrastControl;
    default:
        return 0;
    }
}

void CDCamFeatureManager::MakeControls(CPane* enclosure)
{
    if (!grabber.GetCamera())
        quorvex_assertion_failed("grabber.camera", __FILE__, __LINE__);
    for (std::size_t i = 0; i < features.size(); ++i) {
        const TDCamFeatureStruct& feature = features[i];
        const long control = ControlOfIndex(long(i));
        const long standard = FeatureIdToControlId(feature.id);
        CVideoControlPane* pane = nullptr;
        // A gain that can just be 0 or 1 is built as a popup menu, even if the camera marks it as
        // standard.
        if (standard < 1 || (standard == kGainControl && feature.IsTwoState())) {
            pane = MakeNonStandardControl(enclosure, feature.id);
        } else if (control != 0 || standard == kGainControl || standard == kContrastControl) {
            pane = grabber.MakeStandardControl(enclosure, standard);
            if (pane) {
                pane->SetMin(feature.min);
                pane->SetMax(feature.max);
                pane->SetUnits(CBetterString(feature.units));
                pane->SetStep(feature.step);
            }
        }
        if (!pane)
            continue;
        // Gain and contrast keep their fixed types. Other panes are renumbered by position:
        // feature 3 at index 2 is built as standard control 3 and then becomes control 25.
        if (pane->GetControlType() != kGainControl && pane->GetControlType() != kContrastControl) {
            if (control == 0) {
                // No id is left for it: a feature past the custom ids gets no control.
                delete pane;
                continue;
            }
            pane->SetControlType(control);
        }
    }
}

CVideoControlPane* CDCamFeatureManager::MakeNonStandardControl(CPane* enclosure, long id)
{
    CPlugLoader own(gModule);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    switch (id) {
    case kDCamLightMode: {
        auto* popup = new CVideoPopupPane(enclosure, enclosure, width);
        popup->SetMenu(short(gRB + kLightModeMenu));
        popup->SetName(GetNonStandardControlName(id));
        return popup;
    }
    case kDCamSensitivity: {
        const TDCamFeatureStruct& feature = features[std::size_t(GetFeatureIndex(id))];
        auto* slider = new CVideoSliderPane(enclosure, enclosure, width);
        slider->SetMin(feature.min);
        slider->SetMax(feature.max);
        slider->SetUnits(CBetterString(feature.units));
        slider->SetStep(feature.step);
        slider->SetName(GetNonStandardControlName(id));
        return slider;
    }
    case kDCamGain: {
        auto* popup = new CVideoPopupPane(enclosure, enclosure, width);
        popup->SetMenu(short(gRB + kGainMenu));
        // The type must be set here, because MakeControls recognises gain by it and would
        // otherwise give the popup a positional id.
        popup->SetControlType(kGainControl);
        popup->SetName(grabber.GetControlName(kGainControl));
        return popup;
    }
    default:
        return nullptr;
    }
}

CBetterString CDCamFeatureManager::GetNonStandardControlName(long id)
{
    CPlugLoader own(gModule);
    CBetterString text;
    const short item = id == kDCamLightMode ? short(kLightModeControl)
        : id == kDCamSensitivity            ? short(kSensitivityControl)
                                            : short(kOtherControl);
    text.LoadIndString(short(gRB + kControlNames), item);
    return text;
}

CBetterString CDCamFeatureManager::GetCustomControlName(long id)
{
    const long index = IndexOfControl(id);
    return index < 0 ? CBetterString() : GetNonStandardControlName(features[std::size_t(index)].id);
}

// Uses fixed ids for gain and contrast and positional ids for the others. Features with neither a
// standard control nor a pane of their own are left out. The set sorts by id, so gain at 7 comes
// before a feature at 25, whatever their order in the list.
std::set<long> CDCamFeatureManager::GetListOfControls(bool)
{
    std::set<long> controls;
    for (std::size_t i = 0; i < features.size(); ++i) {
        const long standard = FeatureIdToControlId(features[i].id);
        const long control = ControlOfIndex(long(i));
        if (standard == kGainControl || standard == kContrastControl)
            controls.insert(standard);
        else if ((standard >= 1 || features[i].id == kDCamLightMode || features[i].id == kDCamSensitivity)
            && control != 0)
            controls.insert(control);
    }
    return controls;
}

// Reads the cached value without asking the camera. Menu items count from 1 while the values count
// from 0, so a light mode of 1 is returned as item 2. An unknown control returns 0.
double CDCamFeatureManager::GetControlValue(long id)
{
    const long index = IndexOfControl(id);
    if (index < 0)
        return 0.0;
    const TDCamFeatureStruct& feature = features[std::size_t(index)];
    const bool popup = feature.id == kDCamLightMode || (feature.id == kDCamGain && feature.IsTwoState());
    return double(feature.value) + (popup ? 1 : 0);
}

// Undoes the shift made in GetControlValue: menu item 2 is written as 1. An id that IndexOfControl
// does not know is passed on as its bare offset: with 5 features, control 30 arrives as index 7
// and meets the upper bound assertion.
void CDCamFeatureManager::SetControlValue(long id, double value)
{
    const long index = IndexOfControl(id);
    if (index >= 0) {
        const TDCamFeatureStruct& feature = features[std::size_t(index)];
        if (feature.id == kDCamLightMode || (feature.id == kDCamGain && feature.IsTwoState()))
            value -= 1;
    }
    SetFeatureValue(index < 0 ? id - kDCamFirstFeatureControl : index, value);
}

double CDCamFeatureManager::GetFeatureValue(long index)
{
    QX_ASSERT(index >= 0 && index < long(features.size()));
    return features[std::size_t(index)].value;
}

// Sends a value without touching the cache, so the callers decide when the two agree. A refusal
// leaves through FailDCam.
void CDCamFeatureManager::WriteFeature(const TDCamFeatureStruct& feature, float value)
{
    DCamFeatureBlock block = FeatureBlock(feature.id, kWriteValue, value);
    grabber.FailDCam(dcam::extended(grabber.GetCamera(), kDCamSetParameter, &block, sizeof block));
}

void CDCamFeatureManager::SetFeatureValue(long index, double value)
{
    grabber.Trace(CBetterString("Entering SetFeatureValue()"));
    try {
        QX_ASSERT(index >= 0);
        QX_ASSERT(index < long(features.size()));
        TDCamFeatureStruct& feature = features[std::size_t(index)];
        QX_ASSERT(value >= feature.min);
        QX_ASSERT(value <= feature.max);
        CGrabberStateSaver saver(&grabber);
        WriteFeature(feature, float(value));
        // Follows the write, so the cache keeps the old value when the camera refuses the new one.
        feature.value = float(value);
        if (feature.id == kDCamGain)
            grabber.Trace(CBetterString(double(feature.value)));
    } catch (...) {
        grabber.Trace(CBetterString("Exception thrown in SetFeatureValue()"));
        throw;
    }
    grabber.Trace(CBetterString("Exiting SetFeatureValue()"));
}

// Takes a feature id, not an index. The cached value is not updated from the answer, so the two
// can differ.
double CDCamFeatureManager::GetFeatureValueFromCamera(long id)
{
    DCamFeatureBlock block = FeatureBlock(std::int32_t(id), kReadValue, 0);
    grabber.FailDCam(dcam::extended(grabber.GetCamera(), kDCamGetParameter, &block, sizeof block));
    return block.value;
}

bool CDCamFeatureManager::IsSupported(long id)
{
    return GetFeatureIndex(id) >= 0;
}

long CDCamFeatureManager::GetFeatureIndex(long id)
{
    for (std::size_t i = 0; i < features.size(); ++i)
        if (features[i].id == id)
            return long(i);
    return -1;
}

long CDCamFeatureManager::GetNumSupportedFeatures()
{
    return long(features.size());
}

void CDCamFeatureManager::ProgramFeature(long index)
{
    grabber.Trace(CBetterString("Entering ProgramFeature()"));
    try {
        QX_ASSERT(index >= 0 && index < long(features.size()));
        WriteFeature(features[std::size_t(index)], features[std::size_t(index)].value);
    } catch (...) {
        grabber.Trace(CBetterString("Exception thrown in ProgramFeature()"));
        throw;
    }
    grabber.Trace(CBetterString("Exiting ProgramFeature()"));
}

void CDCamFeatureManager::ProgramFeatures()
{
    grabber.Trace(CBetterString("Programming all features"));
    {
        CGrabberStateSaver saver(&grabber);
        // A feature that fails ends the loop, so those after it are not sent.
        for (std::size_t i = 0; i < features.size(); ++i)
            ProgramFeature(long(i));
    }
    grabber.Trace(CBetterString("Finished programming all features"));
}

double CDCamFeatureManager::GetFeatureMin(unsigned long id)
{
    DCamFeatureInquiry inquiry = Inquire(long(id), kAskMinimum);
    grabber.FailDCam(dcam::extended(grabber.GetCamera(), kDCamGetParameter, &inquiry, sizeof inquiry));
    return inquiry.minimum;
}

double CDCamFeatureManager::GetFeatureMax(unsigned long id)
{
    DCamFeatureInquiry inquiry = Inquire(long(id), kAskMaximum);
    grabber.FailDCam(dcam::extended(grabber.GetCamera(), kDCamGetParameter, &inquiry, sizeof inquiry));
    return inquiry.maximum;
}

TDCamFeatureSaveStruct CDCamFeatureManager::SaveSettings()
{
    TDCamFeatureSaveStruct saved;
    // The record has room for 20 features, while 22 of the 23 ids can be registered. Those past
    // the first 20 are not saved, and unused places stay 0.
    saved.count = std::int32_t(std::min<std::size_t>(features.size(), kDCamMaxSavedFeatures));
    for (std::int32_t i = 0; i < saved.count; ++i) {
        saved.ids[i] = features[std::size_t(i)].id;
        saved.values[i] = features[std::size_t(i)].value;
    }
    return saved;
}

void CDCamFeatureManager::RestoreSettings(const TDCamFeatureSaveStruct& saved)
{
    enum : short { kSettingsMismatch = 4 };
    const std::int32_t kept = std::int32_t(std::min<std::size_t>(features.size(), kDCamMaxSavedFeatures));
    // The record must come from a camera with the same features in the same order, since values
    // are matched by position and checked by id.
    if (saved.count != kept)
        Failure(kSettingsMismatch, 0);
    for (std::int32_t i = 0; i < kept; ++i) {
        TDCamFeatureStruct& feature = features[std::size_t(i)];
        if (saved.ids[i] != feature.id)
            Failure(kSettingsMismatch, 0);
        // A value outside the camera's range would be refused when programmed: the range holds.
        if (std::isfinite(saved.values[i]))
            feature.value = std::fmin(std::fmax(saved.values[i], feature.min), feature.max);
    }
    // Runs after every saved pair has been checked, so a mismatch fails before anything is sent.
    // It also sends features past the saved 20, with the values they already had.
    ProgramFeatures();
}

void CDCamFeatureManager::AddUserData(CLayer& layer)
{
    const long index = GetFeatureIndex(kDCamGain);
    if (index < 0 || !features[std::size_t(index)].IsTwoState())
        return;
    const CBetterString name = grabber.GetControlName(kGainControl);
    // Entries are found by name, so an earlier one is replaced to leave a single entry for the
    // gain. It is detached before deletion, so the layer does not hold a deleted variable.
    if (CVariable* old = layer.GetUserDataByName(name)) {
        layer.DetachUserData(old);
        delete old;
    }
    // GetControlValue adds 1 for a two-state gain, so 2 means on and 1 means off. Gain is feature
    // 2, so its index is at most 1 and it has a control id.
    const bool on = GetControlValue(ControlOfIndex(index)) == 2;
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), on ? kGainOn : kGainOff);
    layer.AttachUserData(new CStringVariable(name, nullptr, 1, text));
}
