// The custom column editor and the column view dialog, with their items set as a user would: what they list,
// what saving, adding and deleting a column does to the definitions, the tables and the stored preferences, and
// the columns shown in a table and its export.

#include "CCustomMeasureDlg.h"
#include "CMeasureTable.h"
#include "CViewColumnsDlg.h"
#include "ColumnResources.h"
#include "DirectorFixture.h"
#include "MeasureDialogLists.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CStringListBox.h"
#include "controls/CValidatedText.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CAbstractText.h"

#include <memory>
#include <string>
#include <vector>

using namespace measure_test;

namespace {

// Tells whether the definition it watches was destroyed.
class GoneWatcher : public CCollaborator {
public:
    // A provider calls this on its dependents when it goes away, so the flag tells of a deletion
    // without touching the deleted object.
    void RemoveProvider(CCollaborator* provider) override
    {
        gone = true;
        CCollaborator::RemoveProvider(provider);
    }
    bool gone = false;
};

// Works on the area columns, kind 2 throughout: the definitions in the shared list, the director's
// table that shows them, and the copy in the preferences. The definitions outlive a single test
// because they belong to gMeasurements, hence the clearing in SetUp.
class MeasureColumnDialogTest : public DirectorFixture {
protected:
    // Custom columns other tests stored are dropped: each test starts with the built-in ones.
    void SetUp() override
    {
        DirectorFixture::SetUp();
        for (short kind = 1; kind <= 3; ++kind) {
            CColDefList* columns = gMeasurements->GetColumns(kind);
            // Counts down because removing an item shifts the later ones, and a rising index would
            // skip the one after each removal.
            for (long n = columns->GetNumItems(); n >= 1; --n)
                if (CColDef* definition = columns->NthItem(n); !definition->IsBase()) {
                    // Taken out of the list before it is deleted, so that the list never holds a
                    // dangling pointer.
                    columns->Remove(definition);
                    delete definition;
                }
        }
        // Stores the emptied lists too, so that StoredCustomNames sees only what the running test
        // saves.
        gMeasurements->SaveCustomColDefs();
    }
    CColDefList* Areas() const { return gMeasurements->GetColumns(2); }
    // Adds straight to the shared list, past the editor: nothing is stored in the preferences, and
    // the variable name is set before the definition joins the list. The width of 75 differs from
    // the 60 that a save sets, so the reset can be seen.
    CColDef* AddCustom(const char* name, const char* varName = "", const char* expression = "area")
    {
        auto* definition = new CColDef();
        definition->SetName(CBetterString(name));
        definition->SetVarName(CBetterString(varName), Areas());
        definition->SetExpression(CBetterString(expression));
        definition->SetWidth(75);
        Areas()->Add(definition);
        return definition;
    }
    // Forgets the last alert first, so that an alert found later was raised after this call. The
    // returned pointer owns the dialog, which closes its scope without saving anything by itself.
    std::unique_ptr<CCustomMeasureDlg> Editor()
    {
        toolbox::ForgetLastAlert();
        return std::make_unique<CCustomMeasureDlg>(short(kBase + 52), director, Areas(), director->GetListByTable(2));
    }
    static std::string Text(CDirector& dialog, short item)
    {
        // The cast is unchecked, so the dialog passed in must really be a CQuorvexDLOGDirector.
        CBetterString text;
        static_cast<CQuorvexDLOGDirector&>(dialog).GetTextItemText(item, text);
        return std::string(text.View());
    }
    static void Type(CQuorvexDLOGDirector& dialog, short item, const char* text)
    {
        dialog.SetTextItemText(item, CBetterString(text));
    }
    static std::vector<std::string> Rows(const CStringTable& names)
    {
        std::vector<std::string> rows;
        // The string table counts from 1, while the vector returned counts from 0 as the list
        // boxes' rows do.
        for (long n = 1; n <= names.GetNumItems(); ++n)
            rows.emplace_back(names.NthItem(n)->View());
        return rows;
    }
    // Rows count from 0 and travel in the point's vertical part.
    static void Pick(CStringListBox* list, short row) { list->SelectCell(Point { row, 0 }, false, true); }
    // The custom columns the preferences hold, by name.
    std::vector<std::string> StoredCustomNames()
    {
        std::vector<std::string> names;
        Handle stored = GetPrefResource('cMSR', kBase, kUserPrefLevel);
        if (!stored)
            return names;
        // The three kinds lie one after another in the same stream, so all are read to get past
        // the first, though only the second, the area columns, is reported.
        CColDefList lists[3];
        {
            // The inner scope ends the stream before the handle it reads from is disposed of.
            std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(stored));
            // Limits the objects the stream may create to column definitions.
            stream->SetAllowedClasses({ &typeid(CColDef) });
            for (CColDefList& list : lists)
                column_resources::ReadColsFromStream(&list, *stream);
        }
        DisposeHandle(stored);
        for (long n = 1; n <= lists[1].GetNumItems(); ++n)
            names.emplace_back(lists[1].NthItem(n)->GetName().View());
        // The definitions read are copies made for this call, so they are destroyed here once
        // their names are taken.
        for (CColDefList& list : lists)
            list.DisposeItems();
        return names;
    }
    CMeasureTable* Table() const { return director->GetTable(2); }
    // Turns a definition's place in the list, counted from 1, into the table's column index,
    // counted from 0; -1 means it is not in the list. Ask again after adding or deleting, since
    // indexes shift.
    long Column(const CColDef* definition) const
    {
        for (long n = 1; n <= Areas()->GetNumItems(); ++n)
            if (Areas()->NthItem(n) == definition)
                return n - 1;
        return -1;
    }
};

