/*
 * Drives the selection of a 40 by 30 image and checks its shape, undo, broadcasts, menus, moving
 * ants, key nudges and trips through the clipboard. Select and Apply take view coordinates while
 * the selection is kept in image pixels, so the zoom matters to them but not to SetSelection.
 * Pixels that are moved or pasted float above the layer until they are committed, for instance by
 * DeselectAll; after a move the director then receives an image edit that can be undone. The
 * clipboard tests add an application and a clipboard to the same fixture.
 */
#include "SelectionTestSupport.h"
#include "support/CoreResources.h"
#include "support/ExternalTools.h"
#include "support/NumpyScript.h"
#include "support/PureColours.h"
#include "support/TemporaryHome.h"

#include "documents/CBenchMainDocument.h"
#include "image/CCalibration.h"
#include "image/CImageEditTask.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CDocument.h"

#include <cstring>
#include <fstream>
#include <initializer_list>

using namespace selection_test;

namespace {

class SelectionTest : public SelectionFixture {
protected:
    // Swaps a recording bartender in for the global one while the menus are updated, and puts the
    // old one back before the set is used. The update also reaches the document, so its own
    // commands are taken out and a test can compare the set exactly.
    std::set<long> EnabledCommands()
    {
        SpyBartender bartender;
        CBartender* saved = gBartender;
        gBartender = &bartender;
        selection->UpdateMenus();
        gBartender = saved;
        // Save, Save As, Save As Multiple, Get Info, the image commands and Invert are the document's own,
        // whatever the selection.
        for (long command : { long(CDocument::kSaveCommand), long(CDocument::kSaveAsCommand),
                 long(CBenchMainDocument::kSaveAsMultipleCommand), long(CBenchMainDocument::kGetInfoCommand),
                 long(CBenchMainDocument::kEditPaletteCommand), long(CBenchMainDocument::kResizeCommand),
                 long(CBenchMainDocument::kCalibrateCommand), long(CBenchMainDocument::kInvertCommand),
                 long(CBenchMainDocument::kChangeDepthCommand), long(CBenchMainDocument::kContrastEnhanceCommand) })
            bartender.enabled.erase(command);
        return bartender.enabled;
    }
};

// Single pixels at every even column of every even row: each scan line of the region lists every dot twice,
// so its size grows with the dots (a checkerboard would not: its rows only invert each other).
CRegion Dots(short width, short height)
{
    // Rows take whole 16-bit words: a width of 170 gives 11 words, 22 bytes.
    short rowBytes = short((width + 15) / 16 * 2);
    std::vector<UInt8> bits(size_t(rowBytes) * size_t(height), 0);
    for (short v = 0; v < height; v = short(v + 2))
        for (short h = 0; h < width; h = short(h + 2))
            bits[size_t(v) * size_t(rowBytes) + size_t(h / 8)] |= UInt8(0x80 >> (h % 8));
    BitMap map = {};
    map.baseAddr = reinterpret_cast<Ptr>(bits.data());
    map.rowBytes = rowBytes;
    map.bounds = { 0, 0, height, width };
    CRegion dots;
    EXPECT_EQ(BitMapToRegion(dots, &map), noErr);
    return dots;
}

TEST_F(SelectionTest, NewSelectionIsEmptyWithDefaults)
{
    EXPECT_FALSE(selection->SelectionNotEmpty());
    EXPECT_EQ(selection->GetWandTolerance(), 0x2020);
    EXPECT_EQ(selection->GetFloatOpacity(), 100);
    EXPECT_EQ(selection->GetRefinementRadius(), 4);
    EXPECT_EQ(selection->GetLastTask(), nullptr);
    EXPECT_EQ(selection->GetSupervisor(), document.get());
}

TEST_F(SelectionTest, TaskModesCombineWithTheSelectionAndUndo)
{
    struct Case {
        short mode;
        CRegion task;
        CRegion expected;
    };
    // A 10 by 10 square. Subtracting everything from column 10 on leaves its left half, and moving
    // the outline to (30, 20) keeps the size, giving (30, 20, 40, 30).
    const CRegion start = RectRegion(5, 5, 15, 15);
    const Case cases[] = {
        { kSelectReplace, RectRegion(20, 2, 25, 8), RectRegion(20, 2, 25, 8) },
        { kSelectAdd, RectRegion(10, 10, 20, 20), start + RectRegion(10, 10, 20, 20) },
        { kSelectSubtract, RectRegion(10, 0, 40, 30), RectRegion(5, 5, 10, 15) },
        // The outline moves to the task region's top-left corner, keeping its own shape.
        { kSelectMoveOutline, RectRegion(30, 20, 31, 21), RectRegion(30, 20, 40, 30) },
        // Reaching outside the image: clipped to the frame.
        { kSelectReplace, RectRegion(-5, 25, 50, 40), RectRegion(0, 25, 40, 30) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts from the same square, put there as a task of its own, so one undo must
        // land on it.
        Apply(start, kSelectReplace);
        Apply(c.task, c.mode);
        EXPECT_TRUE(Selected().Equal(c.expected));
        selection->UndoSelection();
        EXPECT_TRUE(Selected().Equal(start));
        EXPECT_TRUE(selection->GetLastTask()->IsSelectionUndone());
        // The second call redoes the task instead of going back to an earlier one.
        selection->UndoSelection();
        EXPECT_TRUE(Selected().Equal(c.expected));
        EXPECT_FALSE(selection->GetLastTask()->IsSelectionUndone());
    }
}

TEST_F(SelectionTest, MovesOfPixelsOnlyBroadcastWhenApplied)
{
    Select(5, 5, 15, 15);
    for (short mode : { kSelectMovePixels, kSelectCopyPixels }) {
        // Cleared here so that the codes come from this one Apply and not from Select or the
        // earlier mode.
        recorder.Clear();
        Apply(RectRegion(0, 0, 2, 2), mode);
        EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 15, 15)));
        EXPECT_EQ(recorder.codes, std::vector<std::string> { "selx" });
    }
}

