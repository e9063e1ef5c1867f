/*
 * Tests how live video frames travel from a grabber through the hub's preview broadcaster to its
 * subscribers, and what the live layer, the preview pane, the test card and the live indicator
 * make of them. A scripted grabber, set as the hub's current one, plays the camera, and most tests
 * run a broadcast pass by hand with Do, so that a frame comes at a known point. Time is the
 * virtual clock, which the tests move on in ticks. Setting up marks the application as started,
 * without which a subscription is ignored; tearing down removes the subscribers before the hub
 * gives up the grabber.
 */
#include "CGrabberPreviewLayer.h"
#include "CGrabberPreviewPane.h"
#include "CPreviewBroadcaster.h"
#include "CTestCard.h"
#include "CVideoPreviewStatsOverlay.h"
#include "HubFixture.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CThread.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <tuple>

namespace {

// The level at which the preferences log a record they could not save.
constexpr short kPreferenceLogLevel = 512;

// A grabber whose preview answers what the test asks: a frame, nothing, or a failure.
class ScriptedGrabber : public CFrameGrabber {
public:
    // The last two both leave CapturePreview by a failure, but the broadcaster treats them
    // differently: kNotReady (10901) is passed over, while kBroken (-50) counts as a missing
    // frame.
    enum Answer { kFrame, kNothing, kNotReady, kBroken };

    // A Rect lists top, left, bottom, right, so the frame is 128 rows by 192 columns.
    ScriptedGrabber() { SetFrame(Rect { 0, 0, 128, 192 }); }
    void SetFrame(Rect frame) { frameRect = maxRect = frame; }
    // Does nothing, so that a recalculation leaves the rectangles as SetFrame put them.
    void CalcRects() override { }
    CGWorld* CapturePreview(Rect* r) override
    {
        // Noted before the answer is chosen, so requests that end in nothing or in a failure are
        // counted too.
        requested.push_back(*r);
        switch (answer) {
        case kNotReady:
            // Failure does not return, so this case does not run on into the next one.
            Failure(10901, 0);
        case kBroken:
            Failure(-50, 0);
        case kNothing:
            return nullptr;
        case kFrame:
            break;
        }
        // The image takes the requested rectangle as its bounds. The member owns it, so the
        // pointer handed out stays valid until the next frame replaces it.
        frame = std::make_unique<CGWorld>(r, 8, nullptr, 0);
        CGWLocker drawing(frame.get(), true);
        // Fills whole rows, padding included. At 8 bits a pixel each byte is one colour index, so
        // every pixel of the frame reads as the scripted value.
        std::memset(frame->GetBaseAddress(), pixel, size_t(frame->GetRowBytes() * (r->bottom - r->top)));
        return frame.get();
    }
    void TearDownPreview() override
    {
        // Only counts the call; the tear-down itself is still left to the base class.
        ++tearDowns;
        CFrameGrabber::TearDownPreview();
    }

    Answer answer = kFrame;
    unsigned char pixel = 7;
    std::vector<Rect> requested;
    std::unique_ptr<CGWorld> frame;
    int tearDowns = 0;
};

// A subscriber that notes the change codes it receives.
class Subscriber : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        codes.push_back(reason);
        // For this code info carries the frame, so a null there is an error even in tests that
        // look only at the counts.
        if (reason == kPreviewFrame && !info)
            ADD_FAILURE() << "a frame broadcast without the frame";
    }
    long Count(long code) const { return long(std::count(codes.begin(), codes.end(), code)); }
    std::vector<long> codes;
};

