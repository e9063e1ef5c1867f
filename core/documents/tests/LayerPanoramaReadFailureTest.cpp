// A window whose layer cannot be read from its file: the view draws none of it and tells the file's error once,
// not at every update.

#include "PanoramaFixture.h"
#include "image/tests/LayerTestSupport.h"
#include "support/CoreResources.h"
#include "support/ScreenPictures.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using panorama_test::PanoramaFixture;

// A file whose every read fails with ioErr after writing the top rows black.
class FailingFile : public layer_test::StandInImageFile {
public:
    FailingFile()
        : StandInImageFile(32)
    {
    }
    void ImageDeferredRead(CGWorld* image, unsigned long, unsigned long, int) override
    {
        ++reads;
        {
            CGWLocker locker(image, false);
            auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
            std::fill_n(base, size_t(image->GetRowBytes()) * 10, UInt8(0));
        }
        Failure(ioErr, 0);
    }
    using StandInImageFile::ImageDeferredRead;
};

class LayerPanoramaReadFailureTest : public PanoramaFixture {
protected:
    void SetUp() override
    {
        PanoramaFixture::SetUp();
        alerts = std::make_unique<CoreResources>("Alerts");
        ASSERT_TRUE(alerts->IsOpen());
        documents.push_back(std::make_unique<CBenchMainDocument>(nullptr, 120, 80, &file));
        document = documents.back().get();
        director = new panorama_test::WindowDirector(application.get(), Rect { 60, 20, 260, 320 });
        window = director->GetWindow();
        scrollPane = new CScrollPane(window, window, 300, 200, 0, 0, sizELASTIC, sizELASTIC, true, true, true);
        panorama = new CLayerPanorama(scrollPane, document, 120, 80);
        window->Select();
        panorama->GetLayerManager()->AddLayer(new CLayer(panorama->GetLayerManager(), kImageLayer, 0, 0, 0));
    }
    // Draws the view and lets the idle pass tell what it has to; answers the alert's texts, empty when none.
    std::vector<std::string> DrawAndIdle()
    {
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        panorama->RedrawVisiblePortion();
        EventRecord idle {};
        application->Idle(&idle);
        return toolbox::LastAlert().alertID ? toolbox::LastAlert().itemTexts : std::vector<std::string>();
    }
    void TearDown() override
    {
        PanoramaFixture::TearDown();
        alerts.reset();
    }
    FailingFile file;
    std::unique_ptr<CoreResources> alerts;
};

TEST_F(LayerPanoramaReadFailureTest, TheViewDrawsNoneOfTheLayerAndTellsTheErrorOnce)
{
    const std::vector<std::string> first = DrawAndIdle();
    bool numbered = false;
    for (const std::string& text : first)
        numbered = numbered || text.find("-36") != std::string::npos;
    ASSERT_TRUE(numbered) << "the alert gives the file's error";
    EXPECT_EQ(panorama->GetLayerManager()->GetTopLayer()->GetImage(), nullptr) << "the layer stays unread";
    const int reads = file.reads;
    EXPECT_GE(reads, 1);
    for (int update = 0; update < 3; ++update)
        EXPECT_EQ(DrawAndIdle(), std::vector<std::string>()) << "told once, update " << update;
    EXPECT_GT(file.reads, reads) << "each update tries the file again";

    // What the view shows holds no black of the rows the failed read wrote.
    Rect shown = ViewOnScreen();
    shown.bottom = short(shown.top + 8);
    const quorvex_test::Picture picture = quorvex_test::ScreenPicture(shown);
    std::set<int> colours;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        colours.insert(picture.rgb[i] << 16 | picture.rgb[i + 1] << 8 | picture.rgb[i + 2]);
    EXPECT_EQ(colours.count(0), 0u);
}

} // namespace
