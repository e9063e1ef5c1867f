// The credits' scrolling engine on scripts of its own, driven tick by tick on the virtual clock, and the about box
// on the framework's own resources.

#include "AppTestResources.h"
#include "app/AboutBox.h"
#include "app/UCredits.h"
#include "foundation/CException.h"
#include "support/CoreResources.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Timer.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Runs small credit scripts through UCredits and checks what is queued, drawn and refused, then
// opens the real about box and looks at it from a timer. The numbers here are the IDs of the CRED
// resources compiled from kScripts, except kMissing, which has none, and kOneText, which also
// names the TEXT resource. The fixture switches to the virtual clock before any credits exist, so
// time passes only when Ticks moves it. With one tick per step in each script, tick counts
// translate directly into pixels scrolled. The about box tests do without the fixture and set up
// their own clock and resources.
enum : short {
    kOneText = 501,
    kWait = 502,
    kStop = 503,
    kIgnoredItems = 504,
    kWithoutIgnoredItems = 505,
    kUnknownLater = 506,
    kUnknownAtOnce = 507,
    kCutShort = 508,
    kNothingToShow = 509,
    kMissing = 599
};

// Header: mask picture (none), pause, ticks per step, item count; then the items.
const char* const kScripts = R"(
resource 'TEXT' (501) { string "A line of credits" };
resource 'CRED' (501) { word 0, word 0, word 1, word 1, ostype 'TEXT', word 501, word 0 };
resource 'CRED' (502) { word 0, word 0, word 1, word 3,
    ostype 'BLNK', word 30, word 0, ostype 'WAIT', word 120, word 0, ostype 'BLNK', word 300, word 0 };
resource 'CRED' (503) { word 0, word 0, word 1, word 3,
    ostype 'TEXT', word 501, word 0, ostype 'BLNK', word 150, word 0, ostype 'STOP', word 0, word 0 };
resource 'CRED' (504) { word 0, word 0, word 1, word 5,
    ostype 'FONT', word 4, word 24, ostype 'TEXT', word 501, word 0, ostype 'ALGN', word 2, word 0,
    ostype 'LINE', word 2, word 1, ostype 'DFLT', word 0, word 0 };
resource 'CRED' (505) { word 0, word 0, word 1, word 2,
    ostype 'TEXT', word 501, word 0, ostype 'LINE', word 2, word 1 };
resource 'CRED' (506) { word 0, word 0, word 1, word 4,
    ostype 'BLNK', word 120, word 0, ostype 'XXXX', word 0, word 0, ostype 'TEXT', word 501, word 0,
    ostype 'BLNK', word 50, word 0 };
resource 'CRED' (507) { word 0, word 0, word 1, word 1, ostype 'XXXX', word 0, word 0 };
resource 'CRED' (508) { word 0, word 0, word 1, word 3, ostype 'BLNK', word 10, word 0 };
resource 'CRED' (509) { word 0, word 0, word 1, word 2, ostype 'ALGN', word 0, word 0, ostype 'CLR ', word 0, word 0 };
)";

class CreditsTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("credits", kScripts); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        Rect bounds { 0, 0, 140, 200 };
        ASSERT_EQ(NewGWorld(&port, 32, &bounds, nullptr, nullptr, 0), noErr);
    }
    void TearDown() override
    {
        // The credits were built on this port, so they go before it is disposed of, and while the
        // virtual clock is still on.
        credits.reset();
        DisposeGWorld(port);
        toolbox::UseVirtualClock(false);
    }

    // A view 180 × 100 at (10, 20) of the port.
    UCredits& Make(short id)
    {
        // The new credits are built before the assignment destroys the old ones, so two may exist
        // for a moment. A reference returned by an earlier call is dead afterwards.
        credits = std::make_unique<UCredits>(kView, id, port);
        return *credits;
    }
    // Moves the clock by single ticks and runs the due timers after each, so that no step is
    // merged with the next and eachTick sees every state in between.
    static void Ticks(int ticks, const std::function<void()>& eachTick = {})
    {
        for (int n = 0; n < ticks; ++n) {
            Delay(1, nullptr);
            toolbox::RunDueTimers();
            if (eachTick)
                eachTick();
        }
    }
    // Copies whole rows, padding included, so two results compare equal only if the images agree
    // in row length and height as well as in their pixels.
    std::vector<UInt8> TextPixels() const
    {
        PixMapHandle pixels = GetGWorldPixMap(credits->TextImage());
        Rect bounds = (**pixels).bounds;
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pixels));
        return std::vector<UInt8>(base, base + GetPixRowBytes(pixels) * (bounds.bottom - bounds.top));
    }
    // Gives the error the constructor throws, or noErr if it succeeds. The credits are local to
    // the try block, so a script that is accepted is torn down again before the return.
    static OSErr FailureOf(short id)
    {
        try {
            UCredits made(kView, id, nullptr);
        } catch (const CException& e) {
            return e.error;
        }
        return noErr;
    }

    static constexpr Rect kView { 20, 10, 120, 190 };
    GWorldPtr port = nullptr;
    std::unique_ptr<UCredits> credits;
};

