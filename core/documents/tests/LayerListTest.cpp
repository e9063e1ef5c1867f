// The layer list of the layer palette on the headless desktop: its rows' mouse parts and cell menus, clicks,
// reordering by posted drags, drops onto thumbnails and the palette's buttons, the drag outline and the
// background thumbnail thread on the virtual clock.

#include "LayerPaletteFixture.h"

#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "documents/CDragDropTableDragger.h"
#include "documents/CLMDataPane.h"
#include "documents/CLayerManagerPalette.h"
#include "documents/CThumbUpdateThread.h"
#include "foundation/CRegion.h"
#include "foundation/QXSound.h"
#include "foundation/ScopeGuard.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/ScreenPictures.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Sound.h"
#include "views/CDragMgrSender.h"
#include "views/CSwitchboard.h"
#include "views/CView.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using layer_palette_test::LayerPaletteFixture;
using quorvex_test::FailureOf;

class LayerListTest : public LayerPaletteFixture {
protected:
    void SetUp() override
    {
        LayerPaletteFixture::SetUp();
        CPaletteDock* dock = director->GetPalette()->GetDock();
        dock->normalLocation = Point { 40, 20 };
        docker->MakeDockVisible(dock);
    }

    // The global point at (h, v) inside the row's cell.
    Point InRow(short row, short h, short v)
    {
        LongRect cell;
        Pane()->GetCellRect(Point { row, 0 }, &cell);
        Rect global;
        Pane()->FrameToGlobalR(&cell, &global);
        return Point { short(global.top + v), short(global.left + h) };
    }

    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }

    void Click(Point where, UInt16 modifiers = 0)
    {
        toolbox::PostMouseDown(where, modifiers);
        toolbox::PostMouseUp(where, modifiers);
        Pump();
    }

    // Drags from a row's name to a point of another row, and drops it with the keys held at the end.
    void DragRows(short fromRow, Point to, UInt16 keysAtDrop = 0)
    {
        // A fresh press, not the second click of a double-click on the row the drag before started from.
        gLastViewHit = nullptr;
        Point from = InRow(fromRow, 70, 20);
        Point halfway { short((from.v + to.v) / 2), short((from.h + to.h) / 2 + 3) };
        toolbox::PostMouseDown(from);
        toolbox::PostMouseMove(halfway);
        toolbox::PostMouseMove(to);
        toolbox::PostMouseUp(to, keysAtDrop);
        Pump();
    }

    // The layers' original names' numbers from the top, as "1 2 3".
    std::string Order() const
    {
        std::string names = Names();
        std::string order;
        for (char c : names) {
            if (c != 'L')
                order += c;
        }
        return order;
    }

    CSwitchboard switchboard;
};

// The list is drawn as soon as the palette shows, not only where something later uncovers it: without a document
// its whole visible area is the list's white.
TEST_F(LayerListTest, TheEmptyListIsDrawnWholeWhenThePaletteShows)
{
    Pump();
    LongRect aperture;
    Pane()->GetAperture(&aperture);
    Rect shown;
    Pane()->FrameToGlobalR(&aperture, &shown);
    --shown.bottom; // the information line's border below
    const quorvex_test::Picture picture = quorvex_test::ScreenPicture(shown);
    ASSERT_GT(picture.width * picture.height, 1000);
    long other = 0;
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        other += picture.rgb[i] != 0xFF || picture.rgb[i + 1] != 0xFF || picture.rgb[i + 2] != 0xFF;
    EXPECT_EQ(other, 0) << "pixels of the empty list that are not white";
}

