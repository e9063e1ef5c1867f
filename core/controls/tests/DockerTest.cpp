// The docker, its docks and their palettes on the headless desktop: the pool, icon arrangements, palettes
// dragged between docks with posted drags, iconising, and the 'plwn' records that bring the docks back.

#include "controls/CDockPane.h"
#include "controls/CDockWindow.h"
#include "controls/CDocker.h"
#include "controls/CKVPalette.h"
#include "controls/CPaletteDock.h"
#include "controls/CPaletteWindowSaver.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "image/tests/OverlayTestSupport.h"
#include "support/ExternalTools.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CSwitchboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr short kDockWindow = 130;

// Point stores v before h. Taking h first lets the drag paths and locations below read as x, y.
Point At(short h, short v)
{
    return Point { v, h };
}

// Leaves a 16-byte record with the arrangement at offset 0 and the dock count at offset 2. It has
// to be written before MakeDocker, since the count is read while the docker is built.
void WritePalettePrefs(short arrangement, short count)
{
    Handle record = NewHandleClear(16);
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    // The fields go in the processor's order because the flippers installed by the fixture convert
    // them on the way to the file.
    toolbox::StoreHost16(bytes, UInt16(arrangement));
    toolbox::StoreHost16(bytes + 2, UInt16(count));
    toolbox::StoreHost16(bytes + 4, 129);
    // Written, the record belongs to the preferences.
    if (UpdateOrAddPrefResource('PAL*', 128, record, 0) != 0)
        DisposeHandle(record);
}

// A test writes preferences if it needs them, makes the docker, fills docks with palettes, shows
// them and posts drags. The preferences outlive a docker, so a test can delete one and make
// another to play a second session; they are cleared before and after each test.
class DockerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Opened once for the whole suite and kept in a static member, while windows, events and
        // preferences start afresh for each test.
        resources = overlay_test::OpenFrameworkResources("Docks", { "Docks.r", "Preferences.r", "ImageWindowFrame.r" });
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    void SetUp() override
    {
        // Windows and events are global, so leftovers of an earlier test would otherwise take part
        // in this one.
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        savedSignature = gSignature;
        gSignature = 'KDVA';
        UseResFile(resources);
        ClearPreferences();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        savedSaver = gWindowSaver;
        // The global points into the fixture, so TearDown has to put the old saver back before the
        // fixture is destroyed.
        gWindowSaver = &saver;
    }

    void TearDown() override
    {
        // The docker goes first, while the application it was made with still exists. A test that
        // has deleted it already must have set the pointer to null, or it would be deleted twice
        // here.
        delete docker;
        docker = nullptr;
        gWindowSaver = savedSaver;
        ClearPreferences();
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gSignature = savedSignature;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    // The records in memory in the processor's order and big-endian in the file, as in the application.
    quorvex_test::InstalledPrefRecordFlippers flippers;

    // The count is what the docker falls back on when the preferences give no usable one. A second
    // call needs the first docker deleted beforehand, as the pointer is simply overwritten.
    void MakeDocker(short count = 6) { docker = new CDocker(application.get(), count, kDockWindow); }

    // A palette added to dock (a free one when null).
    CKVPalette* MakePalette(CPaletteDock* dock, long signature, const char* title = "Palette")
    {
        // Taking a dock from the pool marks it as used, so two calls with null give two palettes
        // in separate docks. When the pool is empty, the docker makes a further dock.
        if (!dock)
            dock = docker->GetDockFromPool();
        auto* palette = new CKVPalette(dock);
        palette->SetSignature(signature);
        SetTitle(palette, title);
        dock->AddPalette(palette);
        return palette;
    }

    static void SetTitle(CKVPalette* palette, const char* title)
    {
        Str255 text;
        CopyCStringToPascal(title, text);
        palette->SetPaletteTitle(text);
    }

    // Shows the dock with its window's top-left at (h, v).
    void Show(CPaletteDock* dock, short h, short v)
    {
        // Set before the dock is shown, because the window opens at its normalLocation.
        dock->normalLocation = At(h, v);
        docker->MakeDockVisible(dock);
    }

    static Point WindowTopLeft(CPaletteDock* dock)
    {
        Rect bounds;
        dock->GetWindow()->GetBounds(&bounds);
        return At(bounds.left, bounds.top);
    }

    // A point on the palette's title tab, global.
    static Point TitleTab(CKVPalette* palette)
    {
        LongRect frame;
        palette->GetFrame(&frame);
        Rect global;
        palette->FrameToGlobalR(&frame, &global);
        // Measured from titleOffset, since the title tab doesn't start at the palette's left edge
        // in every position.
        return At(short(global.left + palette->titleOffset + 12), short(global.top + 8));
    }

    // A point on the palette's side tab, global.
    static Point SideTab(CKVPalette* palette)
    {
        LongRect frame;
        palette->GetFrame(&frame);
        Rect global;
        palette->FrameToGlobalR(&frame, &global);
        // Side tabs are stacked 22 pixels apart in the order of tabIndex, so the middle of tab 0
        // is 11 pixels down and that of tab 1 is 33.
        return At(short(global.left + 11), short(global.top + 22 * palette->tabIndex + 11));
    }

    // Posts the drag and runs its events through the switchboard, as the event loop does.
    void DragAlong(const std::vector<Point>& path)
    {
        toolbox::PostDrag(path);
        Pump();
    }

    void Pump()
    {
        EventRecord event;
        // Runs until the queue is empty, so the whole drag and whatever it caused has been handled
        // when a test goes on to its checks.
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }

    static std::vector<long> Signatures(CPaletteDock* dock)
    {
        std::vector<long> signatures;
        // Palettes are numbered from 1, so the loop includes the count itself. The result is in
        // dock order, not in order of creation.
        for (short n = 1; n <= dock->GetPaletteCount(); ++n)
            signatures.push_back(dock->GetNthPalette(n)->GetSignature());
        return signatures;
    }

    static ResFileRefNum resources;
    std::unique_ptr<CApplication> application;
    CDocker* docker = nullptr;
    CPaletteWindowSaver saver;
    CGenericWindowSaver* savedSaver = nullptr;
    OSType savedSignature = 0;
    CSwitchboard switchboard;
};

