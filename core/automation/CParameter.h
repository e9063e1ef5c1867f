#pragma once

// One parameter of a task use: for an input, an expression over the sequence's variables; for an output, the name
// of the variable that receives a result; for a control, its value as decimal text. The evaluator, the result and
// the choice list are working state, shared by copies and never stored.

#include "foundation/CBetterString.h"
#include "foundation/CPtrArray.h"
#include "foundation/TCL_CClassInfo.h"

#include <memory>

class CEvaluator;
class CStream;
class CVariable;

enum : short { kParamInput = 0, kParamOutput = 1 };
enum : short { kNoParamID = short(0xFFFF) };

class CParameter {
public:
    CParameter();
    explicit CParameter(short paramID);
    CParameter(const CParameter& other);
    CParameter& operator=(const CParameter& other);
    virtual ~CParameter();

    // Back to an input without IDs, references or disabled state; the texts stay.
    virtual void CommonInit();
    // Direction, parameter ID, value text, type text and the enabled byte.
    virtual void PutTo(CStream& stream);
    // The enabled byte is read only while sObjectFileVer is 2 or more.
    virtual void GetFrom(CStream& stream);

    CBetterString valueText;
    CBetterString typeText;
    SInt16 direction;
    SInt16 paramID;
    SInt16 itemID;
    SInt16 popupID;
    UInt8 enabled;
    CBetterString customName;

    CEvaluator* GetEvaluator() const { return itsEvaluator.get(); }
    void SetEvaluator(std::shared_ptr<CEvaluator> evaluator) { itsEvaluator = std::move(evaluator); }
    CVariable* GetResult() const { return itsResult; }
    // The result of the last evaluation or binding; one handed over by the evaluator (owner kVarOwnedByCaller)
    // is deleted with the last parameter that refers to it.
    void SetResult(CVariable* result);
    void ClearResult();
    // The variables listed in the parameter's pop-up menu, in menu order; the list only refers to them, so they
    // stay in the sequence's variable list.
    CPtrArray<CVariable>* GetChoices() const { return itsChoices.get(); }
    void SetChoices(std::shared_ptr<CPtrArray<CVariable>> choices) { itsChoices = std::move(choices); }
    Boolean IsInput() const { return direction == kParamInput; }

    static void SetObjectFileVersion(unsigned char version) { sObjectFileVer = version; }
    static unsigned char sObjectFileVer;

private:
    std::shared_ptr<CEvaluator> itsEvaluator;
    CVariable* itsResult;
    std::shared_ptr<CVariable> itsOwnedResult;
    std::shared_ptr<CPtrArray<CVariable>> itsChoices;
};

TCL_DECLARE_CLASS_INFO(CParameter)
