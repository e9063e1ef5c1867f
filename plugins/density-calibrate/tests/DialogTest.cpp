// The density calibration editor on small documents: the step it opens with, the polynomial texts against numpy's
// fits, the degree pop-up, typed points and formulas, removing points, a ratio calibration's second step, and OK
// on the current layer (undoably) or on every selected layer, with the record it leaves in the preferences.

#include "CDensityCalibrationDlg.h"
#include "CalibrateFixture.h"

#include "shared/widgets/BoxText.h"
#include "shared/widgets/CDoublePointTable.h"
#include "shared/widgets/CFunctionTextPane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CValidatedText.h"
#include "foundation/CTask.h"
#include "foundation/Failure.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "support/PrefFileRecords.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

using calibrate_test::CalibrateFixture;
using calibrate_test::kBase;
using quorvex_test::FailureOf;

namespace {

// Drives the calibration editor through its pop-ups, boxes, table and commands, and checks both
// its working step and what ends up in the layers. A test adds layers first and then calls Open,
// because the dialog takes its target from the current layer when it is constructed. Choose and
// TypeFormula stand in for the user, and FunctionText reads back the line the dialog shows. The
// dialog has to be destroyed before the fixture's document and module, and its destruction also
// writes the preference record.
class DialogTest : public CalibrateFixture {
protected:
    // The dialog goes first: it holds pointers into the document, and its destructor writes a
    // preference record that the fixture's TearDown then clears.
    void TearDown() override
    {
        dialog.reset();
        CalibrateFixture::TearDown();
    }
    // The old dialog is destroyed before the new one is built, so two never exist at once. If the
    // constructor fails, the member stays null.
    CDensityCalibrationDlg& Open()
    {
        dialog.reset();
        dialog = std::make_unique<CDensityCalibrationDlg>(kBase, gApplication);
        return *dialog;
    }
    CBetterPopupPane* Popup(short item) { return dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(item)); }
    void Choose(short item, short value) { Popup(item)->SetSelectedItem(value, false); }
    std::string FunctionText()
    {
        auto* pane = dynamic_cast<CFunctionTextPane*>(dialog->FindViewByID(kFunctionTextItem));
        return pane ? std::string(pane->GetText().View()) : "none";
    }
    // Setting the text is followed by an explicit change message, so the dialog parses the formula
    // as it would after typing.
    void TypeFormula(const char* text)
    {
        auto* box = dynamic_cast<CValidatedText*>(dialog->FindViewByID(kFormulaItem));
        const CBetterString formula(text);
        SetBoxText(box, &formula);
        dialog->ProviderChanged(box, kValidatedTextChanged, nullptr);
    }
    static CDensityCalibration& CalibrationOf(CLayer* layer) { return *layer->GetDensityCalibration(); }

    std::unique_ptr<CDensityCalibrationDlg> dialog;
};

TEST_F(DialogTest, ALayerWithoutStepsOpensWithOneStepOverTheImagesRange)
{
    AddLayer("deep", 128 + 12);
    Open();
    ASSERT_EQ(dialog->GetWorkingCalibration().size(), 1u);
    EXPECT_EQ(dialog->GetCurrentStep()->GetMinX(), 0);
    // Twelve bits give raw values 0 to 2^12 - 1 = 4095.
    EXPECT_EQ(dialog->GetCurrentStep()->GetMaxX(), 4095);
    EXPECT_EQ(FunctionText(), "f(x) = x");
    // A new table has one empty row.
    EXPECT_EQ(dialog->GetTable()->GetRowCount(), 1);
    // The empty row has no coordinates yet, and until it is filled no further point may be added.
    EXPECT_FALSE(dialog->GetTable()->IsOKToAddPoint());
}

TEST_F(DialogTest, ALayerThatCannotCarryACalibrationIsRefused)
{
    AddLayer("colour", 32);
    EXPECT_EQ(FailureOf([&] { Open(); }), kBase + kErrNotAnIndexLayer);
}