ResFileRefNum DockerTest::resources = kResFileNotOpened;

TEST_F(DockerTest, ThePoolFollowsThePalettePreferences)
{
    struct Case {
        const char* what;
        bool record;
        short prefsCount;
        long docks;
    };
    // The limits matter here: 32 is taken as it stands, while 8192, 0 and -5 all lead back to the
    // 6 passed to MakeDocker.
    const Case cases[] = {
        { "no record: the count asked", false, 0, 6 },
        { "the record's count", true, 3, 3 },
        { "a record without a count", true, 0, 6 },
        { "the largest count the palette panel offers", true, 32, 32 },
        { "a damaged count above it: the count asked", true, 8192, 6 },
        { "a negative count: the count asked", true, -5, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPreferences();
        if (c.record)
            WritePalettePrefs(2, c.prefsCount);
        MakeDocker(6);
        ASSERT_EQ(docker->CountDocks(), c.docks);
        // Dock IDs run from 1 to the count without gaps, and the first ID past the end gives null
        // instead of an error.
        for (short id = 1; id <= c.docks; ++id) {
            CPaletteDock* dock = docker->GetDock(id);
            ASSERT_NE(dock, nullptr);
            EXPECT_TRUE(dock->inPool && dock->hidden && !dock->GetWindow()->IsVisible());
        }
        EXPECT_EQ(docker->GetDock(short(c.docks + 1)), nullptr);
        EXPECT_TRUE(docker->AllAreVisible() && docker->AllAreHidden() && docker->AllAreIconised()) << "no dock in use";
        delete docker;
        docker = nullptr;
    }
}

TEST_F(DockerTest, APaletteBeyondThePreferencesCountGetsADockOfItsOwn)
{
    ClearPreferences();
    // Two docks for three palettes: the first two use up the pool, so the third can only get a
    // dock made for it.
    WritePalettePrefs(2, 2);
    MakeDocker();
    CKVPalette* first = MakePalette(nullptr, 'ONE ');
    CKVPalette* second = MakePalette(nullptr, 'TWO ');
    CKVPalette* third = MakePalette(nullptr, 'THRE');
    CPaletteDock* dock = docker->GetContainerDock(third);
    ASSERT_NE(dock, nullptr);
    EXPECT_NE(dock, docker->GetContainerDock(first));
    EXPECT_NE(dock, docker->GetContainerDock(second));
    EXPECT_EQ(dock->GetPaletteCount(), 1);
    EXPECT_EQ(docker->CountDocks(), 3);
    EXPECT_EQ(docker->GetDock(3), dock) << "the new dock takes the next ID";

    // Dragged out of a dock of two while no dock is free: a new dock opens for it at the drop point.
    CKVPalette* fourth = MakePalette(dock, 'FOUR');
    // The dock now holds two palettes. With only one, the same drag would move the dock itself and
    // open nothing.
    Show(dock, 100, 100);
    DragAlong({ TitleTab(fourth), At(500, 300), At(700, 400) });
    CPaletteDock* opened = docker->GetContainerDock(fourth);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, dock);
    EXPECT_EQ(docker->CountDocks(), 4);
    EXPECT_FALSE(opened->hidden);
    // The window is placed so that the palette stays under the pointer where it was grabbed, hence
    // the drop point less the drag offset.
    EXPECT_EQ(WindowTopLeft(opened).h, 700 - fourth->dragOffset.h);
    EXPECT_EQ(Signatures(dock), std::vector<long> { 'THRE' });
}

