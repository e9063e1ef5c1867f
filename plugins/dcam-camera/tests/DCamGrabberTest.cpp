/*
 * Drives the DCAM grabber against a simulated camera library and checks what reaches the camera,
 * the image, the settings record, the log and the listeners. Tests describe cameras as models,
 * hand them to simcamera before a grabber lists or opens them, then work through SetInput,
 * SetControlValue and CaptureFrame. The simulator counts calls by name and can refuse or hang
 * them; that state is shared by the whole process, so the fixture resets it before and after a
 * test. Expected pixels come from the simulator's own sample function, and several other results
 * from numpy or Python's struct module, so that the grabber's arithmetic is not compared with
 * itself.
 */
#include "CDCamFrameGrabber.h"
#include "CDCamModule.h"
#include "CVideoAutoContrastPane.h"
#include "MDCamAutoContrastStateStrategy.h"
#include "MDCamLightLevelStateStrategy.h"
#include "MDCamSensitivityStateStrategy.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/CStringTable.h"
#include "foundation/CVariableList.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/BroadcastWatcher.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;
using simcamera::DCamFeature;
using simcamera::DCamModel;

enum : long { kExposure = 6, kGain = 7, kShift = 9, kSaturationBand = 10, kBinning = 17 };
// SetUp puts kResourceBase into gRB, from which the plug-in computes its failure codes and string
// list ids; the tests can therefore expect this base plus an offset.
constexpr long kAssertionFailure = 1037, kResourceBase = 24100;
// A library code reaches the caller as the resource base plus its low part: 0x80000103 becomes
// 24100 + 0x103 = 24359. The cast is needed because the top bit makes the code negative as a
// signed 32-bit number.
constexpr std::int32_t kNotReady = std::int32_t(0x80000103);

// The grabber with its inner state in view.
class TestDCam : public CDCamFrameGrabber {
public:
    using CDCamFrameGrabber::autoContrast;
    using CDCamFrameGrabber::binning;
    using CDCamFrameGrabber::requestedRect;
};

DCamFeature Feature(std::int32_t id, float minimum, float maximum, float step, float value, std::uint32_t caps = 2)
{
    DCamFeature feature;
    feature.id = id;
    feature.minimum = minimum;
    feature.maximum = maximum;
    feature.step = step;
    feature.value = value;
    feature.capabilities = caps;
    return feature;
}

// Adds feature 14, the exposure, to whatever features are given, so that Model({}) is a camera
// with an exposure and nothing else. Its value of 0.1 s is the one SensorValue takes by default;
// change the two together, or the expected pixels no longer fit.
DCamModel Model(std::vector<DCamFeature> features)
{
    DCamModel model;
    model.features = std::move(features);
    model.features.push_back(Feature(14, 0.001f, 10.0f, 0.001f, 0.1f));
    return model;
}

// Gives a test the simulator in its initial state, the plug-in's resource file, and a session log
// and state manager of its own in place of the global ones. Strategies registered and lines logged
// by one test are thus not seen by the next.
class DCamGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simcamera::Reset();
        // SensorValue computes its samples without noise, so exact comparison of pixels needs the
        // simulator's noise off as well.
        simcamera::SetNoise(false);
        resources = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
        ASSERT_NE(resources, 0);
        gRB = kResourceBase;
        savedLog = gSessionLog;
        gSessionLog = &log;
        savedStates = MStateSaverManager::sStateSaver;
        MStateSaverManager::sStateSaver = &states;
    }
    void TearDown() override
    {
        // The clock is put back here and not in the tests that switch it, so that a test left
        // early by a failed assertion does not hand a virtual clock to the next one.
        toolbox::UseVirtualClock(false);
        MStateSaverManager::sStateSaver = savedStates;
        gSessionLog = savedLog;
        CloseResFile(resources);
        simcamera::Reset();
    }

    // The tests read three levels: 1024 for the line that describes an opened camera, 16384 for
    // the debug traces and 512 for captures that time out.
    std::vector<std::string> Lines(short level) const { return camera_test::LogLines(log, level); }

    template <typename Strategy> std::vector<Strategy*> Strategies()
    {
        // The manager's items count from 1. The cast picks out those of the wanted type, so the
        // size of the result tells how often the plug-in registered that strategy.
        std::vector<Strategy*> found;
        for (long n = 1; n <= states.GetNumItems(); ++n)
            if (auto* strategy = dynamic_cast<Strategy*>(states.NthItem(n)))
                found.push_back(strategy);
        return found;
    }

    ResFileRefNum resources = 0;
    CSessionLog log;
    CSessionLog* savedLog = nullptr;
    MStateSaverManager states;
    MStateSaverManager* savedStates = nullptr;
};

// Turns a rectangle into a vector, which gtest can compare and print as a whole. The order is that
// of CRect's constructor: left, top, right, bottom.
std::vector<int> Sides(const Rect& r)
{
    return { r.left, r.top, r.right, r.bottom };
}

// The value the simulated library delivers at (u, v) of the binned frame, without noise.
UInt16 SensorValue(long u, long v, long largest, double exposureSeconds = 0.1)
{
    // The sample is scaled from a range of 16384 steps to the camera's, rounding down: a sample of
    // 8000 becomes 8000 * 4096 / 16384 = 2000 for a largest value of 4095, and 8000 * 256 / 16384
    // = 125 for 255. The exposure goes in as whole microseconds, 100000 for 0.1 s.
    const auto sample = simcamera::Sample(u, v, simcamera::kGrey, 0, std::uint64_t(exposureSeconds * 1e6), false);
    return UInt16(std::min<long>(long(sample) * (largest + 1) / 16384, largest));
}

// An open grabber and an 8 x 8 deep image, the camera armed by a first capture into it.
struct ArmedGrabber {
    ArmedGrabber()
    {
        // The first capture happens here, so a failure, a hang or a call count that a test sets up
        // afterwards concerns the next capture alone.
        grabber.SetInput(1);
        Capture();
    }
    void Capture() { grabber.CaptureFrame(&deep, &source, &target); }

    TestDCam grabber;
    // Members are initialised in the order they are declared, and the image and both rectangles
    // are built from the area, so it has to come before them.
    CRect area { 8, 8 };
    CDeepGrayGWorld deep { &area, 12, nullptr, 0 };
    Rect source = area, target = area;
};