TEST_F(CreditsTest, OneTextRepeatsWithoutEndEachCopyRightBelowTheLast)
{
    UCredits& c = Make(kOneText);
    Ticks(300);
    ASSERT_GE(c.Queue().size(), 2u);
    // The walk starts wherever the front element stands, since it may already be partly scrolled
    // off. From there each top must equal the previous top plus height, which rules out gaps and
    // overlaps.
    short bottom = c.Queue().front().top;
    for (const CredItemQEntry& element : c.Queue()) {
        EXPECT_EQ(element.type, OSType('TEXT'));
        EXPECT_GT(element.height, 0);
        EXPECT_EQ(element.top, bottom);
        bottom = short(element.top + element.height);
    }
    EXPECT_GE(bottom, 101) << "filled to the image's bottom";

    // The view shows the text: dark pixels inside it, none outside.
    PixMapHandle pixels = GetGWorldPixMap(port);
    // Reads one 32-bit pixel at 4 bytes per column and judges it by its low byte alone, which is
    // enough to tell dark text from a light ground.
    auto dark = [&](short h, short v) {
        const UInt8* row = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pixels)) + v * GetPixRowBytes(pixels);
        UInt32 pixel;
        std::memcpy(&pixel, row + 4 * h, sizeof pixel);
        return (pixel & 0xFF) < 0x80;
    };
    int inside = 0, outside = 0;
    for (short v = 0; v < 140; ++v)
        for (short h = 0; h < 200; ++h) {
            bool inView = v >= kView.top && v < kView.bottom && h >= kView.left && h < kView.right;
            (inView ? inside : outside) += dark(h, v);
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(CreditsTest, WaitOf120TicksPausesTwoSecondsOnceTheItemBeforeItHasGone)
{
    UCredits& c = Make(kWait);
    int tick = 0;
    int waitStarted = -1;
    // The pause of 0 ticks ends at the first tick; the wait begins at a later one.
    Ticks(60, [&] {
        ++tick;
        if (waitStarted < 0 && tick > 1 && c.IsWaiting())
            waitStarted = tick;
    });
    ASSERT_GE(waitStarted, 30) << "the 30 pixels of blank space scroll off first";
    ASSERT_LE(waitStarted, 31);
    short top = c.Queue().front().top;
    // Brings the clock to 119 ticks after the start of the wait. If it began at tick 30, 30 ticks
    // of it had passed at tick 60, so 89 more lead to tick 149; the next two make it 121, just
    // past the 120 asked for.
    Ticks(119 - (60 - waitStarted));
    EXPECT_TRUE(c.IsWaiting()) << "still waiting just short of two seconds";
    EXPECT_EQ(c.Queue().front().top, top);
    Ticks(2);
    EXPECT_FALSE(c.IsWaiting()) << "moving again after two seconds";
    Ticks(5);
    EXPECT_LT(c.Queue().front().top, top);
}

TEST_F(CreditsTest, StopLeavesThePageStanding)
{
    UCredits& c = Make(kStop);
    // At a pixel a tick, 400 ticks are ample for the text and the 150 blank pixels to bring the
    // STOP item into play.
    Ticks(400);
    EXPECT_FALSE(c.IsScrolling());
    std::vector<UInt8> standing = TextPixels();
    Ticks(60);
    EXPECT_EQ(TextPixels(), standing);
}

TEST_F(CreditsTest, FontAlignmentAndDefaultItemsChangeNothing)
{
    // Scripts 504 and 505 hold the same TEXT and LINE items, and only 504 has FONT, ALGN and DFLT
    // between them. Both run for 150 ticks from a fresh start, so they stand at the same scroll
    // position and their images can be compared byte for byte.
    Make(kIgnoredItems);
    Ticks(150);
    std::vector<UInt8> with = TextPixels();
    Make(kWithoutIgnoredItems);
    Ticks(150);
    EXPECT_EQ(TextPixels(), with);
}

TEST_F(CreditsTest, UnknownItemAfterTheFirstScreenIsSkipped)
{
    UCredits& c = Make(kUnknownLater);
    // The first blank item is 120 pixels high and covers the 100 pixels of the view, so the
    // unknown item is not needed at the start. After 60 ticks about 60 pixels of the blank are
    // left and the items behind it must have been fetched.
    Ticks(60);
    bool text = false;
    for (const CredItemQEntry& element : c.Queue())
        text = text || element.type == 'TEXT';
    EXPECT_TRUE(text) << "the item after the unknown one came";
    EXPECT_TRUE(c.IsScrolling());
}

TEST_F(CreditsTest, BadScriptsAreRefused)
{
    struct Case {
        short id;
        OSErr error;
    };
    // Script 507 has an unknown item in first place, 508 announces three items but holds one, and
    // 599 does not exist. The first two are script errors, while the last keeps the Resource
    // Manager's own error.
    for (Case c : std::vector<Case> { { kUnknownAtOnce, UCredits::kCreditsScriptError },
             { kCutShort, UCredits::kCreditsScriptError }, { kMissing, resNotFound } })
        EXPECT_EQ(FailureOf(c.id), c.error) << c.id;
    // Nothing of a refused script is left running.
    Ticks(10);
}

TEST_F(CreditsTest, ScriptWithNothingToShowDoesNotHang)
{
    // Neither ALGN nor CLR adds any height, so repeating the script can never fill the view.
    // Coming back from the constructor and from the ticks is as much the test as the check below.
    UCredits& c = Make(kNothingToShow);
    Ticks(10);
    EXPECT_TRUE(c.IsScrolling());
}

// The framework's own about box: its credits scroll under the fading mask and any item closes it.
TEST(AboutBoxTest, ShowsTheVersionAndScrollingCreditsUntilClosed)
{
    CoreResources about("AboutBox");
    CoreResources version("Version");
    ASSERT_TRUE(about.IsOpen() && version.IsOpen());
    toolbox::UseVirtualClock(true);
    toolbox::ResetEvents();
    // Each wait of the modal loop moves the virtual clock on by a tick.
    SInt32 sleep = gSleepTime;
    // The old value is put back at the end, because gSleepTime is a global that outlives the test.
    gSleepTime = 1;

    // The dialog is gone by the time DoQuorvexAboutBox returns, so the callback copies what it
    // sees in here and the checks follow afterwards.
    struct Seen {
        bool credits = false;
        std::string version;
        int darkMiddle = 0;
        int darkTopEdge = 0;
    } seen;
    // Runs inside the modal loop. It captures nothing, as a timer callback must be a plain
    // function, and reaches the results through its data pointer.
    auto look = [](EventLoopTimerRef, void* data) {
        auto* seen = static_cast<Seen*>(data);
        DialogRef dialog = GetDialogFromWindow(FrontWindow());
        if (!dialog)
            return;
        seen->credits = sAboutBoxCredits != nullptr;
        DialogItemType type;
        Handle item;
        Rect box;
        GetDialogItem(dialog, 4, &type, &item, &box);
        Str255 text;
        GetDialogItemText(item, text);
        // A Pascal string has its length in byte 0 and its characters from byte 1.
        seen->version.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        Rect content;
        GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
        GetDialogItem(dialog, 2, &type, &item, &box);
        for (short v = box.top; v < box.bottom; ++v)
            for (short h = box.left; h < box.right; ++h) {
                // Item boxes are relative to the window's content, so the content's origin is
                // added to get screen positions.
                bool dark = (toolbox::ScreenPixel(short(content.left + h), short(content.top + v)) & 0xFF) < 0x60;
                // The top 4 rows must be fully faded, and the middle leaves out 40 rows at either
                // end. Rows in between are partly faded and count for neither.
                if (v < box.top + 4)
                    seen->darkTopEdge += dark;
                else if (v >= box.top + 40 && v < box.bottom - 40)
                    seen->darkMiddle += dark;
            }
        GetDialogItem(dialog, 1, &type, &item, &box);
        // The click on item 1 is what ends the modal loop and lets DoQuorvexAboutBox return.
        toolbox::PostClick(Point { short(content.top + box.top + 5), short(content.left + box.left + 5) });
    };
    EventLoopTimerRef timer = nullptr;
    // An interval of 0 makes the timer fire once, 6 virtual seconds in, when the credits have had
    // time to scroll into the middle.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 6.0, 0, look, &seen, &timer), noErr);
    DoQuorvexAboutBox(256);
    RemoveEventLoopTimer(timer);

    EXPECT_TRUE(seen.credits);
    EXPECT_EQ(seen.version, "1.0.0");
    EXPECT_GT(seen.darkMiddle, 0) << "credits show through the mask's middle";
    EXPECT_EQ(seen.darkTopEdge, 0) << "and fade out at its top";
    EXPECT_EQ(sAboutBoxCredits, nullptr);
    EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr);
    gSleepTime = sleep;
    toolbox::ResetEvents();
    toolbox::UseVirtualClock(false);
}

TEST(AboutBoxTest, MissingDialogShowsNothing)
{
    try {
        DoQuorvexAboutBox(31999);
        ADD_FAILURE() << "shown";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, resNotFound);
    }
    EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr);
}

} // namespace
