// Panes as drop targets and drags started by the framework, on the headless desktop with posted drags.

#include "foundation/Failure.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CDragMgrReceiver.h"
#include "views/CDragMgrSender.h"
#include "views/CPane.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the horizontal coordinate first, although Point stores the vertical one first: At(230,
// 150) gives v 150 and h 230.
Point At(short h, short v)
{
    return Point { v, h };
}

// Every pane keeps the drags it was given.
class DropPane : public CPane {
public:
    DropPane(CView* window, short h, short v)
        : CPane(window, window, 100, 80, h, v)
    {
    }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        if (reason != kDragReceived)
            return CPane::ProviderChanged(provider, reason, info);
        // Failure leaves the method here, so a drop made to fail is not added to drops.
        if (failWith)
            Failure(failWith, 0);
        // The broadcast passes the drag itself as info. The reference is kept without ownership
        // and is of use only until the test disposes of the drag.
        drops.push_back(static_cast<DragRef>(info));
    }
    std::vector<DragRef> drops;
    long failWith = 0;
};

// Logs its hilites and what the screen shows of the band at every movement over the pane.
class ProbeReceiver : public CDragMgrReceiver {
public:
    ProbeReceiver(CView* view, std::vector<std::string>* log, std::string name)
        : CDragMgrReceiver(view)
        , log(log)
        , name(std::move(name))
    {
    }
    void DoHilite() override
    {
        // The base class draws first, so the entry is logged once the hilite has been carried out;
        // RemoveHilite keeps the same order.
        CDragMgrReceiver::DoHilite();
        log->push_back(name + " hilite");
    }
    void RemoveHilite() override
    {
        CDragMgrReceiver::RemoveHilite();
        log->push_back(name + " unhilite");
    }
    OSErr InView() override
    {
        Rect frame;
        LongRect aperture;
        // The aperture is in long frame coordinates and has to become a global rectangle before
        // the screen can be read. For pane A that gives left 110, top 110 and bottom 190, so the
        // sampled pixel is (110, 150), on the left edge halfway down.
        static_cast<CPane*>(itsView)->GetAperture(&aperture);
        itsView->FrameToGlobalR(&aperture, &frame);
        bandWhileInside = toolbox::ScreenPixel(frame.left, short((frame.top + frame.bottom) / 2));
        return noErr;
    }
    std::vector<std::string>* log;
    std::string name;
    UInt32 bandWhileInside = 0;
};

class DragDirector : public CDirector {
public:
    explicit DragDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
        // Top, left, bottom, right: the content starts at global (100, 100) and is 300 wide and
        // 200 high. The global points in the tests all build on this.
        Rect content { 100, 100, 300, 400 };
        // The title is a Pascal string whose first byte is its length, 5. The literal is split
        // because D is a hex digit and would otherwise be read as part of the \x escape.
        itsWindow = new CWindow(kDocumentWindowClass, content,
            reinterpret_cast<ConstStr255Param>("\x05"
                                               "Drops"),
            this);
        itsWindow->Show();
        itsWindow->Select();
    }
};

class DragAndDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        director = new DragDirector(application.get());
        window = director->GetWindow();
        // With the content at (100, 100), pane A covers 110 to 210 across and pane B 250 to 350,
        // both 110 to 190 down. The gap from 210 to 250 lets a path leave A without entering B.
        paneA = new DropPane(window, 10, 10);
        paneB = new DropPane(window, 150, 10);
    }
    void TearDown() override
    {
        // Receivers are locals of the tests, so they are gone before the application and its
        // window are taken down here.
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    // A drag with one item holding the given flavours (no item at all without flavours).
    static DragRef MakeDrag(const std::vector<FlavorType>& flavours)
    {
        DragRef drag = nullptr;
        NewDrag(&drag);
        // All flavours go onto item 1, each with the same four bytes. An empty list skips the
        // loop, which is what leaves the drag without items.
        for (FlavorType type : flavours)
            AddDragItemFlavor(drag, 1, type, "data", 4, 0);
        return drag;
    }

    // Posts the path (global points), takes its press and tracks drag from it.
    static OSErr Drag(DragRef drag, const std::vector<Point>& path)
    {
        toolbox::PostDrag(path);
        EventRecord press {};
        // Discards events queued ahead of the press, because TrackDrag wants the mouse-down that
        // begins the drag. The loop also ends when no event is left, so a missing press cannot
        // hang the test.
        while (WaitNextEvent(everyEvent, &press, 0, nullptr) && press.what != mouseDown) { }
        return TrackDrag(drag, &press, nullptr);
    }

    std::unique_ptr<CApplication> application;
    DragDirector* director = nullptr;
    CWindow* window = nullptr;
    DropPane* paneA = nullptr;
    DropPane* paneB = nullptr;
    std::vector<std::string> log;
};

// The path starts outside the window, enters A, rests in the gap at 230, crosses B, which takes
// only PICT and so logs nothing, and ends in A. The second hilite is followed by two unhilites, so
// RemoveHilite has to tolerate being called again after the band is gone.
TEST_F(DragAndDropTest, OnlyTheReceiverThatAcceptsHilitesAndTakesTheDrop)
{
    ProbeReceiver receiverA(paneA, &log, "A");
    ProbeReceiver receiverB(paneB, &log, "B");
    receiverA.AddType('TEXT');
    receiverB.AddType('PICT');
    DragRef drag = MakeDrag({ 'TEXT' });
    // This is the pixel that ProbeReceiver samples in A, read before the drag so the end of the
    // test can show that the band was erased.
    UInt32 bandBefore = toolbox::ScreenPixel(110, 150);
    // Into A, out of it within the window, into B, back into A and dropped there.
    OSErr result = Drag(drag, { At(50, 50), At(150, 150), At(230, 150), At(300, 150), At(160, 140) });
    EXPECT_EQ(result, noErr);
    std::vector<std::string> expected { "A hilite", "A unhilite", "A hilite", "A unhilite", "A unhilite" };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(receiverA.bandWhileInside, 0xFF0000u);
    EXPECT_EQ(toolbox::ScreenPixel(110, 150), bandBefore);
    ASSERT_EQ(paneA->drops.size(), 1u);
    EXPECT_EQ(paneA->drops[0], drag);
    EXPECT_TRUE(paneB->drops.empty());
    DisposeDrag(drag);
}

TEST_F(DragAndDropTest, ADropBesideThePaneBroadcastsNothing)
{
    CDragMgrReceiver receiver(paneA);
    DragRef drag = MakeDrag({ 'TEXT' });
    // The last point is inside the window, whose bottom is 300, but below the pane, whose bottom
    // is 190. The drag was over the pane earlier, so the drop is judged by where it ends, and
    // missing the pane still counts as noErr.
    EXPECT_EQ(Drag(drag, { At(50, 50), At(150, 150), At(230, 250) }), noErr);
    EXPECT_TRUE(paneA->drops.empty());
    DisposeDrag(drag);
}

TEST_F(DragAndDropTest, AFailedDropBeepsAndAnswersTheFailure)
{
    CDragMgrReceiver receiver(paneA);
    paneA->failWith = -50;
    DragRef drag = MakeDrag({ 'TEXT' });
    // The beep count runs on across tests, so it is compared with its value before the drag. The
    // pane's own -50 does not reach the caller of TrackDrag, which gets userCanceledErr.
    UInt32 beeps = toolbox::BeepCount();
    // The Drag Manager sees the drop refused.
    EXPECT_EQ(Drag(drag, { At(50, 50), At(150, 150) }), userCanceledErr);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    DisposeDrag(drag);
}