class PreviewTest : public HubFixture {
protected:
    void SetUp() override
    {
        // Switched on before the fixture and the broadcaster do any work, so that no time read
        // later mixes the real clock with the virtual one.
        toolbox::UseVirtualClock(true);
        CThread::Initialise();
        HubFixture::SetUp();
        app->MarkStartedUp();
        hub->SetVideoOffset({ 0, 0 });
        hub->DependUpon(&grabber);
        hub->SetCurrentGrabber(&grabber);
        // Reading the notes also empties them. This call drops what the set-up left, so a test
        // sees only the notes it caused itself.
        SpyNotes();
    }
    void TearDown() override
    {
        // Runs for both subscribers whatever the test did, so unsubscribing one that never
        // subscribed, or has already left, must do no harm.
        for (Subscriber* s : { &first, &second })
            Broadcaster()->UnsubscribePreview(s);
        // The grabber is a member of this fixture and dies with it, so the hub must let go of it
        // first.
        hub->SetCurrentGrabber(nullptr);
        HubFixture::TearDown();
        toolbox::UseVirtualClock(false);
    }
    CPreviewBroadcaster* Broadcaster() const { return hub->GetPreviewBroadcaster(); }
    // Delay moves the virtual clock on by this many ticks, sixty to the second.
    static void Ticks(UInt32 ticks) { Delay(ticks, nullptr); }

    ScriptedGrabber grabber;
    Subscriber first, second;
};

TEST_F(PreviewTest, TheFirstSubscriberStartsTheBroadcastAndTheLastOneStopsItOnce)
{
    // One subscriber goes through the plug-in message and the other straight to the broadcaster;
    // both ways must lead to the same list. The second one joins a running broadcast, hence a
    // single "start" note.
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgSubscribePreview, &first), noErr);
    EXPECT_TRUE(Broadcaster()->IsRunning());
    EXPECT_TRUE(grabber.IsPreviewRunning());
    Broadcaster()->SubscribePreview(&second);
    EXPECT_EQ(SpyNotes(), Notes { "start" });

    Broadcaster()->Do();
    EXPECT_EQ(first.Count(kPreviewFrame), 1);
    EXPECT_EQ(second.Count(kPreviewFrame), 1);
    // One subscriber is still left, so the broadcast goes on; the tear-down and the "finish" note
    // belong to the last one leaving.
    Broadcaster()->UnsubscribePreview(&second);
    EXPECT_TRUE(Broadcaster()->IsRunning());
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgUnsubscribePreview, &first), noErr);
    EXPECT_FALSE(Broadcaster()->IsRunning());
    EXPECT_EQ(grabber.tearDowns, 1);
    EXPECT_EQ(SpyNotes(), Notes { "finish" });
    Broadcaster()->Do();
    EXPECT_EQ(first.Count(kPreviewFrame), 1) << "no pass after the stop";

    // A null subscriber is refused with memFullErr, which comes back through the message dispatch
    // as a failure.
    EXPECT_EQ(FailureOf([&] { hub->DispatchPlugMessage(kCaptureMsgSubscribePreview, nullptr); }), memFullErr);
}

// On a full disk the settings cannot be saved at quit: live video stops and the grabbers go all the same, and the
// failure still reaches the host.
TEST_F(PreviewTest, QuittingOnAFullDiskStillStopsLiveVideo)
{
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgSubscribePreview, &first), noErr);
    ASSERT_TRUE(Broadcaster()->IsRunning());
    // The answer tells which check failed: 1 for the wrong failure reaching the host, 2 for live
    // video or the grabber outliving the quit, 3 for the missing log line, 0 for success.
    const int answer = quorvex_test::OnFullDisk([&] {
        if (FailureOf([&] { hub->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr); }) != dskFulErr)
            return 1;
        // The failed save must not cut the clean-up short: the broadcast has ended, the preview
        // was torn down exactly once and the hub holds no grabber.
        if (Broadcaster()->IsRunning() || grabber.tearDowns != 1 || hub->GetCurrentGrabber())
            return 2;
        const std::vector<std::string> lines = LogLines(kPreferenceLogLevel);
        // Error -34 is dskFulErr, the same code the host received above.
        const std::string unsaved = "The preference record 'VidS' 10900 could not be saved: the preference file "
                                    "cannot be written (error -34).";
        return std::find(lines.begin(), lines.end(), unsaved) != lines.end() ? 0 : 3;
    });
    EXPECT_EQ(answer, 0);
}

TEST_F(PreviewTest, ASubscriptionBeforeTheApplicationHasStartedIsIgnored)
{
    // Takes back the mark made in SetUp. The subscription must then leave no trace: no broadcast,
    // no link from subscriber to broadcaster and no note.
    app->MarkStartedUp(false);
    Broadcaster()->SubscribePreview(&first);
    EXPECT_FALSE(Broadcaster()->IsRunning());
    EXPECT_EQ(first.CountProviders(), 0);
    EXPECT_EQ(SpyNotes(), Notes {});
}

