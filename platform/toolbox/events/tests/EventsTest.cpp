/*
 * Posts input through the driver's Post calls, reads it back with the Toolbox's own event calls,
 * and compares what comes out with what went in. The fixture gives each test an empty queue and a
 * virtual clock, so waits measured in ticks are exact. The two tests that need a second thread go
 * back to the real clock themselves. The mouse button, the modifiers and the key map change as
 * events are taken from the queue, not as they are posted, so many tests take the press first and
 * only then run a tracking loop.
 */
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Signals.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Takes the horizontal coordinate first, while Point stores the vertical one first: At(10, 40) is
// h 10, v 40.
Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        // The windows go before the events are reset, so nothing that disposing them may queue is
        // left for the test to read.
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }
    void TearDown() override
    {
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Removes the matching events until GetNextEvent answers false. The null event of that last
    // call is not listed, and events outside the mask stay queued in their order.
    static std::vector<EventKind> TakeAll(EventMask mask)
    {
        std::vector<EventKind> kinds;
        EventRecord event;
        while (GetNextEvent(mask, &event))
            kinds.push_back(event.what);
        return kinds;
    }
};

TEST_F(EventsTest, QueueKeepsOrderAndHonoursMasks)
{
    toolbox::PostClick(At(300, 300));
    toolbox::PostKey(0);
    EventRecord event;
    // EventAvail only looks: the same key-down must still be there for the GetNextEvent that
    // follows.
    ASSERT_TRUE(EventAvail(keyDownMask, &event));
    EXPECT_EQ(event.what, keyDown);
    EXPECT_EQ(event.message & charCodeMask, UInt32('a'));
    ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
    EXPECT_EQ(event.what, keyDown);
    // The click and the key queued four events. The key-down was taken from the middle, and the
    // other three keep their posted order.
    EXPECT_EQ(TakeAll(everyEvent), (std::vector<EventKind> { mouseDown, mouseUp, keyUp }));
    EXPECT_FALSE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, nullEvent);
}

TEST_F(EventsTest, FlushEventsStopsAtTheStopMask)
{
    toolbox::PostClick(At(300, 300));
    toolbox::PostKey(1);
    toolbox::PostClick(At(310, 300));
    // Flushing runs from the front and ends at the first key-down, so the click at 300 goes while
    // the one at 310, behind the key, survives although its kinds match the first mask.
    FlushEvents(mDownMask | mUpMask, keyDownMask);
    EXPECT_EQ(TakeAll(everyEvent), (std::vector<EventKind> { keyDown, keyUp, mouseDown, mouseUp }));
}

TEST_F(EventsTest, PostEventRefusesKindsTheSystemMakes)
{
    // Each refused kind must answer evtNotEnb and leave nothing queued: the mouse-up posted
    // afterwards is the first event found.
    for (EventKind kind : std::initializer_list<EventKind> { nullEvent, updateEvt, activateEvt, 9 })
        EXPECT_EQ(PostEvent(kind, 0), evtNotEnb) << kind;
    EXPECT_EQ(PostEvent(mouseUp, 0), noErr);
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, mouseUp);
}

TEST_F(EventsTest, WaitNextEventSleepsOnTheVirtualClock)
{
    UInt32 before = TickCount();
    EventRecord event;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 30, nullptr));
    EXPECT_EQ(event.what, nullEvent);
    EXPECT_EQ(TickCount() - before, 30u);
    // The clock must stop exactly where tick before + 30 begins. A sleep that overshot within that
    // tick would pass the TickCount check above but fail here.
    EXPECT_EQ(toolbox::UpTimeMicroseconds(), toolbox::StartOfTick(before + 30)) << "no further than the tick";
}

TEST_F(EventsTest, MouseMovedWhenTheMouseLeavesTheRegion)
{
    RgnHandle region = NewRgn();
    // The region covers 0 to 200 both ways, so (50, 50) lies inside and gives no event, while
    // (250, 50) lies outside and gives a mouse-moved event. The zero sleep means neither call
    // waits.
    SetRectRgn(region, 0, 0, 200, 200);
    toolbox::PostMouseMove(At(50, 50));
    EventRecord event;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 0, region));
    toolbox::PostMouseMove(At(250, 50));
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, region));
    EXPECT_EQ(event.what, osEvt);
    // An osEvt carries its subtype in the top byte of the message.
    EXPECT_EQ((event.message >> 24) & 0xFF, mouseMovedMessage);
    EXPECT_EQ(event.where.h, 250);
    DisposeRgn(region);
}