TEST_F(SelectionTest, ViewRegionsAreMappedByTheZoom)
{
    View()->SetZoom(200);
    // The region is in view coordinates, halved at 200 per cent: (10, 4, 20, 30) becomes (5, 2,
    // 10, 15).
    Apply(RectRegion(10, 4, 20, 30), kSelectReplace);
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 2, 10, 15)));
    View()->SetZoom(50);
    // At 50 per cent the view shows the image as 20 by 15, but the whole frame is still 40 by 30
    // image pixels.
    selection->SelectAll();
    EXPECT_TRUE(Selected().Equal(RectRegion(0, 0, 40, 30)));
}

TEST_F(SelectionTest, CommandsSelectAllDeselectAndInvert)
{
    selection->DoCommand(cmdSelectAll);
    EXPECT_TRUE(Selected().Equal(RectRegion(0, 0, 40, 30)));
    selection->DoCommand(cmdDeselectAll);
    EXPECT_FALSE(selection->SelectionNotEmpty());
    Select(0, 0, 10, 30);
    selection->DoCommand(cmdInvertSelection);
    EXPECT_TRUE(Selected().Equal(RectRegion(10, 0, 40, 30)));
    // Three sides already lie on the frame, so growing by one moves the left edge alone, from 10
    // to 9.
    selection->DoCommand(cmdExpandSelection);
    EXPECT_TRUE(Selected().Equal(RectRegion(9, 0, 40, 30)));
    // Shrinking pulls in all four sides, including those on the frame, so it does not reverse the
    // expansion.
    selection->DoCommand(cmdShrinkSelection);
    EXPECT_TRUE(Selected().Equal(RectRegion(10, 1, 39, 29)));
    selection->DoCommand(cmdUndoSelection);
    EXPECT_TRUE(Selected().Equal(RectRegion(9, 0, 40, 30)));
}

TEST_F(SelectionTest, EveryChangeBroadcastsSelxAndTheAreaRecord)
{
    CCalibration calibration(View());
    View()->SetCalibration(&calibration);
    recorder.DependUpon(&calibration);
    Select(2, 3, 12, 8);
    EXPECT_EQ(recorder.codes, (std::vector<std::string> { "selx", "xroi" }));
    EXPECT_EQ(recorder.data[0], selection);
    // The calibration is a local: both the recorder and the view must let go of it before it is
    // destroyed at the end of the test.
    recorder.CancelDependency(&calibration);
    View()->SetCalibration(nullptr);
}

