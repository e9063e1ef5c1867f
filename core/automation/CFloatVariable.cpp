/*
 * Implements a number variable that can be cloned and that streams itself as a version number, its
 * double and then the CVariable part.
 */
#include "automation/CFloatVariable.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"

namespace {
const unsigned char kFloatVariableVersion = 1;
}

double CFloatVariable::randSeed = double(UInt32(TickCount()));

CFloatVariable::CFloatVariable()
    : itsValue(0)
{
}

CFloatVariable::CFloatVariable(const CBetterString& name, short group, double value)
    : CVariable(name, group)
    , itsValue(value)
{
}

CVariable* CFloatVariable::CloneVariable() const
{
    return new CFloatVariable(*this);
}

void CFloatVariable::PutTo(CStream& stream)
{
    stream << kFloatVariableVersion << itsValue;
    CVariable::PutTo(stream);
}

void CFloatVariable::GetFrom(CStream& stream)
{
    // Versions 0 and 1 are read alike; 2 or higher fails before the value is read. The reading
    // order must match PutTo.
    unsigned char version;
    stream >> version;
    if (version > kFloatVariableVersion)
        Failure(kObjectStreamFailure, 0);
    stream >> itsValue;
    CVariable::GetFrom(stream);
}

TCL_DEFINE_CLASS_INFO(CFloatVariable)
