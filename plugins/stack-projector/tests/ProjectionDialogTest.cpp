// The projection dialog on a small stack: its arrows, its sliders and window fields, the series OK renders and
// the single frame of the preview, the warning before colours it cannot project as they are, its stored settings
// and the stack it refuses.

#include "C3DPreviewMaker.h"
#include "C3DProjector.h"
#include "CStackProjectorDlg.h"
#include "ProjectorModuleFixture.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "foundation/CException.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <array>
#include <cstring>
#include <map>

using projector_test::kBase;
using projector_test::ProjectorModuleFixture;

namespace {

using Angles = std::array<long, 3>;

// A renderer that records the angles of each frame and answers, frame by frame, what it is told to (0 after).
class RecordingProjector : public C3DProjector {
public:
    RecordingProjector(std::vector<Angles>& asked, std::vector<double>& spacings, std::vector<short> results)
        : asked(asked)
        , spacings(spacings)
        , results(std::move(results))
    {
    }
    short ProjectOne(
        CGWorld*, long, long, long, long ax, long ay, long az, double, double, double, CProgress*, long, long) override
    {
        const size_t n = asked.size();
        asked.push_back({ ax, ay, az });
        return n < results.size() ? results[n] : 0;
    }
    void SetSliceSpacing(double spacing) override
    {
        C3DProjector::SetSliceSpacing(spacing);
        spacings.push_back(spacing);
    }

private:
    std::vector<Angles>& asked;
    std::vector<double>& spacings;
    std::vector<short> results;
};

// The dialog with the recording renderer for what it renders itself (the preview keeps the real one).
class RecordingDialog : public CStackProjectorDlg {
public:
    RecordingDialog(CBenchMainDocument* document, std::vector<short> results)
        : CStackProjectorDlg(kBase, document, document)
        , results(std::move(results))
    {
    }
    C3DProjector* MakeProjector() override { return new RecordingProjector(asked, spacings, results); }
    std::vector<Angles> asked;
    std::vector<double> spacings;

private:
    std::vector<short> results;
};

class ProjectionDialogTest : public ProjectorModuleFixture {
protected:
    void TearDown() override
    {
        dialog.reset();
        ProjectorModuleFixture::TearDown();
    }
    RecordingDialog& Open(std::vector<short> results = {})
    {
        dialog.reset();
        dialog = std::make_unique<RecordingDialog>(document->document.get(), std::move(results));
        return *dialog;
    }
    CValidatedText* Field(short item) { return dynamic_cast<CValidatedText*>(dialog->FindViewByID(item)); }
    double Value(short item) { return Field(item)->GetFPValue(); }
    void Set(short item, double value) { Field(item)->SetFPValue(value); }
    CRangeSliderPane* Slider(short item) { return dynamic_cast<CRangeSliderPane*>(dialog->FindViewByID(item)); }
    void Command(long own) { dialog->DoCommand(kBase + own); }

