/*
 * Drives drags with posted events on a virtual clock and checks which handlers are called, in what
 * order, and what the drag reports. Each test starts with two windows side by side, both with a
 * tracking handler but only B with a receiver. The handlers are plain functions, so they leave
 * what they saw in globals such as gLog, which a test compares with an expected list. Drag posts a
 * whole path before it starts tracking, because TrackDrag does not return until the drag is over.
 * The last tests drop files as another program would, or check argument and item errors directly.
 */
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Drag.h"
#include "toolbox/ui/FileDrops.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes the horizontal part first, the other way round from Point, whose fields run v, h: At(450,
// 200) is v 200, h 450.
Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

// Takes left, top, right, bottom, whereas Rect stores top, left, bottom, right; the order in the
// initializer does the conversion.
Rect Box(int left, int top, int right, int bottom)
{
    return Rect { SInt16(top), SInt16(left), SInt16(bottom), SInt16(right) };
}

// What the handlers saw, in order: "A1" is message 1 to window A's handler, "*2" message 2 to the
// handler of every window, "drop B" a receive in window B.
std::vector<std::string> gLog;
WindowRef gWindowA = nullptr;
WindowRef gWindowB = nullptr;
Point gDropMouse {};
std::string gDropData;
// Receive returns this after it has logged the drop, so a refused drop still leaves its "drop"
// entry. SetUp puts it back to noErr.
OSErr gReceiveAnswer = noErr;

std::string Name(WindowRef window)
{
    return window == gWindowA ? "A" : window == gWindowB ? "B" : "?";
}

// Successive in-window messages are logged once.
void Log(const std::string& entry)
{
    // The fold compares with the last entry alone: "A3", "A3" becomes one, but "A3", "*3", "A3",
    // "*3" stays whole because no two neighbours match. Other messages are kept even when
    // repeated, so a doubled enter or leave would show. The emptiness test must come first, as
    // back() needs an element.
    if (gLog.empty() || gLog.back() != entry || entry.back() != '3')
        gLog.push_back(entry);
}

OSErr TrackA(DragTrackingMessage message, WindowRef window, void*, DragRef)
{
    Log(Name(window) + std::to_string(message));
    return noErr;
}

OSErr TrackB(DragTrackingMessage message, WindowRef window, void*, DragRef)
{
    Log(Name(window) + std::to_string(message));
    return noErr;
}

OSErr TrackEvery(DragTrackingMessage message, WindowRef, void*, DragRef)
{
    Log("*" + std::to_string(message));
    return noErr;
}

// Window A's content is at global (100, 100) and 200 pixels square; the hilite band runs just inside it.
constexpr short kBandH = 101;
// Global h 101 is one pixel inside A's left edge, and v 200 is halfway down that side, well away
// from the corners.
constexpr short kBandV = 200;
// Starts as a value that is not black, so the hilite test fails if no in-window message ever takes
// the reading.
UInt32 gBandWhileInside = 0xFFFFFFFF;

// Shows the hilite on entry and samples the band at the next in-window messages. It does not hide
// the hilite itself, so the erasing that the test looks for has to come from the drag leaving the
// window.
OSErr HiliteOnEnter(DragTrackingMessage message, WindowRef window, void*, DragRef drag)
{
    if (message == kDragTrackingEnterWindow) {
        // The frame is in the window's local coordinates, 0 to 200 each way, so the window's port
        // has to be current first.
        SetPortWindowPort(window);
        RgnHandle frame = NewRgn();
        SetRectRgn(frame, 0, 0, 200, 200);
        ShowDragHilite(drag, frame, true);
        DisposeRgn(frame);
    } else if (message == kDragTrackingInWindow) {
        gBandWhileInside = toolbox::ScreenPixel(kBandH, kBandV);
    }
    return noErr;
}