TEST_F(EventsTest, TrackingLoopSeesThePostedDragUnfold)
{
    std::vector<Point> path = { At(10, 40), At(20, 45), At(30, 50), At(40, 60) };
    // The first point becomes the press, which WaitNextEvent takes below. The other three are
    // movements that StillDown hands out one per pass, giving h 20, 30 and 40, and the release
    // then ends the loop.
    toolbox::PostDrag(path);
    toolbox::PostKey(0);
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    ASSERT_EQ(event.what, mouseDown);
    std::vector<SInt16> seen;
    while (StillDown()) {
        Point mouse;
        GetGlobalMouse(&mouse);
        seen.push_back(mouse.h);
    }
    EXPECT_EQ(seen, (std::vector<SInt16> { 20, 30, 40 }));
    EXPECT_FALSE(WaitMouseUp());
    EXPECT_FALSE(Button());
    // The btnState bit is set while the button is up, the reverse of the other modifier bits.
    EXPECT_TRUE(GetCurrentKeyModifiers() & btnState);
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, keyDown) << "WaitMouseUp takes the mouse-up";
}

TEST_F(EventsTest, TrackingEndsWhenNothingMoreIsPostedUnderTheVirtualClock)
{
    toolbox::PostMouseDown(At(10, 40));
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    int rounds = 0;
    // No release is ever posted, so the loop ends only because StillDown gives up by itself. It
    // must still answer true at least once first.
    while (StillDown())
        ++rounds;
    EXPECT_GT(rounds, 0);
    EXPECT_FALSE(Button());
}

// A live source (the X window) delivers its release only when it is pumped: a loop that asks Button() alone, as
// a refused click's wait did, must pump it, or it holds the program for ever.
TEST_F(EventsTest, AButtonLoopHearsAReleaseThatOnlyTheSourceDelivers)
{
    // Static because the pump below captures nothing, and set to zero again so that a repeated run
    // in the same process starts afresh.
    static int pumped = 0;
    pumped = 0;
    auto before = toolbox::SetEventSourcePump([] {
        // The release appears on the third pump only, so the loop below can end early only if
        // Button() itself runs the pump.
        if (++pumped == 3)
            toolbox::PostMouseUp(At(12, 40));
        return -1;
    });
    toolbox::PostMouseDown(At(10, 40));
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    int rounds = 0;
    // The limit turns a loop that would never end into a failed expectation.
    while (Button() && rounds < 1000)
        ++rounds;
    toolbox::SetEventSourcePump(before);
    EXPECT_LT(rounds, 1000) << "the release never reached the loop";
    EXPECT_FALSE(Button());
}