TEST_F(SelectionTest, RegionOverTheLimitIsRefusedAndNothingChanges)
{
    CRegion board = Dots(40, 30);
    ASSERT_LE(GetHandleSize(reinterpret_cast<Handle>(RgnHandle(board))), kMaxSelectionRegionBytes);
    // The layer and selection pointers belong to the old document, so both are taken anew from the
    // next one.
    document.reset();
    document = std::make_unique<CBenchMainDocument>(&director, 200, 160, nullptr);
    layer = new CLayer(Manager(), kImageLayer, 8);
    Manager()->AddLayer(layer);
    selection = View()->GetSelection();

    // By the region format a row of 85 dots needs 170 edges, a row number and an end mark, 344
    // bytes; 150 such scan lines come to 51600 bytes, before the header.
    CRegion big = Dots(170, 150);
    Size size = GetHandleSize(reinterpret_cast<Handle>(RgnHandle(big)));
    ASSERT_GT(size, kMaxSelectionRegionBytes);
    ASSERT_FALSE(big.Empty());
    EXPECT_FALSE(selection->CheckRegionIsValid(big));
    EXPECT_FALSE(selection->CheckRegionIsValid(nullptr));

    Select(1, 1, 5, 5);
    // Both ways in, SetSelection and a task, must fail before the kept task is replaced, or the
    // earlier change could no longer be undone.
    CSelectionTask* kept = selection->GetLastTask();
    EXPECT_EQ(ErrorOf([&] { selection->SetSelection(big); }), -500);
    EXPECT_TRUE(Selected().Equal(RectRegion(1, 1, 5, 5)));
    EXPECT_EQ(ErrorOf([&] { Apply(big, kSelectReplace); }), -500);
    EXPECT_TRUE(Selected().Equal(RectRegion(1, 1, 5, 5)));
    EXPECT_EQ(selection->GetLastTask(), kept);
}

TEST_F(SelectionTest, KeepingTheSameTaskTwiceFailsTheAssertion)
{
    Select(1, 1, 5, 5);
    // The selection already holds this task, so handing it over again is refused; the failed
    // assertion arrives as error 1037.
    EXPECT_EQ(ErrorOf([&] { selection->SetTask(selection->GetLastTask()); }), 1037);
}

TEST_F(SelectionTest, AntsStepEveryTwoTicks)
{
    Select(4, 4, 20, 12);
    // A copy, because GetAntsPattern gives a reference to the pattern that Ants changes.
    const Pattern before = selection->GetAntsPattern();
    selection->Ants(false);
    AdvanceTicks(1);
    selection->Ants(false);
    EXPECT_EQ(std::memcmp(&before, &selection->GetAntsPattern(), sizeof before), 0);
    AdvanceTicks(1);
    selection->Ants(false);
    const Pattern& after = selection->GetAntsPattern();
    // A step moves the pattern down one row, with the last row wrapping round to the top.
    EXPECT_EQ(after.pat[0], before.pat[7]);
    for (int row = 1; row < 8; ++row)
        EXPECT_EQ(after.pat[row], before.pat[row - 1]);

    // Drawn along the outline only, in the ants' colours (black and white in an 8-bit colour port).
    CGWLocker locker(port, false);
    // The pattern is partly white, so one black pixel somewhere along the top edge is enough;
    // index 255 is black and 0 white.
    bool outlineDrawn = false;
    for (short h = 4; h < 20; ++h)
        outlineDrawn |= port.GetIndexValueOfPixel(h, 4) == 255;
    EXPECT_TRUE(outlineDrawn);
    EXPECT_EQ(port.GetIndexValueOfPixel(10, 8), 0);
}

TEST_F(SelectionTest, AntsRestWithoutLayersOrWhenHidden)
{
    Select(4, 4, 20, 12);
    const Pattern before = selection->GetAntsPattern();
    selection->HideAnts();
    // Five ticks are more than the two a step takes, so a standing pattern is due to the hiding
    // and not to the time.
    AdvanceTicks(5);
    selection->Ants(true);
    EXPECT_EQ(std::memcmp(&before, &selection->GetAntsPattern(), sizeof before), 0);
    // Shown again first, so that the missing layer is what holds the second Ants call back.
    selection->ShowAnts();
    Manager()->DeleteLayer(layer);
    layer = nullptr;
    selection->Ants(true);
    EXPECT_EQ(std::memcmp(&before, &selection->GetAntsPattern(), sizeof before), 0);
}

TEST_F(SelectionTest, IdleAsksForIdleTimeAtOnce)
{
    SInt32 sleep = 60;
    // A long sleep goes in and comes out as 1, which asks for the next idle call after a single
    // tick.
    selection->Dawdle(&sleep);
    EXPECT_EQ(sleep, 1);
    EXPECT_EQ(recorder.codes.back(), "tANM");
}

