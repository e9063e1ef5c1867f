// The image document's window on the headless desktop: new documents in framed windows, fitting the window to the
// image, the zoom and page keys, the current document as windows come to the front, closing and printing.

#include "app/CDoranthApp.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "documents/CLayerPanorama.h"
#include "documents/CScaleBarOverlay.h"
#include "foundation/CCollaborator.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/ExternalTools.h"
#include "support/ScreenPictures.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Printing.h"
#include "toolbox/ui/Windows.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include "../../app/tests/AppTestResources.h"
#include "PanoramaFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UInt16 kDKeyCode = 2;

const char* const kMenus = R"(
resource 'MBAR' (1) { 1, 2 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", {
    "Show Session Log#101", noIcon, noKey, noMark, plain } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "New#2", noIcon, "N", noMark, plain;
    "Close#4", noIcon, "W", noMark, plain;
    "Save#5", noIcon, "S", noMark, plain } };
)";

// The codes the application broadcasts about documents, with the document each names.
class DocumentListener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        if (reason == CBenchMainDocument::kDocumentActivated || reason == CBenchMainDocument::kDocumentDeactivated) {
            heard.emplace_back(reason, static_cast<CDoranthApp::DocumentChange*>(info)->document);
        } else if (reason == CBenchMainDocument::kDocumentDestroyed) {
            heard.emplace_back(reason, static_cast<CDocument*>(info));
        }
    }
    std::vector<std::pair<long, CDocument*>> heard;
};

std::string Title(CWindow* window)
{
    Str255 title;
    window->GetElementName(title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

class ImageWindowTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite()
    {
        // The selection's marching ants and texts as well, and the descriptions of the preference panels.
        std::ifstream selection(quorvex_test::TestDataPath("../../resources/Selection.r"));
        OpenResources("image-window",
            kMenus + std::string(std::istreambuf_iterator<char>(selection), {})
                + FrameworkResourceSource("PreferencePanels.r"));
    }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(true);
        app = std::make_unique<CDoranthApp>();
        app->MakeHelpers();
        // The splash window stands in front until start-up ends.
        for (long n = 1; n <= gDesktop->GetNumWindows(); ++n)
            gDesktop->NthWindow(n)->Hide();
        Settle();
    }
    void TearDown() override
    {
        app.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
        toolbox::DisposeAllWindows();
    }

    // The activate and update events of windows come through the event queue.
    void Settle() { app->ProcessPendingEvents(everyEvent, 50); }

    CBenchMainDocument* NewDocument()
    {
        app->DoCommand(CApplication::kNewCommand);
        Settle();
        CBenchMainDocument* document = app->GetLastDocAdded();
        EXPECT_NE(document, nullptr);
        return document;
    }

    // Fits the window to an image of that size, without layers to resize.
    static short FitZoomFor(CBenchMainDocument* document, short width, short height)
    {
        document->GetLayerManager()->RemoveAll();
        const Rect frame { 0, 0, height, width };
        document->GetPanorama()->SetImageSrcFrame(&frame);
        document->AutoFitToWindow();
        return document->GetPanorama()->GetZoom();
    }

    static Rect Content(CWindow* window)
    {
        Rect content;
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
        return content;
    }

    std::unique_ptr<CDoranthApp> app;
};

TEST_F(ImageWindowTest, NewDocumentsOpenInFramedWindowsNamedUntitled)
{
    CBenchMainDocument* first = NewDocument();
    CBenchMainDocument* second = NewDocument();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Title(first->GetWindow()), "Untitled");
    EXPECT_EQ(Title(second->GetWindow()), "Untitled 2");
    EXPECT_EQ(app->CountRegisteredWindows(), 2);

    CWindow* window = second->GetWindow();
    ASSERT_NE(dynamic_cast<CImageWindow*>(window), nullptr);
    ASSERT_NE(second->GetWindowFrame(), nullptr);
    EXPECT_EQ(second->GetWindowFrame()->GetLayerPanorama(), second->GetPanorama());
    EXPECT_EQ(second->GetPanorama()->GetEnclosure(), second->GetWindowFrame());
    EXPECT_EQ(second->GetLayerManager()->CountLayers(), 1);
    EXPECT_FALSE(second->GetChanged());
    EXPECT_NE(second->GetCalibration(), nullptr);
    EXPECT_NE(second->GetScaleBar(), nullptr);
    short width, height;
    second->GetSize(&width, &height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(CBenchMainDocument::sCurrentDoc, second);
    // The window never gets smaller than the bars need, nor larger than 2048 pixels.
    Rect limits;
    window->GetSizeRect(&limits);
    EXPECT_EQ(limits.right, 2048);
    EXPECT_EQ(limits.bottom, 2048);
    EXPECT_EQ(limits.left, 400);
    EXPECT_EQ(limits.top, 319);
}