TEST_F(DockerTest, IconsAreArrangedAlongAnEdgeAndStaggerWhenTheyRunOut)
{
    // The available bounds of the 1280 × 854 screen below its 22-pixel menu bar, inset by 10: (32, 10)-(844, 1270).
    struct Case {
        short arrangement;
        long perLine; // docks on the first line
        Point first, second, nextLine;
    };
    // Steps are 55 pixels down or 52 across, and a new line starts 20 pixels right of and below
    // the first icon. Down an edge, the 15th icon is at 32 + 14 × 55 = 802 and a 16th at 857 would
    // pass 844. Along an edge, the 25th is at 10 + 24 × 52 = 1258 and a 26th at 1310 would pass
    // 1270.
    const Case cases[] = {
        { 1, 15, At(1220, 32), At(1220, 87), At(1240, 52) },
        { 2, 25, At(10, 810), At(62, 810), At(30, 830) },
        { 3, 15, At(10, 32), At(10, 87), At(30, 52) },
        { 4, 25, At(10, 32), At(62, 32), At(30, 52) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrangement);
        ClearPreferences();
        // 28 docks cover the 27 used ones and the free one exactly, so the pool doesn't have to
        // grow. 27 is enough to reach the second line even at 25 a line.
        WritePalettePrefs(c.arrangement, 28);
        MakeDocker();
        std::vector<CPaletteDock*> used;
        for (int n = 0; n < 27; ++n)
            used.push_back(docker->GetDockFromPool());
        CPaletteDock* free = docker->GetDockFromPool();
        // Put back by hand, so that the arrangement meets a dock in the pool and has to pass over
        // it.
        free->inPool = true;
        Point before = free->iconLocation;
        docker->ArrangeIconViews(1);
        auto same = [](Point a, Point b) { return a.h == b.h && a.v == b.v; };
        EXPECT_TRUE(same(used[0]->iconLocation, c.first));
        EXPECT_TRUE(same(used[1]->iconLocation, c.second));
        // Indexes count from 0, so index 15 is the 16th dock, the first that no longer fits on a
        // line of 15.
        EXPECT_TRUE(same(used[size_t(c.perLine)]->iconLocation, c.nextLine));
        EXPECT_TRUE(same(free->iconLocation, before)) << "docks in the pool keep theirs";
        delete docker;
        docker = nullptr;
    }
}

