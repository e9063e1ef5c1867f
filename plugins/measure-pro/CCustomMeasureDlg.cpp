/*
 * Edits custom column definitions in place, one at a time, through a list of columns and a set of
 * fields. Choosing a row reaches ProviderChanged, which saves the fields into the edited column
 * with DialogToData and then loads the new row with DataToDialog. Row r of the column list stands
 * for item r + 1 of customDefinitions, so both are rebuilt together. The updating flag marks
 * selection changes made by the code itself, which must not start a save or an insertion. A
 * refused save throws, and the handlers that catch it leave the dialog open on the same column.
 */
#include "CCustomMeasureDlg.h"

#include "CMeasureList.h"
#include "CMeasurements.h"
#include "MeasureDialogLists.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CStringListBox.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CEvaluator.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "views/CAbstractText.h"
#include "views/CWindow.h"
#include "views/QXModalDialog.h"

namespace {

constexpr long kNewColumnWidth = 60;
// Ticks are sixtieths of a second, so the flash lasts about a sixth of a second.
constexpr UInt32 kFlashTicks = 10;
constexpr short kNumberTypeItem = 1, kTextTypeItem = 2;
constexpr long kClearCommand = 21;

void AppendName(CStringTable* names, const CBetterString& name)
{
    // The table gets a heap copy of its own, so the caller's string may go; the lists are emptied
    // with DisposeItems before they are filled again.
    names->Add(new CBetterString(name));
}

void ParamTextOf(const CBetterString& text, const CBetterString& second = CBetterString(""))
{
    Str255 param, other;
    text.GetPStr(param);
    second.GetPStr(other);
    // A Pascal string starts with its length, so a single zero byte is an empty one; it blanks the
    // two unused alert texts.
    const unsigned char empty[] = { 0 };
    ParamText(param, other, empty, empty);
}

// The reasons of the formula alert's string list, by the evaluator's answer; the last one is for any other.
short FormulaReason(short status)
{
    switch (status) {
    case kEvalUnknownName:
    case kEvalReadAsText:
        return 1;
    case kEvalUnbalancedBrackets:
        return 2;
    case kEvalMalformed:
        return 3;
    case kEvalNotApplicable:
        return 4;
    case kEvalBadToken:
        return 5;
    default:
        // A status of 0 lands here as well, which DialogToData uses to recognise the catch-all
        // reason.
        return 6;
    }
}

} // namespace

CCustomMeasureDlg::CCustomMeasureDlg(short dialogID, CDirectorOwner* owner, CColDefList* columns, CMeasureList* list)
    : CQuorvexDLOGDirector(dialogID, owner, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry())
    , definitions(columns)
    , measureList(list)
{
    // Must come before UpdateColVarList, which shows the layer names gathered here and does not
    // gather them itself.
    GetUserVarNames();
    columnList = MakeDialogList(this, kColumnScrollItem, kColumnListItem);
    variableList = MakeDialogList(this, kVariableScrollItem, kVariableListItem);
    operatorList = MakeDialogList(this, kOperatorScrollItem, kOperatorListItem);
    for (CStringListBox* list : { columnList, variableList, operatorList })
        list->SetSelectionFlags(CTable::kSingleCellOnly);
    auto* varName = dynamic_cast<CValidatedText*>(FindViewByID(kColumnVarNameItem));
    if (!varName)
        Failure(memFullErr, 0);
    varName->SetFieldType(0);
    varName->AllowChar('_');
    for (char refused : { '+', '-', '.' })
        varName->DisallowChar(UInt8(refused));
    // Virtual calls made from a constructor run this class's versions, even when a subclass
    // overrides them.
    UpdateColumnList();
    UpdateColVarList();
    UpdateOperatorList();
    if (columnNames.GetNumItems() > 0)
        SelectRow(columnList, 0);
    else {
        // With no row to choose, no selection change will fill the fields, so they are blanked and
        // disabled directly.
        DataToDialog();
        SetControlState(kColumnDeleteItem, false);
    }
    if (auto* name = dynamic_cast<CAbstractText*>(FindViewByID(kColumnNameItem)))
        name->BecomeGopher(true);
}

CCustomMeasureDlg::~CCustomMeasureDlg()
{
    // Selection changes sent while the dialog is being torn down must not save fields or insert
    // text.
    updating = true;
    // The string tables are members and are destroyed before the base class, so the list boxes
    // have to let go of them first.
    for (CStringListBox* list : { columnList, variableList, operatorList })
        if (list)
            DetachDialogList(list);
    // An exception leaving a destructor would end the program, so a failed save is caught here.
    try {
        if (gMeasurements)
            gMeasurements->SaveCustomColDefs();
    } catch (const CException&) {
        // The columns stay in force for this session; only their storing failed.
    }
}

