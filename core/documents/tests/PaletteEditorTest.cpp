/*
 * Exercises palette editing from the dialog down to the layers. Opening the dialog gives its pane
 * a private colour table; selections and commands act on that copy, and the texts, buttons and
 * preview follow it. The layers' own tables change only when OK or ProcessLayers hands the copy
 * over. Tests that use the dialog must call Open() before the fixture's other helpers, and must
 * arrange layers and their selection before that when the initial layer choice matters. Events and
 * alert answers are queued first, since the modal calls consume them while running. The last tests
 * cover the wavelength dialog on its own.
 */
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "documents/CDialogColourBar.h"
#include "documents/CEditPaletteDialog.h"
#include "documents/CPalEditPane.h"
#include "documents/CPalEditTableDragger.h"
#include "documents/CWavelengthDialog.h"
#include "foundation/AlertFunctions.h"
#include "image/CColourTable.h"
#include "image/CImageEditTask.h"
#include "../../image/tests/OverlayTestSupport.h"
#include "../../image/tests/SelectionTestSupport.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Windows.h"

#include <memory>
#include <string>
#include <vector>

using namespace selection_test;

namespace {

// Builds a grey ramp whose table the caller owns and must dispose. ColorTable already contains one
// ColorSpec, so only entries - 1 more are allocated, and ctSize holds the last index: 16 entries
// give ctSize 15. The component i * 256 fits UInt16 up to entry 255 (65280); entry 256 would wrap
// to 0.
CTabHandle MakeTable(long entries)
{
    auto table = CTabHandle(NewHandleClear(long(sizeof(ColorTable)) + (entries - 1) * long(sizeof(ColorSpec))));
    (**table).ctSize = SInt16(entries - 1);
    for (long i = 0; i < entries; ++i) {
        (**table).ctTable[i].value = SInt16(i);
        (**table).ctTable[i].rgb = RGBColor { UInt16(i * 256), UInt16(i * 256), UInt16(i * 256) };
    }
    return table;
}

// Returns a copy, so a colour read before an edit can still be compared after the table has been
// changed.
RGBColor EntryOf(CTabHandle table, long index)
{
    return (**table).ctTable[index].rgb;
}

bool SameColour(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Adds the dialog and its compiled resources to the selection fixture, whose document and layer
// the dialog works on.
class PaletteEditorTest : public SelectionFixture {
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        toolbox::DisposeAllWindows();
        resources
            = overlay_test::OpenFrameworkResources("PaletteEditor", { "Alerts.r", "Selection.r", "PaletteEditor.r" });
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a file that never opened.
        ASSERT_NE(resources, kResFileNotOpened);
        toolbox::ForgetLastAlert();
    }
    void TearDown() override
    {
        // The dialog goes first, while its resource file is still open and the base fixture has
        // not yet been torn down.
        editor.reset();
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        SelectionFixture::TearDown();
    }

    // Creates the dialog for the document as it stands now, so layers added or selected later are
    // not reflected in its initial settings. The window gets a fixed position; the global point
    // helpers read its bounds on each call and so must be called after this.
    CEditPaletteDialog& Open()
    {
        editor = std::make_unique<CEditPaletteDialog>(document.get(), kEditPaletteDialogID);
        MoveWindow(GetDialogWindow(editor->GetDialog()), 40, 40, false);
        return *editor;
    }
    // Dereferences the editor, which is null until Open() has run.
    CPalEditPane& Pane() const { return *editor->GetPalettePane(); }

    // The item must be a control: its dialog handle is cast to a ControlRef without a check.
    bool Enabled(short item) const
    {
        Handle handle = nullptr;
        GetDialogItem(editor->GetDialog(), item, nullptr, &handle, nullptr);
        return IsControlActive(ControlRef(handle));
    }
    std::string Text(short item) const { return std::string(editor->GetTextItemText(item)); }

    // A point at the middle of an entry's cell, in the dialog's coordinates.
    LongPt CellPoint(long index) const
    {
        Point cell;
        Pane().IndexToCell(index, &cell);
        Rect r;
        Pane().GetCellRect(cell, &r);
        // LongPt takes the vertical coordinate first, as Point does.
        return LongPt { (r.top + r.bottom) / 2, (r.left + r.right) / 2 };
    }
    // Shifts the cell's middle by the origin of the window's content, because posted mouse events
    // use screen coordinates while the pane's cells are in the dialog's.
    Point GlobalCellPoint(long index) const
    {
        LongPt local = CellPoint(index);
        Rect content;
        GetWindowBounds(GetDialogWindow(editor->GetDialog()), kWindowContentRgn, &content);
        return At(content.left + int(local.h), content.top + int(local.v));
    }
    Point GlobalItemPoint(short item) const
    {
        Rect box, content;
        GetDialogItem(editor->GetDialog(), item, nullptr, nullptr, &box);
        GetWindowBounds(GetDialogWindow(editor->GetDialog()), kWindowContentRgn, &content);
        return At(content.left + (box.left + box.right) / 2, content.top + (box.top + box.bottom) / 2);
    }
    // Writes straight into the pane's table and tells nobody. Texts and preview catch up only
    // through a later SelectRange or command, so tests follow it with one of these before checking
    // them.
    void SetEntry(long index, RGBColor colour) const { (**Pane().GetColourTable()).ctTable[index].rgb = colour; }
    CTabHandle LayerTable(CLayer* target) const { return target->GetImage()->GetColours(); }

    ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CEditPaletteDialog> editor;
};

TEST_F(PaletteEditorTest, OpensOnTheTopLayersTableWithEverythingSelected)
{
    Open();
    EXPECT_EQ(Pane().CountEntries(), 256);
    // 256 entries fill a grid of 16 by 16 exactly.
    EXPECT_EQ(Pane().GetDimension(), 16);
    EXPECT_EQ(Pane().GetSelStart(), 0);
    EXPECT_EQ(Pane().GetSelEnd(), 255);
    EXPECT_EQ(Text(kPalRangeTextItem), "0 - 255");
    EXPECT_TRUE(Enabled(kPalSaveItem));
    // Compares handles, not colours: the two tables must be separate blocks even though they start
    // from the same palette.
    EXPECT_NE(Pane().GetColourTable(), LayerTable(layer)) << "the pane edits a private copy";
    EXPECT_EQ(editor->GetColourBar()->GetBorderStyle(), 15);
    EXPECT_EQ(editor->GetColourBar()->GetColourMode(), 7);
    EXPECT_EQ(editor->GetColourBar()->GetMarkFirst(), 0);
    EXPECT_EQ(editor->GetColourBar()->GetMarkLast(), 255);
}

TEST_F(PaletteEditorTest, ButtonsFollowTheNumberOfSelectedEntries)
{
    Open();
    struct Case {
        long first, last;
        bool edit, blend, offsetsAndInvert, reverseAndSpectrum;
    };
    // One entry (5..5) allows editing, two (5..6) allow reversing and the spectrum, and blending
    // needs three (5..7). Brighten, darken and invert work on one or more. The pair -1..-1 means
    // nothing is selected, which disables them all.
    const Case cases[] = {
        { 5, 5, true, false, true, false },
        { 5, 6, false, false, true, true },
        { 5, 7, false, true, true, true },
        { -1, -1, false, false, false, false },
    };
    for (const Case& c : cases) {
        Pane().SelectRange(c.first, c.last);
        std::string what = std::to_string(c.first) + ".." + std::to_string(c.last);
        EXPECT_EQ(Enabled(kPalEditItem), c.edit) << what;
        EXPECT_EQ(Enabled(kPalBlendItem), c.blend) << what;
        for (short item : { kPalBrightenItem, kPalDarkenItem, kPalInvertItem })
            EXPECT_EQ(Enabled(item), c.offsetsAndInvert) << what << " item " << item;
        for (short item : { kPalReverseItem, kPalWavelengthItem })
            EXPECT_EQ(Enabled(item), c.reverseAndSpectrum) << what << " item " << item;
    }
    // The last case left nothing selected, so the range text is a dash.
    EXPECT_EQ(Text(kPalRangeTextItem), "-");
}

TEST_F(PaletteEditorTest, SelectionIsOrderedAndClampedToTheTable)
{
    CPalEditPane pane(nullptr, Rect { 0, 0, 64, 64 });
    CTabHandle table = MakeTable(16);
    pane.SetColourTable(table);
    // The pane is used after this, so it must hold its own copy of the table.
    DisposeCTable(table);
    EXPECT_EQ(pane.GetDimension(), 4);
    struct Case {
        long first, last, start, end;
    };
    // 3..40 is cut to the last entry, 15; 9..2 is swapped; -5 is raised to 0; and 20..30 lies
    // wholly past the end, so both ends become 15 rather than leaving an empty selection.
    const Case cases[] = { { 3, 40, 3, 15 }, { 9, 2, 2, 9 }, { -5, 1, 0, 1 }, { 20, 30, 15, 15 } };
    for (const Case& c : cases) {
        pane.SelectRange(c.first, c.last);
        EXPECT_EQ(pane.GetSelStart(), c.start) << c.first << ".." << c.last;
        EXPECT_EQ(pane.GetSelEnd(), c.end) << c.first << ".." << c.last;
    }
    // Cells run along rows: 6 = 1 * 4 + 2, so entry 6 is in row 1, column 2, and converting back
    // gives 6.
    Point cell;
    pane.IndexToCell(6, &cell);
    EXPECT_EQ(cell.v, 1);
    EXPECT_EQ(cell.h, 2);
    EXPECT_EQ(pane.CellToIndex(cell), 6);
    Rect bounds;
    // With 64 pixels for 4 cells, each is 16 wide. Entries 4 and 5 are the first two of row 1, so
    // the outline spans 16 to 32 down and 0 to 32 across.
    pane.SelectRange(4, 5);
    pane.GetAntsRegion().GetBounds(&bounds);
    EXPECT_EQ(bounds.top, 16);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 32);
    EXPECT_EQ(bounds.right, 32);
}