TEST_F(DockerTest, PalettesAreDraggedBetweenDocks)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CKVPalette* b = MakePalette(nullptr, 'BBBB');
    CPaletteDock* first = docker->GetContainerDock(a);
    CPaletteDock* second = docker->GetContainerDock(b);
    Show(first, 100, 100);
    // The docks stand 400 pixels apart, which lets the drop points below fall clearly on one or
    // the other.
    Show(second, 500, 100);

    // A drop on the palette's own dock changes nothing.
    DragAlong({ TitleTab(a), At(150, 200), At(160, 220) });
    EXPECT_EQ(docker->GetContainerDock(a), first);
    EXPECT_TRUE(WindowTopLeft(first).h == 100 && WindowTopLeft(first).v == 100);

    // Released over the second dock, so the palette joins it behind BBBB as tab 1 and comes to the
    // front. Its old dock had no other palette and returns to the pool.
    DragAlong({ TitleTab(a), At(300, 200), At(600, 220) });
    EXPECT_EQ(docker->GetContainerDock(a), second);
    EXPECT_EQ(Signatures(second), (std::vector<long> { 'BBBB', 'AAAA' }));
    EXPECT_EQ(second->GetTopPalette(nullptr), a);
    EXPECT_EQ(a->tabIndex, 1);
    EXPECT_TRUE(first->inPool && first->hidden && !first->GetWindow()->IsVisible()) << "the emptied dock is free again";

    // Clicking the side tab of the palette behind brings it to the front without dragging it away.
    DragAlong({ SideTab(b), At(900, 600) });
    // The path ended far from both docks. Had the side tab started a drag, b would now be in a
    // dock of its own instead of in front in this one.
    EXPECT_EQ(second->GetTopPalette(nullptr), b);
    EXPECT_EQ(docker->GetContainerDock(b), second);
}

TEST_F(DockerTest, APaletteDroppedOutsideEveryDock)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    CKVPalette* b = MakePalette(dock, 'BBBB');
    Show(dock, 100, 100);

    // One of two palettes: a dock from the pool opens at the drop point less the drag offset.
    Point grab = TitleTab(b);
    // Two palettes share the dock, so b leaves it and AAAA stays behind. The offset is read only
    // after the drag, because grabbing the tab is what sets it.
    DragAlong({ grab, At(500, 300), At(700, 400) });
    CPaletteDock* opened = docker->GetContainerDock(b);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, dock);
    EXPECT_FALSE(opened->hidden);
    Point offset = b->dragOffset;
    EXPECT_EQ(WindowTopLeft(opened).h, 700 - offset.h);
    EXPECT_EQ(WindowTopLeft(opened).v, 400 - offset.v);
    EXPECT_EQ(Signatures(dock), std::vector<long> { 'AAAA' });

    // The only palette of its dock: the dock itself moves.
    DragAlong({ TitleTab(a), At(300, 500), At(320, 600) });
    EXPECT_EQ(docker->GetContainerDock(a), dock);
    EXPECT_EQ(WindowTopLeft(dock).h, 320 - a->dragOffset.h);
    EXPECT_EQ(WindowTopLeft(dock).v, 600 - a->dragOffset.v);
    // The stored location has to follow the window, or showing the dock again would take it back
    // to where it stood before the drag.
    EXPECT_EQ(dock->normalLocation.h, 320 - a->dragOffset.h);
}

TEST_F(DockerTest, ADropFromAnotherProgramOrWithoutARecordIsRefused)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    PaletteDragRecord record { a, false };
    (void)record;
    struct Case {
        const char* what;
        bool otherProgram;
        std::vector<UInt8> data;
    };
    // Each case spoils one thing: an unknown id of the right length, a wrong length, and a drag
    // begun elsewhere. The lookup has to answer null for each, so that a drop never works with a
    // record that isn't there.
    const Case cases[] = {
        { "an id no drag has", false, { 0, 0, 0x7F, 0x01 } },
        { "not 4 bytes", false, { 0, 0, 1 } },
        { "from another program", true, { 0, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragRef drag = nullptr;
        if (c.otherProgram)
            toolbox::NewDragFromOtherProgram(&drag);
        else
            NewDrag(&drag);
        // The flavour is the one palettes use, so a refusal comes from the data or the origin and
        // not from a missing flavour.
        AddDragItemFlavor(drag, 1, kPaletteFlavour, c.data.data(), Size(c.data.size()), 0);
        EXPECT_EQ(GetPaletteDragRecord(drag), nullptr);
        DisposeDrag(drag);
    }
}

TEST_F(DockerTest, PalettesCollapseIntoOneDock)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CKVPalette* b = MakePalette(nullptr, 'BBBB');
    CKVPalette* c = MakePalette(docker->GetContainerDock(b), 'CCCC');
    CPaletteDock* target = docker->GetContainerDock(a);
    CPaletteDock* other = docker->GetContainerDock(b);
    // The target starts with one palette and the other dock with two, so this moves a whole group
    // and has to leave the other dock empty and in the pool.
    docker->CollapseToSingleDock(target);
    EXPECT_EQ(target->GetPaletteCount(), 3);
    EXPECT_TRUE(target->PaletteInDock(b) && target->PaletteInDock(c));
    EXPECT_TRUE(other->inPool);
    std::vector<int> tabs { a->tabIndex, b->tabIndex, c->tabIndex };
    // Sorted because the order in which b and c arrive is left open. What counts is that no tab
    // index is missing or used twice.
    std::sort(tabs.begin(), tabs.end());
    EXPECT_EQ(tabs, (std::vector<int> { 0, 1, 2 })) << "the tabs stay dense";
}

