// The two filter dialogs on a document of the tests' own: their items, the median preview on its thread, the
// kernel grid and its store, confirming with undo, and the records they leave.

#include "CBetterKernelFilter.h"
#include "CBetterSettingSaver.h"
#include "CBetterSettingSaverUI.h"
#include "CItalicsListBox.h"
#include "CKernelFilterTable.h"
#include "CKernelFiltersDlg.h"
#include "CMedianFiltersDlg.h"
#include "CROIPreviewPane.h"
#include "FiltersFixture.h"

#include "controls/CValidatedText.h"
#include "foundation/CTask.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using filters_test::FiltersFixture;
using filters_test::kBase;
using imageops_test::Noise;
using imageops_test::Reference;
using imageops_test::SetValues;
using imageops_test::ValuesOf;

// The expected medians come from running CMedianFilter directly on an image of the document's
// size, so these tests check what the dialog hands to the filter and the layer, not the ranking
// itself.
class FiltersDialogTest : public FiltersFixture {
protected:
    void SetUp() override
    {
        // The median preview runs on a CThread, so threads are set up before a test opens a
        // dialog.
        FiltersFixture::SetUp();
        CThread::Initialise();
    }
    std::vector<UInt8> Grey(unsigned seed) const { return Noise<UInt8>(size_t(width) * height, seed, 0xFF); }
    // Takes the width first, while CMedianFilter is given the height first; the swap below is
    // intended.
    std::vector<UInt8> Median(const std::vector<UInt8>& values, short w, short h) const
    {
        const Rect bounds = imageops_test::Bounds(width, height);
        CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
        SetValues(image, values);
        CMedianFilter(h, w).ApplyFilter(&image, nullptr, nullptr);
        return ValuesOf<UInt8>(image);
    }
    // Setting the value is followed by the message the dialog acts on, sent by hand in place of
    // the field's own.
    void Type(CMedianFiltersDlg& dialog, CValidatedText* field, double value)
    {
        field->SetFPValue(value);
        dialog.ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    static void WaitForPreview(CMedianFiltersDlg& dialog)
    {
        // The preview only advances when this thread yields. The limit on turns makes a preview
        // that does not end show up as a failed comparison instead of a hang.
        for (int turns = 0; turns < 10000 && dialog.GetThread().GetThreadID() != kNoThreadID; ++turns)
            CThread::Yield(0);
    }
    static void UndoLastTask()
    {
        // A failed assertion returns from this helper only, which spares the call on null; the
        // test that called it goes on.
        ASSERT_NE(gApplication->GetLastTask(), nullptr);
        gApplication->GetLastTask()->Undo();
    }
    std::vector<UInt8> SizeRecord() const
    {
        Handle record = GetPrefResource('MDSS', kBase, kUserPrefLevel);
        // Without a record the answer is empty, so a comparison fails instead of reading through
        // null.
        if (!record)
            return {};
        // The bytes are copied out before the handle is disposed of.
        std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*record), reinterpret_cast<UInt8*>(*record) + GetHandleSize(record));
        DisposeHandle(record);
        return bytes;
    }
};

