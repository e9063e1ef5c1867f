#include "foundation/CToken.h"

#include "foundation/CVariable.h"

CToken::CToken(Boolean persistent, const CBetterString& text)
    : tokenType(kOperator)
    , theOperand(nullptr)
    , itsPersistent(persistent ? 1 : 0)
    , itsText(text)
    , itsOwns(0)
{
}

CToken::CToken(Boolean persistent, CVariable* operand)
    : tokenType(kOperand)
    , theOperand(operand)
    , itsPersistent(persistent ? 1 : 0)
    , itsOwns(operand && operand->GetOwner() == kVarOwnedByEvaluator ? 1 : 0)
{
}

CToken::~CToken()
{
    // A temporary handed to the caller of an evaluation has become the caller's.
    if (tokenType == kOperand && itsOwns && theOperand && theOperand->GetOwner() == kVarOwnedByEvaluator)
        delete theOperand;
}