TEST_F(PreviewTest, OnlyASingleSubscriberGetsThePartItAskedFor)
{
    Broadcaster()->SubscribePreview(&first);
    // 20 rows by 30 columns, well inside the frame of 128 by 192, so it cannot be mistaken for the
    // whole.
    const Rect part = { 10, 20, 30, 50 };
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgSetRequestedRect, const_cast<Rect*>(&part)), noErr);
    Broadcaster()->Do();
    Broadcaster()->SubscribePreview(&second);
    // Set again while two subscribers listen: one frame serves both, so the pass below must still
    // ask for the whole frame.
    Broadcaster()->SetRequestedRect(&part);
    Broadcaster()->Do();
    Broadcaster()->UnsubscribePreview(&second);
    // With one subscriber left the part would count again, so the whole frame in the third request
    // is the work of the reset message.
    Broadcaster()->SetRequestedRect(&part);
    hub->DispatchPlugMessage(kCaptureMsgResetRequestedRect, nullptr);
    Broadcaster()->Do();
    // One request for each of the three passes; the indexes below rely on it.
    ASSERT_EQ(grabber.requested.size(), 3u);
    EXPECT_TRUE(EqualRect(&grabber.requested[0], &part));
    const Rect whole = { 0, 0, 128, 192 };
    EXPECT_TRUE(EqualRect(&grabber.requested[1], &whole)) << "two subscribers: the whole frame";
    EXPECT_TRUE(EqualRect(&grabber.requested[2], &whole)) << "reset: the whole frame";
}

TEST_F(PreviewTest, NoFrameIsAnnouncedAfterThreeHundredTicksAndThenEveryPass)
{
    Broadcaster()->SubscribePreview(&first);
    // Each row waits, sets the grabber's answer, runs one pass and then compares the running
    // totals, so the rows depend on their order. Counted from the first pass, the second comes at
    // tick 299 and the third at 301, the first one past the limit. The frame comes at tick 391,
    // and the last row runs 301 ticks after it, at 692.
    const struct {
        ScriptedGrabber::Answer answer;
        UInt32 ticksBefore;
        long noFrames; // 'VMnp' so far
        long frames; // 'VMdr' so far
    } passes[] = {
        { ScriptedGrabber::kNothing, 0, 0, 0 }, // the timer starts
        { ScriptedGrabber::kNothing, 299, 0, 0 },
        { ScriptedGrabber::kNothing, 2, 1, 0 }, // past 300 ticks
        { ScriptedGrabber::kBroken, 30, 2, 0 }, // and every pass after
        { ScriptedGrabber::kNotReady, 30, 2, 0 }, // transient: no announcement
        { ScriptedGrabber::kFrame, 30, 2, 1 }, // a frame resets the timer
        { ScriptedGrabber::kNothing, 0, 2, 1 },
        { ScriptedGrabber::kNothing, 200, 2, 1 },
        { ScriptedGrabber::kNothing, 101, 3, 1 },
    };
    int n = 0;
    for (const auto& pass : passes) {
        Ticks(pass.ticksBefore);
        grabber.answer = pass.answer;
        Broadcaster()->Do();
        EXPECT_EQ(first.Count(kPreviewNoFrame), pass.noFrames) << "pass " << n;
        EXPECT_EQ(first.Count(kPreviewFrame), pass.frames) << "pass " << n;
        ++n;
    }
}

TEST_F(PreviewTest, AGrabberThatIsNeverReadyNeverCausesNoFrame)
{
    Broadcaster()->SubscribePreview(&first);
    grabber.answer = ScriptedGrabber::kNotReady;
    // The last pass comes 1900 ticks after the first, far beyond the 300 after which a plain
    // missing frame would be announced.
    for (int pass = 0; pass < 20; ++pass) {
        Broadcaster()->Do();
        Ticks(100);
    }
    EXPECT_EQ(first.codes.size(), 0u);
}