// Opens the editor on two custom columns and checks that the first is selected with its fields
// filled in. The variable list must join the table's own variables with the one attached to the
// layer, which is why that is attached before the editor is made.
TEST_F(MeasureColumnDialogTest, TheEditorListsTheCustomColumnsVariablesAndOperators)
{
    AddCustom("Ratio", "ratio", "area / perimeter");
    AddCustom("Double");
    CLayer* labelled = layer;
    labelled->AttachUserData(new CFloatVariable(CBetterString("exposure"), 1, 0.5));
    auto editor = Editor();
    EXPECT_EQ(LowestSelectedRow(editor->GetColumnList()), 0);
    EXPECT_EQ(editor->GetColumnList()->GetRowCount(), 2) << "built-in columns are not listed";
    EXPECT_EQ(Text(*editor, kColumnNameItem), "Ratio");
    EXPECT_EQ(Text(*editor, kColumnVarNameItem), "ratio");
    EXPECT_EQ(Text(*editor, kColumnExpressionItem), "area / perimeter");
    EXPECT_TRUE(editor->GetControlState(kColumnDeleteItem));
    const std::vector<std::string> variables = Rows(editor->GetVariableNames());
    EXPECT_NE(std::find(variables.begin(), variables.end(), "perimeter"), variables.end());
    EXPECT_EQ(variables.back(), "exposure") << "the layers' own variables come last";
    EXPECT_GT(editor->GetOperatorNames().GetNumItems(), 0);

    // A variable picked goes into the formula at its selection; an operator's caret lands where its marker was.
    auto* formula = dynamic_cast<CAbstractText*>(editor->FindViewByID(kColumnExpressionItem));
    ASSERT_NE(formula, nullptr);
    // Selects the first 4 characters, "area", so the pick has to replace them and leave " /
    // perimeter" behind.
    formula->SetSelection(0, 4, false);
    Pick(editor->GetVariableList(), 0);
    EXPECT_EQ(Text(*editor, kColumnExpressionItem), variables[0] + " / perimeter");
    EXPECT_EQ(LowestSelectedRow(editor->GetVariableList()), -1) << "the picked row flashes and is deselected";
    long start = 0, end = 0;
    formula->GetSelection(&start, &end);
    // The caret ends just behind the inserted name, with nothing selected, so typing would go on
    // from there.
    EXPECT_EQ(start, long(variables[0].size()));
    EXPECT_EQ(end, start);
}