// The palette's own menu bar sends its commands to the director, which enables them by the selection.
TEST_F(LayerListTest, ThePalettesMenuBarRunsTheLayerCommands)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    CMiniMBarPane* bar = director->GetMenuBar();
    ASSERT_EQ(bar->GetBarCount(), 4);
    auto choose = [&](short title, short item) {
        Rect r;
        bar->GetTitleRect(title, &r);
        LongRect frame { r.top, r.left, r.bottom, r.right };
        Rect global;
        bar->FrameToGlobalR(&frame, &global);
        Point press { short(global.top + 5), short(global.left + 5) };
        Point at { short(global.bottom + 4 + (item - 1) * 15 + 7), short(global.left + 10) };
        toolbox::PostMouseDown(press);
        toolbox::PostMouseMove(at);
        toolbox::PostMouseUp(at);
        Pump();
    };
    choose(0, 5);
    EXPECT_EQ(Manager()->CountLayers(), 2) << "Clone is disabled without a selection";
    Select({ 2 });
    choose(0, 5);
    EXPECT_EQ(Names(), "L1 L2 L2 copy");
    choose(1, 1);
    EXPECT_EQ(Manager()->CountSelections(), 3) << "Select All";
}

TEST_F(LayerListTest, MousePartsFollowTheRowLayout)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    AddLayer(Manager(), "Marker", kMarkerLayer, 1);
    AddLayer(Manager(), "Video", kVideoLayer, 0);
    // Video, Marker, L1, L2: rows 40 high from 0.
    struct Case {
        short row, h, v;
        short part;
    } full[] = { { 2, 5, 5, CLayerManagerPane::kPartViewMarker }, { 2, 20, 20, CLayerManagerPane::kPartThumbnail },
        { 2, 60, 5, CLayerManagerPane::kPartName }, { 2, 140, 30, CLayerManagerPane::kPartMenuButton },
        { 0, 140, 30, CLayerManagerPane::kPartLowerLine }, { 1, 115, 30, CLayerManagerPane::kPartSwatch },
        { 2, 115, 30, CLayerManagerPane::kPartLowerLine }, { 2, 60, 20, CLayerManagerPane::kPartInfoLine },
        { 2, 60, 26, CLayerManagerPane::kPartNone } };
    for (const Case& c : full) {
        Point point { short(c.row * 40 + c.v), c.h };
        EXPECT_EQ(Pane()->FindMousePart(point, Point { c.row, 0 }), c.part) << c.row << " " << c.h << "," << c.v;
    }
    director->DoCommand(CLayerManagerDirector::kCompactRows);
    ASSERT_EQ(Pane()->GetRowHeight(0), 16);
    short width = short(Pane()->GetColWidth(0));
    Case compact[] = { { 2, 5, 5, CLayerManagerPane::kPartViewMarker }, { 2, 30, 5, CLayerManagerPane::kPartNone },
        { 2, short(width - 10), 5, CLayerManagerPane::kPartMenuButton },
        { 0, short(width - 10), 5, CLayerManagerPane::kPartNone } };
    for (const Case& c : compact) {
        Point point { short(c.row * 16 + c.v), c.h };
        EXPECT_EQ(Pane()->FindMousePart(point, Point { c.row, 0 }), c.part) << c.row << " " << c.h << "," << c.v;
    }
    director->DoCommand(CLayerManagerDirector::kShowName);
    EXPECT_EQ(Pane()->FindMousePart(Point { 32 + 5, 60 }, Point { 2, 0 }), CLayerManagerPane::kPartName);
}

