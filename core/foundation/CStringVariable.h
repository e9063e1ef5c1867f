#pragma once

#include "foundation/CVariable.h"
#include "foundation/TCL_CClassInfo.h"

// A text variable. Read as a number, its text counts at single precision (NaN when it is no number).
class CStringVariable : public CVariable {
public:
    // Empty, no name, owned by a list: what the class registry makes.
    CStringVariable();
    CStringVariable(const CBetterString& name, short owner, const CBetterString& value);
    // A variable of list, added to it in name order, when a list is given.
    CStringVariable(const CBetterString& name, CVariableList* list, short owner, const CBetterString& value);
    CStringVariable(const CStringVariable& other) = default;

    CStringVariable& operator=(const char* text) override;
    CStringVariable& operator=(const CBetterString& text) override;
    // The number as text (CFloatVariable::NumberToText).
    CStringVariable& operator=(double value) override;
    CStringVariable& operator=(const CVariable& other) override;
    CStringVariable& operator=(const CStringVariable& other) { return *this = static_cast<const CVariable&>(other); }
    const CBetterString& GetAsCString() const override { return itsValue; }
    float GetAsFloat() const override;
    CVariable* ParseUnary(const CBetterString& name) const override;
    CVariable* ParseBinary(const CBetterString& op, const CVariable& right) const override;
    Boolean operator==(const CVariable& right) const override;
    Boolean operator!=(const CVariable& right) const override;
    Boolean operator>(const CVariable& right) const override;
    Boolean operator<(const CVariable& right) const override;
    const char* GetType() const override;
    short GetOperatorStrTable() const override;
    short GetOperatorInsertStrTable() const override;
    CVariable* CloneVariable() const override;

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

private:
    CBetterString itsValue;
};

TCL_DECLARE_CLASS_INFO(CStringVariable)