TEST_F(DockerTest, DocksIconiseAndExpand)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    CPaletteDock* empty = docker->GetDockFromPool();
    Show(dock, 100, 120);
    Show(empty, 400, 120);
    Rect expanded;
    dock->GetWindow()->GetBounds(&expanded);
    // Set by hand, so that the check on the icon's place doesn't depend on the arrangement in the
    // preferences.
    dock->iconLocation = At(30, 700);

    // The same call works both ways: it shrinks an expanded dock to a 40 × 40 icon at iconLocation
    // and, called again below, brings back the exact bounds it had.
    dock->IconiseWindow();
    EXPECT_TRUE(dock->GetIconised());
    Rect bounds;
    dock->GetWindow()->GetBounds(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 40);
    EXPECT_EQ(bounds.bottom - bounds.top, 40);
    EXPECT_TRUE(WindowTopLeft(dock).h == 30 && WindowTopLeft(dock).v == 700);
    EXPECT_FALSE(a->IsVisible());

    empty->IconiseWindow();
    EXPECT_FALSE(empty->GetIconised()) << "a dock without palettes keeps its size";
    EXPECT_FALSE(docker->AllAreIconised());
    // The empty dock can't be iconised, so as long as it is visible AllAreIconised stays false.
    // Hiding it takes it out of the question.
    docker->HideFunc(empty);
    EXPECT_TRUE(docker->AllAreIconised()) << "hidden docks count as iconised";

    dock->IconiseWindow();
    EXPECT_FALSE(dock->GetIconised());
    dock->GetWindow()->GetBounds(&bounds);
    EXPECT_TRUE(EqualRect(&bounds, &expanded));
    EXPECT_TRUE(a->IsVisible());

    docker->HideAllDocks();
    // The dock was expanded when it was hidden, and the toggle must not change that while it is
    // out of sight.
    dock->IconiseWindow();
    EXPECT_FALSE(dock->GetIconised()) << "hidden docks are left alone";
    EXPECT_TRUE(docker->AllAreHidden());
    docker->ShowAllDocks();
    EXPECT_TRUE(docker->AllAreVisible());
}

TEST_F(DockerTest, TheHeaderBarAndTheTabStripReshapeTheDock)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    MakePalette(dock, 'BBBB');
    Show(dock, 100, 100);
    CDockPane* pane = dock->GetDockPane();
    EXPECT_EQ(pane->GetMenuHotSpot().left, 6);
    // With two tabs in place, the slot starts at 29 + 44 = 73. Hiding the tab strip later moves
    // the spot to (5, 5).
    EXPECT_EQ(pane->GetMenuHotSpot().top, 29 + 22 * 2) << "the first free tab slot";

    Rect before, after;
    dock->GetWindow()->GetBounds(&before);
    LongRect frame;
    // The same frame is converted before and after the zoom. Its own coordinates don't change, so
    // any difference comes from the palette moving on the screen.
    a->GetFrame(&frame);
    Rect paletteBefore, paletteAfter;
    a->FrameToGlobalR(&frame, &paletteBefore);
    dock->GetWindow()->Zoom(inZoomIn);
    EXPECT_FALSE(pane->DockZoomState());
    dock->GetWindow()->GetBounds(&after);
    // Zooming in takes away the 23-pixel header bar: the window gets that much shorter and the
    // palettes move up by as much. Zooming out must restore the bounds exactly.
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top - 23);
    a->FrameToGlobalR(&frame, &paletteAfter);
    EXPECT_EQ(paletteAfter.top, paletteBefore.top - 23);
    dock->GetWindow()->Zoom(inZoomOut);
    dock->GetWindow()->GetBounds(&after);
    EXPECT_TRUE(EqualRect(&after, &before));

    dock->SetTabsVisible(false);
    dock->GetWindow()->GetBounds(&after);
    // The strip is 22 pixels wide, and the window gives up just that width.
    EXPECT_EQ(after.right - after.left, before.right - before.left - 22);
    EXPECT_TRUE(pane->GetMenuHotSpot().left == 5 && pane->GetMenuHotSpot().top == 5);
}