TEST_F(PreviewTest, TheThreadDeliversFramesOfTheTestGrabberAsTheMainThreadYields)
{
    // Replaces the scripted grabber with one of the fixture's own. No pass is run by hand here;
    // the broadcaster's thread has to make them.
    hub->SetCurrentGrabber(Grabber(1));
    Broadcaster()->SubscribePreview(&first);
    // Each turn moves the clock by a tick and hands the processor to the other threads. The limit
    // of 200 turns makes a thread that delivers nothing fail the test instead of hanging it.
    for (int turn = 0; turn < 200 && first.Count(kPreviewFrame) < 3; ++turn) {
        Ticks(1);
        CThread::Yield(0);
    }
    EXPECT_GE(first.Count(kPreviewFrame), 3);
    Broadcaster()->UnsubscribePreview(&first);
    // Unsubscribing does not end the thread on the spot: it needs further turns to finish its
    // pass, after which its ID goes back to kNoThreadID.
    for (int turn = 0; turn < 50 && Broadcaster()->GetThreadID() != kNoThreadID; ++turn) {
        Ticks(1);
        CThread::Yield(0);
    }
    EXPECT_EQ(Broadcaster()->GetThreadID(), kNoThreadID) << "the thread ends after its pass";
    const long frames = first.Count(kPreviewFrame);
    EXPECT_FALSE(Grabber(1)->IsPreviewRunning());
    EXPECT_EQ(first.Count(kPreviewFrame), frames);
}

// The live layer of the document, after the module set the document up.
class LiveLayerTest : public PreviewTest {
protected:
    CGrabberPreviewLayer* LiveLayer()
    {
        // The module adds the live layer while it sets the document up, so a test that wants an
        // ordinary layer there beforehand must add it before this call. The cast gives null if the
        // layer found is of another type, which the tests check first.
        hub->SetupImageDoc(document.get());
        return dynamic_cast<CGrabberPreviewLayer*>(Layers()->GetLayerBelow(nullptr, 0x800));
    }
    // Reports an activation or deactivation by the same notice the application sends out, without
    // a real window changing.
    void Activate(long code) { app->InformPalettesOfChanges(document.get(), code, nullptr); }
    // Works for 8-bit images only, one byte to a pixel. Row v starts at v times the row bytes,
    // which may be more than the width, so the width must not be used instead.
    static unsigned char PixelOf(CLayer* layer, int v, int h)
    {
        CGWorld* image = layer->GetImage();
        CGWLocker reading(image, false);
        return reinterpret_cast<unsigned char*>(image->GetBaseAddress())[v * image->GetRowBytes() + h];
    }
};

TEST_F(LiveLayerTest, FramesReachTheLiveLayerOnlyWhileItsDocumentIsActive)
{
    CGrabberPreviewLayer* live = LiveLayer();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->IsLocked());
    EXPECT_EQ(live->GetLayerType(), kVideoLayer);
    CBetterString name;
    live->GetLayerName(name);
    EXPECT_EQ(name, "Live Video");
    EXPECT_FALSE(live->IsSubscribed());

    // Live video needs both the user's switch and an active document. Here the switch comes first
    // and the activation completes it; once the document is active, the switch subscribes at once.
    hub->SwitchLiveVideo(Layers());
    Activate(CBenchMainDocument::kDocumentActivated);
    EXPECT_TRUE(live->IsSubscribed());
    EXPECT_TRUE(Broadcaster()->IsRunning());
    grabber.pixel = 9;
    Broadcaster()->Do();
    EXPECT_EQ(PixelOf(live, 3, 3), 9) << "the frame's values pass unchanged";
    EXPECT_TRUE(live->IsLocked()) << "locked again after the frame";
    EXPECT_EQ(SpyNotes(), Notes { "start" });

    Activate(CBenchMainDocument::kDocumentDeactivated);
    EXPECT_FALSE(live->IsSubscribed());
    EXPECT_FALSE(Broadcaster()->IsRunning()) << "it was the only subscriber";
    EXPECT_EQ(SpyNotes(), Notes { "finish" });
}