TEST_F(MeasureColumnDialogTest, SavingAColumnRewritesItAndTheTableFollows)
{
    Area({ 10, 10, 20, 20 });
    CColDef* custom = AddCustom("Twice", "", "area");
    // Starts from two flags that the save must both clear: hidden by itself, and swatch through
    // its check box. InitTableColumns is needed because the flags are set behind the table's back.
    custom->SetFlags(kColumnHidden | kColumnSwatch);
    Table()->InitTableColumns();
    ASSERT_FALSE(Table()->IsColVisible(short(Column(custom))));
    auto editor = Editor();
    Type(*editor, kColumnNameItem, "Doubled");
    Type(*editor, kColumnVarNameItem, "doubled");
    Type(*editor, kColumnExpressionItem, "area * 2");
    editor->SetControlValue(kColumnIntegerItem, 1);
    editor->SetControlValue(kColumnSwatchItem, 0);
    // The popup counts from 1, and its second item is the text type checked below.
    dynamic_cast<CBetterPopupPane*>(editor->FindViewByID(kColumnTypeItem))->SetSelectedItem(2, false);
    editor->DoCommand(kOKCommand);
    EXPECT_EQ(editor->GetDismissCommand(), kOKCommand);
    EXPECT_EQ(custom->GetName(), CBetterString("Doubled"));
    EXPECT_EQ(custom->GetVarName(), CBetterString("doubled"));
    EXPECT_EQ(custom->GetExpression(), CBetterString("area * 2"));
    EXPECT_EQ(custom->GetWidth(), 60) << "every save resets the width";
    EXPECT_EQ(custom->GetType(), kTextColumn);
    // Compares the whole flag value, so a leftover swatch or hidden bit would fail here as well.
    EXPECT_EQ(custom->GetFlags(), kColumnInteger) << "the hidden flag is cleared";
    EXPECT_TRUE(Table()->IsColVisible(short(Column(custom))));
    EXPECT_NE(Table()->PutMeasureHeadings().find("Doubled"), std::string::npos);
}

// Tries three refusals on the second column: a variable name the first column already has, one
// that starts with a digit, and an empty column name. Each is provoked twice, by OK and by
// choosing another row.
TEST_F(MeasureColumnDialogTest, ARefusedNameAlertsAndKeepsTheColumnAndTheDialog)
{
    AddCustom("First", "first");
    CColDef* second = AddCustom("Second", "second");
    struct Case {
        short item;
        const char* text;
        short alert;
    } cases[] = { { kColumnVarNameItem, "first", 54 }, { kColumnVarNameItem, "2nd", 54 }, { kColumnNameItem, "", 59 } };
    for (const Case& c : cases) {
        // A fresh editor for each case drops the faulty text of the one before.
        auto editor = Editor();
        Pick(editor->GetColumnList(), 1);
        ASSERT_EQ(editor->GetEditedDefinition(), second);
        Type(*editor, c.item, c.text);
        // An answer serves the next alert only, so one is prepared before each step that should
        // raise one.
        toolbox::AnswerNextAlert(1);
        editor->DoCommand(kOKCommand);
        EXPECT_EQ(toolbox::LastAlert().alertID, kBase + c.alert) << c.text;
        EXPECT_EQ(editor->GetDismissCommand(), 0) << "OK does not close the dialog";
        // Choosing another row keeps the faulty column selected.
        toolbox::AnswerNextAlert(1);
        Pick(editor->GetColumnList(), 0);
        EXPECT_EQ(LowestSelectedRow(editor->GetColumnList()), 1) << c.text;
        EXPECT_EQ(editor->GetEditedDefinition(), second);
        // Cancel leaves without taking the faulty text, which the checks after the loop confirm on
        // the definition itself.
        editor->DoCommand(kCancelCommand);
    }
    EXPECT_EQ(second->GetName(), CBetterString("Second"));
    EXPECT_EQ(second->GetVarName(), CBetterString("second"));
}