// The header's menu hot spot is a white spot with the palette menu's glyph on it, never a blank patch.
TEST_F(DockerTest, TheMenuHotSpotShowsItsGlyph)
{
    MakeDocker();
    CPaletteDock* dock = docker->GetContainerDock(MakePalette(nullptr, 'AAAA'));
    Show(dock, 100, 100);
    // Draws at once, since the pixels are read from the screen below without running the event
    // loop.
    dock->GetWindow()->Update();
    CDockPane* pane = dock->GetDockPane();
    LongRect frame;
    pane->GetFrame(&frame);
    Rect global;
    pane->FrameToGlobalR(&frame, &global);
    const Rect spot = pane->GetMenuHotSpot();
    int black = 0;
    int white = 0;
    // The last rows and the outer columns are left out, so the counts come from the inside of the
    // spot and not from its rim.
    for (short v = spot.top; v < spot.bottom - 6; ++v) {
        for (short h = short(spot.left + 1); h < spot.right - 2; ++h) {
            UInt32 pixel = toolbox::ScreenPixel(short(global.left + h), short(global.top + v));
            // Each comparison adds 1 or 0. Pixels of other colours count for neither side.
            black += pixel == 0;
            white += pixel == 0xFFFFFF;
        }
    }
    EXPECT_GT(black, 12) << "the glyph";
    EXPECT_GT(white, 40) << "the spot";
}

TEST_F(DockerTest, AResizablePaletteLetsItsDockGrowDownwards)
{
    MakeDocker();
    CKVPalette* fixed = MakePalette(nullptr, 'FIXD');
    CPaletteDock* dock = docker->GetContainerDock(fixed);
    auto* resizable = new CKVPalette(dock);
    resizable->SetFlags(CKVPalette::kVerticallyResizable);
    // The palette added last comes to the front, and the front palette decides whether the window
    // can grow.
    dock->AddPalette(resizable);
    Show(dock, 100, 100);
    CWindow* window = dock->GetWindow();
    auto growBox = [&] {
        WindowAttributes attributes = 0;
        GetWindowAttributes(window->GetMacWindow(), &attributes);
        return (attributes & kWindowResizableAttribute) != 0;
    };
    auto windowHeight = [&] {
        Rect bounds;
        window->GetBounds(&bounds);
        return bounds.bottom - bounds.top;
    };
    Rect limits;
    window->GetSizeRect(&limits);
    EXPECT_TRUE(growBox());
    // The limits hold the smallest and largest width in left and right, so equal values leave only
    // the height free, up to 4000.
    EXPECT_EQ(limits.left, limits.right) << "its width is fixed";
    EXPECT_EQ(limits.bottom, 4000);
    // The height before growing, to which the dock has to return once the fixed palette is in
    // front.
    short base = short(windowHeight());
    window->ChangeSize(short(limits.left), 500);
    EXPECT_EQ(windowHeight(), 500);

    // The dock can't keep 500 pixels for a fixed palette, so it shrinks and remembers the height.
    // Selecting the resizable one uses the remembered height and sets it back to 0.
    dock->SelectPalette(fixed, false);
    EXPECT_FALSE(growBox());
    EXPECT_EQ(windowHeight(), base);
    EXPECT_EQ(dock->rememberedHeight, 500);
    dock->SelectPalette(resizable, false);
    EXPECT_EQ(windowHeight(), 500);
    EXPECT_EQ(dock->rememberedHeight, 0);
}