// A receiver with no types takes any drag, even one without items; once it has types, at least one
// flavour must match. Removing TEXT from TEXT and PICT leaves PICT, so a TEXT drag is refused,
// whereas removing the sole type empties the list and 'abcd' is accepted again.
TEST_F(DragAndDropTest, TypesDecideWhichDragsAreAccepted)
{
    struct Case {
        const char* what;
        std::vector<unsigned long> added;
        std::vector<unsigned long> removed;
        std::vector<FlavorType> flavours;
        bool accepted;
    };
    const Case cases[] = {
        { "no types, no items", {}, {}, {}, true },
        { "no types, any flavour", {}, {}, { 'abcd' }, true },
        { "types, no items", { 'TEXT' }, {}, {}, false },
        { "types, another flavour", { 'TEXT', 'PICT' }, {}, { 'abcd', 'hfs ' }, false },
        { "types, a later flavour matches", { 'TEXT', 'PICT' }, {}, { 'abcd', 'PICT' }, true },
        { "the type removed", { 'TEXT', 'PICT' }, { 'TEXT' }, { 'TEXT' }, false },
        { "the last type removed accepts all", { 'TEXT' }, { 'TEXT' }, { 'abcd' }, true },
        { "an unknown type removed", { 'TEXT' }, { 'PICT' }, { 'abcd' }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new receiver for each case keeps its type list, and its registration with the window,
        // from reaching the next one.
        CDragMgrReceiver receiver(paneA);
        for (unsigned long type : c.added)
            receiver.AddType(type);
        for (unsigned long type : c.removed)
            receiver.RemoveType(type);
        DragRef drag = MakeDrag(c.flavours);
        // Entering the window is the point at which acceptance is worked out, so calling the
        // handler directly is enough and no mouse events need posting.
        receiver.TrackingHandler(kDragTrackingEnterWindow, window->GetMacWindow(), drag);
        EXPECT_EQ(bool(receiver.GetCanAccept()), c.accepted);
        DisposeDrag(drag);
    }
}

// Both receivers share one pair of handlers on the window. Trying to install the same handler
// again shows whether it is still there: duplicateHandlerErr means it is, and handlerNotFoundErr
// on removal means it has gone.
TEST_F(DragAndDropTest, TheWindowsHandlersLiveAsLongAsItsLastReceiver)
{
    WindowRef macWindow = window->GetMacWindow();
    auto first = std::make_unique<CDragMgrReceiver>(paneA);
    auto second = std::make_unique<CDragMgrReceiver>(paneB);
    EXPECT_EQ(CDragMgrReceiver::sTrackingHandlerMap[macWindow].size(), 2u);
    EXPECT_EQ(InstallTrackingHandler(CDragMgrReceiver::sTrackUPP, macWindow, nullptr), duplicateHandlerErr);
    first.reset();
    EXPECT_EQ(InstallTrackingHandler(CDragMgrReceiver::sTrackUPP, macWindow, nullptr), duplicateHandlerErr);
    EXPECT_EQ(InstallReceiveHandler(CDragMgrReceiver::sReceiveUPP, macWindow, nullptr), duplicateHandlerErr);
    second.reset();
    // Uses count because indexing the map would create the very entry whose absence is being
    // checked.
    EXPECT_EQ(CDragMgrReceiver::sTrackingHandlerMap.count(macWindow), 0u);
    EXPECT_EQ(CDragMgrReceiver::sReceiveHandlerMap.count(macWindow), 0u);
    EXPECT_EQ(RemoveTrackingHandler(CDragMgrReceiver::sTrackUPP, macWindow), handlerNotFoundErr);
    EXPECT_EQ(RemoveReceiveHandler(CDragMgrReceiver::sReceiveUPP, macWindow), handlerNotFoundErr);
    // A window nobody registered: the stubs answer 0 instead of failing into the Drag Manager.
    EXPECT_EQ(CDragMgrReceiver::TrackingHandlerStub(kDragTrackingInWindow, macWindow, nullptr, nullptr), noErr);
}

TEST_F(DragAndDropTest, ASenderDragsItsFlavoursFromItsHitPoint)
{
    CDragMgrReceiver receiver(paneA);
    // Makes the window's port current with its origin at the content's corner, so that the
    // sender's conversion from local to global adds 100 in each direction.
    window->Prepare(true);
    SetOrigin(0, 0);
    CDragMgrSender sender;
    Handle data = NewHandle(3);
    std::memcpy(*data, "abc", 3);
    sender.AddFlavour(1, data, 'TEXT', flavorSenderOnly);
    sender.AddFlavourReference(1, 'PICT', 0);
    // Top 10 and left 20 in local coordinates, hence the global top 110 and left 120 expected
    // below.
    Rect bounds { 10, 20, 30, 40 };
    sender.SetItemBounds(1, &bounds);
    RgnHandle outline = NewRgn();
    SetRectRgn(outline, 0, 0, 5, 5);
    sender.AddRegion(outline);
    // Local (200, 50) becomes global (300, 150), the same point at which the posted press lands.
    sender.SetHitPoint(At(200, 50));
    Rect global;
    GetDragItemBounds(sender.GetDrag(), 1, &global);
    EXPECT_EQ(global.left, 120);
    EXPECT_EQ(global.top, 110);
    GetRegionBounds(outline, &global);
    EXPECT_EQ(global.left, 100) << "the caller's region is moved";
    GetRegionBounds(sender.GetDragRegion(), &global);
    EXPECT_EQ(global.top, 100);
    EXPECT_EQ(sender.GetHitPoint().h, 300);

    toolbox::PostDrag({ At(300, 150), At(150, 150) });
    EventRecord press {};
    // Takes the press off the queue and leaves the movement and release for StartDrag to track.
    while (WaitNextEvent(everyEvent, &press, 0, nullptr) && press.what != mouseDown) { }
    EXPECT_TRUE(sender.StartDrag());
    ASSERT_EQ(paneA->drops.size(), 1u);
    // Goes in as the buffer's capacity, 8, and comes back as the number of bytes delivered, 3. The
    // string is built from that length since flavour data carries no terminator.
    Size size = 8;
    char text[8] {};
    EXPECT_EQ(GetFlavorData(paneA->drops[0], 1, 'TEXT', text, &size, 0), noErr);
    EXPECT_EQ(std::string(text, size_t(size)), "abc");
    // The region and the handle stay the caller's after being given to the sender, and are
    // released once the dropped data has been read.
    DisposeRgn(outline);
    DisposeHandle(data);
}

TEST_F(DragAndDropTest, ACancelledDragIsNoFailure)
{
    CDragMgrSender sender;
    sender.AddFlavourReference(1, 'TEXT', 0);
    toolbox::PostMouseDown(At(150, 150));
    // Escape is queued between the press and the release, so it arrives while the drag is being
    // tracked. StartDrag reports the cancellation by returning false and does not throw.
    toolbox::PostKey(kVKEscape);
    toolbox::PostMouseMove(At(160, 150));
    toolbox::PostMouseUp(At(160, 150));
    EventRecord press {};
    while (WaitNextEvent(everyEvent, &press, 0, nullptr) && press.what != mouseDown) { }
    EXPECT_FALSE(sender.StartDrag());
}

TEST_F(DragAndDropTest, NoSenderWithoutTheDragManager)
{
    SInt32 saved = 0;
    // The Gestalt value is shared by the whole process, so it is saved here and put back at the
    // end for later tests. ADD_FAILURE does not leave the test, so the value is restored even if
    // the constructor succeeds.
    Gestalt(gestaltDragMgrAttr, &saved);
    ReplaceGestaltValue(gestaltDragMgrAttr, 1);
    try {
        CDragMgrSender sender;
        ADD_FAILURE() << "made without a Drag Manager";
    } catch (const CException&) {
        EXPECT_EQ(gLastError, 371);
    }
    ReplaceGestaltValue(gestaltDragMgrAttr, saved);
}

} // namespace