    std::unique_ptr<RecordingDialog> dialog;
};

TEST_F(ProjectionDialogTest, ArrowsStepAnglesFramesAndSpacingWithinTheirRules)
{
    AddLayer(8, 10);
    AddLayer(8, 20);
    Open();
    struct Case {
        short item;
        long command;
        double before, after;
    };
    const Case cases[] = {
        { kStartXItem, 10, 359, 0 },
        { kStartXItem, 11, 0, 0 },
        { kStartXItem, 11, 1, 0 },
        { kStartYItem, 12, 45, 46 },
        { kStartZItem, 15, 200, 199 },
        { kIncrementXItem, 21, 0, -1 },
        { kIncrementXItem, 21, -359, 0 },
        { kIncrementYItem, 22, 359, 0 },
        { kIncrementZItem, 25, -5, -6 },
        { kFramesItem, 31, 1, 1 },
        { kFramesItem, 30, 1, 2 },
        { kSpacingItem, 33, 1.0, 1.0 },
        { kSpacingItem, 32, 1.0, 2.0 },
    };
    for (const Case& c : cases) {
        Set(c.item, c.before);
        Command(c.command);
        EXPECT_EQ(Value(c.item), c.after) << "item " << c.item << " command " << c.command << " from " << c.before;
    }
    // The preview follows the items at once: new start angles start its cycle there.
    long x = 0, y = 0, z = 0;
    dialog->GetPreviewMaker()->GetPosition(&x, &y, &z);
    EXPECT_EQ((Angles { x, y, z }), (Angles { 0, 46, 199 }));
}

TEST_F(ProjectionDialogTest, SlidersAndWindowFieldsFollowEachOther)
{
    AddLayer(8, 10);
    Open();
    long ends = (176L << 16) | 0;
    dialog->ProviderChanged(Slider(kRedSliderItem), 'RNG0', &ends);
    EXPECT_EQ(Value(kRedMinItem), 0);
    EXPECT_EQ(Value(kRedMaxItem), 255);
    ends = (100L << 16) | 20;
    dialog->ProviderChanged(Slider(kBlueSliderItem), 'RNGt', &ends);
    EXPECT_EQ(Value(kBlueMinItem), 28); // 20 x 255 / 176
    EXPECT_EQ(Value(kBlueMaxItem), 144);

    Set(kGreenMinItem, 128);
    dialog->ProviderChanged(Field(kGreenMinItem), kResignedGopher, nullptr);
    EXPECT_EQ(Slider(kGreenSliderItem)->GetMinValue(), 88);
    EXPECT_EQ(Slider(kGreenSliderItem)->GetMaxValue(), 176);
}

TEST_F(ProjectionDialogTest, OKRendersOneLayerAFrameAtTheTurnedAngles)
{
    for (int k = 0; k < 4; ++k)
        AddLayer(8, UInt32(30 * k));
    const long before = Manager()->CountLayers();
    Open();
    Set(kStartXItem, 10);
    Set(kIncrementXItem, -20);
    Set(kIncrementZItem, 100);
    Set(kFramesItem, 3);
    dialog->DoProjection();
    // 10 - 20 = -10, and 359 is added.
    EXPECT_EQ(dialog->asked, (std::vector<Angles> { { 10, 0, 0 }, { 349, 0, 100 }, { 329, 0, 200 } }));
    ASSERT_EQ(Manager()->CountLayers(), before + 3);
    const std::vector<std::string> names = LayerNames();
    for (const char* name : { "Projection 1", "Projection 2", "Projection 3" })
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    CLayer* last = Manager()->GetLastAddedLayer();
    EXPECT_EQ(document->document->GetCurrentLayer(), last);
    EXPECT_EQ(last->GetLayerDepth(), 8); // a grey stack without stereo

    // With stereo the layers are colour ones.
    dialog->SetControlValue(kStereoItem, 1);
    Set(kFramesItem, 1);
    dialog->DoProjection();
    EXPECT_EQ(Manager()->GetLastAddedLayer()->GetLayerDepth(), 32);
}

// A field being typed into can hold a spacing of 0 or less for a moment; the renderer never gets it.
TEST_F(ProjectionDialogTest, ASpacingOfZeroOrLessReachesTheRendererAsTheFieldsMinimum)
{
    AddLayer(8, 10);
    AddLayer(8, 20);
    Open();
    for (double typed : { 0.0, -3.0 }) {
        Set(kSpacingItem, typed);
        EXPECT_EQ(dialog->CalcSliceSpacing(), 0.01) << typed;
        dialog->spacings.clear();
        dialog->DoProjection();
        EXPECT_EQ(dialog->spacings, (std::vector<double> { 0.01 })) << typed;
    }
}

TEST_F(ProjectionDialogTest, AFrameThatFailsIsTakenOutAndEndsTheSeries)
{
    for (int k = 0; k < 3; ++k)
        AddLayer(8, 50);
    const long before = Manager()->CountLayers();
    // A stop in the second frame keeps the first and is no failure.
    Open({ 0, -128 });
    Set(kFramesItem, 5);
    EXPECT_NO_THROW(dialog->DoProjection());
    EXPECT_EQ(dialog->asked.size(), 2u);
    EXPECT_EQ(Manager()->CountLayers(), before + 1);

    // Any other failure is passed on, the frames before it kept.
    Open({ 0, 0, paramErr });
    Set(kFramesItem, 5);
    try {
        dialog->DoProjection();
        ADD_FAILURE() << "no failure";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, paramErr);
    }
    EXPECT_EQ(Manager()->CountLayers(), before + 3);
}

TEST_F(ProjectionDialogTest, RenderThisFrameTakesThePreviewsAnglesAndRestartsIt)
{
    AddLayer(8, 10);
    AddLayer(8, 90);
    Open({ -128 });
    Set(kStartXItem, 30);
    Set(kStartYItem, 60);
    Command(kStartZDown); // any arrow passes the items to the preview; z stays 0
    const long before = Manager()->CountLayers();
    // The first attempt stops: the layer goes again and nothing is raised.
    Command(kProjectOneCommand);
    EXPECT_EQ(Manager()->CountLayers(), before);
    Command(kProjectOneCommand);
    EXPECT_EQ(dialog->asked, (std::vector<Angles> { { 30, 60, 0 }, { 30, 60, 0 } }));
    ASSERT_EQ(Manager()->CountLayers(), before + 1);
    CBetterString name;
    Manager()->GetLastAddedLayer()->GetLayerName(name);
    EXPECT_EQ(name.View(), "Projection ");
    EXPECT_TRUE(dialog->GetPreviewMaker()->IsRunning());
}