// A new-image preference of 640 x 480 whose standard size is the live video frame: new documents take the frame's
// size while there is live video, the preference's without.
TEST_F(ImageWindowTest, NewDocumentsTakeTheVideoFrameSizeWhenThePreferenceAsksForIt)
{
    auto record = [](short standardSize) {
        const SInt16 words[13] = { 0x0101, 640, 480, 0, 0, 0, 1, 0, standardSize, 0, 0, 0, 0 };
        Handle h = NewHandle(sizeof words);
        std::memcpy(*h, words, sizeof words);
        if (UpdateOrAddPrefResource('nWin', 128, h, kUserPrefLevel) != noErr)
            DisposeHandle(h);
    };
    static bool live = true;
    const auto previous = CBenchMainDocument::SetVideoFrameSizeSource([](SInt16* width, SInt16* height) -> Boolean {
        *width = 324;
        *height = 256;
        return live;
    });
    ScopeGuard restore([&] {
        record(4);
        CBenchMainDocument::SetVideoFrameSizeSource(previous);
    });
    const struct {
        short standardSize;
        bool live;
        short width, height;
    } cases[] = { { 8, true, 324, 256 }, { 8, false, 640, 480 }, { 4, true, 640, 480 } };
    for (const auto& c : cases) {
        record(c.standardSize);
        live = c.live;
        CBenchMainDocument* document = NewDocument();
        ASSERT_NE(document, nullptr);
        short width, height;
        document->GetSize(&width, &height);
        EXPECT_EQ(width, c.width) << c.standardSize << " " << c.live;
        EXPECT_EQ(height, c.height) << c.standardSize << " " << c.live;
    }
}

// The largest zoom of 100 % and its halvings at which the image fits the screen, and then the window just shows
// it (never below the smallest window).
TEST_F(ImageWindowTest, FittingChoosesTheZoomAndSizesTheWindow)
{
    CBenchMainDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    struct Case {
        short width, height, zoom;
    };
    for (const Case& c : { Case { 3000, 1000, 25 }, Case { 10, 10, 100 }, Case { 32000, 32000, 1 },
             Case { 700, 300, 100 }, Case { 1200, 500, 50 } }) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(FitZoomFor(document, c.width, c.height), c.zoom);
        Rect content = Content(document->GetWindow());
        Rect best;
        document->GetWindowFrame()->BestDataSize(&best);
        EXPECT_EQ(content.right - content.left, best.right);
        EXPECT_EQ(content.bottom - content.top, best.bottom);
        EXPECT_GE(best.right, 400);
        EXPECT_GE(best.bottom, 319);
        // The whole image shows.
        Rect visible;
        document->GetWindowFrame()->GetPanoramaVisFrame(&visible);
        LongRect interior;
        document->GetWindowFrame()->GetInterior(&interior);
        EXPECT_GE(visible.left, interior.left);
        EXPECT_GE(visible.top, interior.top);
        EXPECT_LE(visible.right, interior.right);
        EXPECT_LE(visible.bottom, interior.bottom);
    }
}

TEST_F(ImageWindowTest, KeysZoomAndStepThroughTheLayers)
{
    CBenchMainDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    CLayerManager* manager = document->GetLayerManager();
    Str255 name = "\x05Upper";
    manager->AddNewLayer(kImageLayer, 8, name, true);
    CLayer* upper = manager->GetTopLayer();
    CLayer* lower = manager->GetLayerBelow(upper);
    ASSERT_TRUE(upper && lower);
    CLayerPanorama* panorama = document->GetPanorama();
    panorama->SetZoom(100);
    struct Step {
        char key;
        short zoom;
        CLayer* current;
    };
    for (const Step& step : { Step { '+', 200, upper }, Step { '=', 400, upper }, Step { '0', 100, upper },
             Step { '-', 50, upper }, Step { '_', 25, upper }, Step { ')', 100, upper }, Step { 12, 100, lower },
             Step { 12, 100, lower }, Step { 11, 100, upper }, Step { 'a', 100, upper } }) {
        SCOPED_TRACE(std::string("key ") + std::to_string(int(step.key)));
        document->DoKeyDown(step.key, 0, nullptr);
        EXPECT_EQ(panorama->GetZoom(), step.zoom);
        EXPECT_EQ(manager->GetTopLayer(), step.current);
    }
    // Only the page keys repeat.
    document->DoAutoKey('+', 0, nullptr);
    EXPECT_EQ(panorama->GetZoom(), 100);
    document->DoAutoKey(12, 0, nullptr);
    EXPECT_EQ(manager->GetTopLayer(), lower);
}