// A changed formula is read and worked out once against the table's variables and the layers' own ones before it
// is taken: one that cannot be is refused with the evaluator's reason, and the column keeps its formula and its
// variable name, and the dialog stays open.
TEST_F(MeasureColumnDialogTest, AFormulaThatCannotBeReadIsRefusedWithItsReason)
{
    layer->AttachUserData(new CFloatVariable(CBetterString("exposure"), 1, 0.5));
    CColDef* column = AddCustom("Ratio", "ratio", "area / perimeter");
    struct Case {
        const char* formula;
        const char* reason;
    } refused[] = {
        { "area + aera", "named \"aera\"" },
        { "aera", "named \"aera\"" }, // one unknown name reads as a text, which a number column cannot show
        { "(area + 1", "brackets" },
        { "area *", "missing" },
        { "name * 2", "\"*\" does not apply" },
    };
    for (const Case& c : refused) {
        auto editor = Editor();
        // A valid new variable name goes in along with the bad formula, to show that a refusal
        // takes neither of the two.
        Type(*editor, kColumnVarNameItem, "changed");
        Type(*editor, kColumnExpressionItem, c.formula);
        toolbox::AnswerNextAlert(1);
        editor->DoCommand(kOKCommand);
        EXPECT_EQ(toolbox::LastAlert().alertID, kBase + kBadFormulaAlert) << c.formula;
        ASSERT_EQ(toolbox::LastAlert().itemTexts.size(), 2u);
        // The reason is the alert's second text. Only a part of it is matched, so the rest of the
        // wording may change.
        EXPECT_NE(toolbox::LastAlert().itemTexts[1].find(c.reason), std::string::npos)
            << toolbox::LastAlert().itemTexts[1];
        EXPECT_EQ(editor->GetDismissCommand(), 0) << c.formula;
        EXPECT_EQ(column->GetExpression(), CBetterString("area / perimeter"));
        EXPECT_EQ(column->GetVarName(), CBetterString("ratio"));
        editor->DoCommand(kCancelCommand);
    }
    // Formulas that must be accepted, each replacing the one before it in the same column. An
    // empty formula passes, and so does a plain text once the popup's second item makes this a
    // text column; as a number column it would be refused as "aera" was.
    struct Taken {
        const char* formula;
        short typeItem;
    } taken[] = { { "area * exposure + pi", 1 }, { "", 1 }, { "one label", 2 } };
    for (const Taken& t : taken) {
        auto editor = Editor();
        Type(*editor, kColumnExpressionItem, t.formula);
        dynamic_cast<CBetterPopupPane*>(editor->FindViewByID(kColumnTypeItem))->SetSelectedItem(t.typeItem, false);
        toolbox::ForgetLastAlert();
        editor->DoCommand(kOKCommand);
        EXPECT_EQ(toolbox::LastAlert().alertID, 0) << t.formula;
        EXPECT_EQ(editor->GetDismissCommand(), kOKCommand) << t.formula;
        EXPECT_EQ(column->GetExpression(), CBetterString(t.formula));
    }
    // A stored formula left as it is is not judged again: it may name another document's layer data.
    column->SetExpression(CBetterString("gain * 2"));
    auto editor = Editor();
    // Only the name changes. The test attaches no variable called gain, so evaluating this formula
    // again would refuse the save.
    Type(*editor, kColumnNameItem, "Gained");
    editor->DoCommand(kOKCommand);
    EXPECT_EQ(editor->GetDismissCommand(), kOKCommand);
    EXPECT_EQ(column->GetName(), CBetterString("Gained"));
}

// Shows that New takes effect at once: the column is in the list, the table and the preferences
// even though the dialog is then cancelled.
TEST_F(MeasureColumnDialogTest, ANewColumnStaysAfterCancelAndIsStored)
{
    const long before = Areas()->GetNumItems();
    {
        auto editor = Editor();
        EXPECT_FALSE(editor->GetControlState(kColumnDeleteItem)) << "no custom column, nothing to delete";
        editor->DoCommand(kBase + kNewColumnCommand);
        EXPECT_EQ(Text(*editor, kColumnNameItem), "new column");
        EXPECT_EQ(LowestSelectedRow(editor->GetColumnList()), 0);
        editor->DoCommand(kCancelCommand);
    }
    ASSERT_EQ(Areas()->GetNumItems(), before + 1);
    EXPECT_EQ(Areas()->LastItem()->GetName(), CBetterString("new column"));
    // The table follows without InitTableColumns being called here, unlike after AddCustom.
    EXPECT_EQ(Table()->GetColCount(), before + 1) << "the table has a column for it";
    EXPECT_EQ(StoredCustomNames(), std::vector<std::string> { "new column" });
}