void CCustomMeasureDlg::SelectRow(CStringListBox* list, short row)
{
    // A row of -1 stops after this step and leaves nothing selected.
    list->DeselectAll(false);
    if (row >= 0)
        list->SelectCell(Point { row, 0 }, false, true);
}

// ---- Lists ----------------------------------------------------------------------------------------------------

void CCustomMeasureDlg::UpdateColumnList()
{
    // Read before the list is detached and refilled, so that the same row can be chosen again
    // afterwards.
    const short selected = LowestSelectedRow(columnList);
    // Rows going and coming are no choice of the user's.
    const Boolean was = updating;
    updating = true;
    // Restores the earlier value instead of false, because this also runs inside handlers that
    // have already set the flag; an exception restores it too.
    ScopeGuard restore([this, was] { updating = was; });
    // The box must stop using the names before they are disposed of.
    DetachDialogList(columnList);
    columnNames.DisposeItems();
    // Emptied without deleting, since the definitions still belong to the full list.
    customDefinitions.Empty();
    for (long n = 1; n <= definitions->GetNumItems(); ++n) {
        CColDef* definition = definitions->NthItem(n);
        // Base columns are left out, so a row number here is not a position in definitions.
        if (definition->IsBase())
            continue;
        AppendName(&columnNames, definition->GetName());
        customDefinitions.Add(definition);
    }
    columnList->SetArray(&columnNames, false);
    // The row is kept by number, not by column: with rows 0 to 2, losing the last one while it is
    // selected leaves no selection.
    if (selected >= 0 && selected < columnNames.GetNumItems())
        SelectRow(columnList, selected);
}

void CCustomMeasureDlg::UpdateColVarList()
{
    DetachDialogList(variableList);
    variableNames.DisposeItems();
    if (CVariableList* variables = measureList ? measureList->GetVarList() : nullptr)
        for (long n = 1; n <= variables->GetNumItems(); ++n)
            if (CVariable* variable = variables->NthItem(n); variable && variable->GetName().length() > 0)
                AppendName(&variableNames, variable->GetName());
    for (long n = 1; n <= layerVariableNames.GetNumItems(); ++n)
        AppendName(&variableNames, *layerVariableNames.NthItem(n));
    variableList->SetArray(&variableNames, false);
}

std::vector<CVariableList*> CCustomMeasureDlg::LayerUserData() const
{
    std::vector<CVariableList*> lists;
    CBenchMainDocument* document = measureList ? measureList->GetImageDoc() : nullptr;
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    // Without a document or a layer manager the count is 0 and the result is empty. The pointers
    // returned still belong to the layers.
    for (long n = layers ? layers->CountLayers() : 0; n >= 1; --n)
        if (CLayer* layer = layers->GetNthLayer(n); layer && layer->GetUserData())
            lists.push_back(layer->GetUserData());
    return lists;
}

void CCustomMeasureDlg::GetUserVarNames()
{
    layerVariableNames.DisposeItems();
    for (CVariableList* userData : LayerUserData())
        AppendVarNamesToList(userData, &layerVariableNames);
}

void CCustomMeasureDlg::AppendVarNamesToList(CVariableList* variables, CStringTable* names)
{
    for (long n = 1; n <= variables->GetNumItems(); ++n) {
        CVariable* variable = variables->NthItem(n);
        if (!variable)
            continue;
        CBetterString name = variable->GetName();
        // FindString gives 0 for a name not yet in the table, so a variable that several layers
        // share is listed once.
        if (names->FindString(&name) == 0)
            AppendName(names, name);
    }
}

void CCustomMeasureDlg::UpdateOperatorList()
{
    DetachDialogList(operatorList);
    operatorNames.DisposeItems();
    operatorInserts.DisposeItems();
    // Names and inserts are filled side by side: the row picked by its name is the row whose
    // insert text DoInsertOperator uses.
    if (CVariableList* variables = measureList ? measureList->GetVarList() : nullptr)
        variables->AppendOperatorsToList(&operatorNames, &operatorInserts, CBetterString(""));
    operatorList->SetArray(&operatorNames, false);
}

// ---- Fields ---------------------------------------------------------------------------------------------------

