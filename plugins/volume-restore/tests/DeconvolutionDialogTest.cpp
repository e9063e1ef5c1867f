#include "DeconvolutionFixture.h"
#include "ShortMemory.h"

#include "XCalculatePSF.h"
#include "XStackGeometry.h"

#include "controls/CBetterPopupPane.h"

#include "foundation/CBetterString.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "image/CGWorld.h"
#include "image/CLayerLocker.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace decon_test;
using quorvex_test::FailureOf;

namespace {

using Fixture = DeconvolutionFixture;

// The virtual key code of the period key, which with the command key asks to stop.
constexpr UInt16 kKeyPeriod = 0x2F;

std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

TEST_F(Fixture, TheCommandTakesMoreThanTwoSelectedLayersUnderAnEightBitOrDeepGreyTop)
{
    struct Case {
        const char* what;
        std::vector<short> depths; // top first
        bool enabled;
    };
    const Case cases[] = {
        { "two 8-bit layers", { 8, 8 }, false },
        { "three 8-bit layers", { 8, 8, 8 }, true },
        { "a 12-bit top over 8-bit layers", { 140, 8, 8 }, true },
        { "a 16-bit colour top", { 16, 8, 8 }, false },
        { "a 32-bit top", { 32, 8, 8 }, false },
    };
    for (const Case& c : cases) {
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        for (std::size_t i = 0; i < c.depths.size(); ++i)
            AddLayer("layer" + std::to_string(i), c.depths[i]);
        EXPECT_EQ(CIterativeDeconvolution::CanDeconvolve(document->document.get()), c.enabled) << c.what;
    }
    // Unselected layers do not count.
    Manager()->GetNthLayer(3)->Deselect();
    EXPECT_FALSE(CIterativeDeconvolution::CanDeconvolve(document->document.get()));
}

TEST_F(Fixture, TheStackHoldsTheSelectedLayersOfTheTopOnesTypeAndThePreviewStartsInTheMiddle)
{
    AddLayer("grey g", 8);
    CLayer* unselected = AddLayer("grey f", 8);
    unselected->Deselect();
    AddLayer("grey e", 8);
    AddLayer("grey d", 8);
    AddLayer("deep c", 140);
    AddLayer("grey b", 8);
    AddLayer("deep a", 140);
    Open();
    std::vector<std::string> names;
    for (CLayer* layer : dialog->GetLayerList())
        names.push_back(NameOf(layer));
    EXPECT_EQ(names, (std::vector<std::string> { "grey g", "grey e", "grey d", "grey b" }));
    EXPECT_EQ(dialog->GetPreviewLayer(), 3);
    // No run yet: the preview shows the layer as it is.
    ASSERT_NE(dialog->GetPreviewImage(), nullptr);
    EXPECT_EQ(imageops_test::ValuesOf<UInt8>(*dialog->GetPreviewImage()),
        imageops_test::ValuesOf<UInt8>(*dialog->GetLayerList()[2]->GetImage()));
}

// The result layers against the raw restore program run on the same padded stack with the same optics and the
// same guard fill: the dialog must hand the engine the planes in their places and the settings as shown.
TEST_F(Fixture, OKMakesOneNamedLayerPerPlaneWithThePixelsOfTheRawRestoreProgram)
{
    const std::vector<CLayer*> stack = AddStack(4);
    stack[1]->AttachUserData(new CStringVariable(CBetterString("Channel"), nullptr, 0, "GFP"));
    stack[1]->AttachUserData(new CFloatVariable(CBetterString("Exposure"), nullptr, 0, 0.25));
    Open();
    const std::unique_ptr<XFFTVolume> padded = CIterativeDeconvolutionDlg::LayersToVolume(dialog->GetLayerList());
    SetField(kMaxIterationsItem, 3);
    SetField(kWavelengthItem, 510);
    Start();
    RunToStop();
    EXPECT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 3u);
    const long before = Manager()->CountLayers();
    dialog->MakeNewLayers();
    ASSERT_EQ(Manager()->CountLayers(), before + 4);

