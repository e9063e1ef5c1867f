#pragma once

#include "foundation/CBetterString.h"

class CVariable;

enum : short { kOperator = 0, kOperand = 1 };

// One item of an expression: an operator text, or an operand variable. A token owns its operand only while the
// operand is an evaluator temporary.
class CToken {
public:
    // An operator token.
    CToken(Boolean persistent, const CBetterString& text);
    // An operand token; it owns the operand when the operand is an evaluator temporary.
    CToken(Boolean persistent, CVariable* operand);
    CToken(const CToken&) = delete;
    CToken& operator=(const CToken&) = delete;
    virtual ~CToken();

    Boolean IsPersistent() const { return itsPersistent != 0; }
    Boolean IsOperand() const { return tokenType == kOperand; }
    Boolean OwnsOperand() const { return itsOwns != 0; }
    const CBetterString& GetText() const { return itsText; }

    SInt16 tokenType;
    CVariable* theOperand;

private:
    UInt8 itsPersistent;
    CBetterString itsText;
    UInt8 itsOwns;
};