TEST_F(PaletteEditorTest, TablesThatAreNotSquaresGetBlankCells)
{
    // Ten entries do not fit 3 by 3, so the side becomes 4, leaving six blank cells of 15 by 15
    // pixels.
    CPalEditPane pane(nullptr, Rect { 0, 0, 60, 60 });
    CTabHandle table = MakeTable(10);
    pane.SetColourTable(table);
    DisposeCTable(table);
    EXPECT_EQ(pane.GetDimension(), 4);
    // The point under the last blank cell is past the last entry; a selection there ends at the last entry.
    Point blank = pane.FindHitCell(At(55, 55));
    // 55 / 15 is 3 both ways, and 3 * 4 + 3 = 15. CellToIndex does not clamp to the table;
    // SelectRange does that, turning 15 into 9.
    EXPECT_EQ(pane.CellToIndex(blank), 15);
    pane.SelectRange(pane.CellToIndex(blank), pane.CellToIndex(blank));
    EXPECT_EQ(pane.GetSelStart(), 9);
    EXPECT_EQ(pane.GetSelEnd(), 9);
}

TEST_F(PaletteEditorTest, ShiftClickExtendsFromTheFarEndOfTheSelection)
{
    Open();
    struct Case {
        long clicked, anchor, start, end;
    };
    // Each case starts from 20..30. A click at 10 is farther from 30, so 30 stays fixed; a click
    // at 40 keeps 20. Entry 25 is equally far from both ends, and then the start is kept.
    const Case cases[] = { { 10, 30, 10, 30 }, { 40, 20, 20, 40 }, { 25, 20, 20, 25 } };
    for (const Case& c : cases) {
        Pane().SelectRange(20, 30);
        CPalEditTableDragger dragger(&Pane(), shiftKey, 0);
        LongPt where = CellPoint(c.clicked);
        dragger.BeginTracking(&where);
        EXPECT_EQ(dragger.GetAnchor(), c.anchor) << c.clicked;
        EXPECT_EQ(Pane().GetSelStart(), c.start) << c.clicked;
        EXPECT_EQ(Pane().GetSelEnd(), c.end) << c.clicked;
        // Dragging on keeps the same fixed end.
        LongPt later = CellPoint(50);
        dragger.KeepTracking(&later, &where, &where);
        // Both possible anchors, 20 and 30, lie below 50, so the range now runs from the anchor to
        // 50. In the first case it flips from 10..30 to 30..50.
        EXPECT_EQ(Pane().GetSelStart(), std::min(c.anchor, 50L)) << c.clicked;
        EXPECT_EQ(Pane().GetSelEnd(), 50) << c.clicked;
    }
}