    // The raw program's estimate, scaled as the dialog scales its own.
    const XDeconvolutionSettings& s = dialog->Settings();
    const std::size_t w = std::size_t(width), h = std::size_t(height), D = padded->GetDepth();
    std::vector<float> planes(w * h * D);
    for (std::size_t z = 0; z < D; ++z)
        padded->CopyFromPlane(planes.data() + z * w * h, w, h, 0, 0, 0, 0, long(z));
    const auto folder = std::filesystem::temp_directory_path() / ("quorvex-decon-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "stack.raw").string(), output = (folder / "restored.raw").string();
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size() * sizeof(float)));
    char optics[512];
    std::snprintf(optics, sizeof optics,
        " index=%.17g magnification=%.17g aperture=%.17g wavelength=%.17g plane-spacing=%.17g pixel-spacing=%.17g"
        " guard-planes=7",
        s.immersionIndex, s.magnification, s.numericalAperture, s.wavelength, s.zStep, s.binning * s.pixelSize);
    const std::string log
        = quorvex_test::CommandOutput(std::string(QUORVEX_VOLUME_RESTORE_RAW) + " " + std::to_string(w) + " "
            + std::to_string(h) + " " + std::to_string(D) + " 3 '" + input + "' '" + output + "'" + optics + " 2>&1");
    std::ifstream restored(output, std::ios::binary);
    ASSERT_TRUE(restored) << log;
    restored.read(reinterpret_cast<char*>(planes.data()), std::streamsize(planes.size() * sizeof(float)));
    std::filesystem::remove_all(folder);
    XFFTVolume reference(w, h, D);
    for (std::size_t z = 0; z < D; ++z)
        reference.CopyToPlane(planes.data() + z * w * h, w, h, 0, 0, 0, 0, long(z));
    reference.AutoScaleIgnoringFFTWFilter(0, 255);

    for (long i = 1; i <= 4; ++i) {
        CLayer* source = stack[std::size_t(i - 1)];
        CLayer* result = Manager()->GetNthLayer(before + i);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(NameOf(result), NameOf(source) + " decon");
        EXPECT_EQ(result->GetLayerDepth(), 8);
        SInt64 a = 0, b = 0;
        result->GetTimeStamp()->GetMicroseconds(&a);
        source->GetTimeStamp()->GetMicroseconds(&b);
        EXPECT_EQ(a, b) << i;
        std::unique_ptr<CGWorld> expected(source->GetImage()->Clone(nullptr));
        CIterativeDeconvolutionDlg::ComplexPlaneToGWorld(reference, expected.get(), XStackGeometry::PlaneOfLayer(i));
        // Each process plans its transforms by measuring them, so the two estimates may differ in their last bits,
        // and a value on a rounding edge by one level.
        const std::vector<UInt8> got = imageops_test::ValuesOf<UInt8>(*result->GetImage());
        const std::vector<UInt8> want = imageops_test::ValuesOf<UInt8>(*expected);
        ASSERT_EQ(got.size(), want.size());
        int furthest = 0;
        for (std::size_t k = 0; k < got.size(); ++k)
            furthest = std::max(furthest, std::abs(int(got[k]) - int(want[k])));
        EXPECT_LE(furthest, 1) << "layer " << i;
    }
    // Only the descriptive user data travel.
    CLayer* second = Manager()->GetNthLayer(before + 2);
    EXPECT_NE(second->GetUserDataByName(CBetterString("Channel")), nullptr);
    EXPECT_EQ(second->GetUserDataByName(CBetterString("Exposure")), nullptr);
}

TEST_F(Fixture, ResultsInANewDocumentLeaveItsFirstResultCurrentAndItsLiveVideoLayer)
{
    AddStack(3);
    Open();
    dialog->SetControlValue(kSourceDocumentItem, 0);
    dialog->SetControlValue(kNewDocumentItem, 1);
    SetField(kMaxIterationsItem, 1);
    Start();
    RunToStop();
    dialog->MakeNewLayers();
    CBenchMainDocument* made = dialog->GetNewDocument();
    ASSERT_NE(made, nullptr);
    CLayerManager* layers = made->GetLayerManager();
    ASSERT_EQ(layers->CountLayers(), 4);
    EXPECT_EQ(layers->GetNthLayer(1)->GetLayerType(), kVideoLayer) << "kept";
    ASSERT_NE(made->GetCurrentLayer(), nullptr);
    EXPECT_EQ(NameOf(made->GetCurrentLayer()), "z1 decon");
}