// A tracking loop sees the press end as soon as the hand let go, whatever else is queued: keys pressed during
// the drag stay for whoever reads them, a release flushed by another loop still counts, and so does a new press
// (the release before it was lost). None of them waits for the long silence.
TEST_F(EventsTest, APressEndsWithTheHandsReleaseWhateverElseIsQueued)
{
    struct Case {
        const char* what;
        std::function<void()> post;
        // The h of the mouse at each pass of the tracking loop. Empty means StillDown must answer
        // false on its very first call.
        std::vector<SInt16> seen;
        EventKind left; // the first event left queued after WaitMouseUp (nullEvent: none)
    };
    const Case cases[] = {
        { "a key before the movements and the release",
            [] {
                toolbox::PostKey(kVKEscape);
                toolbox::PostMouseMove(At(20, 40));
                toolbox::PostKey(0);
                toolbox::PostMouseMove(At(30, 40));
                toolbox::PostMouseUp(At(30, 40));
            },
            { 20, 30 }, keyDown },
        { "a release already queued behind a key",
            [] {
                toolbox::PostKey(0);
                toolbox::PostMouseUp(At(10, 40));
            },
            {}, keyDown },
        { "a release flushed by another loop",
            [] {
                toolbox::PostMouseUp(At(10, 40));
                FlushEvents(mUpMask, 0);
            },
            {}, nullEvent },
        { "a new press after a lost release",
            [] { toolbox::PostMouseDown(At(50, 60)); },
            {}, mouseDown },
    };
    for (const Case& c : cases) {
        toolbox::ResetEvents();
        toolbox::PostMouseDown(At(10, 40));
        EventRecord event;
        ASSERT_TRUE(GetNextEvent(everyEvent, &event));
        // Posted only after the press was taken, so the button already counts as held when these
        // events join the queue.
        c.post();
        UInt32 start = TickCount();
        std::vector<SInt16> seen;
        while (StillDown()) {
            Point mouse;
            GetGlobalMouse(&mouse);
            seen.push_back(mouse.h);
        }
        EXPECT_EQ(seen, c.seen) << c.what;
        EXPECT_LT(TickCount() - start, 10u) << c.what << ": no wait for the silence";
        EXPECT_FALSE(WaitMouseUp()) << c.what;
        // In the last case the new press is still queued here, yet Button() answers false: a press
        // counts once it is taken.
        EXPECT_FALSE(Button()) << c.what;
        // Key-ups are masked out, so what is found is a key-down, a mouse event or nothing. A
        // mouse-up left behind by WaitMouseUp would show in the flush case, where nothing may
        // remain.
        bool left = GetNextEvent(everyEvent & ~keyUpMask, &event);
        EXPECT_EQ(left ? event.what : EventKind(nullEvent), c.left) << c.what;
    }
}

TEST_F(EventsTest, KeysAndModifiersFollowTheTakenEvents)
{
    toolbox::PostKey(0, cmdKey | shiftKey);
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, keyDown);
    EXPECT_EQ(event.message & charCodeMask, UInt32('A'));
    EXPECT_EQ((event.message & keyCodeMask) >> 8, 0u);
    // btnState belongs to the expected value because the mouse button is up.
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(cmdKey | shiftKey | btnState));
    KeyMap keys;
    GetKeys(keys);
    auto bytes = reinterpret_cast<const UInt8*>(keys);
    // The key map is read as bytes, lowest bit first: key code 56 (Shift) is byte 7, bit 0.
    auto held = [&](int code) { return (bytes[code / 8] >> (code % 8)) & 1; };
    EXPECT_TRUE(held(0));
    EXPECT_TRUE(held(kVKCommand));
    EXPECT_TRUE(held(kVKShift));
    EXPECT_FALSE(held(kVKOption));
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, keyUp);
    GetKeys(keys);
    EXPECT_FALSE(held(0));
}

TEST_F(EventsTest, KeyTranslateUsesTheUSLayout)
{
    struct Case {
        UInt16 keyCode;
        UInt16 modifiers;
        UInt8 expected;
    };
    // Caps Lock raises letters but leaves digits alone, so key 18 stays '1' with it and becomes
    // '!' only with Shift. The last two rows give no character: 0x80 sets the bit above the
    // seven-bit key code, and 127 has no character in the layout.
    const Case cases[] = {
        { 0, 0, 'a' },
        { 0, shiftKey, 'A' },
        { 0, alphaLock, 'A' },
        { 18, alphaLock, '1' },
        { 18, shiftKey, '!' },
        { 44, shiftKey, '?' },
        { 0, optionKey, 0x8C },
        { 35, optionKey, 0xB9 },
        { 0, controlKey, 0x01 },
        { 36, 0, 0x0D },
        { 53, 0, 0x1B },
        { 123, 0, 0x1C },
        { 0x80, 0, 0 },
        { 127, 0, 0 },
    };
    for (const Case& c : cases) {
        // Starts nonzero so that the check below proves the call cleared it.
        UInt32 state = 7;
        // The key code fills the low seven bits and the modifiers the high byte, so key 18 with
        // Shift goes in as 0x0212.
        EXPECT_EQ(KeyTranslate(nullptr, UInt16(c.keyCode | c.modifiers), &state) & 0xFF, c.expected)
            << "key " << c.keyCode << " modifiers " << c.modifiers;
        EXPECT_EQ(state, 0u);
    }
}