TEST_F(ImageWindowTest, TheFrontDocumentIsCurrentAndThePalettesHearOfIt)
{
    DocumentListener listener;
    listener.DependUpon(app.get());
    CBenchMainDocument* first = NewDocument();
    CBenchMainDocument* second = NewDocument();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(CBenchMainDocument::sCurrentDoc, second);
    listener.heard.clear();
    first->GetWindow()->Select();
    Settle();
    EXPECT_EQ(CBenchMainDocument::sCurrentDoc, first);
    const std::vector<std::pair<long, CDocument*>> expected { { CBenchMainDocument::kDocumentDeactivated, second },
        { CBenchMainDocument::kDocumentActivated, first } };
    EXPECT_EQ(listener.heard, expected);

    listener.heard.clear();
    listener.DependUpon(first);
    delete first;
    EXPECT_EQ(CBenchMainDocument::sCurrentDoc, nullptr);
    EXPECT_EQ(app->CountRegisteredWindows(), 1);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back(), std::make_pair(long(CBenchMainDocument::kDocumentDestroyed), (CDocument*)first));
}

// A changed image asks whether to save it: cancelling keeps it open, not saving closes it. An image without layers
// closes without asking.
TEST_F(ImageWindowTest, ClosingAChangedImageAsksFirst)
{
    CBenchMainDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->SetChanged(true);
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(document->Close(false));
    EXPECT_EQ(app->GetLastDocAdded(), document);
    EXPECT_TRUE(document->GetWindow()->IsVisible());

    toolbox::ResetEvents();
    toolbox::PostKey(kDKeyCode, cmdKey);
    EXPECT_TRUE(document->Close(false));
    EXPECT_EQ(app->GetLastDocAdded(), nullptr);
    EXPECT_EQ(app->CountRegisteredWindows(), 0);

    CBenchMainDocument* empty = NewDocument();
    ASSERT_NE(empty, nullptr);
    empty->GetLayerManager()->RemoveAll();
    empty->SetChanged(true);
    toolbox::ResetEvents();
    EXPECT_TRUE(empty->Close(false));
    EXPECT_EQ(app->GetLastDocAdded(), nullptr);
}

// The whole window as the screen shows it: the frame with its bars and rulers around two blended layers, with a
// selection and the scale bar, at a few zooms.
TEST_F(ImageWindowTest, TheWindowShowsTheImageInItsFrame)
{
    CBenchMainDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    CLayerManager* manager = document->GetLayerManager();
    manager->RemoveAll();
    const Rect image { 0, 0, 120, 160 };
    document->GetPanorama()->SetImageSrcFrame(&image);
    CLayer* grid = panorama_test::AddFilledLayer(
        manager, [](long x, long y) { return (x % 16 < 2 || y % 16 < 2) ? 0x00FFFFFFu : 0x00000000u; });
    panorama_test::AddFilledLayer(
        manager, [](long x, long y) { return UInt32((x * 255 / 159) << 16 | (y * 255 / 119) << 8 | 0x40); });
    grid->SetLayerOpacity(50);
    manager->SelectLayer(grid);
    Rect selected { 20, 30, 70, 110 };
    document->GetPanorama()->GetSelection()->SetSelectionRect(&selected);
    document->GetCalibration()->SetCalibration(0.5, 0.5);
    // Both commands show and hide; what new windows start with comes from the preferences.
    if (!document->GetScaleBar()->IsShown())
        document->DoCommand(CBenchMainDocument::kShowHideScaleBarCommand);
    ASSERT_TRUE(document->GetScaleBar()->IsShown());
    if (!document->GetWindowFrame()->AreRulersShown())
        document->DoCommand(CBenchMainDocument::kShowHideRulersCommand);
    ASSERT_TRUE(document->GetWindowFrame()->AreRulersShown());
    document->AutoFitToWindow();
    for (short zoom : { 100, 50, 400 }) {
        SCOPED_TRACE(zoom);
        document->GetPanorama()->SetZoom(zoom, true);
        document->GetWindow()->Update();
        Settle();
        quorvex_test::ExpectGoldenPicture(
            quorvex_test::ScreenPicture(Content(document->GetWindow())), "window-" + std::to_string(zoom));
    }
}