TEST_F(PaletteEditorTest, DraggingInTheDialogMovesASingleEntrySelection)
{
    Open();
    // All events are queued before the modal loop starts, and Escape at the end is what makes it
    // return. Without shift, the selection follows the mouse instead of growing: 17, then 18, then
    // 35, which is row 2, column 3 of the 16-wide grid.
    toolbox::PostMouseMove(GlobalCellPoint(17));
    toolbox::PostDrag({ GlobalCellPoint(17), GlobalCellPoint(18), GlobalCellPoint(35) });
    toolbox::PostKey(kVKEscape);
    EXPECT_EQ(editor->DoModalDialog(kOKCommand), kCancelCommand);
    EXPECT_EQ(Pane().GetSelStart(), 35);
    EXPECT_EQ(Pane().GetSelEnd(), 35);
    EXPECT_EQ(Text(kPalRangeTextItem), "35");
}

TEST_F(PaletteEditorTest, EditCommandsChangeOnlyTheSelectedEntries)
{
    Open();
    SetEntry(3, RGBColor { 65000, 0, 100 });
    SetEntry(4, RGBColor { 1000, 2000, 3000 });
    Pane().SelectRange(3, 3);
    // Brightening adds 1020 to each component and stops at 65535: 65000 would become 66020 and is
    // held, 0 becomes 1020 and 100 becomes 1120.
    editor->DoCommand(kCmdPalBrighten);
    EXPECT_TRUE(SameColour(EntryOf(Pane().GetColourTable(), 3), RGBColor { 65535, 1020, 1120 }));
    EXPECT_TRUE(SameColour(EntryOf(Pane().GetColourTable(), 4), RGBColor { 1000, 2000, 3000 }));
    Pane().SelectRange(4, 4);
    // Darkening subtracts the same 1020 and stops at 0: 1000 becomes 0, 2000 becomes 980 and 3000
    // becomes 1980.
    editor->DoCommand(kCmdPalDarken);
    EXPECT_TRUE(SameColour(EntryOf(Pane().GetColourTable(), 4), RGBColor { 0, 980, 1980 }));
    // The preview shows the edited table.
    EXPECT_TRUE(SameColour(EntryOf(editor->GetPreview()->GetColours(), 3), RGBColor { 65535, 1020, 1120 }));
    Pane().SelectRange(10, 12);
    // The outer colours are copied first, because reversing overwrites both entries in place.
    RGBColor before10 = EntryOf(Pane().GetColourTable(), 10);
    RGBColor before12 = EntryOf(Pane().GetColourTable(), 12);
    editor->DoCommand(kCmdPalReverse);
    EXPECT_TRUE(SameColour(EntryOf(Pane().GetColourTable(), 10), before12));
    EXPECT_TRUE(SameColour(EntryOf(Pane().GetColourTable(), 12), before10));
    EXPECT_FALSE(SameColour(EntryOf(LayerTable(layer), 3), RGBColor { 65535, 1020, 1120 }))
        << "nothing reaches the layer before OK";
}