TEST_F(EventsTest, TypedTextComesBackCharacterByCharacter)
{
    // Mixes plain and shifted keys, Return and a character above ASCII that needs Option, so
    // PostText has to find modifiers as well as key codes.
    const std::string text = "Hi, 5 > 4!\r\x8C";
    ASSERT_TRUE(toolbox::PostText(text));
    std::string typed;
    EventRecord event;
    while (GetNextEvent(keyDownMask, &event))
        typed.push_back(char(event.message & charCodeMask));
    EXPECT_EQ(typed, text);
    // The loop took key-downs only. The key-ups must go too, or the EventAvail below would find
    // them.
    FlushEvents(everyEvent, 0);
    // The first two characters could be typed, so the text has to be checked whole before anything
    // is posted.
    EXPECT_FALSE(toolbox::PostText("ok\x02"));
    EXPECT_FALSE(EventAvail(everyEvent, &event)) << "nothing posted for untypeable text";
}

TEST_F(EventsTest, UserCancelIsFoundAndRemoved)
{
    toolbox::PostKey(7);
    toolbox::PostKey(kVKPeriod);
    EXPECT_FALSE(CheckEventQueueForUserCancel()) << "a period without command is no cancel";
    toolbox::PostKey(kVKPeriod, cmdKey);
    EXPECT_TRUE(CheckEventQueueForUserCancel());
    // The second call finds nothing because the first removed the Command-period. The plain period
    // is still queued and does not count.
    EXPECT_FALSE(CheckEventQueueForUserCancel());
    toolbox::PostKey(kVKEscape);
    EXPECT_TRUE(CheckEventQueueForUserCancel());
    EventRecord event;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
    EXPECT_EQ(event.message & charCodeMask, UInt32('x')) << "other events stay";
}

TEST_F(EventsTest, HighLevelAndOSEventsFromTheDriver)
{
    toolbox::PostHighLevelEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("odoc"));
    toolbox::PostSuspendResume(true);
    EventRecord event;
    EXPECT_FALSE(GetNextEvent(everyEvent & ~highLevelEventMask & ~osMask, &event));
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &event));
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_EQ(event.message, FOUR_CHAR_CODE("aevt"));
    // A high-level event carries its class in the message and its ID in the point, high half in v
    // and low half in h: 'odoc' is v 0x6F64, h 0x6F63. The UInt16 casts keep a negative half from
    // spreading its sign into the other.
    EXPECT_EQ((UInt32(UInt16(event.where.v)) << 16) | UInt16(event.where.h), FOUR_CHAR_CODE("odoc"));
    ASSERT_TRUE(GetNextEvent(osMask, &event));
    EXPECT_EQ(event.message >> 24, suspendResumeMessage);
    EXPECT_EQ(event.message & resumeFlag, UInt32(resumeFlag));
}

TEST_F(EventsTest, AnAppleEventSentToOurselvesArrivesAsAHighLevelEvent)
{
    toolbox::ResetAppleEventManager();
    toolbox::ResetEvents();
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("oapp"), nullptr, kAutoGenerateReturnID,
                  kAnyTransactionID, &event),
        noErr);
    ASSERT_EQ(toolbox::PostAppleEventToSelf(&event), noErr);
    // Disposed before the queue is read, so the arrival of the posted event may not depend on this
    // descriptor.
    AEDisposeDesc(&event);
    EventRecord record;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &record, 0, nullptr));
    EXPECT_EQ(record.what, kHighLevelEvent);
    EXPECT_EQ(record.message, FOUR_CHAR_CODE("aevt"));
    EXPECT_EQ((UInt32(UInt16(record.where.v)) << 16) | UInt16(record.where.h), FOUR_CHAR_CODE("oapp"));
    toolbox::ResetAppleEventManager();
}