// Logs the call before reading anything, then keeps the drop point and the 'TEXT' data of the
// first item. A drag without 'TEXT', such as a drop of files, leaves gDropData as it was and still
// gets gReceiveAnswer.
OSErr Receive(WindowRef window, void*, DragRef drag)
{
    gLog.push_back("drop " + Name(window));
    GetDragMouse(drag, &gDropMouse, nullptr);
    DragItemRef item = 0;
    Size size = 0;
    // The size is asked for first so that the string can be made large enough before the data is
    // copied into it.
    if (GetDragItemReferenceNumber(drag, 1, &item) == noErr && GetFlavorDataSize(drag, item, 'TEXT', &size) == noErr) {
        gDropData.resize(size_t(size));
        GetFlavorData(drag, item, 'TEXT', gDropData.data(), &size, 0);
    }
    return gReceiveAnswer;
}

class DragTest : public testing::Test {
protected:
    // Clears what an earlier test may have left before making the windows. A covers h 100 to 300
    // and B h 400 to 600, both v 100 to 300, so the strip between them is desktop. A gets no
    // receiver: a test that wants a drop taken there installs one.
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        gLog.clear();
        gDropData.clear();
        gReceiveAnswer = noErr;
        gWindowA = MakeWindow(Box(100, 100, 300, 300));
        gWindowB = MakeWindow(Box(400, 100, 600, 300));
        ASSERT_EQ(InstallTrackingHandler(TrackA, gWindowA, nullptr), noErr);
        ASSERT_EQ(InstallTrackingHandler(TrackB, gWindowB, nullptr), noErr);
        ASSERT_EQ(InstallReceiveHandler(Receive, gWindowB, nullptr), noErr);
        ASSERT_EQ(NewDrag(&drag), noErr);
        const char text[] = "cells";
        // The length 5 leaves out the terminating zero of the array, so a receiver gets exactly
        // "cells". The item's reference number is 7, which ItemsAndFlavours relies on.
        ASSERT_EQ(AddDragItemFlavor(drag, 7, 'TEXT', text, 5, 0), noErr);
    }

    // Results are ignored because a test may not have installed a handler, or may have removed it
    // already, and then removal answers handlerNotFoundErr. Handlers that are lambdas inside a
    // test are unknown here, so those tests remove them themselves.
    void TearDown() override
    {
        DisposeDrag(drag);
        RemoveTrackingHandler(TrackA, gWindowA);
        RemoveTrackingHandler(TrackB, gWindowB);
        RemoveTrackingHandler(TrackEvery, nullptr);
        RemoveTrackingHandler(HiliteOnEnter, gWindowA);
        RemoveReceiveHandler(Receive, gWindowB);
        RemoveReceiveHandler(Receive, gWindowA);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    static WindowRef MakeWindow(const Rect& content)
    {
        WindowRef window = nullptr;
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window);
        ShowWindow(window);
        return window;
    }

    // Posts the drag along path, takes its press as an event loop would and tracks the drag from it.
    OSErr Drag(const std::vector<Point>& path, UInt16 cancelAfter = 0)
    {
        // cancelAfter is the index of the path point before which Escape is posted; 0 means no
        // Escape. With three points and 1 the queue holds press, Escape, move, move, release.
        if (cancelAfter) {
            toolbox::PostMouseDown(path.front());
            for (size_t i = 1; i < path.size(); ++i) {
                // The loop starts at 1, so a value of path.size() or more would post no Escape at
                // all.
                if (i == cancelAfter)
                    toolbox::PostKey(kVKEscape);
                toolbox::PostMouseMove(path[i]);
            }
            toolbox::PostMouseUp(path.back());
        } else {
            toolbox::PostDrag(path);
        }
        EventRecord event {};
        // Passes over other events until the press comes up. If the queue runs dry first the loop
        // ends too, and the check below reports it.
        while (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what != mouseDown) { }
        EXPECT_EQ(event.what, mouseDown);
        RgnHandle outline = NewRgn();
        // A 20 pixel square around the press in global coordinates: a press at (150, 150) gives
        // 140 to 160 both ways.
        Rect box = Box(path.front().h - 10, path.front().v - 10, path.front().h + 10, path.front().v + 10);
        RectRgn(outline, &box);
        // Consumes the moves and the release still in the queue. The outline has to exist until
        // this returns, hence the disposal afterwards.
        OSErr result = TrackDrag(drag, &event, outline);
        DisposeRgn(outline);
        return result;
    }

    // Made in SetUp and disposed in TearDown. A test may track it several times, or dispose it and
    // put another in its place.
    DragRef drag = nullptr;
};