void CCustomMeasureDlg::EnableFields(Boolean on)
{
    for (short item : { kColumnNameItem, kColumnVarNameItem, kColumnExpressionItem, kVariableScrollItem,
             kVariableListItem, kOperatorScrollItem, kOperatorListItem, kColumnFieldsItem })
        SetControlState(item, on);
}

void CCustomMeasureDlg::DataToDialog()
{
    // Rows count from 0 and list items from 1, hence the row + 1 below.
    const short row = LowestSelectedRow(columnList);
    if (row >= 0 && row < customDefinitions.GetNumItems()) {
        EnableFields(true);
        edited = customDefinitions.NthItem(row + 1);
        SetTextItemText(kColumnNameItem, edited->GetName());
        SetTextItemText(kColumnVarNameItem, edited->GetVarName());
        SetTextItemText(kColumnExpressionItem, edited->GetExpression());
        if (auto* type = dynamic_cast<CBetterPopupPane*>(FindViewByID(kColumnTypeItem)))
            type->SetSelectedItem(edited->GetType() ? kTextTypeItem : kNumberTypeItem, true);
        SetControlValue(kColumnIntegerItem, (edited->GetFlags() & kColumnInteger) ? 1 : 0);
        SetControlValue(kColumnSwatchItem, (edited->GetFlags() & kColumnSwatch) ? 1 : 0);
    } else {
        EnableFields(false);
        const CBetterString none("");
        for (short item : { kColumnNameItem, kColumnVarNameItem, kColumnExpressionItem })
            SetTextItemText(item, none);
        // With no edited column, DialogToData returns at once and the blank fields are saved
        // nowhere.
        edited = nullptr;
    }
    if (auto* fields = dynamic_cast<CPane*>(FindViewByID(kColumnFieldsItem)))
        fields->Refresh();
}

void CCustomMeasureDlg::Refuse(short item, short alert)
{
    if (auto* field = dynamic_cast<CAbstractText*>(FindViewByID(item))) {
        // The field gets the focus and its text is selected before the alert, so the user can type
        // a replacement as soon as it closes.
        field->BecomeGopher(true);
        field->SelectAll(true);
    }
    QXAlert(short(gRB + alert));
    // Refuse ends by throwing, so callers need no return after it.
    Failure(-1, 0);
}

short CCustomMeasureDlg::CheckFormula(const CBetterString& formula, short type, CBetterString& name) const
{
    CVariableList* variables = measureList ? measureList->GetVarList() : nullptr;
    CBetterString blank(formula);
    blank.RemoveWhiteSpace(true);
    // A blank formula is accepted, and so is any formula when there is no measure list to check it
    // against.
    if (!variables || blank.length() == 0)
        return 0;
    // The table's columns chain the user data of the row's layer behind its variables; any layer's will do here.
    CVariableList placeholders;
    // Guards run in reverse order: the evaluator goes first, then the old chain is put back, and
    // only then are the placeholders destroyed. Swapping the two guards would leave the table's
    // list chained to deleted variables.
    ScopeGuard dispose([&placeholders] { placeholders.DisposeItemsSafely(); });
    for (CVariableList* userData : LayerUserData())
        for (long n = 1; n <= userData->GetNumItems(); ++n)
            if (CVariable* variable = userData->NthItem(n);
                variable && !placeholders.FindByName(variable->GetName(), false))
                placeholders.Add(CVariable::CloneVariable(*variable));
    CVariableList* chained = variables->GetNextList();
    variables->AppendVarList(&placeholders);
    ScopeGuard unchain([variables, chained] { variables->AppendVarList(chained); });
    // Made after the placeholders are chained, because reading the formula looks its names up
    // along that chain.
    CEvaluator evaluator(variables);
    short status = evaluator.Tokenise(formula);
    // A formula that is one text and no name is a text column's constant; a number column cannot show it.
    if (status == kEvalReadAsText && type == kTextColumn)
        status = 0;
    // A formula can be read and still fail when computed, so it is tried once with the present
    // values.
    if (status == 0) {
        CVariable* result = nullptr;
        status = evaluator.Evaluate(result);
        // Only a result handed over to the caller is deleted; any other still belongs to its
        // owner.
        if (result && result->GetOwner() == kVarOwnedByCaller)
            delete result;
    }
    // Copied out now, because the evaluator is destroyed on return.
    name = evaluator.GetLastName();
    return status;
}