TEST_F(SelectionTest, WandToleranceIsClampedAndRemembered)
{
    struct Case {
        short t;
        UInt16 stored;
    };
    // The value is held to 0 to 127 and stored in both bytes: 32 is 0x20 and gives 0x2020, while
    // 200 is cut to 127 and gives 0x7F7F.
    for (const Case& c :
        { Case { 127, 0x7F7F }, Case { 200, 0x7F7F }, Case { -3, 0 }, Case { 32, 0x2020 }, Case { 1, 0x0101 } }) {
        selection->SetWandTolerance(c.t);
        EXPECT_EQ(selection->GetWandTolerance(), c.stored) << c.t;
    }
    // The last tolerance set reaches selections made later: 9 shows up as 0x0909 in a fresh one.
    selection->SetWandTolerance(9);
    CImageSelection another(View());
    EXPECT_EQ(another.GetWandTolerance(), 0x0909);
}

TEST_F(SelectionTest, AntsPreferencesGiveColoursAndPattern)
{
    Handle record = NewHandleClear(36);
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    // The record in the processor's order, as its flipper hands it over.
    toolbox::StoreHost16(bytes + 12, 0x1234); // red foreground
    toolbox::StoreHost16(bytes + 34, 0x7F00); // a pattern that does not exist: the pattern stays
    // The record has to be stored before the new selection is built, since that is when the
    // colours are taken from it. The fixture's selection was built earlier and supplies the
    // pattern to compare with.
    ASSERT_EQ(UpdateOrAddPrefResource('KVPP', 128, record, 0), noErr);
    CImageSelection another(View());
    EXPECT_EQ(another.GetAntsForeground().red, 0x1234);
    EXPECT_EQ(another.GetAntsForeground().green, 0);
    EXPECT_EQ(another.GetAntsBackground().blue, 0);
    EXPECT_EQ(std::memcmp(&another.GetAntsPattern(), &selection->GetAntsPattern(), sizeof(Pattern)), 0);
}

TEST_F(SelectionTest, MenusFollowTheSelection)
{
    std::set<long> enabled = EnabledCommands();
    EXPECT_EQ(enabled, (std::set<long> { cmdSelectAll, cmdOpenROI }));

    selection->SelectAll();
    enabled = EnabledCommands();
    EXPECT_FALSE(enabled.count(cmdSelectAll));
    for (long command : { 18L, 19L, 21L, 65L, 2048L, 2050L, 2059L, 2060L, 2061L, 2065L, 104L, 2071L })
        EXPECT_TRUE(enabled.count(command)) << command;
    // A rectangle cannot be simplified, smoothed or filled.
    for (long command : { 2062L, 2063L, 2064L })
        EXPECT_FALSE(enabled.count(command)) << command;

    // Adding a corner to a full selection changes nothing; taking away the 5 by 5 corner then
    // makes the shape something other than a rectangle.
    Apply(RectRegion(30, 20, 40, 30), kSelectAdd);
    Apply(RectRegion(0, 0, 5, 5), kSelectSubtract);
    enabled = EnabledCommands();
    for (long command : { 23L, 2062L, 2063L, 2064L })
        EXPECT_TRUE(enabled.count(command)) << command;

    // Subtracting everything: the editing commands go.
    Apply(RectRegion(0, 0, 40, 30), kSelectSubtract);
    enabled = EnabledCommands();
    for (long command : { 18L, 19L, 21L, 2050L })
        EXPECT_FALSE(enabled.count(command)) << command;
    // The selection is empty, but the task that emptied it can still be undone.
    EXPECT_TRUE(enabled.count(cmdUndoSelection));

    // Without a layer there is nothing to select or edit, so even Select All goes.
    Manager()->DeleteLayer(layer);
    layer = nullptr;
    EXPECT_TRUE(EnabledCommands().empty());
}

TEST_F(SelectionTest, UndoMenuTextAlternates)
{
    Select(1, 1, 5, 5);
    SpyBartender bartender;
    CBartender* saved = gBartender;
    gBartender = &bartender;
    Str255 undoText, redoText;
    GetIndString(undoText, 136, 10);
    GetIndString(redoText, 136, 11);
    selection->UpdateMenus();
    std::string first = bartender.texts[cmdUndoSelection];
    selection->UndoSelection();
    selection->UpdateMenus();
    std::string second = bartender.texts[cmdUndoSelection];
    gBartender = saved;
    // A Str255 keeps its length in byte 0 and its characters from byte 1.
    EXPECT_EQ(first, std::string(reinterpret_cast<const char*>(undoText + 1), undoText[0]));
    EXPECT_EQ(second, std::string(reinterpret_cast<const char*>(redoText + 1), redoText[0]));
}

