/*
 * Subtracts background layers from image layers of a two-pixel document and checks pixels, names,
 * times, alerts and the session log. The fixture opens the texts and alerts the subtractor needs
 * and puts its own log in place of the global one for the length of a test. A test makes a
 * background and one or more destinations, hands them to the subtractor and calls Subtract. The
 * first argument of Subtract chooses between changing the layers themselves and adding new ones,
 * the second leaves out the confirmation. Grey pixels are table indices, so an intensity is 255
 * less the index.
 */
#include "ImageOpsTestSupport.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "foundation/CTimeStamp.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/CImageSubtractor.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

const Str255 kNoName = { 0 };

class ImageSubtractorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The alerts come from the program's own resource source, with two string lists added to
        // the text before it is compiled. The empty strings in those lists keep the wanted texts
        // at their positions: the message about types, for instance, has to be the fourth of list
        // 161.
        std::ifstream in(quorvex_test::TestDataPath("../../resources/BackgroundSubtraction.r"));
        std::string source((std::istreambuf_iterator<char>(in)), {});
        // The layer texts the subtraction borrows from the layer palette's lists.
        source += "resource 'STR#' (8951) { \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; \"\"; "
                  "\"\"; \"\"; \"\"; \"\"; \"\"; \" minus background\"; \"Subtracting\" };\n"
                  "resource 'STR#' (161) { \"\"; \"\"; \"\"; \"%2 is not of the type of %1\" };\n";
        // The counter lives as long as the process, so each test run in it compiles into a folder
        // of its own: subtraction-1, subtraction-2 and so on.
        static int count = 0;
        resources = OpenCompiledResources(
            quorvex_test::TestHome().MakeFolder("subtraction-" + std::to_string(++count)), "Subtraction", source);
        ASSERT_NE(resources, kResFileNotOpened);
        toolbox::ForgetLastAlert();
        savedLog = gSessionLog;
        gSessionLog = &log;
    }
    void TearDown() override
    {
        // The log is a member of the fixture, so the global pointer has to leave it before the
        // fixture is destroyed.
        gSessionLog = savedLog;
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    // Takes two table indices, one for each pixel of the 2 x 1 image. The layer is made as a plain
    // image layer and gets a background type only after its pixels are set.
    CLayer* GreyLayer(const char* name, std::vector<UInt8> indices, short type = kImageLayer)
    {
        CLayer* layer = document.Manager()->AddNewLayer(kImageLayer, 8 | kGreyDepthFlag, kNoName, true);
        layer->SetLayerName(CBetterString(name));
        SetValues(*layer->GetImage(), indices);
        if (type != kImageLayer)
            layer->SetLayerType(type);
        return layer;
    }

    layer_test::Document document { nullptr, 2, 1 };
    CSessionLog log;
    CSessionLog* savedLog = nullptr;
    ResFileRefNum resources = kResFileNotOpened;
};

TEST_F(ImageSubtractorTest, InPlaceWithoutConfirmationChangesTheLayersThemselves)
{
    CLayer* background = GreyLayer("Background", { 225, 155 }, kSubtractBackgroundLayer);
    CLayer* layer = GreyLayer("Cells", { 155, 225 });
    CImageSubtractor subtractor(document.Manager());
    subtractor.AddDestLayer(layer);
    subtractor.AddDestLayer(nullptr);
    subtractor.SetBackgroundLayer(background);
    // The null destination was left out of the list, so one layer is counted.
    EXPECT_EQ(subtractor.GetNumDestLayers(), 1);
    long layers = document.Manager()->CountLayers();
    EXPECT_EQ(subtractor.Subtract(true, true), noErr);
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "no alert";
    EXPECT_EQ(document.Manager()->CountLayers(), layers);
    // Intensities 100 - 30 = 70 and 30 - 100 = 0.
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), (std::vector<UInt8> { 255 - 70, 255 }));
    EXPECT_EQ(ValuesOf<UInt8>(*background->GetImage()), (std::vector<UInt8> { 225, 155 }));

    // Asked first when confirmation is wanted; Cancel changes nothing.
    toolbox::AnswerNextAlert(2);
    // Had the subtraction run a second time, the first pixel would have gone from intensity 70 to
    // 40, index 215. It still has index 185, so Cancel was obeyed before any pixel changed.
    EXPECT_EQ(subtractor.Subtract(true, false), userCanceledErr);
    EXPECT_EQ(toolbox::LastAlert().alertID, 8961);
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), (std::vector<UInt8> { 255 - 70, 255 }));
}

// More destinations than a short counts: every one is processed, none is skipped by a count that wrapped.
TEST_F(ImageSubtractorTest, ProcessesListsLongerThanAShortCounts)
{
    CLayer* background = GreyLayer("Background", { 254, 254 }, kSubtractBackgroundLayer);
    CLayer* layer = GreyLayer("Cells", { 155, 205 });
    CImageSubtractor subtractor(document.Manager());
    // This is 65536 + 64, so a 16-bit count would wrap to 64 passes and leave the first pixel at
    // intensity 100 - 64 = 36 instead of 0. The list keeps the same layer as often as it is added.
    const long passes = 65600;
    for (long n = 0; n < passes; ++n)
        subtractor.AddDestLayer(layer);
    subtractor.SetBackgroundLayer(background);
    EXPECT_EQ(subtractor.GetNumDestLayers(), passes);
    EXPECT_EQ(subtractor.Subtract(true, true), noErr);
    // Intensities 100 and 50 less 1 at each pass reach 0.
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), (std::vector<UInt8> { 255, 255 }));
}