TEST_F(Fixture, ADeepStackGivesDeepLayersScaledOntoTheirBitDepth)
{
    AddStack(3, 140);
    Open();
    SetField(kMaxIterationsItem, 1);
    Start();
    RunToStop();
    dialog->MakeNewLayers();
    CLayer* top = Manager()->GetNthLayer(4);
    EXPECT_EQ(NameOf(top), "z1 decon");
    EXPECT_TRUE(top->IsDeepGreyscaleLayer());
    EXPECT_EQ(top->GetLayerDepth(), 12);
    UInt16 highest = 0, lowest = 0xFFFF;
    for (long n = 4; n <= 6; ++n)
        for (UInt16 v : imageops_test::ValuesOf<UInt16>(*Manager()->GetNthLayer(n)->GetImage())) {
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
    // The whole estimate spans 0 to 4095; the result planes lie within it.
    EXPECT_LE(highest, 4095);
    EXPECT_GT(highest, 2000);
    EXPECT_LT(lowest, 1000);
}

// Two announcements a layer: the third layer's first one fails, after two result layers were made.
TEST_F(Fixture, ResultLayersThatFailHalfwayLeaveTheDocumentAsItWas)
{
    AddStack(4);
    Open();
    SetField(kMaxIterationsItem, 1);
    Start();
    RunToStop();
    const long before = Manager()->CountLayers();
    Manager()->SetChanged(false);
    layer_test::LayerRefuser refuser(5);
    refuser.DependUpon(Manager());
    EXPECT_THROW(dialog->MakeNewLayers(), CException);
    EXPECT_EQ(refuser.heard, 5);
    EXPECT_EQ(Manager()->CountLayers(), before);
    for (long n = 1; n <= Manager()->CountLayers(); ++n)
        EXPECT_FALSE(NameOf(Manager()->GetNthLayer(n)).ends_with(" decon")) << n;
    EXPECT_FALSE(Manager()->GetChanged());
}

// Stops land inside set-ups and iterations, which run on the worker: a stopped step leaves the estimate (and the
// document) as they were before it, and going on gives exactly what a run without stops gives.
TEST_F(Fixture, AStoppedStepKeepsTheEstimateAndGoingOnGivesWhatARunWithoutStopsGives)
{
    width = height = 32;
    document = std::make_unique<layer_test::Document>(nullptr, width, height);
    AddStack(6);
    Open();
    SetField(kMaxIterationsItem, 4);
    Start();
    ASSERT_EQ(RunToStop(), 4);
    const std::vector<float> plain = ResultPlane(3);

    Open();
    SetField(kMaxIterationsItem, 4);
    const long layers = Manager()->CountLayers();
    int stopsTaken = 0;
    for (int attempt = 0; attempt < 40 && dialog->GetDeconvolver().GetCompletedIterations() < 4; ++attempt) {
        const bool setUp = dialog->NeedsSetUp();
        const unsigned long count = dialog->GetDeconvolver().GetCompletedIterations();
        const std::vector<float> before = setUp ? std::vector<float>() : ResultPlane(3);
        Start();
        dialog->Dawdle(nullptr);
        ASSERT_TRUE(dialog->IsWorking());
        // Every other step is stopped at once, the others run to their end.
        if (attempt % 2 == 0)
            Start();
        else
            Step();
        Step();
        if (dialog->IsRunning()) {
            Start();
            Step();
        }
        EXPECT_FALSE(dialog->IsRunning());
        EXPECT_EQ(Manager()->CountLayers(), layers);
        const bool stepDone = setUp ? !dialog->NeedsSetUp() : dialog->GetDeconvolver().GetCompletedIterations() > count;
        if (!stepDone) {
            ++stopsTaken;
            if (setUp)
                EXPECT_EQ(dialog->GetResultVolume(), nullptr);
            else
                EXPECT_EQ(ResultPlane(3), before);
        }
    }
    EXPECT_GT(stopsTaken, 0);
    EXPECT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 4u);
    EXPECT_EQ(ResultPlane(3), plain);
}