// A selection dragged out at 100 % marches: each idle step after two ticks moves its outline's pattern and draws
// the outline again, leaving the pixels inside alone.
TEST_F(ImageWindowTest, ASelectionDraggedOutAtFullSizeMarches)
{
    CBenchMainDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    CLayerPanorama* panorama = document->GetPanorama();
    ASSERT_EQ(panorama->GetZoom(), 100);
    panorama->SetCursTool(CLayerPanorama::kRectangleTool);
    LongRect dragged { 30, 40, 150, 200 };
    Rect inWindow;
    panorama->FrameToWindR(&dragged, &inWindow);
    Rect content = Content(document->GetWindow());
    OffsetRect(&inWindow, content.left, content.top);
    toolbox::PostDrag(
        { Point { inWindow.top, inWindow.left }, Point { 90, 120 }, Point { inWindow.bottom, inWindow.right } });
    Settle();
    ASSERT_TRUE(panorama->GetSelection()->SelectionNotEmpty());

    Rect around = inWindow;
    InsetRect(&around, -2, -2);
    EventRecord idle {};
    app->Idle(&idle);
    const quorvex_test::Picture before = quorvex_test::ScreenPicture(around);
    Delay(3, nullptr);
    app->Idle(&idle);
    const quorvex_test::Picture after = quorvex_test::ScreenPicture(around);
    ASSERT_EQ(before.rgb.size(), after.rgb.size());
    EXPECT_NE(before.rgb, after.rgb) << "the ants moved";
    // The middle of the selection is not the outline.
    const size_t middle = (size_t(before.height / 2) * before.width + before.width / 2) * 3;
    EXPECT_EQ(before.rgb.at(middle), after.rgb.at(middle));
}

} // namespace

namespace {

// Print puts the whole image on one page whatever the zoom: one printed point per image pixel, or scaled down
// to fit the page. Poppler reads the page, and its pixels are the image's.
TEST_F(ImageWindowTest, PrintPutsTheWholeImageOnOnePage)
{
    if (!quorvex_test::HaveTool("pdfinfo") || !quorvex_test::HaveTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo and pdftoppm (Debian package poppler-utils) are not installed";
    constexpr UInt32 kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF;
    // The default paper's printable area starts 18 points in and is 576 points wide.
    constexpr int kMargin = 18;
    struct Case {
        const char* what;
        short width, height, zoom;
        int scale; // printed points per image pixel, times 4
    } cases[] = {
        { "small, zoomed in", 60, 40, 400, 4 },
        { "twice as wide as the page, zoomed out", 1152, 120, 50, 2 },
    };
    const std::string folder = quorvex_test::TestHome().MakeFolder("printed-images");
    ScopeGuard forget([] { toolbox::SetPrintDestinationPath(""); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBenchMainDocument* document = NewDocument();
        CLayerPanorama* panorama = document->GetPanorama();
        document->GetLayerManager()->RemoveAll();
        const Rect frame { 0, 0, c.height, c.width };
        panorama->SetImageSrcFrame(&frame);
        // Green top-left quarter, red below it, blue right half.
        const long width = c.width, height = c.height;
        panorama_test::AddFilledLayer(document->GetLayerManager(),
            [&](long x, long y) { return x >= width / 2 ? kBlue : (y < height / 2 ? kGreen : kRed); });
        panorama->SetZoom(c.zoom);
        const std::string pdf = folder + "/" + c.what + ".pdf";
        toolbox::SetPrintDestinationPath(pdf);

        document->DoCommand(CDocument::kPrintCommand);
        std::string info = quorvex_test::CommandOutput("pdfinfo '" + pdf + "' 2>&1");
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        auto printed = [&](long x, long y) {
            return quorvex_test::PdfPagePixel(pdf, 1, int(kMargin + x * c.scale / 4), int(kMargin + y * c.scale / 4));
        };
        const std::array<int, 3> red { 255, 0, 0 }, green { 0, 255, 0 }, blue { 0, 0, 255 }, white { 255, 255, 255 };
        EXPECT_EQ(printed(width / 4, height / 4), green);
        EXPECT_EQ(printed(width / 4, height * 3 / 4), red);
        EXPECT_EQ(printed(width * 3 / 4, height / 2), blue);
        EXPECT_EQ(printed(width - 1, height - 1), blue);
        EXPECT_EQ(printed(width / 4, height + 8), white) << "nothing below the image";
        EXPECT_EQ(panorama->GetZoom(), c.zoom) << "printing leaves the view as it was";
        EXPECT_EQ(gDummyWindow, nullptr);
    }
}

} // namespace