// The texts of fits whose coefficients numpy's polyfit gives alike.
TEST_F(DialogTest, PolynomialTextsShowTheFitsTerms)
{
    struct Case {
        CDoublePointList points;
        int degree;
        const char* text;
    };
    const Case cases[] = {
        { { { 0, 5 }, { 1, 2 }, { 2, -7 }, { 3, -22 } }, 2, "f(x) = -3x^2 + 5" },
        { { { 0, -0.5 }, { 1, 1.5 }, { 2, 3.5 } }, 1, "f(x) = 2x - 0.5" },
        { { { 0, 4 }, { 1, 4 }, { 2, 4 } }, 0, "f(x) = 4" },
    };
    for (const Case& c : cases) {
        const CDensityCalibrationStep step = Fitted(c.points, c.degree);
        std::vector<double> xs, ys;
        for (const CDoublePoint& p : c.points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        // polyfit lists the highest power first, while the step's coefficients start at power 0,
        // hence the reversal. Both sides print values below 1e-9 as 0, so rounding noise cannot
        // make them differ.
        const std::string reference = quorvex_test::NumpyOutput("c = np.polyfit(xs, ys, " + std::to_string(c.degree)
                + ")[::-1]\n"
                  "print(' '.join('%g' % (0.0 if abs(v) < 1e-9 else v) for v in c))\n",
            { quorvex_test::ArrayOf("xs", "float64", xs), quorvex_test::ArrayOf("ys", "float64", ys) });
        std::ostringstream ours;
        for (int k = 0; k <= c.degree; ++k) {
            const double v = step.GetCoefficients()[k];
            char text[32];
            std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
            ours << (k ? " " : "") << text;
        }
        EXPECT_EQ(ours.str() + "\n", reference) << c.text;
        std::vector<double> exact;
        // A fit can leave a tiny remainder where a coefficient should be zero, which would show up
        // as an extra term. Rounding to six decimals turns it into a true zero.
        for (int k = 0; k <= c.degree; ++k)
            exact.push_back(std::round(step.GetCoefficients()[k] * 1e6) / 1e6);
        EXPECT_EQ(std::string(CDensityCalibrationDlg::PolynomialText(c.degree, exact.data()).View()), c.text);
    }
    const double none[] = { 0, 0 };
    // With no term left only the prefix remains, and degree -1, which stands for no fit, gives the
    // same.
    EXPECT_EQ(std::string(CDensityCalibrationDlg::PolynomialText(1, none).View()), "f(x) = ");
    EXPECT_EQ(std::string(CDensityCalibrationDlg::PolynomialText(-1, none).View()), "f(x) = ");
}

TEST_F(DialogTest, TheDegreePopupShowsItsItemForEveryDegreeAndItemOneFitsNothing)
{
    CLayer* layer = AddLayer("grey", 8);
    // Item 1 means no fit, so the items run one ahead of the usual count: degree 0 is item 2 and
    // degree 2 is item 4. The three points lie on 0.5x + 1, for example 100 gives 51.
    for (int degree : { 0, 1, 2 }) {
        CalibrationOf(layer).assign({ Fitted({ { 0, 1 }, { 100, 51 }, { 200, 101 } }, degree) });
        Open();
        EXPECT_EQ(Popup(kDegreeItem)->GetSelectedItem(), degree + 2) << degree;
    }
    Choose(kDegreeItem, 1);
    EXPECT_EQ(dialog->GetCurrentStep()->GetDegree(), -1);
    EXPECT_EQ(FunctionText(), "");
    // The points outlive the spell without a fit, so choosing degree 1 again brings back the same
    // line.
    Choose(kDegreeItem, 3);
    EXPECT_EQ(dialog->GetCurrentStep()->GetDegree(), 1);
    EXPECT_EQ(FunctionText(), "f(x) = 0.5x + 1");
}

TEST_F(DialogTest, TypedPointsRefitTheStepAndRemovingAPointRemovesEveryEqualPoint)
{
    CLayer* layer = AddLayer("grey", 8);
    CalibrationOf(layer).assign({ Fitted({ { 0, 0 }, { 10, 20 }, { 10, 20 }, { 20, 40 } }, 1) });
    Open();
    CDoublePointTable* table = dialog->GetTable();
    ASSERT_EQ(table->GetRowCount(), 4);
    // The row comes first and counts from 0, so this selects one of the two (10, 20) rows.
    // Removing it takes its twin along, leaving two of the four points.
    table->SelectCell(Point { 1, 0 }, false, true);
    dialog->DoCommand(kBase + kRemovePointCommand);
    EXPECT_EQ(dialog->GetCurrentStep()->GetSampleList().size(), 2u);
    EXPECT_EQ(table->GetRowCount(), 2);
    // Typing the last missing coordinate refits.
    table->CopyList(&dialog->GetCurrentStep()->GetSampleList());
    table->AddPoint();
    table->SetCellValue(Point { 2, 0 }, 30);
    // The line through the first two points would give 60 at x = 30. Typing 61 moves the fit away
    // from 2x, which shows that it was computed again.
    table->SetCellValue(Point { 2, 1 }, 61);
    EXPECT_EQ(dialog->GetCurrentStep()->GetSampleList().size(), 3u);
    EXPECT_NE(FunctionText(), "f(x) = 2x");
    // A typed offset, then one that is no number yet, which changes nothing; an empty offset is an offset of 0.
    auto* offset = dynamic_cast<CValidatedText*>(dialog->FindViewByID(kOffsetItem));
    const auto type = [&](const char* text) {
        offset->SetTextPtr(text, long(std::strlen(text)));
        dialog->ProviderChanged(offset, kValidatedTextChanged, nullptr);
        return dialog->GetCurrentStep()->GetOffset();
    };
    EXPECT_EQ(type("-2.5"), -2.5);
    EXPECT_EQ(type("-"), -2.5);
    EXPECT_EQ(type(""), 0.0);
}

TEST_F(DialogTest, AFormulaThatDoesNotParseChangesNothing)
{
    AddLayer("grey", 8);
    Open();
    Choose(kModeItem, kFormulaMode);
    EXPECT_TRUE(dialog->GetCurrentStep()->GetFormulaOn());
    TypeFormula("2*x+1");
    EXPECT_EQ(FunctionText(), "f(x) = 2*x+1");
    EXPECT_EQ(dialog->GetCurrentStep()->GetMappedValueFor(3), 7);
    // The open parenthesis makes the parse fail, so the earlier formula stays in force and 3 still
    // maps to 2 * 3 + 1 = 7.
    TypeFormula("2*x+(");
    EXPECT_EQ(FunctionText(), "f(x) = 2*x+1");
    EXPECT_EQ(dialog->GetCurrentStep()->GetMappedValueFor(3), 7);
}

TEST_F(DialogTest, OKReplacesTheLayersStepsAndUndoRestoresThem)
{
    CLayer* layer = AddLayer("grey", 8);
    CalibrationOf(layer).assign({ Fitted({ { 0, 0 }, { 255, 510 } }, 1) });
    Document()->SetChanged(false);
    Open();
    // Item 1 takes the degree from 1 to -1, so the edited step can be told from the original both
    // after OK and after undo.
    Choose(kDegreeItem, 1);
    dialog->DoCommand(kOKCommand);
    ASSERT_EQ(CalibrationOf(layer).size(), 1u);
    EXPECT_EQ(CalibrationOf(layer).front().GetDegree(), -1);
    EXPECT_TRUE(Document()->GetChanged());
    ASSERT_NE(gApplication->GetLastTask(), nullptr);
    gApplication->GetLastTask()->Undo();
    EXPECT_EQ(CalibrationOf(layer).front().GetDegree(), 1);
}

TEST_F(DialogTest, ARatioCalibrationKeepsItsFirstStepAndOKWritesOnlyTheSecond)
{
    CLayer* layer = AddLayer("ratio", 8);
    CDensityCalibrationStep ratio = Fitted({ { 0, 0 }, { 255, 2 } }, 1);
    ratio.SetRatioCalibration(true);
    CalibrationOf(layer).assign({ ratio });
    Open();
    ASSERT_EQ(dialog->GetWorkingCalibration().size(), 2u);
    EXPECT_EQ(Popup(kViewItem)->GetSelectedItem(), kFirstStepView);
    EXPECT_FALSE(dialog->GetTable()->GetEnabled());
    // The ratio step's output is the second step's input, so the upper limits of the two must
    // meet.
    EXPECT_EQ(dialog->GetWorkingCalibration()[1].GetMaxX(), dialog->GetWorkingCalibration()[0].GetMaxY());
    Choose(kViewItem, kSecondStepView);
    EXPECT_EQ(dialog->GetCurrentStep(), &dialog->GetWorkingCalibration()[1]);
    EXPECT_TRUE(dialog->GetTable()->GetEnabled());
    // The second step opens with one empty row, so the first point is typed straight into row 0
    // and only the next one needs AddPoint.
    dialog->GetTable()->SetCellValue(Point { 0, 0 }, 0);
    dialog->GetTable()->SetCellValue(Point { 0, 1 }, 10);
    dialog->GetTable()->AddPoint();
    dialog->GetTable()->SetCellValue(Point { 1, 0 }, 2);
    dialog->GetTable()->SetCellValue(Point { 1, 1 }, 30);
    Choose(kDegreeItem, 3);
    dialog->DoCommand(kOKCommand);
    ASSERT_EQ(CalibrationOf(layer).size(), 2u);
    EXPECT_TRUE(CalibrationOf(layer)[0].IsRatioCalibration());
    EXPECT_FALSE(CalibrationOf(layer)[1].IsRatioCalibration());
    // The ratio step maps 255 to 2, and the line through (0, 10) and (2, 30), 10x + 10, maps that
    // 2 to 30. The result depends on both steps being applied in order.
    EXPECT_NEAR(CalibrationOf(layer).GetMappedValueFor(255), 30, 1e-6);
}

TEST_F(DialogTest, OKOnEverySelectedLayerChangesTheIndexLayersOnly)
{
    CLayer* colour = AddLayer("colour", 32, true);
    CLayer* deep = AddLayer("deep", 128 + 12, true);
    CLayer* grey = AddLayer("grey", 8, true);
    Document()->SetChanged(false);
    Open();
    EXPECT_EQ(dialog->GetControlValue(kSelectedLayersItem), 1);
    Choose(kModeItem, kFormulaMode);
    TypeFormula("x/2");
    // Cancelled in the alert: nothing changes.
    toolbox::AnswerNextAlert(2);
    // HandleOK is called directly so that the silent failure raised by the cancelled alert reaches
    // the test.
    EXPECT_EQ(FailureOf([&] { dialog->HandleOK(); }), kSilentFailure);
    EXPECT_TRUE(CalibrationOf(grey).empty());
    toolbox::AnswerNextAlert(1);
    dialog->DoCommand(kOKCommand);
    EXPECT_EQ(CalibrationOf(grey).GetMappedValueFor(100), 50);
    EXPECT_EQ(CalibrationOf(deep).GetMappedValueFor(100), 50);
    // The edited step came from the 8-bit layer, which was current. Its limits are set anew for
    // each target, so the 12-bit layer gets 4095 rather than 255.
    EXPECT_EQ(CalibrationOf(deep).front().GetMaxX(), 4095);
    EXPECT_TRUE(!colour->GetDensityCalibration() || CalibrationOf(colour).empty());
    EXPECT_TRUE(Document()->GetChanged());
}

TEST_F(DialogTest, ThePopupsAreKeptInAFourByteRecordThatReplacesOneOfAnotherSize)
{
    AddLayer("grey", 8);
    Handle wrong = NewHandleClear(7);
    ASSERT_EQ(UpdateOrAddPrefResource('DECA', kBase + kPrefsRecord, wrong, kUserPrefLevel), 0);
    Open();
    Choose(kModeItem, kFormulaMode);
    // Destroying the dialog without OK is enough to write the record. The seven-byte one is
    // replaced by two 16-bit values: view item 4, the whole calibration, and mode item 2, the
    // formula.
    dialog.reset();
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(
                  quorvex_test::PrefFilePath(false), "DECA " + std::to_string(kBase + kPrefsRecord) + " HH"),
        "4 2\n");
}

} // namespace
