#pragma once

// The custom column editor of one table kind: the custom columns in a list, and for the one selected its title,
// its variable name, its expression (typed, or built from the variables and operators picked in two lists), its
// type and its display flags. Every new column, deletion and saved column acts on the kind's definitions at once;
// the fields of the column being edited are saved when another row is chosen or OK is pressed. The custom
// columns are written to the preferences when the dialog goes, however it ended.

#include "CColDefList.h"

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CStringTable.h"

#include <vector>

class CMeasureList;
class CStringListBox;
class CVariableList;

enum : short {
    kColumnDeleteItem = 3,
    kColumnScrollItem = 4,
    kColumnListItem = 5,
    kColumnFieldsItem = 6,
    kColumnNameItem = 7,
    kColumnVarNameItem = 8,
    kColumnTypeItem = 9,
    kColumnIntegerItem = 10,
    kColumnSwatchItem = 11,
    kVariableScrollItem = 12,
    kVariableListItem = 13,
    kOperatorScrollItem = 14,
    kOperatorListItem = 15,
    kColumnExpressionItem = 16
};
// Commands, counted from the resource base.
enum : short { kNewColumnCommand = 60, kDeleteColumnCommand = 62 };
// Alerts, from the resource base: a refused variable name (^0), an empty column name, a formula that cannot be
// read (^0 the reason, from the string list of the same number).
enum : short { kBadVarNameAlert = 54, kEmptyColumnNameAlert = 59, kBadFormulaAlert = 57 };
// The reasons the bad-formula alert gives, a string list from the resource base.
enum : short { kFormulaReasons = 60 };

class CCustomMeasureDlg : public CQuorvexDLOGDirector {
public:
    // Items 4, 5 and 12 to 15 missing fail -108.
    CCustomMeasureDlg(short dialogID, CDirectorOwner* owner, CColDefList* definitions, CMeasureList* list);
    ~CCustomMeasureDlg() override;

    virtual void UpdateButtons();
    virtual void UpdateColumnList();
    virtual void UpdateColVarList();
    virtual void UpdateOperatorList();
    // A column "new column" at the end, selected, its name ready to be typed over.
    virtual void DoNew();
    // The selected column leaves the definitions and is destroyed; the following one is selected.
    virtual void DoDelete();
    virtual void DoInsertVar();
    virtual void DoInsertOperator();
    // The fields into the edited column; a refused variable name, an empty name or a changed formula that cannot
    // be read alerts, keeps the column as it was and selected, and fails -1.
    virtual void DialogToData();
    virtual void DataToDialog();
    virtual void GetUserVarNames();
    // The names of the variables of the list, each once in names.
    virtual void AppendVarNamesToList(CVariableList* variables, CStringTable* names);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    CColDef* GetEditedDefinition() const { return edited; }
    CStringListBox* GetColumnList() const { return columnList; }
    CStringListBox* GetVariableList() const { return variableList; }
    CStringListBox* GetOperatorList() const { return operatorList; }
    const CStringTable& GetVariableNames() const { return variableNames; }
    const CStringTable& GetOperatorNames() const { return operatorNames; }

private:
    void SelectRow(CStringListBox* list, short row);
    // The fields' pane and items enabled or not.
    void EnableFields(Boolean on);
    // Flashes the picked row of a list and clears its selection.
    void FlashAndDeselect(CStringListBox* list);
    // The text replaces the expression's selection; an operator's caret goes where its marker stood.
    void InsertIntoExpression(CBetterString text, Boolean isOperator);
    void Refuse(short item, short alert);
    // 0 when the formula can be worked out for a row of the table: read against the table's variables, the layers'
    // own variables standing in by a copy of each, and computed once. Else the evaluator's answer; name is the
    // name it stopped at.
    short CheckFormula(const CBetterString& formula, short type, CBetterString& name) const;
    // The layers' own variable lists, from the last layer to the first.
    std::vector<CVariableList*> LayerUserData() const;

    CStringTable columnNames;
    CStringTable variableNames;
    CStringTable operatorNames;
    CStringTable operatorInserts;
    CStringTable layerVariableNames;
    CStringListBox* columnList = nullptr;
    CStringListBox* variableList = nullptr;
    CStringListBox* operatorList = nullptr;
    CColDefList* definitions;
    CColDefList customDefinitions;
    CColDef* edited = nullptr;
    CMeasureList* measureList;
    Boolean updating = false;
};