TEST_F(LayerListTest, CellMenusOfLockedDeepGreyAndMarkerLayers)
{
    CBenchMainDocument* document = MakeDocument(1);
    Activate(document);
    CLayer* grey = AddLayer(Manager(), "Grey", kImageLayer, short(16 | kGreyDepthFlag));
    CLayer* marker = AddLayer(Manager(), "Marker", kMarkerLayer, 1);
    CLayer* locked = Nth(3);
    locked->Lock();
    Manager()->SetTimeBaseLayer(locked);
    auto state = [&](CLayer* layer) {
        MenuHandle menu = GetMenu(CLayerManagerPane::kCellMenuID);
        Pane()->MarkCellMenu(menu, layer);
        std::string text;
        for (short item = 1; item <= CountMenuItems(menu); ++item) {
            CharParameter mark = 0;
            GetItemMark(menu, item, &mark);
            Str255 title;
            GetMenuItemText(menu, item, title);
            bool separator = title[0] == 1 && title[1] == '-';
            text += separator ? '-' : mark ? '*' : IsMenuItemEnabled(menu, item) ? 'o' : 'x';
        }
        DisposeMenu(menu);
        return text;
    };
    // Items: rename, transparent, opacity, -, 5 image, marker, background, flat field, overlay, -, 11-18
    // separations, -, lock, time base.
    EXPECT_EQ(state(locked), "xoo-xxxxx-xxxxxxxx-**");
    EXPECT_EQ(state(grey), "ooo-*xoox-oooooooo-oo") << "no marker or overlay type for a deep grey layer";
    EXPECT_EQ(state(marker), "oox-o*ooo-oooooooo-oo") << "a marker layer has no opacity";
}

TEST_F(LayerListTest, ClicksSelectRowsAndTheMarkerColumnMakesALayerCurrent)
{
    CBenchMainDocument* document = MakeDocument(4);
    Activate(document);
    Click(InRow(1, 70, 20));
    Click(InRow(3, 70, 20), shiftKey);
    EXPECT_EQ(Manager()->CountSelections(), 3);
    EXPECT_TRUE(Nth(2)->IsSelected() && Nth(3)->IsSelected() && Nth(4)->IsSelected());
    Click(InRow(2, 70, 20), cmdKey);
    EXPECT_FALSE(Nth(3)->IsSelected()) << "Command toggles the row";

    CLayer* current = Manager()->GetTopLayer();
    Click(InRow(3, 5, 20));
    EXPECT_NE(Manager()->GetTopLayer(), current);
    EXPECT_EQ(Manager()->GetTopLayer(), Nth(4));
    EXPECT_EQ(Manager()->CountSelections(), 2) << "the marker column leaves the selection alone";

    // A double click on the name renames the layer, unless it is locked.
    Click(InRow(0, 70, 5));
    Click(InRow(0, 70, 5));
    EXPECT_EQ(operations.renamed, Nth(1));
    operations.renamed = nullptr;
    Nth(2)->Lock();
    Click(InRow(1, 70, 5));
    Click(InRow(1, 70, 5));
    EXPECT_EQ(operations.renamed, nullptr);
}

// Seeded drags of random selections onto random rows, the result compared with the model of where dragged
// layers go.
TEST_F(LayerListTest, DraggedRowsLandBelowTheTargetInTheirOrder)
{
    std::string script = quorvex_test::CommandOutput(
        "python3 '" + quorvex_test::TestDataPath("layer_reorder_model.py") + "' 6 5 20261216");
    ASSERT_FALSE(script.empty());
    std::istringstream lines(script);
    std::string line;
    int cases = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<long> selected;
        std::string word;
        while (words >> word && word != "|")
            selected.push_back(std::stol(word));
        long target = 0;
        words >> target >> word;
        std::string expected;
        while (words >> word)
            expected += (expected.empty() ? "" : " ") + word;
        documents.clear();
        CBenchMainDocument* document = MakeDocument(5);
        Activate(document);
        Select(selected);
        DragRows(short(selected.front() - 1), InRow(short(target - 1), 70, 20));
        EXPECT_EQ(Order(), expected) << line;
        EXPECT_EQ(Manager()->GetSortOrder(), kSortNone);
        for (long n = 1; n <= 5; ++n)
            EXPECT_EQ(Pane()->IsSelected(Point { short(n - 1), 0 }), Nth(n)->IsSelected()) << line;
        ++cases;
    }
    EXPECT_EQ(cases, 6);
}