TEST_F(PaletteEditorTest, TextsShowTheSingleSelectedEntry)
{
    Open();
    struct Case {
        RGBColor colour;
        const char* red;
        const char* green;
        const char* blue;
        std::string hue, saturation, value;
    };
    // Components are shown in 8 bits, so 32768 reads 128. Hue is scaled to 360 degrees, with \xA1
    // the degree sign in Mac Roman. A grey has no hue or saturation, so both read 0, and 32768 is
    // half of full value.
    const Case cases[] = {
        // Hue 5461 of 65535 is 29.99 degrees, shown truncated.
        { { 65535, 32768, 0 }, "255", "128", "0", "29\xA1", "100%", "100%" },
        { { 0, 65535, 0 }, "0", "255", "0", "120\xA1", "100%", "100%" },
        { { 32768, 32768, 32768 }, "128", "128", "128", "0\xA1", "0%", "50%" },
    };
    for (const Case& c : cases) {
        SetEntry(7, c.colour);
        // From the second case on, this range is already selected, yet the call must still refresh
        // the texts, since SetEntry did not.
        Pane().SelectRange(7, 7);
        EXPECT_EQ(Text(kPalRedTextItem), c.red);
        EXPECT_EQ(Text(kPalGreenTextItem), c.green);
        EXPECT_EQ(Text(kPalBlueTextItem), c.blue);
        EXPECT_EQ(Text(kPalHueTextItem), c.hue);
        EXPECT_EQ(Text(kPalSaturationTextItem), c.saturation);
        EXPECT_EQ(Text(kPalValueTextItem), c.value);
        EXPECT_EQ(Text(kPalRangeTextItem), "7");
    }
    Pane().SelectRange(7, 9);
    // The loop relies on the text items from red to value having consecutive numbers.
    for (short item = kPalRedTextItem; item <= kPalValueTextItem; ++item)
        EXPECT_EQ(Text(item), "-") << item;
    EXPECT_EQ(Text(kPalRangeTextItem), "7 - 9");
}