TEST_F(EventsTest, APostFromAnotherThreadWakesTheWaitingLoop)
{
    // The poster sleeps in real time, so the wait must run on the real clock as well.
    toolbox::UseVirtualClock(false);
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        toolbox::PostKey(0);
    });
    auto start = std::chrono::steady_clock::now();
    EventRecord event;
    // 3600 ticks at about 60 a second are roughly a minute, so returning in under 30 seconds shows
    // that the post ended the wait.
    bool got = WaitNextEvent(everyEvent, &event, 60 * 60, nullptr);
    auto waited = std::chrono::steady_clock::now() - start;
    // Joined before any ASSERT: one that failed would leave the function, and destroying a
    // joinable thread ends the process.
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(event.what, keyDown);
    EXPECT_LT(waited, std::chrono::seconds(30)) << "woken by the post, not by the hour's sleep running out";
}

TEST_F(EventsTest, AWatchedSignalWakesTheWaitingLoopAndItsHandlerRunsOnTheMainThread)
{
    toolbox::UseVirtualClock(false);
    static std::thread::id handledOn;
    static int handled = 0;
    handled = 0;
    toolbox::WatchSignals({ SIGUSR1 }, [](int signalNumber) {
        handledOn = std::this_thread::get_id();
        handled = signalNumber;
        // The event gives WaitNextEvent something to return; its message, 7, is checked below to
        // tell it from any other key-down.
        PostEvent(keyDown, 7);
    });
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), SIGUSR1);
    });
    EventRecord event;
    bool got = WaitNextEvent(everyEvent, &event, 60 * 60, nullptr);
    signaller.join();
    // Gives the signal its default action back, so this test's handler does not outlive it.
    signal(SIGUSR1, SIG_DFL);
    ASSERT_TRUE(got) << "woken by the signal, not by the hour's sleep running out";
    EXPECT_EQ(event.what, keyDown);
    EXPECT_EQ(event.message, 7u);
    EXPECT_EQ(handled, SIGUSR1);
    // The signal comes from the other thread, but the handler must have run on the one that called
    // WaitNextEvent.
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(EventsTest, TimersFireWhileTheLoopSleepsAndWhileTheMouseIsTracked)
{
    static std::vector<UInt32> fired;
    fired.clear();
    auto record = [](EventLoopTimerRef, void*) { fired.push_back(TickCount()); };
    EventLoopTimerRef timer = nullptr;
    // First fires after 0.5 seconds and then every 0.5 seconds, which is every 30 ticks: at 30 and
    // 60 within the sleep of 80, with the next due at 90.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0.5, record, nullptr, &timer), noErr);
    UInt32 start = TickCount();
    EventRecord event;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 80, nullptr));
    ASSERT_EQ(fired.size(), 2u) << "at 30 and 60 ticks, inside one sleep of 80";
    EXPECT_EQ(fired[0] - start, 30u);
    toolbox::PostMouseDown(At(10, 40));
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    // With no release posted, this runs until StillDown gives up, and virtual time must pass tick
    // 90 meanwhile for a third firing.
    while (StillDown()) { }
    EXPECT_GT(fired.size(), 2u) << "tracking the mouse keeps timers running";
    // The timer repeats, so left installed it could go on firing in later tests.
    RemoveEventLoopTimer(timer);
}

TEST_F(EventsTest, BeepsAndCursorsAreRemembered)
{
    SysBeep(3);
    SysBeep(1);
    // Counts calls, not lengths: beeps of 3 and 1 make 2.
    EXPECT_EQ(toolbox::BeepCount(), 2u);
    EXPECT_EQ(SetAnimatedThemeCursor(kThemeWatchCursor, 3), noErr);
    EXPECT_EQ(toolbox::CurrentCursor().kind, toolbox::CursorState::Theme);
    EXPECT_EQ(toolbox::CurrentCursor().animationStep, 3u);
    EXPECT_EQ(SetThemeCursor(999), paramErr);
    CursHandle watch = GetCursor(watchCursor);
    ASSERT_NE(watch, nullptr);
    SetCursor(*watch);
    EXPECT_EQ(toolbox::CurrentCursor().kind, toolbox::CursorState::Custom);
    // An ID with no cursor answers null, so callers must check before they dereference the handle
    // for SetCursor.
    EXPECT_EQ(GetCursor(31000), nullptr);
    InitCursor();
    EXPECT_EQ(toolbox::CurrentCursor().kind, toolbox::CursorState::Arrow);
}

} // namespace
