#pragma once

#include "automation/CVariable.h"
#include "foundation/TCL_CClassInfo.h"

// A text variable.
class CStringVariable : public CVariable {
public:
    CStringVariable();
    CStringVariable(const CBetterString& name, short group, const CBetterString& value);

    CVariable* CloneVariable() const override;
    // The text read as a number; 0 when it does not start with one.
    double GetAsDouble() const override;
    CBetterString& GetAsCString() { return itsValue; }
    const CBetterString& GetAsCString() const { return itsValue; }

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

private:
    CBetterString itsValue;
};

TCL_DECLARE_CLASS_INFO(CStringVariable)