TEST_F(DCamGrabberTest, EachCameraIsAnInputOpenedWhenChosen)
{
    DCamModel second = Model({});
    std::strcpy(second.model, "C9100-02");
    simcamera::SetDCamCameras({ Model({}), second });
    TestDCam grabber;
    CStringTable inputs;
    unsigned long selected = 0;
    grabber.GetInputList(&inputs, &selected);
    ASSERT_EQ(inputs.GetNumItems(), 2);
    EXPECT_EQ(*inputs.NthItem(1), CBetterString("C4742-95"));
    EXPECT_EQ(*inputs.NthItem(2), CBetterString("C9100-02"));
    // Listing the inputs chooses none of them: the selection is -1 seen as an unsigned long, and
    // there are no settings to save yet.
    EXPECT_EQ(selected, (unsigned long)(-1));
    EXPECT_EQ(grabber.SaveSettingsToHandle(), nullptr);
    // Without a camera a set changes nothing and tells nobody.
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(&grabber);
    grabber.SetControlValue(kShift, 3);
    EXPECT_EQ(grabber.GetShift(), 0);
    EXPECT_TRUE(watcher.heard.empty());

    // An input outside the list is held to its ends: with two cameras 5 becomes 2, and 0 becomes
    // 1.
    grabber.SetInput(5);
    EXPECT_EQ(grabber.GetInput(), 2);
    grabber.SetInput(0);
    EXPECT_EQ(grabber.GetInput(), 1);
    const long opened = simcamera::CallCount("dcam_open");
    grabber.SetInput(1);
    EXPECT_EQ(simcamera::CallCount("dcam_open"), opened) << "the camera open is not opened again";
    EXPECT_EQ(grabber.GetFormat(), kDCamData16);
    EXPECT_EQ(grabber.GetBitsPerPixel(), 12);
    // Depths from 128 up are grey ones, 128 plus the bits of a pixel: 140 is the 12-bit deep
    // image, and 136 the 8-bit grey image, which is the faster one.
    EXPECT_EQ(grabber.GetBestDepth(), 128 + 12);
    EXPECT_EQ(grabber.GetFastestDepth(), 136);
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(Sides(frame), Sides(CRect(0, 0, 1344, 1024)));
    const std::vector<std::string> info = Lines(1024);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back(),
        "DCAM camera C4742-95 (S/N: 100042), camera version 2.10; DCAM-API 4.00, module 1.3.0, "
        "driver Simulated 1.0.");

    simcamera::SetDCamCameras({});
    TestDCam none;
    CStringTable noInputs;
    none.GetInputList(&noInputs, &selected);
    // Without a camera the list still has one entry, the message. Choosing that entry must not
    // count as an input, so the grabber stays at 0.
    ASSERT_EQ(noInputs.GetNumItems(), 1);
    EXPECT_EQ(*noInputs.NthItem(1), CBetterString("No DCAM camera found"));
    none.SetInput(1);
    EXPECT_EQ(none.GetInput(), 0);
}

TEST_F(DCamGrabberTest, ACameraWithoutGreyDataOrSoftwareTriggerIsRefused)
{
    DCamModel noData = Model({}), noTrigger = Model({});
    // Each model lacks one thing the grabber needs: a data type mask of 0 offers no pixel format,
    // and a function mask of 0x2 leaves out the software trigger.
    noData.dataTypes = 0;
    noTrigger.functions = 0x2;
    for (const auto& [model, failure] :
        { std::pair(noData, kResourceBase + kDCamNoPreviewFormat), std::pair(noTrigger, kResourceBase + 5) }) {
        simcamera::SetDCamCameras({ model });
        TestDCam grabber;
        // Both failures come after dcam_open has succeeded, which is why an input and a camera are
        // still there afterwards, unlike the refused open further down.
        EXPECT_EQ(FailureOf([&] { grabber.SetInput(1); }), failure);
        EXPECT_EQ(grabber.GetInput(), 1) << "the camera stays open";
        EXPECT_NE(grabber.GetCamera(), nullptr);
    }
    // A refused open leaves no camera, and the camera is tried again when chosen next.
    simcamera::SetDCamCameras({ Model({}) });
    TestDCam grabber;
    // The refusal holds for one call, so the second SetInput(1) reaches the library again. It
    // would not if the grabber had taken input 1 as already open.
    simcamera::FailNext("dcam_open", std::int32_t(0x80000206));
    EXPECT_EQ(FailureOf([&] { grabber.SetInput(1); }), kResourceBase + 0x206);
    EXPECT_EQ(grabber.GetInput(), 0);
    grabber.SetInput(1);
    EXPECT_NE(grabber.GetCamera(), nullptr);
}

// In debug mode the grabber traces what it does: each feature the camera reports as it registers it, and the
// camera's status after each line once a camera is open.
TEST_F(DCamGrabberTest, InDebugModeTheFeaturesAreTraced)
{
    // The application needs the framework's resources, the grabber the plug-in's. Both files are
    // open here, and the plug-in's is made the current one again before the grabber looks up its
    // texts.
    const ResFileRefNum framework = camera_test::OpenBundleResources(QUORVEX_CORE_RESOURCES);
    ASSERT_NE(framework, 0);
    auto app = std::make_unique<CDoranthApp>();
    UseResFile(resources);
    app->SetDebugMode(true);
    {
        // The grabber has a block of its own so that it is destroyed while the application, and
        // with it the debug mode, still exists.
        TestDCam grabber;
        grabber.SetInput(1);
    }
    // The application deletes the session log it finds when it goes: the test's own stays.
    gSessionLog = nullptr;
    app.reset();
    gSessionLog = &log;
    CloseResFile(framework);
    const std::vector<std::string> traces = Lines(16384);
    ASSERT_FALSE(traces.empty());
    // The thread id differs from run to run, so the line is checked by its beginning and its end;
    // rfind with position 0 looks at the beginning only.
    EXPECT_EQ(traces.front().rfind("DCam: DCAM Camera Detected 1 Cameras (Thread ID=", 0), 0u) << traces.front();
    EXPECT_TRUE(traces.front().ends_with(")")) << traces.front();
    std::vector<std::string> features;
    // Cuts each feature line before its thread id, which leaves text that can be compared whole.
    for (const std::string& line : traces)
        if (line.rfind("DCam: Feature ID: ", 0) == 0)
            features.push_back(line.substr(0, line.find(" (Thread ID=")));
    // These are the features of the camera the simulator has after a reset. The exposure, feature
    // 14, is missing because the grabber does not register it as a feature.
    EXPECT_EQ(features,
        (std::vector<std::string> { "DCam: Feature ID: 2, Default: 128, Min: 0, Max: 255, Step: 1, Units: ",
            "DCam: Feature ID: 15, Default: -10, Min: -30, Max: 20, Step: 1, Units: C",
            "DCam: Feature ID: 17, Default: 0, Min: 0, Max: 1, Step: 1, Units: ",
            "DCam: Feature ID: 22, Default: 0, Min: 0, Max: 255, Step: 1, Units: " }));
    EXPECT_TRUE(traces.back().ends_with("); Camera status is 3")) << traces.back();
}