TEST_F(DragTest, DragAcrossTwoWindowsIsTrackedThenReceived)
{
    // A null window installs the handler for every window, alongside the windows' own.
    ASSERT_EQ(InstallTrackingHandler(TrackEvery, nullptr, nullptr), noErr);
    EXPECT_EQ(Drag({ At(150, 150), At(160, 160), At(250, 200), At(450, 200), At(500, 210) }), noErr);
    // Three path points lie in A and two in B, which gives three and two in-window pairs. On
    // crossing over, A's handler hears 4 and 5 and B's hears 1 and 2, while the handler for every
    // window hears just 4 and 2: its 1 and 5 come once, at the start and end of the whole drag.
    // The receiver is called before B is left.
    std::vector<std::string> expected = { "A1", "*1", "A2", "*2", "A3", "*3", "A3", "*3", "A3", "*3", "A4", "*4", "A5",
        "B1", "B2", "*2", "B3", "*3", "B3", "*3", "drop B", "B4", "*4", "B5", "*5" };
    EXPECT_EQ(gLog, expected);
    EXPECT_EQ(gDropData, "cells");
    EXPECT_EQ(gDropMouse.h, 500);
    EXPECT_EQ(gDropMouse.v, 210);
    Point origin {};
    GetDragOrigin(drag, &origin);
    // The origin stays at the press, h 150, though the drop was at h 500.
    EXPECT_EQ(origin.h, 150);
}

