#pragma once

#include "foundation/CVariable.h"
#include "foundation/TCL_CClassInfo.h"

// A number variable: an IEEE double. Texts assigned to it are read as numbers (NaN when they are none).
class CFloatVariable : public CVariable {
public:
    // Value 0, no name, owned by a list: what the class registry makes.
    CFloatVariable();
    CFloatVariable(const CBetterString& name, short owner, double value);
    // A variable of list, added to it in name order, when a list is given.
    CFloatVariable(const CBetterString& name, CVariableList* list, short owner, double value);
    CFloatVariable(const CFloatVariable& other) = default;

    // Read at single precision.
    CFloatVariable& operator=(const char* text) override;
    // Read at double precision.
    CFloatVariable& operator=(const CBetterString& text) override;
    CFloatVariable& operator=(double value) override;
    CFloatVariable& operator=(const CVariable& other) override;
    CFloatVariable& operator=(const CFloatVariable& other) { return *this = static_cast<const CVariable&>(other); }
    // The value as text, kept until the next call.
    const CBetterString& GetAsCString() const override;
    float GetAsFloat() const override;
    CVariable* ParseUnary(const CBetterString& name) const override;
    CVariable* ParseBinary(const CBetterString& op, const CVariable& right) const override;
    Boolean operator==(const CVariable& right) const override;
    Boolean operator!=(const CVariable& right) const override;
    Boolean operator>(const CVariable& right) const override;
    Boolean operator<(const CVariable& right) const override;
    const char* GetType() const override;
    void GetForDisplay(CBetterString& text) const override;
    double GetAsDouble() const override { return itsValue; }
    short GetOperatorStrTable() const override;
    short GetOperatorInsertStrTable() const override;
    CVariable* CloneVariable() const override;

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The number as text in the style of fpFormatType and floatPrecision: "NAN" for NaN, "∞" for either infinity.
    static CBetterString NumberToText(double value);
    // The text read as a number when it is one or the beginning of one, else NaN.
    static double TextToNumber(const char* text, bool doublePrecision);
    // A double as an unsigned 32-bit integer: held to [0, 4294967295], the fraction dropped; NaN gives 2^31.
    static UInt32 ToUnsigned(double value);

    // The random generator's state: the tick count when the framework was loaded.
    static double randSeed;

private:
    double itsValue;
    mutable CBetterString itsText;
};

TCL_DECLARE_CLASS_INFO(CFloatVariable)
