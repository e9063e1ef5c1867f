/*
 * Checks the window that a CDumper puts up for an image or a layer: its size, title, pixels, and
 * what becomes of it on closing or failure. The fixture compiles one resource file for the suite,
 * then gives each test a new application and desktop. Tests make a dumper directly or through the
 * image's Dump, then compare what the application counts, what the desktop shows and what the
 * screen holds. Dumpers are allocated with new and mostly left to the application, which deletes
 * them in TearDown.
 */
#include "ImageTestSupport.h"
#include "LayerTestSupport.h"
#include "app/CDoranthApp.h"
#include "image/CDumper.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Windows.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;

// A Str255 keeps its length in byte 0 and its text from byte 1, with no terminating zero, so the
// string is built from pointer and length.
std::string TitleOf(CWindow* window)
{
    Str255 title;
    window->GetTitle(title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

Rect ContentOf(CWindow* window)
{
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    return content;
}

// A 32-bit image: white, with a red block at its top-left and a blue pixel at its bottom-right corner.
std::unique_ptr<CGWorld> MarkedImage(short width, short height)
{
    Rect bounds = MakeRect(0, 0, width, height);
    auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    for (short y = 0; y < height; ++y) {
        for (short x = 0; x < width; ++x) {
            // The block is 4 wide and 3 high: (3, 2) is its last red pixel and (4, 2) is already
            // white.
            bool red = x < 4 && y < 3;
            image->SetColourValueOfPixel(x, y, red ? RGBColor { 0xFFFF, 0, 0 } : RGBColor { 0xFFFF, 0xFFFF, 0xFFFF });
        }
    }
    image->SetColourValueOfPixel(width - 1, height - 1, RGBColor { 0, 0, 0xFFFF });
    return image;
}

class DumpWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application object names the file formats from the framework's file texts.
        std::stringstream source;
        for (const char* file : { "Dumper.r", "Files.r" }) {
            std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
            source << in.rdbuf();
        }
        // Compiled once for the suite, as the tests only read from it; SetUp makes it the current
        // resource file again before every test.
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("dumper"), "dumper", source.str());
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs and copes with an
        // application that was never made.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        application = std::make_unique<CDoranthApp>();
        // The desktop is built on the application, so the application has to exist first.
        gDesktop = new CDesktop(application.get());
    }
    void TearDown() override
    {
        // The application deletes the dumpers still open, its directors.
        application.reset();
        // Deleted after the application, so the windows of dumpers still open go away while their
        // desktop exists. The pointer is then cleared, as it is global and outlives the test.
        delete gDesktop;
        gDesktop = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CDoranthApp> application;
};

TEST_F(DumpWindowTest, ShowsTheImagesPixelsInAWindowOfTheImagesSize)
{
    auto image = MarkedImage(40, 30);
    auto* dumper = new CDumper(image.get(), "Cells");
    CWindow* window = dumper->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->GetMacWindow()));
    EXPECT_EQ(gDesktop->GetTopWindow(), window);
    EXPECT_EQ(application->CountRegisteredWindows(), 1);

    Rect all = MakeRect(0, 0, 1000, 1000);
    // The rectangle is far larger than the 40 by 30 window, so the whole content is due for
    // drawing when Update runs.
    InvalWindowRect(window->GetMacWindow(), &all);
    window->Update();
    Rect content = ContentOf(window);
    // Takes image coordinates and adds the content's corner, because the screen is read in global
    // coordinates.
    auto pixel
        = [&](short x, short y) { return toolbox::ScreenPixel(short(content.left + x), short(content.top + y)); };
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(3, 2), 0xFF0000u);
    EXPECT_EQ(pixel(4, 2), 0xFFFFFFu);
    EXPECT_EQ(pixel(39, 29), 0x0000FFu);
}

TEST_F(DumpWindowTest, TheWindowsContentTakesTheImagesSize)
{
    Rect bounds = MakeRect(0, 0, 640, 480);
    CGWorld image(&bounds, 8, nullptr, 0);
    // The image is a local and is destroyed before TearDown makes the application delete the
    // dumper.
    CWindow* window = (new CDumper(&image, "Wide"))->GetWindow();
    ASSERT_NE(window, nullptr);
    Rect content = ContentOf(window);
    EXPECT_EQ(content.right - content.left, 640);
    EXPECT_EQ(content.bottom - content.top, 480);
}