// A 16-bit stack of camera values is projected as its layers show it: the default windows cover every grey level
// of the display, whatever the values' depth, so the display range set on the layers reaches the projection whole.
TEST_F(ProjectionDialogTest, ADeepStackIsProjectedThroughTheDisplayRangeOfItsLayers)
{
    const Rect bounds { 0, 0, height, width };
    for (UInt16 spot : { 2000, 3000 }) {
        auto* deep = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
        {
            CGWLocker lock(deep, false);
            std::fill_n(imageops::DeepValuesOf(*deep), long(width) * height, UInt16(1000));
            imageops::DeepRowOf(*deep, 9)[12] = spot;
        }
        deep->SetLinearLUT(1000, 3000);
        Str255 name;
        CopyCStringToPascal("deep", name);
        CLayer* layer = Manager()->AddNewLayer(kImageLayer, 8, name, true);
        delete layer->GetImage();
        layer->SetLayerImage(deep);
        layer->Select();
    }
    CStackProjectorDlg projection(kBase, document->document.get(), document->document.get());
    projection.DoProjection();
    CLayer* made = Manager()->GetLastAddedLayer();
    ASSERT_EQ(made->GetLayerDepth(), 8);
    CLayerLocker lock(made, false);
    // An index is 255 less the intensity: the brighter spot, at the top of the range, is white (a full-range
    // display would have shown 3000 as 11), the background at its foot black.
    std::map<UInt8, long> levels;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            ++levels[imageops::RowOf<UInt8>(*made->GetImage(), y)[x]];
    EXPECT_EQ(levels, (std::map<UInt8, long> { { 0, 1 }, { 255, long(width) * height - 1 } }));
}

TEST_F(ProjectionDialogTest, IndexedColourLayersAreProjectedOnlyAfterTheWarning)
{
    AddLayer(32, 0x00FF8000);
    AddLayer(8, 3, false);
    const long before = Manager()->CountLayers();
    Open();
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(2);
    dialog->DoProjection();
    EXPECT_EQ(toolbox::LastAlert().alertID, kBase + 1);
    EXPECT_TRUE(dialog->asked.empty());
    EXPECT_EQ(Manager()->CountLayers(), before);

    toolbox::AnswerNextAlert(1);
    dialog->DoProjection();
    ASSERT_EQ(Manager()->CountLayers(), before + 1);
    EXPECT_EQ(Manager()->GetLastAddedLayer()->GetLayerDepth(), 32);
}

TEST_F(ProjectionDialogTest, SettingsAreKeptBetweenUsesAndAStrangeRecordIgnored)
{
    AddLayer(8, 10);
    Open();
    dialog->SetControlValue(kQualityItem, 2);
    dialog->SetControlValue(kStereoItem, 1);
    Set(kRedMinItem, 10);
    Set(kRedMaxItem, 200);
    Set(kSpacingItem, 2.5);
    dialog.reset();
    Handle stored = GetPrefResource('3DPP', kBase, kUserPrefLevel);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GetHandleSize(stored), 87);
    DisposeHandle(stored);

    Open();
    EXPECT_EQ(dialog->GetControlValue(kQualityItem), 2);
    EXPECT_EQ(dialog->GetControlValue(kStereoItem), 1);
    EXPECT_EQ(Value(kRedMinItem), 10);
    EXPECT_EQ(Value(kRedMaxItem), 200);
    EXPECT_EQ(Value(kSpacingItem), 2.5);
    EXPECT_EQ(Slider(kRedSliderItem)->GetMinValue(), 6); // 10 x 176 / 255
    dialog.reset();

    // A record of another size leaves the dialog's own values.
    Handle strange = NewHandleClear(40);
    ASSERT_EQ(UpdateOrAddPrefResource('3DPP', kBase, strange, kUserPrefLevel), 0);
    Open();
    EXPECT_EQ(dialog->GetControlValue(kQualityItem), 1);
    EXPECT_EQ(Value(kRedMaxItem), 255);
    EXPECT_EQ(Value(kSpacingItem), 1.0);
}

TEST_F(ProjectionDialogTest, AStackWithNothingSelectedIsRefused)
{
    AddLayer(8, 10)->Deselect();
    try {
        Open();
        ADD_FAILURE() << "the dialog opened";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, memFullErr);
    }
}

} // namespace