TEST_F(FiltersDialogTest, MedianPreviewFollowsTheSizesTypedAndOKFiltersWithUndo)
{
    const auto values = Grey(1);
    CLayer* layer = AddLayer<UInt8>(8, values);
    {
        // The inner block destroys the dialog before the layer, the stored sizes and the undo task
        // are examined.
        CMedianFiltersDlg dialog(short(kBase + kMedianDialogOffset), application.get(), document->document.get());
        // The layer was added unselected and nothing in the document is selected, which leaves the
        // current layer as the choice.
        EXPECT_FALSE(dialog.GetControlState(CFiltersDlgDirector::kSelectedLayersItem));
        EXPECT_FALSE(dialog.GetControlState(CFiltersDlgDirector::kWithinSelectionItem));
        EXPECT_EQ(dialog.GetControlValue(CFiltersDlgDirector::kCurrentLayerItem), 1);
        EXPECT_EQ(ValuesOf<UInt8>(*dialog.GetPreviewImage()), values) << "no preview at opening";

        struct Case {
            double typed;
            double shown;
            long width; // the filter's width afterwards
        };
        // The cases build on each other. 1 stays in the field, as it may be the start of 15, but
        // the filter keeps 3. 25 is shown as 21 and 0 as 3, yet the filter keeps the 15 accepted
        // before them. 4 is accepted, even though it is even, and is the width for the rest of the
        // test.
        for (const Case& c : { Case { 1, 1, 3 }, Case { 15, 15, 15 }, Case { 25, 21, 15 }, Case { 0, 3, 15 },
                 Case { 4, 4, 4 } }) {
            Type(dialog, dialog.GetWidthField(), c.typed);
            EXPECT_EQ(dialog.GetWidthField()->GetFPValue(), c.shown) << c.typed;
            EXPECT_EQ(dialog.GetFilter().windowWidth, c.width) << c.typed;
        }
        WaitForPreview(dialog);
        EXPECT_EQ(ValuesOf<UInt8>(*dialog.GetPreviewImage()), Median(values, 4, 3));
        // 2 is too small. With the message for leaving the field it is replaced by 3, whereas the
        // 1 typed above was left standing.
        dialog.GetHeightField()->SetFPValue(2);
        dialog.ProviderChanged(dialog.GetHeightField(), kResignedGopher, nullptr);
        EXPECT_EQ(dialog.GetHeightField()->GetFPValue(), 3);

        // OK follows the typing at once, without waiting for the preview, so the command itself
        // has to see the thread ended.
        Type(dialog, dialog.GetHeightField(), 5);
        dialog.DoCommand(CMedianFiltersDlg::kOKCommand);
        EXPECT_EQ(dialog.GetThread().GetThreadID(), kNoThreadID);
    }
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), Median(values, 4, 5));
    // Width, then height, each as two bytes with the high byte first: 4 and 5 give 0 4 0 5.
    EXPECT_EQ(SizeRecord(), (std::vector<UInt8> { 0, 4, 0, 5 }));
    UndoLastTask();
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), values);
}

TEST_F(FiltersDialogTest, MedianSizesAreKeptAfterCancelAndAStoppedPreviewLeavesNoTrace)
{
    const auto values = Grey(2);
    CLayer* layer = AddLayer<UInt8>(8, values);
    // Top, left, bottom, right: rows 2 to 8 and columns 3 to 11.
    Select(Rect { 2, 3, 9, 12 });
    {
        // No command is sent to this dialog; it closes by leaving the block, and the sizes must be
        // stored all the same.
        CMedianFiltersDlg dialog(short(kBase + kMedianDialogOffset), application.get(), document->document.get());
        EXPECT_TRUE(dialog.GetControlState(CFiltersDlgDirector::kWithinSelectionItem));
        Type(dialog, dialog.GetWidthField(), 7);
        Type(dialog, dialog.GetHeightField(), 9);
        // Closing while the preview runs stops it.
    }
    EXPECT_EQ(SizeRecord(), (std::vector<UInt8> { 0, 7, 0, 9 }));
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), values);
    // A second dialog starts from the stored sizes, not from the defaults.
    CMedianFiltersDlg again(short(kBase + kMedianDialogOffset), application.get(), document->document.get());
    EXPECT_EQ(again.GetFilter().windowWidth, 7);
    EXPECT_EQ(again.GetHeightField()->GetFPValue(), 9);
}

class KernelDialogTest : public FiltersDialogTest {
protected:
    void SaveTwo()
    {
        CBetterSettingSaver store('KRNL');
        // Pascal strings: the octal escape in front is the length, 4 for Mine and 5 for Yours.
        for (const char* name : { "\004Mine", "\005Yours" }) {
            const long position = store.AddNameOfPos(reinterpret_cast<ConstStr255Param>(name));
            CBetterKernelFilter kernel;
            kernel.ChangeSize(5, 5);
            Handle data = NewHandle(0);
            kernel.SaveTo(data);
            ASSERT_TRUE(store.WriteData(position, data));
        }
        // The directory is committed once, after both entries have their data.
        store.CommitDir();
    }
    std::unique_ptr<CKernelFiltersDlg> Open()
    {
        return std::make_unique<CKernelFiltersDlg>(
            short(kBase + kKernelDialogOffset), application.get(), document->document.get());
    }
};