TEST_F(LayerListTest, DropsOntoThumbnailsCopyMergeOrAverage)
{
    CBenchMainDocument* document = MakeDocument(4);
    Activate(document);
    Select({ 1 });
    DragRows(0, InRow(2, 30, 20));
    ASSERT_EQ(Manager()->CountLayers(), 4) << "a drop on a thumbnail adds no layer";
    EXPECT_EQ(operations.mergeDestination, nullptr) << "one layer is copied, not merged";

    Select({ 1, 2 });
    DragRows(0, InRow(3, 30, 20));
    EXPECT_EQ(operations.mergeDestination, Nth(4));
    EXPECT_EQ(operations.mergeMode, 2);
    DragRows(0, InRow(3, 30, 20), optionKey);
    EXPECT_EQ(operations.mergeMode, 1);
    DragRows(0, InRow(3, 30, 20), cmdKey);
    EXPECT_EQ(operations.averaged.size(), 2u);

    // Onto a background layer the dropped layers have it subtracted, into new layers without Option.
    Nth(4)->SetLayerType(16);
    DragRows(0, InRow(3, 30, 20));
    EXPECT_EQ(operations.subtractBackground, Nth(4));
    EXPECT_EQ(operations.subtracted, (std::vector<CLayer*> { Nth(1), Nth(2) }));
    EXPECT_FALSE(operations.subtractInPlace);
}

// The insert bar and a thumbnail taking the drop are heard as well as seen: their sounds are sampled sounds the
// sound kit takes.
TEST_F(LayerListTest, DropFeedbackPlaysItsSounds)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    InitQXSound();
    ScopeGuard quiet([] { KillQXSound(); });
    struct Case {
        void (CLayerManagerPane::*hilite)(Point, Boolean);
        short sound;
    };
    for (const Case& c : { Case { &CLayerManagerPane::HiliteInsertBar, 8950 },
             Case { &CLayerManagerPane::HiliteThumbnail, 8951 } }) {
        Handle sound = GetResource('snd ', c.sound);
        ASSERT_NE(sound, nullptr) << c.sound;
        ASSERT_GT(GetHandleSize(sound), 42) << c.sound;
        const auto* bytes = reinterpret_cast<const UInt8*>(*sound);
        // Format 1, one sampled-sound data format, one buffer command pointing at the sound header, whose sample
        // count covers the rest of the resource.
        EXPECT_EQ(toolbox::LoadBE16(bytes), 1);
        EXPECT_EQ(toolbox::LoadBE16(bytes + 4), 5);
        EXPECT_EQ(toolbox::LoadBE16(bytes + 12), 0x8051);
        const UInt32 header = toolbox::LoadBE32(bytes + 16);
        EXPECT_EQ(header + 22 + toolbox::LoadBE32(bytes + header + 4), UInt32(GetHandleSize(sound))) << c.sound;
        toolbox::SoundLog().clear();
        (Pane()->*c.hilite)(Point { 0, 0 }, true);
        ASSERT_EQ(toolbox::SoundLog().size(), 1u) << c.sound;
        EXPECT_EQ(toolbox::SoundLog()[0].sound, sound);
        EXPECT_EQ(toolbox::SoundLog()[0].result, noErr);
        (Pane()->*c.hilite)(Point { 0, 0 }, false);
        SHIdle();
    }
}

TEST_F(LayerListTest, ADropOntoADraggedLayerIsRefused)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    Select({ 1, 2 });
    std::string before = Order();
    DragRows(0, InRow(1, 70, 20));
    EXPECT_EQ(Order(), before);
    EXPECT_EQ(Pane()->GetDropTargetKind(), CLayerManagerPane::kDropNone);
    // The list refuses such a drop with -50, which goes back to the Drag Manager.
    Pane()->TestDragHilite(Point { 60, 70 }, true);
    EXPECT_EQ(Pane()->GetDropTargetKind(), CLayerManagerPane::kDropNone);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    EXPECT_EQ(FailureOf([&] { Pane()->HandleDrop(drag); }), paramErr);
    DisposeDrag(drag);
}