TEST_F(PaletteEditorTest, OKGivesTheTableToTheTopLayerWithUndo)
{
    // With no layer selected, the dialog opens with the all-layers choice off, so OK applies to
    // the top layer alone.
    layer->Deselect();
    Open();
    EXPECT_EQ(editor->GetControlValue(kPalAllLayersItem), 0);
    // Taken before OK, as the value Undo has to bring back.
    RGBColor original = EntryOf(LayerTable(layer), 3);
    SetEntry(3, RGBColor { 1, 2, 3 });
    // Through the dialog: select entry 3 with a click, invert it with its button, then OK.
    toolbox::PostMouseMove(GlobalCellPoint(3));
    toolbox::PostClick(GlobalCellPoint(3));
    toolbox::PostClick(GlobalItemPoint(kPalInvertItem));
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(editor->DoModalDialog(kOKCommand), kOKCommand);
    // Inverting subtracts each component from 65535, so 1, 2, 3 becomes 65534, 65533, 65532.
    EXPECT_TRUE(SameColour(EntryOf(LayerTable(layer), 3), RGBColor { 65534, 65533, 65532 }));
    ASSERT_EQ(director.tasks.size(), 1u);
    auto* task = dynamic_cast<CImageEditTask*>(director.tasks.back());
    ASSERT_NE(task, nullptr);
    Str255 name;
    task->GetTaskString(name);
    // The task name is a Pascal string: its length is in byte 0 and the text starts at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Edit Palette");
    task->Undo();
    EXPECT_TRUE(SameColour(EntryOf(LayerTable(layer), 3), original));
    task->Redo();
    EXPECT_TRUE(SameColour(EntryOf(LayerTable(layer), 3), RGBColor { 65534, 65533, 65532 }));
}

TEST_F(PaletteEditorTest, ALayerWithoutAColourTableFailsAndIsUntouched)
{
    Open();
    // A 16-bit image stores colours directly and has no table to replace.
    auto* colour = new CLayer(Manager(), kImageLayer, 16);
    Manager()->AddLayer(colour);
    // The image pointer and type are noted before the call, so that an image swapped or converted
    // ahead of the error would be noticed.
    CGWorld* image = colour->GetImage();
    unsigned long type = colour->GetImageTypeCode();
    EXPECT_EQ(ErrorOf([&] { editor->ProcessOneLayer(colour); }), kErrNoPaletteLayer);
    EXPECT_EQ(colour->GetImage(), image);
    EXPECT_EQ(colour->GetImage()->GetColours(), nullptr);
    EXPECT_EQ(colour->GetImageTypeCode(), type);
}