// V and the live button switch live video on and off again as directly: off, the camera is no longer read and the
// layer the user was looking at comes back.
TEST_F(LiveLayerTest, TheSwitchStartsLiveVideoAndStopsItOnTheLayerBefore)
{
    // Added before the live layer, so that there is a layer to be current when live starts and to
    // return to when it stops.
    CLayer* before = Layers()->AddNewLayer(kImageLayer, 8, nullptr, true);
    CGrabberPreviewLayer* live = LiveLayer();
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(Layers()->GetTopLayer(), before);
    hub->SwitchLiveVideo(Layers());
    EXPECT_EQ(Layers()->GetTopLayer(), live);
    Activate(CBenchMainDocument::kDocumentActivated);
    ASSERT_TRUE(live->IsSubscribed());
    EXPECT_TRUE(grabber.IsPreviewRunning());
    Broadcaster()->Do();
    // The number of captures so far. The pass run by hand after the switch-off must leave it
    // unchanged.
    const size_t read = grabber.requested.size();
    EXPECT_GT(read, 0u);

    hub->SwitchLiveVideo(Layers());
    EXPECT_FALSE(live->IsSubscribed());
    EXPECT_FALSE(live->IsLiveOn());
    EXPECT_FALSE(Broadcaster()->IsRunning());
    EXPECT_FALSE(grabber.IsPreviewRunning());
    EXPECT_EQ(grabber.tearDowns, 1);
    EXPECT_EQ(Layers()->GetTopLayer(), before);
    Broadcaster()->Do();
    EXPECT_EQ(grabber.requested.size(), read) << "the camera is no longer read";

    // Another layer chosen while live runs switches it off too; coming back to the window does not restart it.
    hub->SwitchLiveVideo(Layers());
    // No new activation is needed, as the document has been active since the first half of the
    // test.
    EXPECT_TRUE(live->IsSubscribed());
    Layers()->SelectLayer(before);
    EXPECT_FALSE(live->IsSubscribed());
    Layers()->SelectLayer(live);
    Activate(CBenchMainDocument::kDocumentActivated);
    EXPECT_FALSE(live->IsSubscribed()) << "only the user's switch starts live video";
}

// A command that leaves the live layer current (a new document whose first layer was removed, as Split Channels
// makes its documents) starts no camera; the user's switch does.
TEST_F(LiveLayerTest, ALiveLayerMadeCurrentByACommandStartsNoCamera)
{
    // Exists only to be deleted: its removal makes the live layer current without the user having
    // switched anything on.
    CLayer* initial = Layers()->AddNewLayer(kImageLayer, 8, nullptr, true);
    CGrabberPreviewLayer* live = LiveLayer();
    ASSERT_NE(live, nullptr);
    Layers()->DeleteLayer(initial);
    ASSERT_EQ(Layers()->GetTopLayer(), live);
    Activate(CBenchMainDocument::kDocumentActivated);
    EXPECT_FALSE(live->IsSubscribed());
    EXPECT_FALSE(Broadcaster()->IsRunning());
    EXPECT_FALSE(grabber.IsPreviewRunning());
    EXPECT_EQ(SpyNotes(), Notes {});

    hub->SwitchLiveVideo(Layers());
    EXPECT_TRUE(live->IsSubscribed());
    // The same call that started live video stops it, although the live layer was already current
    // before and there is no earlier layer to restore.
    hub->SwitchLiveVideo(Layers());
    EXPECT_FALSE(live->IsSubscribed()) << "with no layer to go back to, live stops on the live layer";
    EXPECT_EQ(Layers()->GetTopLayer(), live);
}