TEST_F(DCamGrabberTest, TheFeaturesBecomeControlsAndTheirValuesReachTheCamera)
{
    // Feature 17 at index 3 has control 26; a two-state feature 2 is a pop-up on control 7; feature 14 (exposure)
    // is the grabber's own and is no entry.
    simcamera::SetDCamCameras({ Model({ Feature(2, 0, 1, 1, 0), Feature(3, 0, 100, 1, 50), Feature(4, -10, 10, 0.5f, 0),
        Feature(17, 0, 1, 1, 0, 0), Feature(22, 0, 255, 1, 16, 0) }) });
    TestDCam grabber;
    grabber.SetInput(1);
    CDCamFeatureManager& features = grabber.GetFeatures();
    ASSERT_EQ(features.GetNumSupportedFeatures(), 5);
    EXPECT_FALSE(features.IsSupported(14));
    // The exposure has no entry in the table, yet its limits can still be asked for by its id.
    EXPECT_DOUBLE_EQ(features.GetFeatureMin(14), 0.001f);
    EXPECT_DOUBLE_EQ(features.GetFeatureMax(14), 10.0f);
    // A feature's control is 23 plus its index unless it has a standard one: features 3, 4, 17 and
    // 22 at indices 1 to 4 get 24 to 27, while feature 2 at index 0 takes the gain's control 7
    // instead of 23.
    EXPECT_EQ(features.GetListOfControls(false), (std::set<long> { 7, 24, 25, 26, 27 }));
    // The grabber's list joins the features' controls with its own: exposure, shift, saturation
    // band, binning, scan mode and auto contrast.
    EXPECT_EQ(grabber.GetListOfControls(false),
        (std::set<long> { 6, 7, 9, 10, 17, 24, 25, 26, 27, 43, kDCamAutoContrastControl }));
    EXPECT_EQ(grabber.GetCustomControlName(26), CBetterString("Light Mode"));
    EXPECT_EQ(grabber.GetCustomControlName(27), CBetterString("Sensitivity"));
    EXPECT_EQ(grabber.GetCustomControlName(43), CBetterString("Scan Mode"));

    EXPECT_EQ(grabber.GetControlValue(26), 1) << "pop-up items count from 1";
    // A pop-up's item is one more than the feature's value here, so item 2 sends 1 to the camera.
    // Control 27 has a wider range and passes its value as it is: 100 arrives as 100.
    grabber.SetControlValue(26, 2);
    EXPECT_EQ(features.GetFeatureValueFromCamera(17), 1);
    EXPECT_EQ(grabber.GetControlValue(7), 1);
    grabber.SetControlValue(7, 2);
    EXPECT_EQ(features.GetFeatureValueFromCamera(2), 1);
    grabber.SetControlValue(27, 100);
    EXPECT_EQ(features.GetFeatureValueFromCamera(22), 100);
    EXPECT_EQ(grabber.GetControlValue(27), 100);

    // Outside the range: an assertion failure, and nothing reaches the camera.
    const long calls = simcamera::CallCount("dcam_extended");
    // SetFeatureValue takes an index, not an id: index 4 is feature 22, whose largest value is
    // 255. Control 41 would be index 18, where this camera has no feature.
    EXPECT_EQ(FailureOf([&] { features.SetFeatureValue(4, 256); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { grabber.SetControlValue(41, 1); }), kAssertionFailure);
    EXPECT_EQ(simcamera::CallCount("dcam_extended"), calls);
    EXPECT_EQ(grabber.GetControlValue(27), 100);
    // A refusal by the library is the resource base plus its code, and the table keeps the old value.
    simcamera::FailNext("dcam_extended", kNotReady);
    // The table must change only after the library has accepted the value; otherwise the control
    // would show 5 while the camera still has 100.
    EXPECT_EQ(FailureOf([&] { grabber.SetControlValue(27, 5); }), kResourceBase + 0x103);
    EXPECT_EQ(grabber.GetControlValue(27), 100);
    grabber.SetControlValue(27, 5);
    EXPECT_EQ(grabber.GetControlValue(27), 5);

    // A standard feature 2 of a wider range keeps control 7 without renumbering.
    simcamera::SetDCamCameras({ Model({ Feature(2, 0, 10, 1, 4) }) });
    TestDCam wide;
    wide.SetInput(1);
    EXPECT_EQ(wide.GetFeatures().GetListOfControls(false), (std::set<long> { 7 }));
    // The value comes back as 4 and not 5, since a feature with more than two states is no pop-up
    // and is not counted from 1.
    EXPECT_EQ(wide.GetControlValue(7), 4);
}

// A two-state gain is told on every captured layer, a text that replaces the one a layer had; a gain of a wider
// range writes none.
TEST_F(DCamGrabberTest, ATwoStateGainIsWrittenOntoTheLayer)
{
    simcamera::SetDCamCameras({ Model({ Feature(2, 0, 1, 1, 0) }), Model({ Feature(2, 0, 10, 1, 4) }) });
    TestDCam grabber;
    grabber.SetInput(1);
    layer_test::Document document;
    CLayer* layer = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | 0x80));
    // The control's name is the key under which the text is stored on the layer, so it is the same
    // string for both cameras of this test.
    const CBetterString name = grabber.GetControlName(kGain);
    grabber.GetFeatures().AddUserData(*layer);
    ASSERT_NE(layer->GetUserDataByName(name), nullptr);
    EXPECT_EQ(layer->GetUserDataByName(name)->GetAsCString().View(), "Low");
    grabber.SetControlValue(kGain, 2);
    grabber.GetFeatures().AddUserData(*layer);
    EXPECT_EQ(layer->GetUserDataByName(name)->GetAsCString().View(), "High");
    // One item after two calls: the second text took the first one's place instead of being added
    // beside it.
    EXPECT_EQ(layer->GetUserData()->GetNumItems(), 1);

    grabber.SetInput(2);
    CLayer* other = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | 0x80));
    grabber.GetFeatures().AddUserData(*other);
    EXPECT_EQ(other->GetUserDataByName(name), nullptr);
}