// The edit menu's items take their names from the selection: none may be left without a title.
TEST_F(SelectionTest, EditMenuTextsAreNamed)
{
    CoreResources resources("Application");
    ASSERT_TRUE(resources.IsOpen());
    Select(1, 1, 5, 5);
    SpyBartender bartender;
    CBartender* saved = gBartender;
    gBartender = &bartender;
    selection->UpdateMenus();
    gBartender = saved;
    for (long command : { long(cmdUndoSelection), 19L, 20L })
        EXPECT_FALSE(bartender.texts[command].empty()) << command;
    EXPECT_EQ(bartender.texts[19], "Copy");
    EXPECT_EQ(bartender.texts[20], "Paste");
}

TEST_F(SelectionTest, KeysWithoutSelectionClimbTheChain)
{
    // Nothing is selected, so even the left arrow and the delete key, which otherwise nudge and
    // clear, go up to the director, which records them.
    for (UInt8 key : { UInt8(0x7B), UInt8(0x33), UInt8(0x78) })
        selection->DoKeyDown(0, key, nullptr);
    EXPECT_EQ(director.keys, (std::vector<UInt8> { 0x7B, 0x33, 0x78 }));
    Select(1, 1, 5, 5);
    // With a selection, a key it has no use for still climbs: code 0x00 differs from the last
    // recorded 0x78, so back() shows a new entry.
    selection->DoKeyDown('a', 0x00, nullptr);
    EXPECT_EQ(director.keys.back(), 0x00);
}

TEST_F(SelectionTest, DeleteKeyClearsAsAnUndoableImageEdit)
{
    Select(1, 1, 5, 5);
    EventRecord event = {};
    selection->DoKeyDown(0, 0x33, &event);
    ASSERT_EQ(director.tasks.size(), 1u);
    // The clearing is handed to the director as a task, which is what makes it undoable; the cast
    // shows that it is an edit of the image and not of the outline.
    auto* task = dynamic_cast<CImageEditTask*>(director.tasks[0]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetLayer(), layer);
    Str255 name, clearName;
    task->GetTaskString(name);
    GetIndString(clearName, 150, 6);
    EXPECT_EQ(std::memcmp(name, clearName, clearName[0] + 1), 0);
}