TEST_F(DockerTest, PalettesAreCountedFromOne)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    MakePalette(dock, 'BBBB');
    EXPECT_EQ(dock->GetNthPalette(1), a);
    // With two palettes, 0 and 3 lie just outside the valid range of 1 to 2. Each raises an
    // exception with an error code of its own, whereas an unknown signature only gives null.
    for (short n : { 0, 3 }) {
        try {
            dock->GetNthPalette(n);
            ADD_FAILURE() << n;
        } catch (const CException&) {
            EXPECT_EQ(gLastError, n == 0 ? -1719 : -10007);
        }
    }
    EXPECT_EQ(dock->GetPaletteBySignature('BBBB')->GetSignature(), 'BBBB');
    EXPECT_EQ(dock->GetPaletteBySignature('ZZZZ'), nullptr);
}

TEST_F(DockerTest, TitleTabsFitTheirTitles)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA', "AB");
    // Two letters give a tab of 40 pixels, and the long title stops at 140.
    EXPECT_EQ(a->GetTitleWidth(), 40);
    SetTitle(a, "A very long palette title that no tab can hold");
    EXPECT_EQ(a->GetTitleWidth(), 140);
    Str255 title;
    a->GetPaletteTitle(title);
    // The long title has 46 characters, and a smaller length byte shows that the stored text
    // itself was shortened, not just its drawing. An empty title is replaced by four asterisks.
    EXPECT_LT(title[0], 46);
    SetTitle(a, "");
    a->GetPaletteTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "****");
}

TEST_F(DockerTest, ASideTabShowsOnlyWhereThereIsRoomForIt)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    CKVPalette* b = MakePalette(dock, 'BBBB');
    CDockPane* pane = dock->GetDockPane();
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    // A height of 95 is 29 + 3 × 22, which leaves room for tabs 0 to 2: tab 2 ends at 95, where
    // tab 3 would begin.
    Rect delta { 0, 0, short(95 - height), 0 };
    pane->ChangeSize(&delta, false);
    struct Case {
        UInt8 tab;
        bool sideTab;
    };
    for (Case c : { Case { 2, true }, Case { 3, false } }) {
        SCOPED_TRACE(int(c.tab));
        // Set directly, which saves filling the dock with four palettes. The tab shows in the
        // palette's frame region, probed at its middle: 55 for tab 2 and 77 for tab 3.
        a->tabIndex = c.tab;
        toolbox::OwnedRegion shape(a->GetFrameRgn());
        EXPECT_EQ(bool(PtInRgn(At(12, short(22 * c.tab + 11)), shape.get())), c.sideTab);
    }
    (void)b;
}