TEST_F(KernelDialogTest, StoreListsBuiltInsFirstInItalicsAndRemembersTheChoice)
{
    // The kernels are stored before the dialog opens, so that its list includes them.
    SaveTwo();
    AddLayer<UInt8>(8, Grey(3));
    {
        auto dialog = Open();
        CBetterSettingSaverUI* pane = dialog->GetSettingsPane();
        auto* list = static_cast<CItalicsListBox*>(pane->GetList());
        // Four built-in kernels and the two saved ones: rows 0 to 3 are italic, rows 4 and 5
        // plain.
        ASSERT_EQ(list->GetRowCount(), 6);
        for (short row = 0; row < 6; ++row)
            EXPECT_EQ(list->GetStyle(Point { row, 0 }), row < 4 ? Style(italic) : Style(normal)) << row;
        EXPECT_TRUE(pane->SelectedIsDefaultEntry());
        // Choosing marks the row and loading puts its kernel in the grid. Row 1 is Sharpen, whose
        // centre is 5; GetValue counts from 1, so (2, 2) is the centre of a 3 x 3 kernel.
        pane->Choose(1, true);
        pane->Load(1);
        EXPECT_EQ(dialog->GetKernel().GetValue(2, 2), 5.0);
        // A built-in entry can be neither renamed nor removed: its name field is disabled and
        // Clear leaves all six entries.
        EXPECT_FALSE(pane->GetNameField()->IsViewEnabled());
        pane->DoCommand(CSettingSaverUI::kClearCommand);
        EXPECT_EQ(pane->GetSaver()->CountEntries(), 6);
    }
    Handle record = GetPrefResource('KRNL', CBetterSettingSaverUI::kLastSelectionID, kUserPrefLevel);
    ASSERT_NE(record, nullptr);
    // The record opens with the chosen row as a big-endian 32-bit number, counted from 0, so
    // Sharpen is 1.
    EXPECT_EQ(GetHandleSize(record), 44);
    EXPECT_EQ(toolbox::LoadBE32(*record), 1u);
    DisposeHandle(record);
    auto again = Open();
    EXPECT_EQ(again->GetKernel().GetValue(2, 2), 5.0) << "the last choice is loaded again";
}

TEST_F(KernelDialogTest, GridMovesByTabAndResizesAboutTheCentre)
{
    AddLayer<UInt8>(8, Grey(4));
    auto dialog = Open();
    CKernelFilterTable* table = dialog->GetTable();
    EventRecord tab {};
    EventRecord shiftTab {};
    shiftTab.modifiers = shiftKey;
    // Table cells count from 0 and kernel cells from 1. A 3 x 3 kernel centred in 21 x 21 cells
    // covers cells 9 to 11, so (11, 11) is its last cell, (3, 3). Tab wraps from there to (1, 1),
    // and Shift-Tab wraps back.
    table->SelectKernelCell(Point { 11, 11 });
    table->DoKeyDown(9, 0x30, &tab);
    EXPECT_EQ(table->GetSelectedKernelCell().x, 1);
    EXPECT_EQ(table->GetSelectedKernelCell().y, 1);
    table->DoKeyDown(9, 0x30, &shiftTab);
    EXPECT_EQ(table->GetSelectedKernelCell().x, 3);
    EXPECT_EQ(table->GetSelectedKernelCell().y, 3);

    // More commands than needed: at two columns each, nine take 3 columns to 21, and the others
    // must change nothing. The centre weight 1 moves along to column (21 + 1) / 2 = 11, still in
    // row 2.
    for (int n = 0; n < 12; ++n)
        dialog->DoCommand(kBase + kAddColumnsOffset);
    EXPECT_EQ(dialog->GetKernel().GetColumns(), 21);
    EXPECT_EQ(dialog->GetKernel().GetValue(11, 2), 1.0);
    // The kernel already has the fewest rows allowed, so it stays at 3.
    for (int n = 0; n < 12; ++n)
        dialog->DoCommand(kBase + kRemoveRowsOffset);
    EXPECT_EQ(dialog->GetKernel().GetRows(), 3);
    EXPECT_EQ(table->GetActiveArea().left, 0);

    Str255 text;
    // At most three decimals are shown, and a whole number has no decimal point.
    for (auto [value, shown] : { std::pair { 0.333333, "0.333" }, { 2.0, "2" }, { -12.5, "-12.5" } }) {
        CKernelFilterTable::CellText(value, text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), shown);
    }
}