TEST_F(SelectionTest, ArrowKeysNudgeByOneImagePixel)
{
    struct Case {
        short zoom;
        UInt8 key;
        short dh, dv;
    };
    // At 200 and 400 per cent one view pixel is less than an image pixel, yet the step stays a
    // whole image pixel.
    const Case cases[] = {
        { 100, 0x7C, 1, 0 },
        { 100, 0x7B, -1, 0 },
        { 200, 0x7D, 0, 1 },
        { 400, 0x7E, 0, -1 },
        // At 50 per cent one view pixel is two image pixels.
        { 50, 0x7C, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        // Select goes through the view, so the rectangle is set at 100 per cent, where view and
        // image pixels are the same, and the tested zoom follows.
        View()->SetZoom(100);
        Select(10, 10, 16, 14);
        View()->SetZoom(c.zoom);
        selection->KillFloat();
        EventRecord event = {};
        // With the command key the outline moves by itself: no pixels are lifted, as the check for
        // floating pixels confirms.
        event.modifiers = cmdKey;
        selection->DoKeyDown(0, c.key, &event);
        EXPECT_TRUE(
            Selected().Equal(RectRegion(short(10 + c.dh), short(10 + c.dv), short(16 + c.dh), short(14 + c.dv))));
        EXPECT_EQ(selection->GetFloatingPixels(), nullptr);
    }
}

TEST_F(SelectionTest, ArrowMovesThePixelsAndOptionArrowACopy)
{
    Paint(10, 10, 200);
    Paint(11, 10, 100);
    Select(10, 10, 12, 11);
    EventRecord event = {};
    // The first arrow lifts the pixels off the layer, leaving 0 behind; the second moves the same
    // floating pixels, so two steps become one edit.
    selection->DoKeyDown(0, 0x7C, &event);
    EXPECT_TRUE(Selected().Equal(RectRegion(11, 10, 13, 11)));
    ASSERT_NE(selection->GetFloatingPixels(), nullptr);
    EXPECT_EQ(Pixel(10, 10), 0);
    selection->DoKeyDown(0, 0x7D, &event);
    EXPECT_TRUE(Selected().Equal(RectRegion(11, 11, 13, 12)));
    selection->DeselectAll();
    EXPECT_EQ(selection->GetFloatingPixels(), nullptr);
    EXPECT_EQ(Pixel(11, 11), 200);
    EXPECT_EQ(Pixel(12, 11), 100);
    EXPECT_EQ(Pixel(11, 10), 0);
    // The whole move is one undoable image edit, handed to the document when the pixels were committed.
    ASSERT_EQ(director.tasks.size(), 1u);
    director.tasks[0]->Undo();
    EXPECT_EQ(Pixel(10, 10), 200);
    EXPECT_EQ(Pixel(11, 11), 0);

    // The undo has put the pixels back at (10, 10), so the copy starts from the same image; with
    // Option the original stays and a second 200 lands one row up.
    Select(10, 10, 12, 11);
    event.modifiers = optionKey;
    selection->DoKeyDown(0, 0x7E, &event);
    selection->DeselectAll();
    EXPECT_EQ(Pixel(10, 9), 200);
    EXPECT_EQ(Pixel(10, 10), 200);
}

TEST_F(SelectionTest, ArrowOnALockedLayerKeepsItsPixels)
{
    Paint(10, 10, 200);
    Select(10, 10, 12, 11);
    layer->Lock();
    // Queued in advance, so that an alert raised by the move does not wait for a user.
    toolbox::AnswerNextAlert(1);
    EventRecord event = {};
    selection->DoKeyDown(0, 0x7C, &event);
    selection->DeselectAll();
    EXPECT_EQ(Pixel(10, 10), 200);
    EXPECT_EQ(Pixel(11, 10), 0);
}

TEST_F(SelectionTest, PixelCountOfShapes)
{
    Select(2, 3, 12, 8);
    short width, height;
    EXPECT_EQ(selection->CalcTrueArea(&width, &height), 50);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 5);
    // The area counts pixels, not the bounding box: a 2 by 2 hole inside the 10 by 5 rectangle
    // takes it from 50 to 46.
    Apply(RectRegion(4, 4, 6, 6), kSelectSubtract);
    EXPECT_EQ(selection->CalcTrueArea(&width, &height), 46);
    selection->DeselectAll();
    EXPECT_EQ(selection->CalcTrueArea(&width, &height), 0);
    EXPECT_EQ(width, 0);
}

TEST_F(SelectionTest, ViewPointsAreTestedInImageCoordinates)
{
    View()->SetZoom(200);
    Select(10, 10, 20, 20); // image 5..10
    EXPECT_TRUE(selection->PtInSelection(At(10, 10)));
    // View 19 falls in image pixel 9, the last one selected; view 20 is image pixel 10, just past
    // the edge.
    EXPECT_TRUE(selection->PtInSelection(At(19, 19)));
    EXPECT_FALSE(selection->PtInSelection(At(20, 19)));
}

} // namespace

namespace {

TEST_F(SelectionTest, CutAndClearEraseTheSelectionUndoably)
{
    // Each round paints and selects again because the command leaves nothing selected; back()
    // picks this round's task from those collected so far.
    for (long command : { 18L, 21L }) {
        SCOPED_TRACE(command);
        Paint(3, 3, 60);
        Paint(8, 3, 61);
        Select(2, 2, 6, 6);
        selection->DoCommand(command);
        EXPECT_EQ(Pixel(3, 3), 0);
        EXPECT_EQ(Pixel(8, 3), 61);
        EXPECT_FALSE(selection->SelectionNotEmpty());
        ASSERT_FALSE(director.tasks.empty());
        director.tasks.back()->Undo();
        EXPECT_EQ(Pixel(3, 3), 60);
    }
}

TEST_F(SelectionTest, PictureOfTheSelectedPixels)
{
    EXPECT_EQ(selection->GetSelectionPicture(), nullptr);
    Paint(3, 3, 60);
    Select(2, 2, 6, 6);
    PicHandle picture = selection->GetSelectionPicture();
    ASSERT_NE(picture, nullptr);
    // The frame, big-endian after the size word: top, left, bottom, right.
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*picture);
    // Coordinates below 256 sit in the low byte of each word, at the odd offsets 3, 5, 7 and 9.
    EXPECT_EQ(bytes[3], 2);
    EXPECT_EQ(bytes[5], 2);
    EXPECT_EQ(bytes[7], 6);
    EXPECT_EQ(bytes[9], 6);
    KillPicture(picture);
    // Nothing to paste without a clipboard, and never into a locked layer.
    EXPECT_EQ(selection->CanPaste(), 0);
}

} // namespace

