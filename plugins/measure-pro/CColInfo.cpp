/*
 * Binds a column definition to a list of variables and works out its expression row by row.
 * SetVarList makes the column's variable and a fresh evaluator; Evaluate chains the row's extra
 * list behind the base list and stores the result. A column with a variable name keeps one
 * variable and copies results into it, while a column without one holds a result that the next
 * Evaluate throws away.
 */
#include "CColInfo.h"

#include "CColDef.h"

#include "foundation/CEvaluator.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CToken.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"

CColInfo::CColInfo(CColDef* columnDefinition, CVariableList* base)
    : definition(columnDefinition)
{
    SetVarList(base);
}

CColInfo::~CColInfo()
{
    // A column without a variable name may still hold the last row's result, marked
    // kVarOwnedByCaller, which has to be freed here too.
    if (ownsVariable || (variable && variable->GetOwner() == kVarOwnedByCaller))
        delete variable;
}

short CColInfo::GetType() const
{
    return definition->GetType();
}

short CColInfo::GetFlags() const
{
    return definition->GetFlags();
}

const CBetterString& CColInfo::GetName() const
{
    return definition->GetName();
}

const CBetterString& CColInfo::GetExpression() const
{
    return definition->GetExpression();
}

CVariable* CColInfo::MakeColVar(const CBetterString& name, CVariableList* list) const
{
    switch (definition->GetType()) {
    case kNumberColumn:
        return new CFloatVariable(name, list, kVarOwnedByDocument, 0.0);
    case kTextColumn:
        return new CStringVariable(name, list, kVarOwnedByDocument, CBetterString());
    default:
        return nullptr;
    }
}

void CColInfo::SetVarList(CVariableList* base)
{
    if (definition->GetVarName().length() > 0) {
        if (variable && (ownsVariable || variable->GetOwner() == kVarOwnedByCaller))
            delete variable;
        // Cleared before MakeColVar, so that a failure below leaves no deleted pointer for the
        // destructor.
        variable = nullptr;
        variable = MakeColVar(definition->GetVarName(), base);
        if (!variable)
            Failure(memFullErr, 0);
        ownsVariable = true;
    }
    evaluator = std::make_unique<CEvaluator>(base);
    baseList = base;
    extraList = nullptr;
    Retokenise();
}

void CColInfo::Retokenise()
{
    // An unreadable expression ends as an empty postfix list, which NamedVariables reports as
    // false.
    if (evaluator->Tokenise(definition->GetExpression()) != 0)
        evaluator->Clear();
}

bool CColInfo::NamedVariables(std::vector<const CVariable*>& named) const
{
    const CTokenList& postfix = evaluator->GetPostfix();
    if (postfix.GetNumItems() == 0)
        return false;
    // For a + b * 2 this adds a and b but not the constant, whose token owns its operand. A
    // variable used twice is added twice.
    for (long n = 1; n <= postfix.GetNumItems(); ++n)
        if (const CToken* token = postfix.NthItem(n); token->IsOperand() && !token->OwnsOperand() && token->theOperand)
            named.push_back(token->theOperand);
    return true;
}

bool CColInfo::IsSoleVariable() const
{
    const CTokenList& postfix = evaluator->GetPostfix();
    return postfix.GetNumItems() == 1 && postfix.NthItem(1)->IsOperand() && !postfix.NthItem(1)->OwnsOperand()
        && postfix.NthItem(1)->theOperand;
}

void CColInfo::AppendVarList(CVariableList* extra)
{
    baseList->AppendVarList(extra);
    extraList = extra;
    // Tokens point at variables, so the names must be looked up again once the chain has changed.
    Retokenise();
}

void CColInfo::DropTemporary()
{
    if (!ownsVariable && variable && variable->GetOwner() == kVarOwnedByCaller) {
        delete variable;
        variable = nullptr;
    }
}

void CColInfo::Evaluate(CVariableList* extra)
{
    DropTemporary();
    // A different extra list is chained in; the same one is chained again only when the
    // evaluator's variables no longer hold good.
    if (extra != extraList)
        AppendVarList(extra);
    else if (extraList && !evaluator->ValidateVariables())
        AppendVarList(extraList);
    CVariable* result = nullptr;
    const short status = evaluator->Evaluate(result);
    const bool temporary = result && result->GetOwner() == kVarOwnedByCaller;
    if (status != 0 && temporary) {
        delete result;
        result = nullptr;
    }
    if (!ownsVariable) {
        if (!result || temporary) {
            variable = result;
            return;
        }
        // The result belongs to someone else, so the column keeps a copy, marked for DropTemporary
        // to delete before the next row.
        variable = result->CloneVariable();
        variable->SetOwner(kVarOwnedByCaller);
        variable->SetList(baseList);
        return;
    }
    if (!result) {
        *variable = "???";
        return;
    }
    *variable = *result;
    if (temporary)
        delete result;
}