// OK during a step stops it and makes the layers of the estimate before it; a Stop while the layers are written
// takes those made so far out of the document again.
TEST_F(Fixture, OKDuringAStepMakesTheLayersOfTheLastEstimateAndAStopWhileWritingLeavesTheDocument)
{
    AddStack(4);
    Open();
    SetField(kMaxIterationsItem, 5);
    Start();
    Step();
    Step();
    ASSERT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 1u);
    const std::vector<float> estimate = ResultPlane(2);
    const long before = Manager()->CountLayers();
    Manager()->SetChanged(false);
    toolbox::PostKey(kKeyPeriod, cmdKey);
    dialog->MakeNewLayers();
    EXPECT_EQ(Manager()->CountLayers(), before);
    EXPECT_FALSE(Manager()->GetChanged());

    Open();
    SetField(kMaxIterationsItem, 5);
    Start();
    Step();
    Step();
    const std::vector<float> first = ResultPlane(2);
    dialog->Dawdle(nullptr);
    ASSERT_TRUE(dialog->IsWorking());
    dialog->MakeNewLayers();
    EXPECT_FALSE(dialog->IsWorking());
    EXPECT_FALSE(dialog->IsRunning());
    ASSERT_EQ(Manager()->CountLayers(), before + 4);
    EXPECT_EQ(first, estimate);
}

TEST_F(Fixture, ARunWithoutAStartOrCancelledMakesNoLayers)
{
    AddStack(3);
    Open();
    const long before = Manager()->CountLayers();
    dialog->MakeNewLayers();
    EXPECT_EQ(Manager()->CountLayers(), before);
    dialog->DoCommand(101);
    dialog.reset();
    EXPECT_EQ(Manager()->CountLayers(), before);
}

TEST_F(Fixture, AnIterationLimitOfZeroSetsUpRunsOneIterationAndStops)
{
    AddStack(4);
    Open();
    SetField(kMaxIterationsItem, 0);
    Start();
    EXPECT_TRUE(dialog->IsRunning());
    EXPECT_EQ(RunToStop(), 1);
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->GetSetUpCount(), 1);
    EXPECT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 1u);
    // A start after the limit runs one more iteration without a new set-up.
    Start();
    EXPECT_EQ(RunToStop(), 1);
    EXPECT_EQ(dialog->GetSetUpCount(), 1);
    EXPECT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 2u);
}

// The guard fill around an odd number of planes must leave the last data plane alone and start from it.
TEST_F(Fixture, FiveAndSixPlanesKeepEveryPlanesOwnDataThroughTheSetUp)
{
    for (int n : { 5, 6 }) {
        dialog.reset();
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        AddStack(n);
        Open();
        SetField(kMaxIterationsItem, 1);
        Start();
        RunToStop();
        ASSERT_NE(dialog->GetImageVolume(), nullptr);
        // What set-up alone makes of the stack, without the guard fill.
        const std::unique_ptr<XFFTVolume> prepared = CIterativeDeconvolutionDlg::LayersToVolume(dialog->GetLayerList());
        XFFTVolume psf(*prepared), estimate(*prepared);
        psf.Fill(0);
        XCalculatePSF optics;
        dialog->Settings().ApplyTo(optics);
        optics.MakePSF(psf);
        XSubSpaceDeconvolver alone;
        alone.Setup(prepared.get(), &psf, &estimate);
        const std::size_t plane = std::size_t(width) * std::size_t(height);
        std::vector<float> got(plane), want(plane);
        for (long i = 1; i <= n; ++i) {
            const long z = XStackGeometry::PlaneOfLayer(i);
            dialog->GetImageVolume()->CopyFromPlane(got.data(), std::size_t(width), std::size_t(height), 0, 0, 0, 0, z);
            prepared->CopyFromPlane(want.data(), std::size_t(width), std::size_t(height), 0, 0, 0, 0, z);
            EXPECT_EQ(got, want) << n << " planes, layer " << i;
        }
        // The guard planes run from the last layer's plane to the first layer's across the wrap: eight behind the
        // last and seven ahead of the first for an odd count of layers, seven at each end for an even one.
        const XFFTVolume& volume = *dialog->GetImageVolume();
        const std::size_t depth = volume.GetDepth(), guards = depth - std::size_t(n);
        const std::size_t firstPlane = std::size_t(XStackGeometry::PlaneOfLayer(1));
        const std::size_t lastPlane = std::size_t(XStackGeometry::PlaneOfLayer(n));
        EXPECT_EQ(guards, n % 2 ? 15u : 14u);
        XLock lock(volume, kReadLock);
        for (std::size_t k = 0; k < guards; ++k) {
            const std::size_t z = (lastPlane + 1 + k) % depth;
            for (std::size_t y = 0; y < std::size_t(height); y += 5)
                for (std::size_t x = 0; x < std::size_t(width); x += 5) {
                    const float last = volume(x, y, lastPlane), first = volume(x, y, firstPlane);
                    ASSERT_NEAR(volume(x, y, z), last + (first - last) * float(k + 1) / float(guards + 1), 1e-3f)
                        << n << " layers, guard plane " << z;
                }
        }
    }
}