namespace {

// The selection through a clipboard of its own.
class SelectionClipboardTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        // The scrap starts out empty, so that CanPaste and the data sizes reflect just what the
        // test itself copies.
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        application = std::make_unique<CApplication>(0, 20'000, 8'000, 4'000);
        // Without a window: the clipboard's window template is not among these tests' resources.
        clipboard = new CClipboard(false);
        gClipboard = clipboard;
    }
    void TearDown() override
    {
        // The application deletes the clipboard, one of its directors.
        application.reset();
        SelectionTest::TearDown();
    }
    std::unique_ptr<CApplication> application;
    CClipboard* clipboard = nullptr;
};

TEST_F(SelectionClipboardTest, CopyPutsPictureAndShapeAndPasteBringsThemBack)
{
    Paint(3, 3, 60);
    Select(2, 2, 6, 6);
    // With one corner pixel gone the shape is no rectangle, so it cannot be rebuilt from the
    // picture's frame alone.
    Apply(RectRegion(5, 5, 6, 6), kSelectSubtract);
    selection->DoCommand(19);
    EXPECT_GT(clipboard->DataSize('PICT'), 0);
    EXPECT_GT(clipboard->DataSize('CRGN'), 0);
    // 3 is the answer with picture and shape together; with the shape alone it is 2.
    EXPECT_EQ(selection->CanPaste(), 3);
    EXPECT_EQ(Pixel(3, 3), 60);
    CRegion copied = Selected();

    selection->DeselectAll();
    selection->DoCommand(20);
    EXPECT_TRUE(Selected().Equal(copied));
    ASSERT_NE(selection->GetFloatingPixels(), nullptr);
    // Moved one pixel right and committed: the pasted pixels land there.
    EventRecord event = {};
    selection->DoKeyDown(0, 0x7C, &event);
    selection->DeselectAll();
    EXPECT_EQ(Pixel(4, 3), 60);
}

// A colour layer of pure red, green and blue pixels: the clipboard's picture shows ImageMagick the components
// numpy finds in the layer's words, and pasting it back into the cleared layer restores every word.
TEST_F(SelectionClipboardTest, PureColoursGoOutAndComeBackWholeThroughTheClipboard)
{
    if (!quorvex_test::HaveNumpy() || !quorvex_test::HaveTool("convert"))
        GTEST_SKIP() << "numpy or ImageMagick's convert is not installed";
    constexpr long kWidth = 40, kHeight = 30;
    // The selection works on the top layer: the colour layer alone.
    Manager()->DeleteLayer(layer);
    CLayer* colour = new CLayer(Manager(), kImageLayer, 32);
    Manager()->AddLayer(colour);
    layer = colour;
    CGWorld* image = colour->GetImage();
    auto words = [&] {
        CGWLocker locker(image, false);
        std::vector<UInt32> all;
        // Rows are stepped by GetRowBytes, which may exceed the 160 bytes that 40 pixels take.
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x)
                all.push_back(toolbox::LoadPixel32(image->GetBaseAddress() + y * image->GetRowBytes() + 4 * x));
        return all;
    };
    {
        CGWLocker locker(image, false);
        quorvex_test::LayPureColours(image->GetBaseAddress(), image->GetRowBytes(), 32, kWidth, 0, kHeight, 9);
    }
    const std::vector<UInt32> original = words();
    Select(0, 0, short(kWidth), short(kHeight));
    selection->DoCommand(19);
    Handle picture = NewHandle(0);
    ASSERT_TRUE(clipboard->GetGlobalScrap('PICT', picture));
    const std::string folder = quorvex_test::TestHome().MakeFolder("clipboard-pict");
    {
        std::ofstream file(folder + "/copy.pict", std::ios::binary);
        // A picture file starts with a 512-byte header that the clipboard's data does not have.
        file << std::string(512, '\0');
        file.write(*picture, GetHandleSize(picture));
    }
    DisposeHandle(picture);
    ASSERT_EQ(std::system(("convert '" + folder + "/copy.pict' -depth 8 'ppm:" + folder + "/copy.ppm'").c_str()), 0);
    // The PPM header varies in length, so the pixels are taken from the end: 40 * 30 * 3 = 3600
    // bytes. Each count is the number of pixels whose component agrees, 1200 when all do.
    EXPECT_EQ(quorvex_test::NumpyOutput("shown = np.fromfile('" + folder + "/copy.ppm', dtype=np.uint8)[-"
                      + std::to_string(kWidth * kHeight * 3)
                      + ":].reshape(-1, 3)\n"
                        "print(int((shown[:, 0] == red(words)).sum()), int((shown[:, 1] == green(words)).sum()), "
                        "int((shown[:, 2] == blue(words)).sum()))\n",
                  { quorvex_test::ArrayOf("words", "uint32", original) }),
        "1200 1200 1200\n");

    {
        // Wiped, so that words equal to the original can come from the paste alone. The lock ends
        // with the block, before the selection works on the layer.
        CGWLocker locker(image, false);
        image->Clear();
    }
    selection->DeselectAll();
    selection->DoCommand(20);
    selection->DeselectAll();
    EXPECT_EQ(words(), original);
}