TEST_F(DCamGrabberTest, TwentyFeaturesAreSavedAndNoneTakesTheGrabbersOwnControls)
{
    std::vector<DCamFeature> all;
    // Ids 1 to 23 without 14 make 22 features, each with its own id as its value. Below 14 the
    // index is the id minus 1, above it the id minus 2, so feature 17 stands at index 15 and
    // feature 22 at index 20.
    for (std::int32_t id = 1; id <= 23; ++id)
        if (id != 14)
            all.push_back(Feature(id, 0, 100, 1, float(id), 0));
    simcamera::SetDCamCameras({ Model(all) });
    TestDCam grabber;
    grabber.SetInput(1);
    CDCamFeatureManager& features = grabber.GetFeatures();
    ASSERT_EQ(features.GetNumSupportedFeatures(), 22);
    // Features 17 and 22 are the only ones without a standard control to have one; at indices 15 and 20 they get
    // 38 and none (index 20 would be 43, the scan mode's).
    EXPECT_EQ(features.GetListOfControls(false), (std::set<long> { 38 }));
    // Controls are given out from 23 to 42, that is for indices 0 to 19. Later indices get 0,
    // which means no control, so that 43 stays with the scan mode.
    for (long index = 0; index < 22; ++index)
        EXPECT_EQ(CDCamFeatureManager::ControlOfIndex(index), index + 23 <= 42 ? index + 23 : 0) << index;
    const TDCamFeatureSaveStruct saved = features.SaveSettings();
    // The record has room for 20 features, so the last two of the 22 are left out. Its last entry,
    // index 19, is feature 21.
    EXPECT_EQ(saved.count, 20);
    EXPECT_EQ(saved.ids[19], 21);
    EXPECT_FLOAT_EQ(saved.values[19], 21);
    // Index 0 is feature 1, whose saved value is 1. After the restore both the table, asked by
    // index, and the camera, asked by id, must have 1 again in place of 50.
    features.SetFeatureValue(0, 50);
    features.RestoreSettings(saved);
    EXPECT_EQ(features.GetFeatureValue(0), 1);
    EXPECT_EQ(features.GetFeatureValueFromCamera(1), 1);
}

TEST_F(DCamGrabberTest, SettingsThatDoNotMatchTheFeaturesFail)
{
    TestDCam grabber;
    grabber.SetInput(1);
    CDCamFeatureManager& features = grabber.GetFeatures();
    TDCamFeatureSaveStruct saved = features.SaveSettings();
    // The default camera has four features. A record that tells of three, or that has another id
    // in second place, belongs to a different camera, and the restore fails with 4.
    saved.count = 3;
    EXPECT_EQ(FailureOf([&] { features.RestoreSettings(saved); }), 4);
    saved = features.SaveSettings();
    saved.ids[1] = 9;
    EXPECT_EQ(FailureOf([&] { features.RestoreSettings(saved); }), 4);

    simcamera::SetDCamCameras({ Model({}) });
    TestDCam none;
    none.SetInput(1);
    EXPECT_TRUE(none.GetFeatures().GetListOfControls(false).empty());
    EXPECT_EQ(none.GetFeatures().SaveSettings().count, 0);
    TDCamFeatureSaveStruct empty;
    // An empty record matches a camera without features: the restore succeeds, and the library is
    // not called for it.
    const long calls = simcamera::CallCount("dcam_extended");
    none.GetFeatures().RestoreSettings(empty);
    EXPECT_EQ(simcamera::CallCount("dcam_extended"), calls);
}

TEST_F(DCamGrabberTest, TheThreeStrategiesAreRegisteredOnceForThePlugIn)
{
    DCamModel withoutLight = Model({ Feature(22, 0, 255, 1, 0) });
    simcamera::SetDCamCameras({ Model({ Feature(2, 0, 9, 1, 0), Feature(17, 0, 1, 1, 0) }), withoutLight });
    TestDCam grabber;
    grabber.SetInput(1);
    ASSERT_EQ(Strategies<MDCamLightLevelStateStrategy>().size(), 1u);
    // Feature 17 is at index 1 of the first camera, hence control 23 + 1 = 24. That camera has no
    // feature 22, so the sensitivity's strategy does not exist yet.
    EXPECT_EQ(Strategies<MDCamLightLevelStateStrategy>()[0]->GetControlId(), 24);
    EXPECT_TRUE(Strategies<MDCamSensitivityStateStrategy>().empty());
    // The second camera brings the sensitivity's strategy. Opening the same camera with another
    // grabber then adds nothing, because the strategies are looked after once for the plug-in and
    // not for each grabber.
    grabber.SetInput(2);
    TestDCam another;
    another.SetInput(2);
    EXPECT_EQ(Strategies<MDCamLightLevelStateStrategy>().size(), 1u);
    EXPECT_EQ(Strategies<MDCamSensitivityStateStrategy>().size(), 1u);
    EXPECT_EQ(Strategies<MDCamAutoContrastStateStrategy>().size(), 1u);
    // The camera open has no light mode: the light level's states keep nothing.
    EXPECT_EQ(Strategies<MDCamLightLevelStateStrategy>()[0]->GetControlId(), -1);
    // Feature 22 is the first feature of the camera open now, so its control is 23.
    EXPECT_EQ(Strategies<MDCamSensitivityStateStrategy>()[0]->GetControlId(), 23);
    EXPECT_EQ(Strategies<MDCamLightLevelStateStrategy>()[0]->GetName(), CBetterString("DCAM Light Level"));
}