TEST_F(DragTest, DropNobodyTakesIsCancelled)
{
    struct Case {
        const char* what;
        std::vector<Point> path;
        OSErr answer;
        UInt16 cancelAfter;
        bool received;
    };
    // The refusing receiver is called and logged, yet the drag ends like the others with
    // userCanceledErr. The Escape case ends its path over B with a receiver willing to accept, so
    // the key alone prevents that drop.
    const Case cases[] = {
        { "dropped on the desktop", { At(450, 200), At(700, 400) }, noErr, 0, false },
        { "dropped on a window without receiver", { At(450, 200), At(200, 200) }, noErr, 0, false },
        { "receiver refuses", { At(150, 150), At(450, 200) }, dragNotAcceptedErr, 0, true },
        { "escape while dragging", { At(150, 150), At(300, 200), At(450, 200) }, noErr, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        gReceiveAnswer = c.answer;
        EXPECT_EQ(Drag(c.path, c.cancelAfter), userCanceledErr);
        bool received = std::find(gLog.begin(), gLog.end(), "drop B") != gLog.end();
        EXPECT_EQ(received, c.received);
        // Whatever happened, every window the drag entered was left.
        if (!gLog.empty()) {
            EXPECT_EQ(gLog.back().back(), '5');
        }
        // Moves and a release may still be queued after Escape ended the drag, and must not run
        // into the next case.
        toolbox::ResetEvents();
    }
}

TEST_F(DragTest, ReceiversAreAskedInTurnUntilOneTakesTheDrop)
{
    // Receive now stands for both A and B: the same function may serve several windows, but not
    // the same window twice, as the duplicate check below shows.
    ASSERT_EQ(InstallReceiveHandler(Receive, gWindowA, nullptr), noErr);
    gReceiveAnswer = dragNotAcceptedErr;
    // Captures nothing, so it converts to a plain handler pointer, and the same pointer identifies
    // it on removal.
    auto takes = [](WindowRef, void*, DragRef) -> OSErr {
        gLog.push_back("taken");
        return noErr;
    };
    ASSERT_EQ(InstallReceiveHandler(takes, gWindowA, nullptr), noErr);
    EXPECT_EQ(InstallReceiveHandler(takes, gWindowA, nullptr), duplicateHandlerErr);
    EXPECT_EQ(Drag({ At(450, 200), At(150, 150) }), noErr);
    std::vector<std::string> drops;
    // Drops the tracking messages, leaving the order of the two receivers: first installed, first
    // asked.
    for (const auto& entry : gLog) {
        if (entry == "drop A" || entry == "taken")
            drops.push_back(entry);
    }
    EXPECT_EQ(drops, (std::vector<std::string> { "drop A", "taken" }));
    EXPECT_EQ(RemoveReceiveHandler(takes, gWindowA), noErr);
    EXPECT_EQ(RemoveReceiveHandler(takes, gWindowA), handlerNotFoundErr);
}

TEST_F(DragTest, DisposingAWindowForgetsItsHandlers)
{
    WindowRef doomed = MakeWindow(Box(100, 400, 300, 600));
    ASSERT_EQ(InstallTrackingHandler(TrackA, doomed, nullptr), noErr);
    ASSERT_EQ(InstallReceiveHandler(Receive, doomed, nullptr), noErr);
    DisposeWindow(doomed);
    // A new window may reuse the address: it must not inherit the old window's handlers.
    EXPECT_EQ(RemoveTrackingHandler(TrackA, doomed), handlerNotFoundErr);
    EXPECT_EQ(RemoveReceiveHandler(Receive, doomed), handlerNotFoundErr);
    EXPECT_EQ(RemoveTrackingHandler(TrackA, gWindowA), noErr); // others keep theirs
}

TEST_F(DragTest, HiliteIsErasedWhenTheDragLeaves)
{
    ASSERT_EQ(InstallTrackingHandler(HiliteOnEnter, gWindowA, nullptr), noErr);
    // Taken before the drag, so the last check can ask for this very colour back. It must differ
    // from black, or a band that was never drawn would pass.
    UInt32 before = toolbox::ScreenPixel(kBandH, kBandV);
    EXPECT_EQ(Drag({ At(150, 150), At(160, 160), At(450, 200) }), noErr);
    EXPECT_EQ(gBandWhileInside, 0x000000u);
    EXPECT_NE(before, 0x000000u);
    EXPECT_EQ(toolbox::ScreenPixel(kBandH, kBandV), before);
}

TEST_F(DragTest, AttributesTellWhetherTheDragComesFromThisProgram)
{
    // Static so that a lambda without captures can write to it. A static keeps its value, so it is
    // set again to a value that no expected result equals.
    static DragAttributes seen = 0;
    seen = 0xFFFF;
    auto attributes = [](WindowRef, void*, DragRef drag) -> OSErr {
        GetDragAttributes(drag, &seen);
        return noErr;
    };
    ASSERT_EQ(InstallReceiveHandler(attributes, gWindowA, nullptr), noErr);
    // Goes from A to B and back to A, which sets the has-left flag even though the drop is inside
    // the sender's window. The next drag stays in A with the same DragRef and must not inherit
    // that flag.
    EXPECT_EQ(Drag({ At(150, 150), At(450, 200), At(160, 160) }), noErr);
    EXPECT_EQ(seen, DragAttributes(kDragInsideSenderApplication | kDragHasLeftSenderWindow | kDragInsideSenderWindow));
    EXPECT_EQ(Drag({ At(150, 150), At(160, 160) }), noErr);
    EXPECT_EQ(seen, DragAttributes(kDragInsideSenderApplication | kDragInsideSenderWindow));

    DisposeDrag(drag);
    // Replaces the fixture's drag, so TearDown disposes this one.
    ASSERT_EQ(toolbox::NewDragFromOtherProgram(&drag), noErr);
    EXPECT_EQ(Drag({ At(450, 200), At(150, 150) }), noErr);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(RemoveReceiveHandler(attributes, gWindowA), noErr);
}

// Reads every item's file flavour back to the file's path, as an image window does with a drop of files.
std::vector<std::string> gDroppedPaths;
// Starts nonzero, so the later check for 0 also proves that ReceiveFiles ran.
DragAttributes gDroppedAttributes = 0xFFFF;

// Gives up with cantGetFlavorErr at the first item whose file flavour is absent or of another
// size; paths read before it stay in gDroppedPaths. A file that cannot be turned into a path is
// skipped without an error, so tests compare the path list as well.
OSErr ReceiveFiles(WindowRef window, void*, DragRef drag)
{
    gLog.push_back("files " + Name(window));
    GetDragAttributes(drag, &gDroppedAttributes);
    UInt16 items = 0;
    CountDragItems(drag, &items);
    // Item indexes run from 1 to the count, unlike the reference numbers they are turned into.
    for (UInt16 n = 1; n <= items; ++n) {
        DragItemRef item = 0;
        UInt8 flavor[10 + sizeof(FSSpec)];
        Size size = sizeof flavor;
        if (GetDragItemReferenceNumber(drag, n, &item) != noErr
            || GetFlavorData(drag, item, toolbox::kFileSystemFlavor, flavor, &size, 0) != noErr
            || size != Size(sizeof flavor))
            return cantGetFlavorErr;
        FSSpec spec;
        // The FSSpec starts 10 bytes into the flavour. It is copied out because a byte buffer
        // promises no alignment for it.
        std::memcpy(&spec, flavor + 10, sizeof spec);
        FSRef ref;
        UInt8 path[1024];
        if (FSpMakeFSRef(&spec, &ref) == noErr && FSRefMakePath(&ref, path, sizeof path) == noErr)
            gDroppedPaths.emplace_back(reinterpret_cast<const char*>(path));
    }
    return noErr;
}

// Files dropped by another program go to the receive handlers of the window under the drop, one item a file; the
// drop counts as taken only when a handler read them, so that files no window wants can open as documents.
TEST_F(DragTest, FilesFromAnotherProgramGoToTheWindowUnderTheDrop)
{
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char pattern[] = "/tmp/quorvex-drag-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string shortName = folder + "/cells.liff";
    const std::string longName = folder + "/a file name far longer than thirty-one characters.liff";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // drop.
    std::ofstream(shortName) << "x";
    std::ofstream(longName) << "y";
    const std::string missing = folder + "/missing.liff";
    ASSERT_EQ(InstallReceiveHandler(ReceiveFiles, gWindowA, nullptr), noErr);
    // In the first case the missing file is left out and the other two still go through. In the
    // second, Receive answers noErr but looks for 'TEXT' alone, so the drop does not count as
    // taken. In the last, a missing file and a folder leave nothing to drop, so even the tracking
    // handler over A hears nothing.
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        Point where;
        bool taken;
        std::vector<std::string> log;
    } const cases[] = {
        { "on a window whose handler reads them", { shortName, missing, longName }, At(150, 150), true,
            { "A1", "A2", "A3", "files A", "A4", "A5" } },
        { "on a window whose handler reads something else", { shortName }, At(450, 200), false,
            { "B1", "B2", "B3", "drop B", "B4", "B5" } },
        { "on the desktop", { shortName }, At(700, 400), false, {} },
        { "no file that exists", { missing, folder }, At(150, 150), false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        gDroppedPaths.clear();
        EXPECT_EQ(toolbox::DropFilesFromOtherProgram(c.paths, c.where), c.taken);
        EXPECT_EQ(gLog, c.log);
    }
    EXPECT_EQ(gDroppedAttributes, 0u) << "a drop from another program is never inside this one";
    gLog.clear();
    EXPECT_TRUE(toolbox::DropFilesFromOtherProgram({ shortName, longName }, At(150, 150)));
    // Paths come back in the order dropped, and the long name in full although it travelled in an
    // FSSpec.
    EXPECT_EQ(gDroppedPaths, (std::vector<std::string> { shortName, longName }));
    EXPECT_EQ(RemoveReceiveHandler(ReceiveFiles, gWindowA), noErr);
    std::filesystem::remove_all(folder);
}

// Step counts of 3 and 26 are refused and 12 is accepted; a null rectangle is refused even with a
// good count.
TEST_F(DragTest, ZoomRectsChecksItsArguments)
{
    Rect from = Box(0, 0, 10, 10);
    Rect to = Box(100, 100, 300, 300);
    EXPECT_EQ(ZoomRects(&from, &to, 12, kZoomDecelerate), noErr);
    EXPECT_EQ(ZoomRects(&from, &to, 3, kZoomNoAcceleration), paramErr);
    EXPECT_EQ(ZoomRects(&from, &to, 26, kZoomNoAcceleration), paramErr);
    EXPECT_EQ(ZoomRects(&from, nullptr, 12, kZoomNoAcceleration), paramErr);
}

TEST_F(DragTest, ItemsAndFlavours)
{
    const UInt8 bytes[] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(AddDragItemFlavor(drag, 7, 'TEXT', bytes, 6, 0), duplicateFlavorErr);
    // Null data makes this a promise. Item 9 did not exist yet: adding its first flavour creates
    // it, and 'PICT' then joins the same item, so the drag counts two items, not three.
    EXPECT_EQ(AddDragItemFlavor(drag, 9, 'dok!', nullptr, 0, flavorSenderOnly), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 9, 'PICT', bytes, 6, flavorNotSaved), noErr);

    UInt16 count = 0;
    EXPECT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 2);
    DragItemRef item = 0;
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &item), noErr);
    EXPECT_EQ(item, 9u);
    // Indexes start at 1, so 0 is as wrong as 3 in a drag of two items.
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 0, &item), badDragItemErr);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 3, &item), badDragItemErr);
    EXPECT_EQ(CountDragItemFlavors(drag, 9, &count), noErr);
    EXPECT_EQ(count, 2);
    FlavorType type = 0;
    EXPECT_EQ(GetFlavorType(drag, 9, 2, &type), noErr);
    EXPECT_EQ(type, FlavorType('PICT'));
    EXPECT_EQ(GetFlavorType(drag, 9, 3, &type), badDragFlavorErr);
    EXPECT_EQ(GetFlavorType(drag, 8, 1, &type), badDragItemErr);

    // A promised flavour has no data until the promise is kept.
    UInt8 out[8] = {};
    Size size = sizeof out;
    EXPECT_EQ(GetFlavorData(drag, 9, 'dok!', out, &size, 0), cantGetFlavorErr);
    EXPECT_EQ(SetDragItemFlavorData(drag, 9, 'dok!', bytes, 4, 0), noErr);
    // The size goes in as the room in the buffer and comes back as the bytes copied, so it has to
    // be set again before each read.
    size = sizeof out;
    EXPECT_EQ(GetFlavorData(drag, 9, 'dok!', out, &size, 0), noErr);
    EXPECT_EQ(size, 4);

    // Reads from an offset stop at the end of the data; an offset past it is refused.
    size = sizeof out;
    // Offset 4 of 6 bytes leaves two, and the first of them is bytes[4], which is 5.
    EXPECT_EQ(GetFlavorData(drag, 9, 'PICT', out, &size, 4), noErr);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(out[0], 5);
    size = 2;
    EXPECT_EQ(GetFlavorData(drag, 9, 'PICT', out, &size, 7), paramErr);
    EXPECT_EQ(GetFlavorData(drag, 9, 'JPEG', out, &size, 0), badDragFlavorErr);

    Rect bounds = Box(1, 2, 3, 4);
    EXPECT_EQ(SetDragItemBounds(drag, 9, &bounds), noErr);
    EXPECT_EQ(SetDragItemBounds(drag, 5, &bounds), badDragItemErr);

    DragRef other = nullptr;
    ASSERT_EQ(NewDrag(&other), noErr);
    EXPECT_EQ(DisposeDrag(other), noErr);
    // The variable still holds the disposed reference, which has to be recognised as stale by each
    // call.
    EXPECT_EQ(CountDragItems(other, &count), badDragRefErr);
    EXPECT_EQ(DisposeDrag(other), badDragRefErr);
}

} // namespace