TEST_F(LayerListTest, TheTrashDeletesAndTheNewButtonClonesOrMerges)
{
    CBenchMainDocument* document = MakeDocument(3);
    Activate(document);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    auto dropOn = [&](short target) {
        Pane()->SetCellLayer(nullptr);
        struct Over : CLayerManagerPane {
            static void Set(CLayerManagerPane* pane, short kind) { static_cast<Over*>(pane)->dropTargetKind = kind; }
        };
        Over::Set(Pane(), target);
        Pane()->HandleDrop(drag);
    };
    Select({ 2 });
    dropOn(CLayerManagerPane::kDropNew);
    EXPECT_EQ(Names(), "L1 L2 L3 L2 copy");
    Select({ 2, 3 });
    dropOn(CLayerManagerPane::kDropNew);
    EXPECT_EQ(Manager()->CountLayers(), 5);
    EXPECT_EQ(operations.mergeDestination, Nth(5)) << "a new layer at the bottom";
    EXPECT_EQ(Pane()->GetDropTargetKind(), CLayerManagerPane::kDropNone) << "reset after every drop";
    Select({ 1, 2 });
    toolbox::AnswerNextAlert(1);
    dropOn(CLayerManagerPane::kDropTrash);
    EXPECT_EQ(Manager()->CountLayers(), 3);
    DisposeDrag(drag);

    // Clicking the Trash button changes nothing; New makes a layer of the kind the keys ask for.
    director->GetPalette()->TrashClicked();
    EXPECT_EQ(Manager()->CountLayers(), 3);
    director->GetPalette()->NewClicked();
    EXPECT_EQ(Manager()->CountLayers(), 4);
    EXPECT_EQ(Manager()->GetTopLayer()->GetLayerType(), kImageLayer);
}

// A dragger whose outline can be read: it lends its own sender.
class OutlineDragger : public CDragDropTableDragger {
public:
    using CDragDropTableDragger::CDragDropTableDragger;
    RgnHandle Outline(CDragMgrSender* sender)
    {
        itsSender = sender;
        BuildDragOutlineRegion();
        itsSender = nullptr;
        return sender->GetDragRegion();
    }
};

TEST_F(LayerListTest, TheOutlineShowsAPlusWhenMoreLayersAreDraggedThanShown)
{
    CBenchMainDocument* document = MakeDocument(12);
    Activate(document);
    Pane()->Prepare(true);
    LongRect aperture;
    Pane()->GetAperture(&aperture);
    ASSERT_LT(aperture.bottom, 12 * 40) << "some rows are off screen";
    auto outlineBounds = [&] {
        OutlineDragger dragger(Pane(), 0, 0);
        CDragMgrSender sender;
        Rect box;
        GetRegionBounds(dragger.Outline(&sender), &box);
        return box;
    };
    Select({ 1 });
    Rect one = outlineBounds();
    Rect row = { 0, 0, 0, 0 };
    LongRect cell;
    Pane()->GetCellRect(Point { 0, 0 }, &cell);
    Pane()->FrameToGlobalR(&cell, &row);
    EXPECT_EQ(one.right, row.right - 1) << "one row: its frame, nothing beside it";
    Select({ 1, 12 });
    Rect two = outlineBounds();
    EXPECT_EQ(two.right, row.right - 1 + 2 + 9) << "the plus sign, 2 pixels right of the outline";
    EXPECT_EQ(two.top, one.top);
}

