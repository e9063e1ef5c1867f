/*
 * Holds a text value, copies itself for CloneVariable and streams its own version byte and text
 * ahead of the base class's record.
 */
#include "automation/CStringVariable.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"

#include <cstdlib>

namespace {
const unsigned char kStringVariableVersion = 1;
}

CStringVariable::CStringVariable() = default;

CStringVariable::CStringVariable(const CBetterString& name, short group, const CBetterString& value)
    : CVariable(name, group)
    , itsValue(value)
{
}

CVariable* CStringVariable::CloneVariable() const
{
    return new CStringVariable(*this);
}

double CStringVariable::GetAsDouble() const
{
    // Reading stops at the first character that does not fit a number, so "12 ms" gives 12 and
    // "ms" gives 0.
    return std::strtod(static_cast<const char*>(itsValue), nullptr);
}

void CStringVariable::PutTo(CStream& stream)
{
    stream << kStringVariableVersion;
    itsValue.PutTo(stream);
    CVariable::PutTo(stream);
}

void CStringVariable::GetFrom(CStream& stream)
{
    unsigned char version;
    stream >> version;
    if (version > kStringVariableVersion)
        Failure(kObjectStreamFailure, 0);
    // Same order as in PutTo: the text, then the base record.
    itsValue.GetFrom(stream);
    CVariable::GetFrom(stream);
}

TCL_DEFINE_CLASS_INFO(CStringVariable)