TEST_F(SelectionClipboardTest, ShapeOnlyCopyAndAForeignRegionCentred)
{
    Select(2, 2, 6, 6);
    Apply(RectRegion(30, 20, 32, 22), kSelectAdd);
    layer->Lock();
    EXPECT_EQ(selection->CanPaste(), 0);
    layer->Unlock();
    selection->PutToClipboard(kClipboardCopyShape);
    EXPECT_EQ(clipboard->DataSize('PICT'), 0);
    EXPECT_EQ(selection->CanPaste(), 2);

    // A region reaching outside the image is centred on it.
    CRegion far = RectRegion(100, 100, 110, 104);
    Handle flat = NewHandle(0);
    ASSERT_EQ(RgnToHandle(far, flat), noErr);
    clipboard->EmptyGlobalScrap();
    clipboard->PutGlobalScrap('CRGN', flat);
    DisposeHandle(flat);
    selection->ClipboardToFloat(false);
    // The region is 10 by 4, so centring it on 40 by 30 puts its corner at ((40 - 10) / 2, (30 -
    // 4) / 2) = (15, 13).
    EXPECT_TRUE(Selected().Equal(RectRegion(15, 13, 25, 17)));
    EXPECT_EQ(selection->GetFloatingPixels(), nullptr);

    // Garbage is refused and the selection stays.
    Handle junk = NewHandleClear(12);
    (*junk)[1] = 12;
    // The junk's size word says 12, which matches the handle, so the refusal has to come from the
    // content: past the 10 bytes of size and bounds there is a 0 where a region with scan lines
    // would need its end mark.
    clipboard->EmptyGlobalScrap();
    clipboard->PutGlobalScrap('CRGN', junk);
    DisposeHandle(junk);
    EXPECT_NE(ErrorOf([&] { selection->ClipboardToFloat(false); }), 0);
    EXPECT_TRUE(Selected().Equal(RectRegion(15, 13, 25, 17)));
}

} // namespace

namespace {

TEST_F(SelectionTest, PendingMoveForgetsItsTaskWhenTheLayerGoes)
{
    Select(2, 2, 6, 6);
    EventRecord event = {};
    selection->DoKeyDown(0, 0x7C, &event);
    ASSERT_NE(selection->GetFloatEditTask(), nullptr);
    Manager()->DeleteLayer(layer);
    layer = nullptr;
    // The edit task was for a layer that no longer exists, so the selection has to drop it;
    // deselecting then has no edit to hand to the director.
    EXPECT_EQ(selection->GetFloatEditTask(), nullptr);
    selection->DeselectAll();
    EXPECT_TRUE(director.tasks.empty());
}

} // namespace

namespace {

TEST_F(SelectionTest, UndoingAMoveOfPixelsKeepsThemAndLeavesTheMoveUndoable)
{
    Paint(3, 3, 60);
    Select(2, 2, 6, 6);
    EventRecord event = {};
    selection->DoKeyDown(0, 0x7C, &event);
    // The move's task recorded the outline after it had moved: the outline stays, the pixels are committed.
    selection->UndoSelection();
    EXPECT_TRUE(Selected().Equal(RectRegion(3, 2, 7, 6)));
    EXPECT_EQ(selection->GetFloatingPixels(), nullptr);
    EXPECT_EQ(Pixel(4, 3), 60);
    ASSERT_EQ(director.tasks.size(), 1u);
    // The outline's undo and the image edit's undo are separate: this one takes the pixel back
    // from (4, 3) to (3, 3).
    director.tasks[0]->Undo();
    EXPECT_EQ(Pixel(3, 3), 60);
    EXPECT_EQ(Pixel(4, 3), 0);
}

} // namespace