// A layer width with a large prime factor (34 = 2 x 17) is transformed in volumes two columns wider, whose guard
// columns step from each row's last column back to its first; the result layers keep the layers' width.
TEST_F(Fixture, AWidthWithALargePrimeFactorRunsInVolumesPaddedToAFastWidth)
{
    width = 34;
    document = std::make_unique<layer_test::Document>(nullptr, width, height);
    const std::vector<CLayer*> stack = AddStack(4);
    Open();
    const std::unique_ptr<XFFTVolume> padded = CIterativeDeconvolutionDlg::LayersToVolume(dialog->GetLayerList());
    ASSERT_EQ(padded->GetLogicalWidth(), 36u);
    {
        XLock lock(*padded, kReadLock);
        const std::size_t z = std::size_t(XStackGeometry::PlaneOfLayer(2));
        for (std::size_t y = 0; y < std::size_t(height); ++y) {
            const float last = (*padded)(33, y, z), first = (*padded)(0, y, z);
            EXPECT_FLOAT_EQ((*padded)(34, y, z), last + (first - last) / 3) << y;
            EXPECT_FLOAT_EQ((*padded)(35, y, z), last + (first - last) * 2 / 3) << y;
        }
    }
    SetField(kMaxIterationsItem, 2);
    Start();
    RunToStop();
    EXPECT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 2u);
    const long before = Manager()->CountLayers();
    dialog->MakeNewLayers();
    ASSERT_EQ(Manager()->CountLayers(), before + 4);
    for (long i = 1; i <= 4; ++i) {
        Rect bounds;
        Manager()->GetNthLayer(before + i)->GetLayerBounds(&bounds);
        EXPECT_EQ(bounds.right - bounds.left, width) << i;
        EXPECT_EQ(bounds.bottom - bounds.top, height) << i;
    }
}

// The point-spread function moves light without making or losing any: a 12-plane bead stack deconvolved keeps its
// total light, summed by numpy over every plane of the estimate and of the stack the deconvolver restores (its
// layers and the guard planes filled around them), within 2 %.
TEST_F(Fixture, ABeadStackDeconvolvedKeepsItsTotalLight)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    width = height = 32;
    document = std::make_unique<layer_test::Document>(nullptr, width, height);
    AddStack(12, 140);
    Open();
    SetField(kMaxIterationsItem, 10);
    Start();
    RunToStop(80);
    ASSERT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 10u);
    const auto stored = [](const XFFTVolume& volume) {
        XLock lock(volume, kReadLock);
        return std::vector<float>(volume.Elements(), volume.Elements() + volume.GetCount());
    };
    const XFFTVolume& image = *dialog->GetImageVolume();
    const std::string shape
        = std::to_string(image.GetDepth()) + ", " + std::to_string(height) + ", " + std::to_string(width + 2);
    const std::string script = "def light(v): return v.reshape(" + shape + ")[:, :, :" + std::to_string(width)
        + "].astype(np.float64).sum()\nprint(repr(float(light(estimate) / light(image))))\n";
    const double ratio = std::stod(quorvex_test::NumpyOutput(script,
        { quorvex_test::ArrayOf("estimate", "float32", stored(*dialog->GetResultVolume())),
            quorvex_test::ArrayOf("image", "float32", stored(image)) }));
    EXPECT_NEAR(ratio, 1.0, 0.02);
}