TEST_F(MeasureColumnDialogTest, DeletingSelectsTheNextColumnAndDestroysTheDeletedOne)
{
    CColDef* columns[] = { AddCustom("A"), AddCustom("B"), AddCustom("C"), AddCustom("D") };
    GoneWatcher watchB, watchD;
    // Watches the two columns to be deleted, since their pointers cannot be used to check them
    // afterwards.
    watchB.DependUpon(columns[1]);
    watchD.DependUpon(columns[3]);
    {
        auto editor = Editor();
        Pick(editor->GetColumnList(), 1);
        editor->DoCommand(kBase + kDeleteColumnCommand);
        EXPECT_TRUE(watchB.gone) << "the deleted definition is destroyed";
        // With B gone the rows are A, C, D, so the selection stays at row 1 and now means C.
        EXPECT_EQ(LowestSelectedRow(editor->GetColumnList()), 1);
        EXPECT_EQ(editor->GetEditedDefinition(), columns[2]);
        EXPECT_EQ(Text(*editor, kColumnNameItem), "C");

        // Row 2 is D, the last one, so no row moves up into its place and the selection is lost.
        Pick(editor->GetColumnList(), 2);
        editor->DoCommand(kBase + kDeleteColumnCommand);
        EXPECT_TRUE(watchD.gone);
        EXPECT_EQ(LowestSelectedRow(editor->GetColumnList()), -1) << "the last one deleted leaves no row selected";
        EXPECT_EQ(editor->GetEditedDefinition(), nullptr);
        EXPECT_FALSE(editor->GetControlState(kColumnDeleteItem));
        // OK has to close the dialog even with no column being edited.
        editor->DoCommand(kOKCommand);
        EXPECT_EQ(editor->GetDismissCommand(), kOKCommand);
    }
    EXPECT_EQ(StoredCustomNames(), (std::vector<std::string> { "A", "C" }));
    EXPECT_NE(Table()->PutMeasureHeadings().find("C"), std::string::npos);
}

// Adding, deleting and saving a custom column moves only that column: what the user hid in the view dialog and
// the widths dragged stay as they were.
TEST_F(MeasureColumnDialogTest, ColumnsHiddenOrWidenedStayWhenTheCustomColumnsChange)
{
    AddCustom("First");
    CColDef* second = AddCustom("Second");
    CMeasureTable* table = Table();
    // Two built-in columns, which come before the custom ones, so their indexes hold while custom
    // columns come and go.
    const short hidden = 1, widened = 2;
    table->ShowHideCol(hidden, false);
    table->SetTrueColWidth(widened, 90);
    // Hides the second custom column as well; unlike the built-in one it is to be saved below, and
    // so must come back.
    table->ShowHideCol(short(Column(second)), false);
    {
        auto editor = Editor();
        // New appends a third custom column, then deleting First selects Second, which is the one
        // that OK saves. Second moves down by one index meanwhile, so Column looks it up again
        // afterwards.
        editor->DoCommand(kBase + kNewColumnCommand);
        Pick(editor->GetColumnList(), 0);
        editor->DoCommand(kBase + kDeleteColumnCommand);
        ASSERT_EQ(editor->GetEditedDefinition(), second);
        Type(*editor, kColumnExpressionItem, "area * 3");
        editor->DoCommand(kOKCommand);
    }
    // One column was added and one deleted, so a table that missed either change would have the
    // wrong count.
    ASSERT_EQ(table->GetColCount(), Areas()->GetNumItems());
    EXPECT_FALSE(table->IsColVisible(hidden));
    EXPECT_EQ(table->GetTrueColWidth(widened), 90);
    EXPECT_TRUE(table->IsColVisible(short(Column(second)))) << "the saved column is shown, at width 60";
    EXPECT_EQ(table->GetTrueColWidth(short(Column(second))), 60);
    EXPECT_TRUE(table->IsColVisible(short(Areas()->GetNumItems() - 1))) << "the new column is shown";
    // First's heading must be gone too, as a matching count alone could hide a wrong column having
    // been removed.
    EXPECT_EQ(table->PutMeasureHeadings().find("First"), std::string::npos);
}