TEST_F(DCamGrabberTest, BinningAndTheSubArrayGridFollowTheNumpyReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    std::vector<std::int32_t> values, currents, ours;
    // Goes through the requested binnings from 1 to 32 against each power of two up to 32 as the
    // current one, since the result depends on both.
    for (std::int32_t value = 1; value <= 32; ++value)
        for (std::int32_t current : { 1, 2, 4, 8, 16, 32 }) {
            values.push_back(value);
            currents.push_back(current);
            ours.push_back(std::int32_t(CDCamFrameGrabber::RoundBinning(value, current)));
        }
    // A power of two is taken as it is. Another value goes up to the next power, or down if the
    // camera is already at that next power, so small steps lead on both ways: 9 from 8 gives 16,
    // and 15 from 16 gives 8. 3 is a case of its own: from 1 it gives 2, where the general rule
    // would give 4.
    const std::string binning = quorvex_test::NumpyOutput(
        "pow2 = (v & (v - 1)) == 0\n"
        "lower = 2 ** np.floor(np.log2(v)).astype(np.int64)\n"
        "upper = lower * 2\n"
        "r = np.where(pow2, v, np.where(v == 3, np.where(c == 2, 4, 2), np.where(c == upper, lower, upper)))\n"
        "print(' '.join(str(x) for x in r))\n",
        { quorvex_test::ArrayOf("v", "int32", values), quorvex_test::ArrayOf("c", "int32", currents) });
    std::ostringstream expected;
    for (std::size_t n = 0; n < ours.size(); ++n)
        expected << (n ? " " : "") << ours[n];
    EXPECT_EQ(binning, expected.str() + "\n");
    EXPECT_EQ(CDCamFrameGrabber::RoundBinning(3, 2), 4);
    EXPECT_EQ(CDCamFrameGrabber::RoundBinning(3, 4), 2);
    EXPECT_EQ(CDCamFrameGrabber::RoundBinning(12, 16), 8);
    EXPECT_EQ(CDCamFrameGrabber::RoundBinning(12, 4), 16);

    // Rectangles (left, top, right, bottom) on grids (position units, size units), in a 100 x 60 frame.
    const std::vector<std::vector<std::int32_t>> cases
        = { { 5, 6, 21, 17, 4, 4, 8, 8 }, { 0, 0, 100, 60, 1, 1, 1, 1 }, { 90, 50, 99, 59, 4, 4, 8, 8 },
              { -5, -3, 20, 20, 2, 2, 4, 4 }, { 0, 0, 150, 70, 1, 1, 16, 16 }, { 33, 17, 34, 18, 8, 1, 16, 2 } };
    std::vector<std::int32_t> input, fitted;
    for (const auto& c : cases) {
        input.insert(input.end(), c.begin(), c.end());
        // In these pairs the first number is the horizontal unit and the second the vertical one.
        const std::int32_t positions[2] = { c[4], c[5] }, sizes[2] = { c[6], c[7] };
        const CRect r = CDCamFrameGrabber::FitToGrid(
            CRect(short(c[0]), short(c[1]), short(c[2]), short(c[3])), CRect(100, 60), positions, sizes);
        fitted.insert(fitted.end(), { r.left, r.top, r.right, r.bottom });
    }
    // Left and top go down to the position grid, the size goes up to the size grid, then the
    // rectangle is moved into the frame and clipped. For 90, 50, 99, 59 on units 4 and 8 the
    // corner becomes 88, 48 and the size 16 x 16; that ends at 104, 64, so it moves back to 84,
    // 44, 100, 60. np.fmod keeps the sign of the dividend, as C++'s remainder does: -5 on a grid
    // of 2 goes to -4.
    const std::string rects = quorvex_test::NumpyOutput(
        "c = c.reshape(-1, 8).astype(np.int64)\n"
        "l, t = c[:, 0] - np.fmod(c[:, 0], c[:, 4]), c[:, 1] - np.fmod(c[:, 1], c[:, 5])\n"
        "r, b = c[:, 2], c[:, 3]\n"
        "w, h = r - l, b - t\n"
        "w = np.where(w % c[:, 6] != 0, w - w % c[:, 6] + c[:, 6], w)\n"
        "h = np.where(h % c[:, 7] != 0, h - h % c[:, 7] + c[:, 7], h)\n"
        "r, b = l + w, t + h\n"
        "d = np.where(l < 0, -l, 0); l, r = l + d, r + d\n"
        "d = np.where(t < 0, -t, 0); t, b = t + d, b + d\n"
        "d = np.where(r > 100, r - 100, 0); l, r = l - d, r - d\n"
        "d = np.where(b > 60, b - 60, 0); t, b = t - d, b - d\n"
        "out = np.stack([np.maximum(l, 0), np.maximum(t, 0), np.minimum(r, 100), np.minimum(b, 60)], 1)\n"
        "print(' '.join(str(x) for x in out.ravel()))\n",
        { quorvex_test::ArrayOf("c", "int32", input) });
    std::ostringstream ourRects;
    for (std::size_t n = 0; n < fitted.size(); ++n)
        ourRects << (n ? " " : "") << fitted[n];
    EXPECT_EQ(rects, ourRects.str() + "\n");
    // The first case by hand: the corner 5, 6 goes to 4, 4; the size 17 x 13 left by that goes up
    // to 24 x 16, which ends at 28, 20.
    EXPECT_EQ(
        std::vector<std::int32_t>(fitted.begin(), fitted.begin() + 4), (std::vector<std::int32_t> { 4, 4, 28, 20 }));
}