TEST_F(Fixture, ASecondStartAfterASettingsChangeGivesWhatAFirstStartGives)
{
    AddStack(4);
    Open();
    SetField(kMaxIterationsItem, 1);
    SetField(kWavelengthItem, 620);
    Start();
    RunToStop();
    const std::vector<float> first = ResultPlane(2);

    Open();
    SetField(kMaxIterationsItem, 1);
    SetField(kWavelengthItem, 450);
    Start();
    RunToStop();
    SetField(kWavelengthItem, 620);
    EXPECT_TRUE(dialog->NeedsSetUp());
    // The limit was reached: the new set-up is followed by one iteration and a stop.
    Start();
    EXPECT_EQ(RunToStop(), 1);
    EXPECT_EQ(dialog->GetSetUpCount(), 2);
    EXPECT_EQ(ResultPlane(2), first);
}

TEST_F(Fixture, SettingsThatCannotDriveARunAreNamedAndNothingRuns)
{
    AddStack(3);
    Open();
    struct Case {
        short item;
        double value;
        const char* field;
    };
    const Case cases[] = { { kApertureItem, 1.6, "Numerical aperture" }, { kMagnificationItem, 1.0, "Magnification" },
        { kWavelengthItem, 0, "Wavelength" }, { kBinningItem, 0, "Binning" }, { kPixelSizeItem, NAN, "Pixel size" } };
    for (const Case& c : cases) {
        // Each case starts from the presets, not from what the last dialog kept.
        dialog.reset();
        ClearPreferences();
        Open();
        SetField(c.item, c.value);
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        Start();
        EXPECT_FALSE(dialog->IsRunning()) << c.field;
        EXPECT_EQ(toolbox::LastAlert().alertID, kBase + 2) << c.field;
        const std::vector<std::string>& texts = toolbox::LastAlert().itemTexts;
        ASSERT_EQ(texts.size(), 2u) << c.field;
        EXPECT_NE(texts[1].find(c.field), std::string::npos) << texts[1];
        RunToStop();
        EXPECT_EQ(dialog->GetResultVolume(), nullptr) << c.field;
    }
}

// An odd height fails the first set-up: the run stops and the failure is shown once, not at every idle step.
TEST_F(Fixture, AFailingIdleStepStopsTheRunAndIsReportedOnce)
{
    height = 15;
    document = std::make_unique<layer_test::Document>(nullptr, width, height);
    AddStack(3);
    Open();
    toolbox::ForgetLastAlert();
    Start();
    toolbox::AnswerNextAlert(1);
    Step();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_NE(toolbox::LastAlert().alertID, 0);
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    Step();
    toolbox::AnswerNextAlert(1);
    Step();
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
}

// Memory running short is told as such: before the dialog opens by the low-memory alert (Cancel gives up, Continue
// opens it), during a run by the error alert of a lack of memory, after which the run stops and the estimate made
// so far still becomes layers.
TEST_F(Fixture, MemoryRunningShortIsToldAndKeepsTheDialogAndItsEstimate)
{
    AddStack(3);
    const std::size_t runBytes = std::size_t(XStackGeometry::RunBytes(width, height, 3));
    {
        ShortMemory shortOfMemory(runBytes);
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        EXPECT_EQ(FailureOf([&] { Open(); }), 1);
        EXPECT_EQ(toolbox::LastAlert().alertID, kBase + 1);
        EXPECT_GE(ShortMemory::Refused(), 1u);
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(2);
        Open();
        EXPECT_EQ(toolbox::LastAlert().alertID, kBase + 1);
    }

    SetField(kMaxIterationsItem, 3);
    Start();
    Step();
    Step();
    ASSERT_EQ(dialog->GetDeconvolver().GetCompletedIterations(), 1u);
    const std::vector<float> estimate = ResultPlane(2);
    {
        // Every work volume of an iteration is refused.
        ShortMemory shortOfMemory(dialog->GetResultVolume()->GetCount() * sizeof(float));
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        EXPECT_NO_THROW(Step());
        EXPECT_GE(ShortMemory::Refused(), 1u);
    }
    EXPECT_FALSE(dialog->IsRunning());
    std::string shown;
    for (const std::string& text : toolbox::LastAlert().itemTexts)
        shown += text + "\n";
    EXPECT_EQ(toolbox::LastAlert().alertID, 251);
    EXPECT_NE(shown.find("-108"), std::string::npos) << shown;
    EXPECT_EQ(ResultPlane(2), estimate);
    const long before = Manager()->CountLayers();
    dialog->MakeNewLayers();
    EXPECT_EQ(Manager()->CountLayers(), before + 3);
}