void CCustomMeasureDlg::DialogToData()
{
    if (!edited)
        return;
    const CBetterString oldVarName = edited->GetVarName();
    try {
        CBetterString varName;
        GetTextItemText(kColumnVarNameItem, varName);
        // The variable name takes effect at once, unlike the other fields, which wait until every
        // check has passed. That is why the old name was kept above.
        if (!edited->SetVarName(varName, definitions)) {
            ParamTextOf(varName);
            Refuse(kColumnVarNameItem, kBadVarNameAlert);
        }
        CBetterString name;
        GetTextItemText(kColumnNameItem, name);
        if (name.length() == 0)
            Refuse(kColumnNameItem, kEmptyColumnNameAlert);
        CBetterString expression;
        GetTextItemText(kColumnExpressionItem, expression);
        auto* type = dynamic_cast<CBetterPopupPane*>(FindViewByID(kColumnTypeItem));
        // Without the type popup the column counts as a number column.
        const short kind = type && type->GetSelectedItem() != kNumberTypeItem ? kTextColumn : kNumberColumn;
        // A formula kept as it was is not judged again: it may name the layer data of another document.
        CBetterString stoppedAt;
        if (const short status
            = expression == edited->GetExpression() ? 0 : CheckFormula(expression, kind, stoppedAt)) {
            CBetterString reason;
            reason.LoadIndString(short(gRB + kFormulaReasons), FormulaReason(status));
            // The catch-all reason says little by itself, so the status number takes the place of
            // the name in the alert.
            if (FormulaReason(status) == FormulaReason(0)) {
                stoppedAt = CBetterString("");
                stoppedAt += status;
            }
            ParamTextOf(reason, stoppedAt);
            Refuse(kColumnExpressionItem, kBadFormulaAlert);
        }
        // Every check has passed by now; from here the fields are written to the column.
        edited->SetName(name);
        edited->SetWidth(kNewColumnWidth);
        edited->SetExpression(expression);
        edited->SetType(kind);
        edited->SetFlags(short((GetControlValue(kColumnIntegerItem) ? kColumnInteger : 0)
            | (GetControlValue(kColumnSwatchItem) ? kColumnSwatch : 0)));
        // The position counts base columns too, from 1. With three base columns in front, the
        // custom column in row 1 is at position 5. It travels as a number inside the pointer
        // argument.
        long position = 0;
        for (long n = 1; n <= definitions->GetNumItems() && !position; ++n)
            if (definitions->NthItem(n) == edited)
                position = n;
        definitions->BroadcastChange(kColumnDefinitionChanged, reinterpret_cast<void*>(position));
        // The title may have changed, so the names are built again; the row the user has just
        // chosen stays selected.
        UpdateColumnList();
        UpdateColVarList();
    } catch (const CException&) {
        // Nothing of a refused save stays: the variable name taken first goes back too.
        if (edited->GetVarName() != oldVarName)
            edited->SetVarName(oldVarName, definitions);
        // The user may already have clicked another row, so the selection goes back to the refused
        // column. The flag keeps this from starting a second save.
        for (long n = 1; n <= customDefinitions.GetNumItems(); ++n)
            if (customDefinitions.NthItem(n) == edited) {
                const Boolean was = updating;
                updating = true;
                SelectRow(columnList, short(n - 1));
                updating = was;
            }
        // Callers have to learn of the refusal, or they would load another column or close the
        // dialog.
        throw;
    }
}

void CCustomMeasureDlg::UpdateButtons()
{
    SetControlState(kColumnDeleteItem, LowestSelectedRow(columnList) >= 0);
}

// ---- Commands -------------------------------------------------------------------------------------------------

void CCustomMeasureDlg::DoNew()
{
    auto definition = std::make_unique<CColDef>();
    definition->SetName(CBetterString("new column"));
    definitions->Add(definition.release());
    UpdateColumnList();
    UpdateColVarList();
    // The flag is not set here, so the change reaches ProviderChanged, which saves the column
    // edited so far and then shows the new one.
    SelectRow(columnList, short(columnNames.GetNumItems() - 1));
    auto* name = dynamic_cast<CAbstractText*>(FindViewByID(kColumnNameItem));
    QX_ASSERT(name);
    name->BecomeGopher(true);
    name->SelectAll(true);
}