TEST_F(DCamGrabberTest, BinningIsKeptOnlyOnceTheCameraTookIt)
{
    TestDCam grabber;
    grabber.SetInput(1);
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(&grabber);
    // The same request gives two results, because it is rounded against the binning in force: 3
    // from 1 gives 2, and 3 from 2 gives 4.
    grabber.SetControlValue(kBinning, 3);
    EXPECT_EQ(grabber.GetBinning(), 2);
    Rect frame;
    grabber.GetFrameRect(&frame);
    // The frame is measured in binned pixels: 1344 x 1024 at binning 2 is 672 x 512. Listeners
    // hear of the new range once.
    EXPECT_EQ(Sides(frame), Sides(CRect(0, 0, 672, 512)));
    EXPECT_EQ(watcher.Count(kGrabberRangeChanged), 1);
    grabber.SetControlValue(kBinning, 3);
    EXPECT_EQ(grabber.GetBinning(), 4);
    // Refused twice, after the idle and free between: the grabber keeps the binning the camera still has.
    simcamera::FailNext("dcam_setbinning", kNotReady, 2);
    EXPECT_EQ(FailureOf([&] { grabber.SetControlValue(kBinning, 8); }), kResourceBase + 0x103);
    EXPECT_EQ(grabber.GetBinning(), 4);
    // The second attempt comes after the camera's frame buffers have been freed, which this count
    // shows.
    EXPECT_EQ(simcamera::CallCount("dcam_freeframe") > 0, true);
    // Refused once, it is taken at the second call.
    simcamera::FailNext("dcam_setbinning", kNotReady, 1);
    grabber.SetControlValue(kBinning, 8);
    EXPECT_EQ(grabber.GetBinning(), 8);
    // These limits are checked as assertions and not by the library: a binning of at most 32 and a
    // scan mode of 1 or 2.
    EXPECT_EQ(FailureOf([&] { grabber.SetBinning(33); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { grabber.SetScanmode(3); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { grabber.SetScanmode(0); }), kAssertionFailure);
}

TEST_F(DCamGrabberTest, AUnitOfZeroIsNoDivisor)
{
    DCamModel model = Model({});
    // One horizontal and one vertical unit are 0, so both directions are tried. An integer
    // remainder by zero is undefined in C++; such a unit has to leave the rectangle where it is,
    // as a unit of 1 does.
    model.positionUnit[0] = 0;
    model.sizeUnit[1] = 0;
    simcamera::SetDCamCameras({ model });
    TestDCam grabber;
    grabber.SetInput(1);
    CRect roi;
    grabber.VerifyROI(CRect(3, 5, 10, 12), roi);
    EXPECT_EQ(Sides(roi), Sides(CRect(3, 5, 10, 12)));
    CRect area(7, 7);
    CGWorld image(&area, 136, nullptr, 0);
    Rect source = CRect(3, 5, 10, 12), target = area;
    // No expectation follows: the capture passes if it ends without a failure.
    grabber.CaptureFrame(&image, &source, &target);
}

// The record decoded by Python's struct module, field by field.
std::string DecodedByPython(Handle record)
{
    // The record goes through a file because Python runs as a process of its own; the file is
    // removed once the output has been read.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvex-dcam-record.bin";
    std::ofstream(path, std::ios::binary).write(*record, GetHandleSize(record));
    // The sign > means big-endian without padding. The sizes add up to 4 + 4 + 4 + 8 + 4 + 4 + 80
    // + 80 + 4 + 1 + 81 = 274 bytes. Items 6 to 25 are the ids and 26 to 45 the values, of which
    // only as many are printed as the count in item 5 tells; the last 81 bytes must be zero.
    const std::string output
        = quorvex_test::CommandOutput("/usr/bin/python3 -c \"import struct; d = open('" + path.string()
            + "', 'rb').read(); f = struct.unpack('>4siidi i20i20f iB81s', d); "
              "print(len(d), f[0].decode(), f[1], f[2], f[3], f[4], f[5], list(f[6:6 + f[5]]), "
              "[round(x, 3) for x in f[26:26 + f[5]]], f[46], f[47], f[48] == bytes(81))\"");
    std::filesystem::remove(path);
    return output;
}

TEST_F(DCamGrabberTest, TheSettingsRecordDecodesWithPythonAndRoundTrips)
{
    TestDCam grabber;
    grabber.SetInput(1);
    grabber.SetControlValue(kSaturationBand, 3);
    grabber.SetControlValue(kBinning, 4);
    grabber.SetControlValue(kExposure, 250);
    grabber.SetControlValue(kShift, -2);
    // On the default camera feature 22 is at index 3, so control 26 is the sensitivity here and
    // not the light mode as in the test of the controls above.
    grabber.SetControlValue(26, 100);
    grabber.SetControlValue(kDCamScanModeControl, 2);
    // A control value of 1 switches the fan off, stored as 0 in the byte after the scan mode.
    grabber.SetControlValue(kDCamCoolingControl, 1);
    Handle record = grabber.SaveSettingsToHandle();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetHandleSize(record), kDCamSettingsSize);
    // The default camera's features: gain 2, cooling 15, light mode 17, sensitivity 22.
    EXPECT_EQ(DecodedByPython(record), "274 DCam 3 4 250.0 -2 4 [2, 15, 17, 22] [128.0, -10.0, 0.0, 100.0] 2 0 True\n");

    TestDCam other;
    other.SetInput(1);
    // The restore leaves the handle with the caller, who uses the same record again below and
    // disposes of it at the end.
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetControlValue(kSaturationBand), 3);
    EXPECT_EQ(other.GetBinning(), 4);
    EXPECT_EQ(other.GetControlValue(kExposure), 250);
    EXPECT_EQ(other.GetShift(), -2);
    EXPECT_EQ(other.GetControlValue(26), 100);
    EXPECT_EQ(other.GetScanmode(), 2);
    EXPECT_FALSE(other.GetCoolingFanState());
    Handle again = other.SaveSettingsToHandle();
    // Comparing the bytes covers the reserved part and unused table entries too, which the getters
    // above do not show.
    EXPECT_TRUE(camera_test::SameBytes(record, again));
    DisposeHandle(again);

    // A record cut short, or of another kind, restores nothing and fails nothing.
    TestDCam fresh;
    fresh.SetInput(1);
    // The byte cut off belongs to the reserved end of the record. Growing the handle again
    // therefore gives back the fields unchanged, and only the size check can have refused it.
    SetHandleSize(record, kDCamSettingsSize - 1);
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.GetBinning(), 1);
    SetHandleSize(record, kDCamSettingsSize);
    (*record)[0] = 'X';
    // The first byte is part of the four-character mark DCam, so changing it makes the record one
    // of another kind.
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.GetBinning(), 1);
    // A scan mode out of range is not restored.
    (*record)[0] = 'D';
    (*record)[191] = 7;
    // The scan mode is the big-endian word in bytes 188 to 191, so writing its last byte makes it
    // 7. The rest of the record is still applied: the binning becomes 4, and the scan mode stays
    // at 1.
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.GetBinning(), 4);
    EXPECT_EQ(fresh.GetScanmode(), 1);
    // A null handle is a failure, -108, unlike a record that is merely unsuitable.
    EXPECT_EQ(FailureOf([&] { fresh.RestoreSettingsFromHandle(nullptr); }), -108);
    DisposeHandle(record);
}

TEST_F(DCamGrabberTest, FramesOfBothDepthsLandInTheImageAsTheSensorGaveThem)
{
    TestDCam grabber;
    grabber.SetInput(1);
    // 16-bit into a deep image, a sub-array of the frame.
    CRect area(100, 80);
    CDeepGrayGWorld deep(&area, 12, nullptr, 0);
    // The source is in frame coordinates and as large as the target, 100 x 80, so pixels are
    // copied without scaling.
    Rect source = CRect(10, 20, 110, 100), target = area;
    grabber.CaptureFrame(&deep, &source, &target);
    EXPECT_EQ(Sides(grabber.GetProgrammedROI()), Sides(CRect(10, 20, 110, 100)));
    std::vector<UInt16> expected;
    // Row by row, the order in which DeepValues gives the image. The coordinates are those of the
    // frame, because the sub-array starts at 10, 20.
    for (long v = 20; v < 100; ++v)
        for (long u = 10; u < 110; ++u)
            expected.push_back(SensorValue(u, v, 4095));
    EXPECT_EQ(camera_test::DeepValues(deep), expected);

    // 8-bit into a grey image: 0 is white.
    CGWorld grey(&area, 136, nullptr, 0);
    grabber.CaptureFrame(&grey, &source, &target);
    EXPECT_EQ(grabber.GetFormat(), kDCamData8);
    CGWLocker lock(grey, false);
    // Steps of 13 rows and 7 columns check a sample of the image; a wrong row length or offset
    // would still show in it.
    for (long v = 0; v < 80; v += 13)
        for (long u = 0; u < 100; u += 7) {
            // Rows are found through the row bytes, since a row in memory may be longer than the
            // 100 pixels of the image.
            const auto* row = reinterpret_cast<const UInt8*>(grey.GetBaseAddress()) + v * grey.GetRowBytes();
            EXPECT_EQ(row[u], 255 - SensorValue(u + 10, v + 20, 255)) << u << "," << v;
        }

    // A deep image from a camera of 8-bit data only goes through an 8-bit image.
    DCamModel eight = Model({});
    eight.dataTypes = 1;
    simcamera::SetDCamCameras({ eight });
    TestDCam only8;
    only8.SetInput(1);
    // With 8-bit data only, the best depth falls from 140 to 128 + 8 = 136.
    EXPECT_EQ(only8.GetBestDepth(), 136);
    CDeepGrayGWorld deep8(&area, 12, nullptr, 0);
    only8.CaptureFrame(&deep8, &source, &target);
    EXPECT_EQ(only8.GetFormat(), kDCamData8);
}