TEST_F(LiveLayerTest, AUserColourTableSurvivesFramesWithTheStandardTable)
{
    CGrabberPreviewLayer* live = LiveLayer();
    ASSERT_NE(live, nullptr);
    hub->SwitchLiveVideo(Layers());
    Activate(CBenchMainDocument::kDocumentActivated);
    Broadcaster()->Do();
    // The user's table: a copy of the standard one with a new seed, its first colour red.
    CTabHandle user = live->GetImage()->GetColours();
    ASSERT_NE(user, nullptr);
    // HandToHand puts a new handle with the same contents into user, so the changes below do not
    // touch the table the layer is using. The test owns this copy and disposes of it at the end.
    HandToHand(reinterpret_cast<Handle*>(&user));
    (**user).ctSeed = GetCTSeed();
    (**user).ctTable[1].rgb = RGBColor { 0xFFFF, 0, 0 };
    live->SetLayerDepth(8, user, false, false);
    const long userSeed = live->GetColourInfo();
    for (int frame = 0; frame < 3; ++frame)
        Broadcaster()->Do();
    // A changed seed would mean that a frame had put its own table in place of the user's.
    EXPECT_EQ(live->GetColourInfo(), userSeed);
    const RGBColor kept = (**live->GetImage()->GetColours()).ctTable[1].rgb;
    EXPECT_EQ(kept.red, 0xFFFF);
    EXPECT_EQ(kept.green, 0);
    // Colour index 7 arrives as 7 although the two tables now differ: the values are taken over as
    // they are, not matched by colour.
    EXPECT_EQ(PixelOf(live, 0, 0), 7);
    DisposeHandle(Handle(user));
}

// The document is 96 x 64; a 48 x 32 frame shows pixel for pixel in the layer's centre, the rest stays erased.
TEST_F(LiveLayerTest, AFrameSmallerThanTheLayerShowsAtItsSizeInTheCentre)
{
    grabber.SetFrame(Rect { 0, 0, 32, 48 });
    CGrabberPreviewLayer* live = LiveLayer();
    ASSERT_NE(live, nullptr);
    hub->SwitchLiveVideo(Layers());
    Activate(CBenchMainDocument::kDocumentActivated);
    grabber.pixel = 9;
    Broadcaster()->Do();
    Broadcaster()->Do();
    // The margins are (64 - 32) / 2 = 16 rows and (96 - 48) / 2 = 24 columns, so the frame covers
    // rows 16 to 47 and columns 24 to 71. The first two points are its opposite corners, the next
    // four lie one pixel outside them and the last is the layer's own corner.
    for (const auto& [v, h, inside] : { std::tuple { 16, 24, true }, std::tuple { 47, 71, true },
             std::tuple { 15, 24, false }, std::tuple { 16, 23, false }, std::tuple { 48, 71, false },
             std::tuple { 47, 72, false }, std::tuple { 0, 0, false } })
        EXPECT_EQ(PixelOf(live, v, h) == 9, inside) << v << " " << h;
}

TEST_F(LiveLayerTest, WithoutFramesTheLayerShowsTheBlinkingTestCard)
{
    CGrabberPreviewLayer* live = LiveLayer();
    ASSERT_NE(live, nullptr);
    hub->SwitchLiveVideo(Layers());
    Activate(CBenchMainDocument::kDocumentActivated);
    grabber.answer = ScriptedGrabber::kNothing;
    // This pass only starts the timer; the one 301 ticks later is past the limit and brings the
    // card.
    Broadcaster()->Do();
    Ticks(301);
    Broadcaster()->Do();
    // The card's white-bordered colour bars: the layer is no longer empty.
    EXPECT_NE(PixelOf(live, 20, 5), PixelOf(live, 20, 60));
}

TEST_F(PreviewTest, TheTestCardShowsThePicturesCentreAndTogglesItsIcon)
{
    CTestCard card;
    const Rect small = { 0, 0, 40, 40 };
    CGWorld target(&small, 32, nullptr, 0);
    // Locking with true makes the target the current port, which is where GetCPixel below reads
    // from. Note that it takes the column first, unlike PixelOf.
    CGWLocker drawing(&target, true);
    auto colour = [](short h, short v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return std::vector<int> { c.red, c.green, c.blue };
    };
    // The 40 x 40 target shows columns 140 to 180 and rows 100 to 140 of the card. Point (24, 16)
    // is therefore card column 164, row 116, on the icon, which each drawing turns on or off.
    card.DrawTestCard(const_cast<Rect*>(&small));
    EXPECT_TRUE(card.IconOn());
    const std::vector<int> iconOn = colour(24, 16);
    card.DrawTestCard(const_cast<Rect*>(&small));
    EXPECT_FALSE(card.IconOn());
    EXPECT_NE(colour(24, 16), iconOn) << "the icon in the top-right corner blinks";
    // The centre of the 320 x 240 card: its colour bars around columns 140-180 (green | magenta), the icon above.
    EXPECT_EQ(colour(5, 20), (std::vector<int> { 0, 0xFFFF, 0 }));
    EXPECT_EQ(colour(34, 36), (std::vector<int> { 0xFFFF, 0, 0xFFFF }));
}

} // namespace