TEST_F(MeasureColumnDialogTest, TheViewDialogHidesColumnsInTheTableAndItsExport)
{
    Area({ 10, 10, 20, 20 });
    CMeasureTable* table = Table();
    const short columns = short(Areas()->GetNumItems());
    {
        CViewColumnsDlg dialog(short(kBase + 55), director, table);
        CStringListBox* list = dialog.GetList();
        ASSERT_EQ(list->GetRowCount(), columns);
        // On opening, the selected rows must mirror the table's visible columns, because OK turns
        // the selection back into visibility.
        for (short column = 0; column < columns; ++column)
            EXPECT_EQ(list->IsSelected(Point { column, 0 }), table->IsColVisible(column)) << column;
        list->SelectCell(Point { 2, 0 }, false, false); // only the area
        dialog.DoCommand(kOKCommand);
    }
    for (short column = 0; column < columns; ++column)
        EXPECT_EQ(table->IsColVisible(column), column == 2) << column;
    // Each heading ends with a tab and the line with a return, so one visible column gives exactly
    // this text.
    EXPECT_EQ(table->PutMeasureHeadings(), "Area\t\r");
    {
        CViewColumnsDlg dialog(short(kBase + 55), director, table);
        dialog.DoCommand(kBase + kHideAllColumnsCommand);
        dialog.DoCommand(kOKCommand);
    }
    // No visible column at all is allowed, and reads as -1.
    EXPECT_EQ(table->LastVisibleCol(), -1);
    {
        CViewColumnsDlg dialog(short(kBase + 55), director, table);
        dialog.DoCommand(kBase + kShowAllColumnsCommand);
        dialog.DoCommand(kCancelCommand);
    }
    // Starting from everything hidden, column 0 would be visible if Show All had reached the table
    // before OK.
    EXPECT_FALSE(table->IsColVisible(0)) << "Cancel changes nothing";
}

// A click on a row of the view dialog shows or hides that column alone; the calibrated mean is shown at first.
TEST_F(MeasureColumnDialogTest, AClickInTheViewDialogChangesOnlyTheClickedColumn)
{
    Area({ 10, 10, 20, 20 });
    CMeasureTable* table = Table();
    const short columns = short(Areas()->GetNumItems());
    short calMean = -1, width = -1;
    for (short column = 0; column < columns; ++column) {
        const std::string name(Areas()->NthItem(column + 1)->GetName().View());
        // Keeps the index found so far unless this name matches; both start at -1, so a missing
        // column is caught by the checks below.
        calMean = name == "Cal. Mean" ? column : calMean;
        width = name == "Width" ? column : width;
    }
    ASSERT_GE(calMean, 0);
    ASSERT_GE(width, 0);
    EXPECT_TRUE(table->IsColVisible(calMean)) << "shown by default";
    EXPECT_FALSE(table->IsColVisible(width)) << "hidden by default";

    CViewColumnsDlg dialog(short(kBase + 55), director, table);
    CStringListBox* list = dialog.GetList();
    // Clicks inside a row as the mouse would: the cell's rectangle is turned into drawing
    // coordinates, and the point lies 2 down and 4 right of its corner. The click count goes
    // through gClicks, which is put back to 1 so that later clicks count as single.
    const auto click = [list](short row, short clicks) {
        LongRect cell;
        list->GetCellRect(Point { row, 0 }, &cell);
        Rect drawn;
        list->FrameToQDR(&cell, &drawn);
        gClicks = clicks;
        list->DoClick(Point { short(drawn.top + 2), short(drawn.left + 4) }, 0, 0);
        gClicks = 1;
    };
    // The expected state of every row. Each step changes one entry, and the whole list is then
    // compared, so a click that disturbed another row shows up.
    std::vector<bool> before;
    for (short row = 0; row < columns; ++row)
        before.push_back(list->IsSelected(Point { row, 0 }));
    // The steps cancel out: width ends deselected and the calibrated mean selected, as both began.
    const struct {
        short row;
        short clicks;
        bool selected;
    } steps[] = {
        { width, 1, true }, // a hidden column joins the shown ones
        { calMean, 1, false }, // a shown one leaves them
        { calMean, 2, true }, // the second click of a quick pair changes it back
        { width, 1, false },
    };
    for (const auto& step : steps) {
        click(step.row, step.clicks);
        before[size_t(step.row)] = step.selected;
        for (short row = 0; row < columns; ++row)
            ASSERT_EQ(list->IsSelected(Point { row, 0 }), before[size_t(row)])
                << "after row " << step.row << ", row " << row;
    }
    // Selects width once more, so that OK has one real change to carry into the table.
    click(width, 1);
    dialog.DoCommand(kOKCommand);
    EXPECT_TRUE(table->IsColVisible(width));
    EXPECT_TRUE(table->IsColVisible(calMean));
    EXPECT_TRUE(table->IsColVisible(0));
}

} // namespace