TEST_F(LayerListTest, TheThumbnailThreadRebuildsOneVisibleAndOneCyclicThumbnailAPass)
{
    CBenchMainDocument* document = MakeDocument(12);
    Activate(document);
    for (long n = 1; n <= 12; ++n)
        ASSERT_TRUE(Nth(n)->IsThumbnailStale());
    CLayerManager* manager = document->GetLayerManager();
    auto stale = [&] {
        std::string text;
        for (long n = 1; n <= 12; ++n)
            text += manager->GetNthLayer(n)->IsThumbnailStale() ? 's' : '.';
        return text;
    };
    // The thread runs by itself on the clock: one period after it started, the first row on screen is done.
    CThumbUpdateThread* thread = Pane()->GetThumbnailThread();
    for (int period = 0; period < 3 && Nth(1)->IsThumbnailStale(); ++period) {
        Delay(CThumbUpdateThread::kPassTicks, nullptr);
        CThread::Yield(thread->GetThreadID());
    }
    // Each further pass, as the thread makes it.
    auto pass = [&] { thread->Do(); };
    EXPECT_EQ(stale(), ".sssssssssss");
    pass();
    EXPECT_EQ(stale(), "..ssssssssss") << "only rows on screen without the background pass";
    director->DoCommand(CLayerManagerDirector::kThumbsInBackground);
    // The cyclic pass went on from the row after the last visible one rebuilt.
    pass();
    EXPECT_EQ(stale(), "....ssssssss");
    // An empty list makes a pass do nothing.
    CDoranthApp::DocumentChange change { document, nullptr };
    application->BroadcastChange(CLayerManagerDirector::kDocumentDeactivated, &change);
    pass();
    EXPECT_EQ(stale(), "....ssssssss");
    EXPECT_TRUE(thread->IsIdle()) << "nothing to rebuild: the thread stops instead of waking the program";
}

// Once every thumbnail is built the thread stops; a layer that changes wakes it again.
TEST_F(LayerListTest, TheThumbnailThreadSleepsUntilALayerGoesStale)
{
    CBenchMainDocument* document = MakeDocument(2);
    Activate(document);
    CThumbUpdateThread* thread = Pane()->GetThumbnailThread();
    EXPECT_FALSE(thread->IsIdle());
    Pane()->SetUpdateThumbsInBackground(true);
    for (int pass = 0; pass < 4 && !thread->IsIdle(); ++pass)
        thread->Do();
    EXPECT_FALSE(Nth(1)->IsThumbnailStale());
    EXPECT_FALSE(Nth(2)->IsThumbnailStale());
    EXPECT_TRUE(thread->IsIdle());
    EXPECT_EQ(CThread::sWakeUpList.count(thread->GetThreadID()), 0u) << "no wake time left";

    ASSERT_TRUE(Nth(2)->PrepareToDrawToImage());
    Nth(2)->FinishDrawing();
    EXPECT_TRUE(Nth(2)->IsThumbnailStale());
    EXPECT_FALSE(thread->IsIdle());
    thread->Do();
    EXPECT_FALSE(Nth(2)->IsThumbnailStale());
    Pane()->SetUpdateThumbsInBackground(false);
}

// What the list shows against the layers: the rows selected exactly where the layers are, as many rows as layers
// up to the table's most, and the data line's counts; "" when all agree, else the first difference.
std::string ListAgrees(CLayerManagerPane* pane, CLayerManager* manager, CLMDataPane* line)
{
    long selected = 0;
    for (long n = 1; n <= manager->CountLayers(); ++n)
        selected += manager->GetNthLayer(n)->IsSelected();
    const long rows = std::min(manager->CountLayers(), CLayerManagerPane::kMostRows);
    if (pane->GetRowCount() != rows)
        return "rows " + std::to_string(pane->GetRowCount()) + " for " + std::to_string(rows);
    for (long row = 0; row < rows; ++row) {
        if (pane->IsSelected(Point { short(row), 0 }) != manager->GetNthLayer(row + 1)->IsSelected())
            return "row " + std::to_string(row) + " selected " + std::to_string(pane->IsSelected(Point { short(row), 0 }));
    }
    if (manager->CountSelections() != selected)
        return "counted " + std::to_string(manager->CountSelections()) + " of " + std::to_string(selected);
    if (line->GetSelectedCount() != selected || line->GetTotalCount() != manager->CountLayers())
        return "line " + std::string(line->GetText());
    return "";
}