TEST_F(PaletteEditorTest, ApplyingToEverySelectedLayerLogsAndReportsTheFailures)
{
    // Installs a log for this test only. The destructor also runs when an ASSERT returns early,
    // and its body puts the old log back before the member log is destroyed, so the global never
    // points at a dead object.
    struct LogInstaller {
        LogInstaller() { gSessionLog = &log; }
        ~LogInstaller() { gSessionLog = saved; }
        CSessionLog log;
        // Member initialisers run before the constructor's body, so this catches the previous log
        // before it is replaced.
        CSessionLog* saved = gSessionLog;
    } installed;
    CSessionLog& log = installed.log;
    auto* colour = new CLayer(Manager(), kImageLayer, 16);
    colour->SetLayerName(CBetterString("Colour"));
    Manager()->AddLayer(colour);
    auto* grey = new CLayer(Manager(), kImageLayer, 8);
    Manager()->AddLayer(grey);
    // Three selected layers make the dialog open with the all-layers choice on. Two have colour
    // tables; the 16-bit one will fail.
    for (CLayer* each : { layer, colour, grey })
        each->Select();
    Open();
    ASSERT_EQ(editor->GetControlValue(kPalAllLayersItem), 1);
    EXPECT_EQ(editor->GetControlValue(kPalSingleLayerItem), 0);
    SetEntry(0, RGBColor { 7, 8, 9 });

    // The answer must be waiting before ProcessLayers puts up its alert. Button 2 cancels: the
    // call ends in a silent failure before any table is handed over to the grey layer.
    toolbox::AnswerNextAlert(2);
    EXPECT_EQ(ErrorOf([&] { editor->ProcessLayers(); }), kSilentFailure);
    EXPECT_FALSE(SameColour(EntryOf(LayerTable(grey), 0), RGBColor { 7, 8, 9 })) << "cancelled";

    toolbox::AnswerNextAlert(1);
    // Return dismisses the report that follows.
    toolbox::PostKey(kVKReturn);
    editor->ProcessLayers();
    EXPECT_TRUE(SameColour(EntryOf(LayerTable(grey), 0), RGBColor { 7, 8, 9 }));
    EXPECT_TRUE(SameColour(EntryOf(LayerTable(layer), 0), RGBColor { 7, 8, 9 }));
    EXPECT_TRUE(director.tasks.empty()) << "no undo for many layers";
    // One message for the one layer that failed, found by its name; the other two were still
    // changed. Messages are numbered from 1.
    ASSERT_EQ(log.CountMessages(), 1);
    EXPECT_NE(std::string(log.GetMessage(1)->GetText()).find("\"Colour\""), std::string::npos);
    EXPECT_EQ(toolbox::LastAlert().alertID, kMessageAlertID);
}

// Reuses the resources and setup of the palette tests but does not call Open(), so the editor
// stays null and Pane(), Enabled() and Text() cannot be used here.
class WavelengthDialogTest : public PaletteEditorTest { };

TEST_F(WavelengthDialogTest, TypingAWavelengthResetsThePopupAndShowsItsRamp)
{
    CWavelengthDialog dialog(nullptr, kWavelengthDialogID);
    dialog.SetControlValue(kWavelengthPopupItem, 3);
    dialog.SetTextItemText(kWavelengthTextItem, CBetterString("500"));
    // Sends the change notice that typing would cause, which the dialog answers by resetting the
    // popup and rebuilding the ramp.
    dialog.GetItem(kWavelengthTextItem)->BroadcastChange(kTextChanged, nullptr);
    EXPECT_EQ(dialog.GetControlValue(kWavelengthPopupItem), 1);
    CTabHandle ramp = dialog.GetScale()->GetColourTable();
    ASSERT_NE(ramp, nullptr);
    EXPECT_TRUE(SameColour(EntryOf(ramp, 0), RGBColor { 0, 65535, 32768 }));
    // The ramp steps by whole truncated amounts, so it ends within one step of black.
    RGBColor last = EntryOf(ramp, 255);
    EXPECT_LT(last.red + last.green + last.blue, 3 * 256);
    // The steps are 65535 / 255 = 257 for green and 32768 / 255 = 128, truncated, for blue. At
    // entry 255 green reaches 0 exactly, while blue is left at 32768 - 255 * 128 = 128.
    EXPECT_TRUE(SameColour(EntryOf(ramp, 128), RGBColor { 0, 65535 - 128 * 257, UInt16(32768 - 128 * 128) }));
    EXPECT_EQ(dialog.GetWavelength(), 500);
}

TEST_F(WavelengthDialogTest, PopupItemsSetTheirWavelengths)
{
    CWavelengthDialog dialog(nullptr, kWavelengthDialogID);
    struct Case {
        short item;
        double wavelength;
    };
    // Items 5 and 7 leave the field as it was.
    const Case cases[] = { { 3, 620 }, { 5, 620 }, { 9, 445 }, { 7, 445 }, { 6, 456 }, { 1, 520 } };
    // One dialog serves all cases, so their order matters: item 5 keeps the 620 set by item 3, and
    // item 7 the 445 set by item 9.
    for (const Case& c : cases) {
        short choice = c.item;
        dialog.GetItem(kWavelengthPopupItem)->BroadcastChange(kPopupChanged, &choice);
        EXPECT_EQ(dialog.GetWavelength(), c.wavelength) << c.item;
    }
}

} // namespace
