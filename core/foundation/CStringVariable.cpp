/*
 * Holds a text value that can be converted, joined and compared as an operand. Assignments replace
 * itsValue and then call Changed, while GetFrom loads it without that call. ParseUnary and
 * ParseBinary leave the operand as it is and answer a new result variable, or null for an operator
 * they do not handle. Joining and comparing take the other side through GetAsCString, so it may be
 * a variable of another class.
 */
#include "foundation/CStringVariable.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/TextUtils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

const unsigned char kStringVariableVersion = 1;

// Text Utilities compare at most 32767 characters of each text.
short ComparableLength(const CBetterString& text)
{
    // A length of 40000 is passed as 32767; a bare cast to short would turn it negative.
    return short(std::min<long>(text.length(), std::numeric_limits<short>::max()));
}

short CompareTexts(const CBetterString& a, const CBetterString& b)
{
    return CompareText(
        static_cast<const char*>(a), static_cast<const char*>(b), ComparableLength(a), ComparableLength(b), nullptr);
}

// The text read as an unsigned 32-bit hexadecimal number; 0 when it holds none.
double HexadecimalValue(const CBetterString& text)
{
    // Parsing stops at the first character that is no hex digit, so "1Fz" gives 31. Where unsigned
    // long has 64 bits, "1FFFFFFFF" is held to 4294967295.
    return double(std::min<unsigned long>(std::strtoul(text, nullptr, 16), 0xFFFFFFFFUL));
}

} // namespace

CStringVariable::CStringVariable()
    : CVariable(CBetterString(), nullptr, kVarOwnedByDocument)
{
}

CStringVariable::CStringVariable(const CBetterString& name, short owner, const CBetterString& value)
    : CVariable(name, nullptr, owner)
    , itsValue(value)
{
}

CStringVariable::CStringVariable(
    const CBetterString& name, CVariableList* list, short owner, const CBetterString& value)
    : CVariable(name, list, owner)
    , itsValue(value)
{
}

CStringVariable& CStringVariable::operator=(const char* text)
{
    itsValue = text ? text : "";
    Changed();
    return *this;
}

CStringVariable& CStringVariable::operator=(const CBetterString& text)
{
    itsValue = text;
    Changed();
    return *this;
}

CStringVariable& CStringVariable::operator=(double value)
{
    itsValue = CFloatVariable::NumberToText(value);
    Changed();
    return *this;
}

// Takes over only the other variable's text; the name and owner stay.
CStringVariable& CStringVariable::operator=(const CVariable& other)
{
    itsValue = other.GetAsCString();
    Changed();
    return *this;
}

float CStringVariable::GetAsFloat() const
{
    return float(CFloatVariable::TextToNumber(itsValue, true));
}

CVariable* CStringVariable::ParseUnary(const CBetterString& name) const
{
    // The value passes through a float, so "16777217" comes out as 16777216.
    if (name == "val")
        return NewResult<CFloatVariable>(double(GetAsFloat()));
    if (name == "len")
        return NewResult<CFloatVariable>(double(itsValue.length()));
    if (name == "hex2dec")
        return NewResult<CFloatVariable>(HexadecimalValue(itsValue));
    if (name == "upper" || name == "lower") {
        std::string text(itsValue.View());
        for (char& c : text) {
            // Only ASCII letters change, by clearing or setting bit 0x20: 'a' (0x61) becomes 'A'
            // (0x41). Other bytes, accented letters included, stay as they are.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                c = name == "upper" ? char(c & ~0x20) : char(c | 0x20);
        }
        return NewResult<CStringVariable>(CBetterString(text.c_str()));
    }
    return nullptr;
}

CVariable* CStringVariable::ParseBinary(const CBetterString& op, const CVariable& right) const
{
    // The length test must come first, since an empty op has no first character to look at. Only
    // that character is checked.
    if (op.length() == 0 || op[0] != '+')
        return nullptr;
    CBetterString joined(itsValue);
    joined += right.GetAsCString();
    return NewResult<CStringVariable>(joined);
}

Boolean CStringVariable::operator==(const CVariable& right) const
{
    return itsValue == right.GetAsCString();
}

Boolean CStringVariable::operator!=(const CVariable& right) const
{
    return !(*this == right);
}

Boolean CStringVariable::operator>(const CVariable& right) const
{
    // The order is that of text, not of numbers: "10" sorts before "9".
    return CompareTexts(itsValue, right.GetAsCString()) > 0;
}

Boolean CStringVariable::operator<(const CVariable& right) const
{
    return CompareTexts(itsValue, right.GetAsCString()) < 0;
}

const char* CStringVariable::GetType() const
{
    return "string";
}

short CStringVariable::GetOperatorStrTable() const
{
    return 9520;
}

short CStringVariable::GetOperatorInsertStrTable() const
{
    return 9521;
}

CVariable* CStringVariable::CloneVariable() const
{
    return new CStringVariable(*this);
}

void CStringVariable::PutTo(CStream& stream)
{
    // GetFrom must read in this same order: version byte, text, then the base class's data.
    stream << kStringVariableVersion;
    itsValue.PutTo(stream);
    CVariable::PutTo(stream);
}

void CStringVariable::GetFrom(CStream& stream)
{
    unsigned char version;
    stream >> version;
    // Checked before anything else is read, because the layout of a higher version is unknown
    // here.
    if (version > kStringVariableVersion)
        Failure(kObjectStreamFailure, 0);
    itsValue.GetFrom(stream);
    CVariable::GetFrom(stream);
}

TCL_DEFINE_CLASS_INFO(CStringVariable)