TEST_F(DumpWindowTest, IsTitledWithTheCaptionOrDump)
{
    auto image = MarkedImage(8, 8);
    const std::string longCaption(300, 'x');
    // A null caption gives the default title, while an empty one is kept as an empty title. The
    // 300 characters are cut to 255, the most a length byte can count.
    struct Case {
        const char* caption;
        std::string title;
    } cases[] = {
        { nullptr, "Dump" },
        { "Mask after threshold", "Mask after threshold" },
        { "", "" },
        { longCaption.c_str(), longCaption.substr(0, 255) },
    };
    for (const Case& c : cases) {
        CWindow* window = (new CDumper(image.get(), c.caption))->GetWindow();
        ASSERT_NE(window, nullptr);
        // The caption is tested for null before it is streamed, since a null char pointer must not
        // be printed.
        EXPECT_EQ(TitleOf(window), c.title) << (c.caption ? c.caption : "(none)");
    }
}

TEST_F(DumpWindowTest, AnImagesDumpOpensItsOwnWindowThatClosingTakesAway)
{
    auto image = MarkedImage(20, 10);
    // Later counts are compared with this starting value, so directors that already exist do not
    // matter.
    long directors = application->CountDirectors();
    image->Dump("Before the filter");
    // Dump hands back no dumper, so its window is looked up as the top one on the desktop.
    CWindow* window = gDesktop->GetTopWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TitleOf(window), "Before the filter");
    EXPECT_EQ(application->CountRegisteredWindows(), 1);
    EXPECT_EQ(application->CountDirectors(), directors + 1);

    window->UserClose();
    // After closing, the state is read from the application and the desktop, no longer through the
    // window pointer.
    EXPECT_EQ(application->CountRegisteredWindows(), 0);
    EXPECT_EQ(application->CountDirectors(), directors);
    EXPECT_EQ(gDesktop->GetTopWindow(), nullptr);
}

TEST_F(DumpWindowTest, ALayerShowsItsImageAndALayerWithoutOneFails)
{
    layer_test::Document doc(new layer_test::StandInImageFile(8));
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    CWindow* window = (new CDumper(layer, "Layer 1"))->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TitleOf(window), "Layer 1");
    Rect content = ContentOf(window);
    EXPECT_EQ(content.right - content.left, 8);
    EXPECT_EQ(content.bottom - content.top, 6);

    // A deferred layer that has not been read has no image yet.
    CLayer* deferred = doc.Add(new CLayer(doc.Manager(), kImageLayer, 7, 0, 1));
    ASSERT_EQ(deferred->GetImage(), nullptr);
    long directors = application->CountDirectors();
    // The failure comes out of the constructor, so no dumper is left behind: the director count
    // stays put, and the one registered window is that of the first layer.
    EXPECT_EQ(ErrorOf([&] { new CDumper(deferred, "Layer 2"); }), memFullErr);
    EXPECT_EQ(application->CountDirectors(), directors);
    EXPECT_EQ(application->CountRegisteredWindows(), 1);
}

// An image wider than a picture may be cannot be shown: the dumper is made all the same, without a window.
TEST_F(DumpWindowTest, AWindowThatCannotBeMadeLeavesTheDumperWithoutOne)
{
    // 20 pixels past the limit in width, but 2 rows high, so the image itself stays small.
    Rect bounds = MakeRect(0, 0, short(CGWorld::GetMaximumImageDimension() + 20), 2);
    CGWorld image(&bounds, 8, nullptr, 0);
    CGrafPtr portBefore;
    GDHandle deviceBefore;
    // The current port and device are noted first, because a failed attempt to make the window
    // must leave both as they were.
    GetGWorld(&portBefore, &deviceBefore);
    CDumper* dumper = nullptr;
    // ErrorOf gives 0 when nothing fails, so the window's failure must not reach the caller.
    EXPECT_EQ(ErrorOf([&] { dumper = new CDumper(&image, "Too wide"); }), 0);
    ASSERT_NE(dumper, nullptr);
    CGrafPtr portAfter;
    GDHandle deviceAfter;
    GetGWorld(&portAfter, &deviceAfter);
    EXPECT_EQ(portAfter, portBefore);
    EXPECT_EQ(deviceAfter, deviceBefore);
    EXPECT_EQ(dumper->GetWindow(), nullptr);
    EXPECT_EQ(application->CountRegisteredWindows(), 0);
    EXPECT_EQ(gDesktop->GetTopWindow(), nullptr);
    EXPECT_EQ(FrontWindow(), nullptr);
    // Here the test deletes the dumper itself, while the application is still alive.
    delete dumper;
}

} // namespace