TEST_F(DCamGrabberTest, ASubArrayMovedToTheGridStillGivesTheAreaAskedFor)
{
    DCamModel model = Model({});
    model.positionUnit[0] = model.positionUnit[1] = 4;
    model.sizeUnit[0] = model.sizeUnit[1] = 8;
    simcamera::SetDCamCameras({ model });
    TestDCam grabber;
    grabber.SetInput(1);
    const CRect asked(5, 6, 21, 17);
    // The image the size of the area: filled directly; a larger one: through the temporary of the whole sub-array.
    for (const CRect& area : { CRect(16, 11), CRect(20, 15) }) {
        CDeepGrayGWorld deep(&area, 12, nullptr, 0);
        // The target lies in the lower right corner of the image. In the 20 x 15 image it starts
        // at 4, 4, in the 16 x 11 one at 0, 0.
        Rect source = asked,
             target = CRect(short(area.Width() - 16), short(area.Height() - 11), area.Width(), area.Height());
        grabber.CaptureFrame(&deep, &source, &target);
        // The sub-array starts one column and two rows before the area asked for and is larger, 24
        // x 16 instead of 16 x 11. That margin must not show up in the image.
        EXPECT_EQ(Sides(grabber.GetProgrammedROI()), Sides(CRect(4, 4, 28, 20)));
        const std::vector<UInt16> values = camera_test::DeepValues(deep);
        for (long v = 0; v < 11; ++v)
            for (long u = 0; u < 16; ++u) {
                const long at = (v + target.top) * area.Width() + u + target.left;
                // The first pixel of the target is the sensor's 5, 6 and not 4, 4, where the
                // sub-array begins.
                EXPECT_EQ(values[std::size_t(at)], SensorValue(u + 5, v + 6, 4095)) << u << "," << v;
            }
        CGWorld grey(&area, 136, nullptr, 0);
        grabber.CaptureFrame(&grey, &source, &target);
        CGWLocker lock(grey, false);
        const auto* first
            = reinterpret_cast<const UInt8*>(grey.GetBaseAddress()) + target.top * grey.GetRowBytes() + target.left;
        // Two pixels, one a row and a column after the other, are enough to notice a wrong corner
        // or a wrong row step.
        EXPECT_EQ(first[0], 255 - SensorValue(5, 6, 255));
        EXPECT_EQ(first[grey.GetRowBytes() + 1], 255 - SensorValue(6, 7, 255));
    }
}

TEST_F(DCamGrabberTest, TheShiftOfEightBitValuesIsHeldToTheirRange)
{
    DCamModel model = Model({});
    model.pixels = { 100 };
    simcamera::SetDCamCameras({ model });
    TestDCam grabber;
    grabber.SetInput(1);
    CRect area(4, 2);
    CGWorld grey(&area, 136, nullptr, 0);
    Rect source = area, target = area;
    // With a sensor value of 100: no shift stores 255 - 100 = 155. A shift of 2 gives 400, held to
    // 255 and stored as 0; without the limit the low byte, 144, would be used. A shift of -2 gives
    // 25, stored as 230.
    for (const auto& [shift, stored] : { std::pair(0, 155), std::pair(2, 0), std::pair(-2, 230) }) {
        grabber.SetControlValue(kShift, shift);
        grabber.CaptureFrame(&grey, &source, &target);
        CGWLocker lock(grey, false);
        EXPECT_EQ(reinterpret_cast<const UInt8*>(grey.GetBaseAddress())[3], stored) << shift;
    }
}

TEST_F(DCamGrabberTest, ARefusedTriggerReArmsAndWaitsOutTheReadout)
{
    toolbox::UseVirtualClock(true);
    // Each pair is a readout time in seconds and the least wait in microseconds. The longer
    // readout must lengthen the wait to at least its own 300 ms.
    for (const auto& [readout, least] : { std::pair(0.05, 115000ull), std::pair(0.3, 300000ull) }) {
        DCamModel model = Model({});
        model.readoutSeconds = readout;
        simcamera::SetDCamCameras({ model });
        ArmedGrabber armed;
        // Counted after the first capture has armed the camera, so one more call can only come
        // from arming it again.
        const long arming = simcamera::CallCount("dcam_capture");
        simcamera::FailNext("DCAM_IDMSG_SOFTWARE_TRIGGER", kNotReady);
        const UInt64 before = toolbox::UpTimeMicroseconds();
        armed.Capture();
        EXPECT_GE(toolbox::UpTimeMicroseconds() - before, least) << readout;
        EXPECT_EQ(simcamera::CallCount("dcam_capture"), arming + 1) << "armed again";
        // Value 9 of an image 8 pixels wide is the pixel at 1, 1: the repeated trigger delivered a
        // proper frame.
        EXPECT_EQ(camera_test::DeepValues(armed.deep)[9], SensorValue(1, 1, 4095));
    }
}

// The wait after a refused trigger sleeps: the other threads run meanwhile.
TEST_F(DCamGrabberTest, TheWaitAfterARefusedTriggerLetsTheOtherThreadsRun)
{
    toolbox::UseVirtualClock(true);
    ArmedGrabber armed;
    bool ran = false;
    camera_test::OnceThread other([&] { ran = true; });
    // The thread has to be started before the capture, whose wait is the occasion for it to run.
    other.Start();
    // Set after the armed grabber's first capture, so that the refusal meets the trigger of the
    // second.
    simcamera::FailNext("DCAM_IDMSG_SOFTWARE_TRIGGER", kNotReady);
    armed.Capture();
    EXPECT_TRUE(ran);
}

// Abort from another thread while a frame is awaited: the acquisition fails with the abort within one turn of its
// wait, the camera is stopped, and Abort returns once the acquisition has let go.
TEST_F(DCamGrabberTest, AbortEndsTheWaitOfAnotherThread)
{
    ArmedGrabber armed;
    // With this call hung the library does not report a finished frame, which keeps the capture
    // waiting until it is aborted.
    simcamera::SetHang("dcam_gettransferinfo", true);
    long failure = 0;
    // The failure is caught inside the thread that captures and handed over through a variable,
    // where the test can compare it.
    camera_test::OnceThread capture([&] { failure = FailureOf([&] { armed.Capture(); }); });
    capture.Start();
    // Lets the other thread run until it is in its capture. The limit of 1000 turns makes a
    // capture that does not start a failed test instead of an endless loop.
    for (int turn = 0; turn < 1000 && !armed.grabber.IsBusy(); ++turn)
        CThread::Yield(0);
    ASSERT_TRUE(armed.grabber.IsBusy());
    const long idles = simcamera::CallCount("dcam_idle");
    armed.grabber.Abort();
    EXPECT_FALSE(armed.grabber.IsBusy());
    // Read without waiting for the thread: Abort returns only after the acquisition has ended, so
    // the failure is already stored.
    EXPECT_EQ(failure, kResourceBase + kDCamAborted);
    EXPECT_GT(simcamera::CallCount("dcam_idle"), idles);
    simcamera::SetHang("dcam_gettransferinfo", false);
    // An abort must not stick to the grabber: the next capture works as usual.
    armed.Capture();
    EXPECT_EQ(camera_test::DeepValues(armed.deep)[0], SensorValue(0, 0, 4095));
}