namespace {

TEST_F(PreviewTest, TheLiveIndicatorTogglesAtMostOnceInThirtyOneTicks)
{
    CVideoPreviewStatsOverlay indicator(document->GetPanorama());
    std::vector<UInt32> toggles;
    bool on = indicator.IsBlinkOn();
    for (int tick = 0; tick < 130; ++tick) {
        Ticks(1);
        // Several calls within one tick must count as one: the indicator goes by the clock and not
        // by how often it is animated.
        for (int again = 0; again < 3; ++again)
            indicator.Animate();
        if (indicator.IsBlinkOn() != on) {
            on = !on;
            toggles.push_back(TickCount());
        }
    }
    ASSERT_GE(toggles.size(), 3u);
    // Only the gaps are compared, because the moment of the first toggle depends on when the
    // indicator was made.
    for (size_t n = 1; n < toggles.size(); ++n)
        EXPECT_EQ(toggles[n] - toggles[n - 1], 31u);
}

} // namespace

namespace {

TEST_F(PreviewTest, ThePreviewPaneShowsFramesAndOptionClickSwitchesToActualSizeAtThePoint)
{
    // Made 100 wide and 80 high. It is neither of the fixture's two subscribers, so TearDown would
    // not remove it and the test has to delete it itself.
    auto* pane = new CGrabberPreviewPane(
        document->GetPanorama(), document->GetPanorama(), 0, 100, 80, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    EXPECT_TRUE(Broadcaster()->IsRunning()) << "the pane subscribes for its whole life";
    Broadcaster()->Do();
    const Rect frame = pane->GetLastFrameRect();
    EXPECT_EQ((std::vector<short> { frame.top, frame.left, frame.bottom, frame.right }),
        (std::vector<short> { 0, 0, 128, 192 }));
    const Rect centred = pane->GetSourceRect();
    // The pane's size centred in the frame: (128 - 80) / 2 = 24 rows down and (192 - 100) / 2 = 46
    // columns across, ending at 104 and 146.
    EXPECT_EQ((std::vector<short> { centred.top, centred.left, centred.bottom, centred.right }),
        (std::vector<short> { 24, 46, 104, 146 }));

    // An option-click switches between the whole frame (0) and actual size (1), so the rows must
    // run in this order. A click in the pane's centre gives the centred part. Near the bottom
    // right the part would stick out, so it stops at 128 - 80 = 48 and 192 - 100 = 92.
    const struct {
        Point click;
        short mode;
        Rect requested; // empty: the whole frame
    } clicks[] = {
        { { 40, 50 }, 1, { 24, 46, 104, 146 } },
        { { 40, 50 }, 0, {} },
        { { 2, 2 }, 1, { 0, 0, 80, 100 } }, // pushed back inside the frame
        { { 79, 99 }, 0, {} },
        { { 79, 99 }, 1, { 48, 92, 128, 192 } },
    };
    for (const auto& c : clicks) {
        pane->DoClick(c.click, optionKey, 0);
        EXPECT_EQ(pane->GetMode(), c.mode);
        // The pane is the only subscriber, so the part it asks for is the one the broadcaster
        // holds.
        const Rect asked = Broadcaster()->GetRequestedRect();
        EXPECT_EQ((std::vector<short> { asked.top, asked.left, asked.bottom, asked.right }),
            (std::vector<short> { c.requested.top, c.requested.left, c.requested.bottom, c.requested.right }));
    }
    grabber.answer = ScriptedGrabber::kNothing;
    Broadcaster()->Do();
    Ticks(301);
    Broadcaster()->Do();
    EXPECT_TRUE(pane->HasNoFrame());
    delete pane;
    // Deleting the pane ends its subscription, and as it was the last one, the broadcast with it.
    EXPECT_FALSE(Broadcaster()->IsRunning());
}

} // namespace