TEST_F(KernelDialogTest, OKCorrelatesTheInteriorLikeScipyAndUndoRestores)
{
    SKIP_WITHOUT_NUMPY();
    const auto values = Grey(5);
    CLayer* layer = AddLayer<UInt8>(8, values);
    {
        auto dialog = Open();
        dialog->GetSettingsPane()->Load(1); // Sharpen
        dialog->DoCommand(CKernelFiltersDlg::kOKCommand);
    }
    std::vector<UInt8> intensities;
    // The reference works on inverted values, a stored 0 going in as 255; the comparison below
    // inverts the result likewise.
    for (UInt8 v : values)
        intensities.push_back(UInt8(255 - v));
    // The arguments are the kernel's two sizes and then its nine weights row by row, which add up
    // to 5 - 4 = 1.
    const auto expected = Reference<double, UInt8>("correlate", { intensities }, "uint8", width, height,
        "3 3 0 -1 0 -1 5 -1 0 -1 0");
    const auto result = ValuesOf<UInt8>(*layer->GetImage());
    // The outermost pixels are left out, since there the kernel reaches past the image and the
    // result depends on how edges are treated.
    for (long y = 1; y + 1 < height; ++y)
        for (long x = 1; x + 1 < width; ++x) {
            const size_t i = size_t(y * width + x);
            // Sharpening can leave the byte range: a centre of 200 among four neighbours of 100
            // gives 1000 - 400 = 600, held to 255, and 10 among 50s gives -150, held to 0.
            const double clamped = std::clamp(std::floor(expected[i]), 0.0, 255.0);
            ASSERT_EQ(255 - result[i], clamped) << x << "," << y;
        }
    UndoLastTask();
    EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), values);
}

TEST_F(KernelDialogTest, SixteenBitLayersGoThroughColourAndComeBack)
{
    // Smoothing a field of one value must give that value back, so any difference comes from the
    // conversion to colour and back, or from the edges, which are compared here too.
    std::vector<UInt16> field(size_t(width) * height, 0x7C00);
    CLayer* layer = AddLayer<UInt16>(16, field);
    {
        auto dialog = Open();
        dialog->GetSettingsPane()->Load(0); // Smooth 3 x 3
        dialog->DoCommand(CKernelFiltersDlg::kOKCommand);
    }
    EXPECT_EQ(layer->GetImage()->GetDepth(), 16);
    EXPECT_EQ(ValuesOf<UInt16>(*layer->GetImage()), field);
}

// An application that notes the failures reported to the user instead of showing them.
class NotingApplication : public CApplication {
public:
    NotingApplication()
        : CApplication(0, 1000, 500, 200)
    {
    }
    void ReportException(short error, long) override { reported.push_back(error); }
    std::vector<short> reported;
};

class KernelFailureTest : public KernelDialogTest {
protected:
    // The fixture's application is made here, which is what makes the cast in Application() valid.
    std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<NotingApplication>(); }
    NotingApplication& Application() { return static_cast<NotingApplication&>(*application); }
};

TEST_F(KernelFailureTest, AFailureWhileFilteringIsReportedAndEndsTheDialog)
{
    // The kernel filter refuses 1-bit images.
    CLayer* marker = AddLayer<UInt8>(1, {});
    const auto before = ValuesOf<UInt8>(*marker->GetImage());
    auto dialog = Open();
    dialog->DoCommand(CKernelFiltersDlg::kOKCommand);
    // Exactly one report is expected, and the dialog is dismissed with OK even though the filter
    // failed.
    EXPECT_EQ(Application().reported, (std::vector<short> { paramErr }));
    EXPECT_EQ(dialog->GetDismissCommand(), CKernelFiltersDlg::kOKCommand);
    EXPECT_EQ(ValuesOf<UInt8>(*marker->GetImage()), before);
}

TEST_F(KernelDialogTest, ADamagedLastSelectionRecordIsIgnored)
{
    AddLayer<UInt8>(8, Grey(6));
    // Each record has one defect: 10 bytes are too few for a position that would be valid, and 44
    // bytes are enough but hold position 99. Had position 1 been followed, the centre would be
    // Sharpen's 5 and not 1.
    for (long size : { 10L, 44L }) {
        Handle record = NewHandleClear(size);
        toolbox::StoreBE32(*record, size == 44 ? 99u : 1u); // a position beyond the list, or a short record
        ASSERT_EQ(UpdateOrAddPrefResource('KRNL', CBetterSettingSaverUI::kLastSelectionID, record, kUserPrefLevel), 0);
        auto dialog = Open();
        EXPECT_TRUE(dialog->GetSettingsPane()->SelectedIsDefaultEntry()) << size;
        EXPECT_EQ(dialog->GetKernel().GetValue(2, 2), 1.0) << size;
    }
}

} // namespace