TEST_F(DCamGrabberTest, AFrameThatNeverComesIsTriedThreeTimesMoreThenGivenUp)
{
    toolbox::UseVirtualClock(true);
    ArmedGrabber armed;
    // The camera was armed by a frame that did arrive; from here on none does, so each attempt
    // runs to its time limit.
    simcamera::SetHang("dcam_gettransferinfo", true);
    const UInt64 before = toolbox::UpTimeMicroseconds();
    EXPECT_EQ(FailureOf([&] { armed.Capture(); }), kDCamCaptureFailed);
    // Four waits of the readout (50 ms), the exposure (100 ms) and 5 s.
    EXPECT_GE(toolbox::UpTimeMicroseconds() - before, 4 * 5150000ull);
    // Three lines for the three repeats and one for giving up, which with the first attempt makes
    // four waits.
    EXPECT_EQ(Lines(512),
        (std::vector<std::string> { "DCAM timed out during capture, acquisition attemp 1 of 3...",
            "DCAM timed out during capture, acquisition attemp 2 of 3...",
            "DCAM timed out during capture, acquisition attemp 3 of 3...", "DCAM Capture failed, aborting" }));
    EXPECT_FALSE(armed.grabber.IsBusy());
    // The camera stays usable.
    simcamera::SetHang("dcam_gettransferinfo", false);
    armed.Capture();
    EXPECT_EQ(camera_test::DeepValues(armed.deep)[0], SensorValue(0, 0, 4095));
}

TEST_F(DCamGrabberTest, TheLibrarysAnswersAreCheckedBeforeUse)
{
    DCamModel wider = Model({}), stray = Model({});
    wider.widerFrame = true;
    stray.strayFrameIndex = true;
    CRect area(8, 8);
    Rect source = area, target = area;
    // The first failure is an assertion on the frame's size, the second a message of the plug-in,
    // hence the resource base plus 6.
    for (const auto& [model, failure] : { std::pair(wider, kAssertionFailure), std::pair(stray, kResourceBase + 6) }) {
        simcamera::SetDCamCameras({ model });
        TestDCam grabber;
        grabber.SetInput(1);
        CDeepGrayGWorld deep(&area, 12, nullptr, 0);
        EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&deep, &source, &target); }), failure);
        // A capture that fails halfway has to give up its busy state, or the grabber could not be
        // used again.
        EXPECT_FALSE(grabber.IsBusy());
    }
    // A data range beyond 16 bits keeps the depth the grabber had.
    DCamModel range = Model({});
    // This is 1048576, far above the 65535 that 16 bits can hold, so no pixel depth is taken from
    // it.
    range.largestValue = 1 << 20;
    simcamera::SetDCamCameras({ range });
    TestDCam grabber;
    grabber.SetInput(1);
    EXPECT_EQ(grabber.GetBitsPerPixel(), 16);
    // A refused lock: its code once, and the next frame comes.
    simcamera::SetDCamCameras({ Model({}) });
    TestDCam refused;
    refused.SetInput(1);
    CDeepGrayGWorld deep(&area, 12, nullptr, 0);
    simcamera::FailNext("dcam_lockdata", std::int32_t(0x80000104));
    EXPECT_EQ(FailureOf([&] { refused.CaptureFrame(&deep, &source, &target); }), kResourceBase + 0x104);
    // Succeeds only if the failed lock left no trace in the grabber.
    refused.CaptureFrame(&deep, &source, &target);
    EXPECT_EQ(camera_test::DeepValues(deep)[0], SensorValue(0, 0, 4095));
}

TEST_F(DCamGrabberTest, AutoContrastStretchesTheDisplayOverTheInnerValues)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    DCamModel model = Model({});
    // The smallest and the largest value, 0 and 4095, are left out of the stretch, which runs from
    // 100 to 200, the inner two.
    model.pixels = { 0, 100, 200, 4095 };
    simcamera::SetDCamCameras({ model });
    TestDCam grabber;
    grabber.SetInput(1);
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(&grabber);
    CRect area(4, 4);
    Rect source = area, target = area;
    CDeepGrayGWorld deep(&area, 12, nullptr, 0);
    grabber.CaptureFrame(&deep, &source, &target);
    EXPECT_EQ(watcher.Count(kDCamContrastStats), 1) << "off: no statistics";
    grabber.SetControlValue(kDCamAutoContrastControl, 1);
    EXPECT_EQ(grabber.GetControlValue(kControlOwnDeepLUT), 1);
    grabber.CaptureFrame(&deep, &source, &target);
    // A second image of the same depth gets the expected range set by hand; comparing the tables
    // spares the test from knowing how a table is built.
    CDeepGrayGWorld reference(&area, 12, nullptr, 0);
    reference.SetLinearLUT(100, 200);
    const auto lut = deep.GetDeepLUT(), wanted = reference.GetDeepLUT();
    EXPECT_TRUE(std::equal(lut.begin(), lut.end(), wanted.begin(), wanted.end()));
    // The ratio is the largest value over the smallest plus 1, so a smallest value of 0 does not
    // divide by zero: 20 * log10(4095 / 1) = 72.2 dB. For 5 and 6 it is 6 / 6, hence 0.0 dB.
    const std::string decibels = quorvex_test::NumpyOutput("print('%.1f' % (20 * np.log10(4095 / (0 + 1))))\n", {});
    EXPECT_EQ(CVideoAutoContrastPane::StatsText(0, 4095),
        CBetterString(("0 - 4095, " + decibels.substr(0, 4) + "dB").c_str()));
    EXPECT_EQ(CVideoAutoContrastPane::StatsText(0, 4095), CBetterString("0 - 4095, 72.2dB"));
    EXPECT_EQ(CVideoAutoContrastPane::StatsText(5, 6), CBetterString("5 - 6, 0.0dB"));
    // -1 for both values means there are no statistics, and the pane says so in words.
    EXPECT_EQ(CVideoAutoContrastPane::StatsText(-1, -1), CBetterString("Statistics not available"));

    // Switched off: 'GRB[' then 'GRBU'; set to what it is: only 'GRBU'.
    watcher.heard.clear();
    // The first message is sent only on a real change, the second each time the control is set, so
    // a listener can tell the two cases apart.
    grabber.SetControlValue(kDCamAutoContrastControl, 0);
    EXPECT_EQ(watcher.heard, (std::vector<long> { kDCamAutoContrastOff, kGrabberControlChanged }));
    watcher.heard.clear();
    grabber.SetControlValue(kDCamAutoContrastControl, 0);
    EXPECT_EQ(watcher.heard, (std::vector<long> { kGrabberControlChanged }));
}

} // namespace