TEST_F(ImageSubtractorTest, NewLayersAreNamedAfterTheProcessedOnesAndTheirTime)
{
    CLayer* background = GreyLayer("Background", { 155, 155 }, kDivideBackgroundLayer);
    CLayer* layer = GreyLayer("Cells", { 155, 255 });
    SInt64 when = 123456789;
    layer->GetTimeStamp()->SetMicroseconds(when);
    CImageSubtractor subtractor(document.Manager());
    EXPECT_EQ(subtractor.GetNameStub(), " minus background");
    subtractor.AddDestLayer(layer);
    subtractor.SetBackgroundLayer(background);
    EXPECT_EQ(subtractor.Subtract(false, false), noErr);
    CLayer* made = document.Manager()->GetLastAddedLayer();
    // The source was the last layer added before the subtraction, so getting another one here
    // shows that a new layer was made.
    ASSERT_NE(made, layer);
    CBetterString name;
    made->GetLayerName(name);
    EXPECT_EQ(name, "Cells minus background");
    SInt64 madeWhen = 0;
    made->GetTimeStamp()->GetMicroseconds(&madeWhen);
    EXPECT_EQ(madeWhen, when);
    // The flat-field example: intensity 100 on a background of 100 gives index 155.
    EXPECT_EQ(ValuesOf<UInt8>(*made->GetImage()), (std::vector<UInt8> { 155, 255 }));
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), (std::vector<UInt8> { 155, 255 }));
}

TEST_F(ImageSubtractorTest, LayersOfAnotherTypeAreLoggedAndLeftAlone)
{
    CLayer* background = GreyLayer("Background", { 200, 200 }, kSubtractBackgroundLayer);
    CLayer* colour = document.Manager()->AddNewLayer(kImageLayer, 32, kNoName, true);
    colour->SetLayerName(CBetterString("Colour"));
    SetValues<UInt32>(*colour->GetImage(), { 0x00102030, 0x00405060 });
    CImageSubtractor subtractor(document.Manager());
    subtractor.AddDestLayer(colour);
    subtractor.SetBackgroundLayer(background);
    long layers = document.Manager()->CountLayers();
    toolbox::AnswerNextAlert(1);
    // A layer that can't be processed doesn't make the whole call fail: the result is noErr, and
    // the user learns of it from the alert and the log.
    EXPECT_EQ(subtractor.Subtract(false, false), noErr);
    EXPECT_EQ(toolbox::LastAlert().alertID, 297);
    EXPECT_EQ(document.Manager()->CountLayers(), layers) << "nothing copied";
    EXPECT_EQ(ValuesOf<UInt32>(*colour->GetImage()), (std::vector<UInt32> { 0x00102030, 0x00405060 }));
    ASSERT_EQ(log.CountMessages(), 1);
    // The text has its names the other way round from their numbers: %1 stands for the background
    // and %2 for the layer that was left alone.
    EXPECT_EQ(std::string(log.GetMessage(1)->GetText()), "Colour is not of the type of Background");
}

TEST_F(ImageSubtractorTest, ABrightBackgroundOnColourSubtractsTheImageFromIt)
{
    CLayer* background = document.Manager()->AddNewLayer(kImageLayer, 32, kNoName, true);
    SetValues<UInt32>(*background->GetImage(), { 0x00C8C8C8, 0x00101010 });
    background->SetLayerType(kDivideBackgroundLayer);
    CLayer* layer = document.Manager()->AddNewLayer(kImageLayer, 32, kNoName, true);
    SetValues<UInt32>(*layer->GetImage(), { 0x00640AFF, 0x00202020 });
    CImageSubtractor subtractor(document.Manager());
    subtractor.AddDestLayer(layer);
    subtractor.SetBackgroundLayer(background);
    // First pixel, background 200 in each channel: red 200 - 100 = 100 gives 155 (0x9B), green 200
    // - 10 = 190 gives 65 (0x41), and blue 200 - 255 is below 0 and gives 255. In the second pixel
    // the image is brighter than the background throughout, so it turns white.
    subtractor.Subtract(true, true);
    // Per channel 255 - max(0, background - image).
    EXPECT_EQ(ValuesOf<UInt32>(*layer->GetImage()), (std::vector<UInt32> { 0x009B41FF, 0x00FFFFFF }));
    EXPECT_EQ(ValuesOf<UInt32>(*background->GetImage()), (std::vector<UInt32> { 0x00C8C8C8, 0x00101010 }));
}

TEST_F(ImageSubtractorTest, ABackgroundOfAnotherLayerTypeIsRefused)
{
    CLayer* background = GreyLayer("Plain", { 0, 0 });
    CLayer* layer = GreyLayer("Cells", { 10, 20 });
    CImageSubtractor subtractor(document.Manager());
    // The background is an ordinary image layer, and the error comes back as a result, not as an
    // exception. Index 0 is intensity 255, so a subtraction would have driven both pixels to index
    // 255; they keep 10 and 20.
    EXPECT_EQ(subtractor.SubtractLayer(layer, background, layer), paramErr);
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), (std::vector<UInt8> { 10, 20 }));
}

} // namespace