TEST_F(Fixture, TheSettingsAreKeptInThePreferencesAndABadRecordLeavesThePresets)
{
    AddStack(3);
    Open();
    SetField(kWavelengthItem, 600);
    SetField(kMaxIterationsItem, 7);
    dialog.reset();
    Handle stored = GetPrefResource('VRST', kBase, kUserPrefLevel);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GetHandleSize(stored), 112);
    DisposeHandle(stored);
    Open();
    EXPECT_NEAR(dialog->Settings().wavelength, 600e-9, 1e-15);
    EXPECT_EQ(dialog->Settings().maxIterations, 7u);

    dialog.reset();
    Handle cut = NewHandleClear(111);
    ASSERT_EQ(UpdateOrAddPrefResource('VRST', kBase, cut, kUserPrefLevel), 0);
    Open();
    EXPECT_EQ(dialog->Settings().wavelength, XDeconvolutionSettings().wavelength);
    EXPECT_EQ(dialog->Settings().maxIterations, XDeconvolutionSettings().maxIterations);
}

TEST_F(Fixture, TheWavelengthPresetsFillTheFieldAndTypingSelectsTheFirstItem)
{
    AddStack(3);
    Open();
    auto* presets = dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(kWavelengthPresetsItem));
    ASSERT_NE(presets, nullptr);
    auto choose = [&](short item) {
        presets->SetSelectedItem(item, false);
        dialog->ProviderChanged(presets, 'POP0', &item);
        dialog->DialogToLocal();
        return dialog->Settings().wavelength;
    };
    EXPECT_NEAR(choose(4), 572e-9, 1e-15);
    EXPECT_NEAR(choose(5), 572e-9, 1e-15);
    EXPECT_NEAR(choose(7), 572e-9, 1e-15);
    EXPECT_NEAR(choose(9), 445e-9, 1e-15);
    SetField(kWavelengthItem, 488);
    EXPECT_EQ(presets->GetSelectedItem(), 1);
    dialog->DialogToLocal();
    EXPECT_NEAR(dialog->Settings().wavelength, 488e-9, 1e-15);
}

// The preview stretches a plane over the range the deconvolver keeps as it writes the estimate: it must be the
// range a pass over the estimate's image values finds, at set-up and after each step.
TEST_F(Fixture, TheEstimatesRangeKeptByTheDeconvolverIsTheRangeOfItsImageValues)
{
    AddStack(4);
    Open();
    SetField(kMaxIterationsItem, 1);
    for (int step = 0; step < 3; ++step) {
        Start();
        RunToStop();
        float keptLow = 0, keptHigh = 0, low = 0, high = 0;
        ASSERT_TRUE(dialog->GetDeconvolver().GetEstimateRange(keptLow, keptHigh));
        dialog->GetResultVolume()->FindImageMinMax(low, high);
        EXPECT_EQ(keptLow, low) << step;
        EXPECT_EQ(keptHigh, high) << step;
        EXPECT_LT(low, high) << step;
    }
    dialog->GetDeconvolver().Reset();
    float low = 0, high = 0;
    EXPECT_FALSE(dialog->GetDeconvolver().GetEstimateRange(low, high));
}

} // namespace