TEST_F(DockerTest, DocksAreSavedAndRestoredFromTheirRecords)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    CKVPalette* b = MakePalette(dock, 'BBBB');
    CKVPalette* c = MakePalette(dock, 'CCCC');
    // Puts the middle palette in front, so that restoring it can't succeed by simply taking the
    // first or the last one.
    dock->SelectPalette(b, false);
    Show(dock, 300, 200);
    dock->iconLocation = At(10, 800);
    docker->SaveDockLocations();

    // The record as the preference file holds it: big-endian, whatever the processor's order.
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    std::string fields = quorvex_test::UnpackedPrefRecords(
        quorvex_test::PrefFilePath(false), "plwn " + std::to_string(dock->dockID) + " hhhhhBBhh32xh4s4s4s");
    LongRect aperture;
    dock->GetWindow()->GetAperture(&aperture);
    // Both locations are stored v before h, so (300, 200) reads 200 300 and (10, 800) reads 800
    // 10. The record ends with the number of palettes and their signatures in tab order.
    std::string expected = std::to_string(dock->dockID) + " 200 300 800 10 0 1 1 "
        + std::to_string(aperture.bottom - aperture.top) + " 3 b'AAAA' b'BBBB' b'CCCC'\n";
    EXPECT_EQ(fields, expected);

    // A new session: the palettes come up in docks of their own and go back into the saved dock.
    delete docker;
    docker = nullptr;
    MakeDocker();
    // Made in the order C, A, B on purpose: the tabs 0, 1, 2 for A, B, C checked below can then
    // only come from the record.
    CKVPalette* c2 = MakePalette(nullptr, 'CCCC');
    CKVPalette* a2 = MakePalette(nullptr, 'AAAA');
    CKVPalette* b2 = MakePalette(nullptr, 'BBBB');
    CKVPalette* loose = MakePalette(nullptr, 'NEW!');
    // Becoming available is what sends a palette to the dock whose record lists its signature;
    // until then each stays in the dock it was made in.
    for (CKVPalette* palette : { c2, a2, b2 })
        palette->MakeAvailableToUser(true);
    CPaletteDock* restored = docker->GetContainerDock(a2);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->dockID, 1);
    EXPECT_EQ(docker->GetContainerDock(b2), restored);
    EXPECT_EQ(docker->GetContainerDock(c2), restored);
    EXPECT_EQ(a2->tabIndex, 0);
    EXPECT_EQ(b2->tabIndex, 1);
    EXPECT_EQ(c2->tabIndex, 2);
    EXPECT_EQ(restored->GetTopPalette(nullptr), b2);
    EXPECT_TRUE(WindowTopLeft(restored).h == 300 && WindowTopLeft(restored).v == 200);
    EXPECT_TRUE(restored->showAtStartUp && !restored->iconiseAtStartUp);
    EXPECT_TRUE(restored->hidden) << "shown at start-up";
    // Restoring only fills and places the dock. The window stays hidden until this call, which
    // goes by the showAtStartUp flag kept in the record.
    docker->ShowDocksAtStartUp();
    EXPECT_TRUE(restored->GetWindow()->IsVisible());

    // The first run of a palette: no record holds it, so it is shown where its dock stands.
    CPaletteDock* own = docker->GetContainerDock(loose);
    loose->MakeAvailableToUser(true);
    EXPECT_FALSE(own->hidden);
    EXPECT_TRUE(own->GetWindow()->IsVisible());

    // A dock that became empty loses its record.
    restored->EmptyDock();
    // Saving a dock without palettes removes its record, so a later session doesn't find an entry
    // for a dock that held nothing.
    saver.SaveDockWindow(restored);
    EXPECT_EQ(GetPrefResource('plwn', restored->dockID, 0), nullptr);
    // Out of every dock, the palettes belong to whoever made them.
    delete a2;
    // EmptyDock only took them out of the dock, so the docker will not delete them in TearDown.
    delete b2;
    delete c2;
    (void)c;
}

TEST_F(DockerTest, SavedLocationsOffTheScreensAreNotUsed)
{
    MakeDocker();
    CKVPalette* a = MakePalette(nullptr, 'AAAA');
    CPaletteDock* dock = docker->GetContainerDock(a);
    Show(dock, 300, 200);
    // Off the screen already when saved, while the window's own location is changed in the record
    // afterwards.
    dock->iconLocation = At(-500, -500);
    docker->SaveDockLocations();
    Handle record = GetPrefResource('plwn', dock->dockID, 0);
    // Offsets 2 and 4 hold the window's v and h, right after the dock ID. -900 lies above the
    // screen and 5000 to the right of its 1280 pixels.
    toolbox::StoreHost16(*record + 2, UInt16(-900));
    toolbox::StoreHost16(*record + 4, UInt16(5000));
    ASSERT_EQ(UpdateOrAddPrefResource('plwn', dock->dockID, record, 0), 0);
    delete docker;
    docker = nullptr;

    MakeDocker();
    CKVPalette* again = MakePalette(nullptr, 'AAAA');
    CPaletteDock* restored = docker->GetContainerDock(again);
    // Taken before the record is applied, so that the last check can tell whether the saved icon
    // location was ignored.
    Point arranged = restored->iconLocation;
    again->MakeAvailableToUser(true);
    // The fallback place is 22 pixels below the 22-pixel menu bar, 4 from the left edge. The icon
    // simply keeps the location it was arranged at.
    EXPECT_EQ(restored->normalLocation.v, 22 + 22);
    EXPECT_EQ(restored->normalLocation.h, 4);
    EXPECT_TRUE(restored->iconLocation.h == arranged.h && restored->iconLocation.v == arranged.v);
}

} // namespace