// Layers added, removed, moved and selected one at a time keep every row's selection and the counts right.
TEST_F(LayerListTest, RowsAndCountsFollowEachLayerChange)
{
    CBenchMainDocument* document = MakeDocument(8);
    Activate(document);
    Select({ 2, 3, 5, 8 });
    CLayerManager* manager = Manager();
    auto added = [&](bool selected, long at) {
        CLayer* layer = new CLayer(manager, kImageLayer, 32);
        if (selected)
            layer->Select();
        manager->AddLayer(layer);
        if (at)
            manager->GetLayerList()->MoveItemToIndex(manager->CountLayers(), at);
    };
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        { "a selected layer in the middle deleted", [&] { manager->DeleteLayer(Nth(3)); } },
        { "the unselected top layer deleted", [&] { manager->DeleteLayer(Nth(1)); } },
        { "the selected last layer deleted", [&] { manager->DeleteLayer(Nth(manager->CountLayers())); } },
        { "a selected layer added at the bottom", [&] { added(true, 0); } },
        { "an unselected layer added and moved to the top", [&] { added(false, 1); } },
        { "a selected layer added and moved to the top", [&] { added(true, 1); } },
        { "layers selected and deselected one by one",
            [&] {
                Nth(1)->Select();
                Nth(2)->Deselect();
                Nth(2)->Deselect();
            } },
        { "a layer moved up", [&] { manager->MoveForward(Nth(3)); } },
        { "every layer selected", [&] { manager->HiliteAllLayers(); } },
        { "the top layer deleted from a whole selection", [&] { manager->DeleteLayer(Nth(1)); } },
    };
    for (const auto& change : changes) {
        change.make();
        Pump();
        EXPECT_EQ(ListAgrees(Pane(), manager, director->GetDataPane()), "") << change.change;
    }
}

// A list longer than the table holds shows its first layers in every row the table has and counts every layer;
// a row taken away brings the next layer into the last row.
TEST_F(LayerListTest, AListLongerThanTheTableFillsItAndCountsEveryLayer)
{
    CBenchMainDocument* document = MakeDocument(0, "Long", 4, 4);
    CLayerManager* manager = document->GetLayerManager();
    const long count = CLayerManagerPane::kMostRows + 3;
    for (long n = 0; n < count; ++n) {
        CLayer* layer = new CLayer(manager, kImageLayer, 8);
        if (n % 3 == 1 || n == CLayerManagerPane::kMostRows)
            layer->Select();
        manager->AddLayer(layer);
    }
    Activate(document);
    Pump();
    EXPECT_EQ(ListAgrees(Pane(), Manager(), director->GetDataPane()), "") << "shown";
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        { "a layer added below the last row", [&] { manager->AddLayer(new CLayer(manager, kImageLayer, 8)); } },
        { "the last listed layer deleted", [&] { manager->DeleteLayer(Nth(CLayerManagerPane::kMostRows)); } },
        { "a selected layer added and moved to the top",
            [&] {
                CLayer* layer = new CLayer(manager, kImageLayer, 8);
                layer->Select();
                manager->AddLayer(layer);
                manager->GetLayerList()->MoveItemToIndex(manager->CountLayers(), 1);
            } },
        { "the top layer deleted", [&] { manager->DeleteLayer(Nth(1)); } },
        { "a layer below the last row selected", [&] { Nth(count)->Select(); } },
    };
    for (const auto& change : changes) {
        change.make();
        Pump();
        EXPECT_EQ(ListAgrees(Pane(), manager, director->GetDataPane()), "") << change.change;
    }
    while (manager->CountLayers() > CLayerManagerPane::kMostRows - 2) {
        manager->DeleteLayer(Nth(2));
        Pump();
        ASSERT_EQ(ListAgrees(Pane(), manager, director->GetDataPane()), "")
            << "the second layer deleted, " << manager->CountLayers() << " left";
    }
}

} // namespace
