/*
 * Keeps the state of one task parameter and moves it between copies and streams. The copy
 * constructor goes through the assignment operator, so copies share the evaluator, an owned result
 * and the choice list, while a stream holds just direction, ID, texts and the enabled byte.
 * SetResult decides whether the parameter shares in owning its result.
 */
#include "automation/CParameter.h"

#include "foundation/CEvaluator.h"
#include "foundation/CStream.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"

unsigned char CParameter::sObjectFileVer = 2;

CParameter::CParameter()
    : direction(kParamInput)
    , paramID(kNoParamID)
    , itemID(kNoParamID)
    , popupID(kNoParamID)
    , enabled(1)
    , itsResult(nullptr)
{
}

CParameter::CParameter(short id)
    : CParameter()
{
    paramID = id;
    itemID = id;
}

CParameter::CParameter(const CParameter& other)
    : CParameter()
{
    *this = other;
}

CParameter& CParameter::operator=(const CParameter& other)
{
    if (this == &other)
        return *this;
    CommonInit();
    valueText = other.valueText;
    typeText = other.typeText;
    direction = other.direction;
    paramID = other.paramID;
    itemID = other.itemID;
    popupID = other.popupID;
    enabled = other.enabled;
    customName = other.customName;
    itsEvaluator = other.itsEvaluator;
    itsResult = other.itsResult;
    itsOwnedResult = other.itsOwnedResult;
    itsChoices = other.itsChoices;
    return *this;
}

CParameter::~CParameter() = default;

void CParameter::CommonInit()
{
    direction = kParamInput;
    paramID = itemID = popupID = kNoParamID;
    itsEvaluator.reset();
    ClearResult();
    itsChoices.reset();
    enabled = 1;
}

void CParameter::SetResult(CVariable* result)
{
    itsResult = result;
    // A result owned elsewhere is kept as a plain pointer. An owned result held before is let go,
    // which deletes it once no other copy refers to it.
    if (result && result->GetOwner() == kVarOwnedByCaller)
        itsOwnedResult.reset(result);
    else
        itsOwnedResult.reset();
}

void CParameter::ClearResult()
{
    itsResult = nullptr;
    itsOwnedResult.reset();
}

void CParameter::PutTo(CStream& stream)
{
    stream << direction << paramID;
    valueText.PutTo(stream);
    typeText.PutTo(stream);
    stream << enabled;
}

void CParameter::GetFrom(CStream& stream)
{
    SInt16 newDirection, newID;
    CBetterString newValue, newType;
    UInt8 newEnabled = 1;
    stream >> newDirection >> newID;
    newValue.GetFrom(stream);
    newType.GetFrom(stream);
    // Without the byte the flag stays 1, so such a parameter is enabled.
    if (sObjectFileVer >= 2)
        stream >> newEnabled;
    // The members change after the last read, so a read that throws leaves the parameter as it
    // was.
    direction = newDirection;
    paramID = newID;
    valueText = newValue;
    typeText = newType;
    enabled = newEnabled;
}

TCL_DEFINE_CLASS_INFO(CParameter)
