#pragma once

// A column definition bound to one measure list: the variable that holds the column's value for the current row
// and the evaluator of its expression over the list's variables (and, for each row, the variables of the row's
// layer chained behind them). Columns are evaluated from left to right, so a formula can use the named variable
// of a column to its left.

#include "foundation/CCollaborator.h"

#include <memory>
#include <vector>

class CBetterString;
class CColDef;
class CEvaluator;
class CVariable;
class CVariableList;

class CColInfo : public CCollaborator {
public:
    // A column with a variable name but no usable type fails -108.
    CColInfo(CColDef* definition, CVariableList* base);
    ~CColInfo() override;
    CColInfo(const CColInfo&) = delete;
    CColInfo& operator=(const CColInfo&) = delete;

    virtual void SetVarList(CVariableList* base);
    virtual void AppendVarList(CVariableList* extra);
    // Computes the current row's value; problems leave "???" in a named column and no variable in others.
    virtual void Evaluate(CVariableList* extra);
    // A new variable of the column's type in the list, or null for another type.
    virtual CVariable* MakeColVar(const CBetterString& name, CVariableList* list) const;
    virtual CVariable* GetVar() const { return variable; }
    CColDef* GetDefinition() const { return definition; }
    short GetType() const;
    short GetFlags() const;
    const CBetterString& GetName() const;
    const CBetterString& GetExpression() const;

    // Reads the expression again, so that it can name variables made after it was first read.
    void Retokenise();
    // The variables the expression names (constants aside); false when the expression could not be read.
    bool NamedVariables(std::vector<const CVariable*>& named) const;
    // Whether the expression is one variable and nothing else.
    bool IsSoleVariable() const;
    // The variable of a column that has a variable name (other columns' formulas can name it), else null.
    CVariable* GetNamedVar() const { return ownsVariable ? variable : nullptr; }

private:
    void DropTemporary();

    CColDef* definition;
    CVariable* variable = nullptr;
    std::unique_ptr<CEvaluator> evaluator;
    CVariableList* baseList = nullptr;
    CVariableList* extraList = nullptr;
    bool ownsVariable = false;
};