void CCustomMeasureDlg::DoDelete()
{
    const short row = LowestSelectedRow(columnList);
    if (row < 0 || row >= customDefinitions.GetNumItems())
        return;
    CColDef* doomed = customDefinitions.NthItem(row + 1);
    // Forgotten before it is deleted, so that no later save writes into a destroyed column.
    edited = nullptr;
    // Taken out before the rebuild below, which walks this list and reads every definition in it.
    definitions->Remove(doomed);
    delete doomed;
    UpdateColumnList();
    UpdateColVarList();
    const Boolean was = updating;
    updating = true;
    // The next column has moved up into this row. Of three rows, deleting row 1 selects the former
    // row 2, and deleting row 2 selects none.
    SelectRow(columnList, row < columnNames.GetNumItems() ? row : short(-1));
    updating = was;
    // The selection above was made with updating set, so the fields and the button are brought up
    // to date by hand.
    DataToDialog();
    UpdateButtons();
}

void CCustomMeasureDlg::InsertIntoExpression(CBetterString text, Boolean isOperator)
{
    auto* expression = dynamic_cast<CAbstractText*>(FindViewByID(kColumnExpressionItem));
    if (!expression)
        Failure(memFullErr, 0);
    long start = 0, end = 0;
    expression->GetSelection(&start, &end);
    if (start != end)
        expression->PerformEditCommand(kClearCommand);
    // Read again, since clearing a selection leaves the caret at a new place.
    expression->GetSelection(&start, &end);
    // Where the caret goes, from 1: past the text, or where an operator's marker stood.
    const short caret = isOperator ? CVariable::ProcessOperatorString(text) : short(text.length() + 1);
    expression->InsertTextPtr(text, text.length(), true);
    // The caret counts from 1 and the selection from 0. Inserting three letters at 4 gives a caret
    // of 4 and a selection at 4 + 4 - 1 = 7, just past them.
    expression->SetSelection(start + caret - 1, start + caret - 1, true);
    expression->BecomeGopher(true);
}

void CCustomMeasureDlg::DoInsertVar()
{
    const short row = LowestSelectedRow(variableList);
    if (row >= 0 && row < variableNames.GetNumItems())
        InsertIntoExpression(*variableNames.NthItem(row + 1), false);
}

void CCustomMeasureDlg::DoInsertOperator()
{
    const short row = LowestSelectedRow(operatorList);
    if (row >= 0 && row < operatorInserts.GetNumItems())
        InsertIntoExpression(*operatorInserts.NthItem(row + 1), true);
}

void CCustomMeasureDlg::FlashAndDeselect(CStringListBox* list)
{
    // The highlight is drawn now, because nothing is redrawn while Delay waits.
    if (itsWindow)
        itsWindow->Update();
    UInt32 final = 0;
    Delay(kFlashTicks, &final);
    list->DeselectAll(true);
}

void CCustomMeasureDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kTableSelectionChanged && provider == columnList) {
        // A selection change may be told more than once; only a new row saves and shows.
        const short row = LowestSelectedRow(columnList);
        const Boolean same = edited && row >= 0 && row < customDefinitions.GetNumItems()
            && customDefinitions.NthItem(row + 1) == edited;
        if (updating || same)
            return;
        // Saving rebuilds the column list and selects rows, and those changes would otherwise come
        // back here.
        updating = true;
        try {
            // Saving comes first, because DataToDialog overwrites both the fields and the edited
            // pointer.
            DialogToData();
            DataToDialog();
            UpdateButtons();
        } catch (const CException&) {
            // DialogToData has told the user and kept the column being edited selected.
        }
        updating = false;
        return;
    }
    if (reason == kTableSelectionChanged && (provider == variableList || provider == operatorList)) {
        auto* list = static_cast<CStringListBox*>(provider);
        // Clearing the selection after a flash is a change too, and has no row to insert.
        if (LowestSelectedRow(list) < 0 || updating)
            return;
        updating = true;
        try {
            if (list == variableList)
                DoInsertVar();
            else
                DoInsertOperator();
        } catch (...) {
            // Left set, the flag would make the dialog ignore every later pick.
            updating = false;
            throw;
        }
        // Still under the flag. Clearing the selection lets the same row be picked again.
        FlashAndDeselect(list);
        updating = false;
        return;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CCustomMeasureDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        try {
            // Saved before the dialog ends, so that a refusal can keep it open.
            DialogToData();
        } catch (const CException&) {
            return;
        }
        EndDialog(kOKCommand, true);
        return;
    }
    if (command == gRB + kNewColumnCommand)
        DoNew();
    else if (command == gRB + kDeleteColumnCommand)
        DoDelete();
    else
        CQuorvexDLOGDirector::DoCommand(command);
}
