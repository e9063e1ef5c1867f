#pragma once

#include "automation/CVariable.h"
#include "foundation/TCL_CClassInfo.h"

// A number variable: an IEEE double.
class CFloatVariable : public CVariable {
public:
    CFloatVariable();
    CFloatVariable(const CBetterString& name, short group, double value);

    CVariable* CloneVariable() const override;
    double GetAsDouble() const override { return itsValue; }
    void SetValue(double value) { itsValue = value; }

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // Seed of the numeric variables' random numbers: the tick count when the framework was loaded.
    static double randSeed;

private:
    double itsValue;
};

TCL_DECLARE_CLASS_INFO(CFloatVariable)
