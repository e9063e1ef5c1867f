#include "foundation/CFloatVariable.h"

#include "foundation/CStream.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/DecimalConversion.h"
#include "toolbox/base/RandomNumbers.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>

namespace {

const unsigned char kFloatVariableVersion = 1;
const double kRandomModulus = 2147483647.0; // 2^31 - 1
const char kInfinity = char(0xB0); // the Mac Roman infinity sign

using Function = double (*)(double);

struct NamedFunction {
    std::string_view name;
    Function function;
};

double Negate(double x)
{
    return -x;
}

double Plus(double x)
{
    return x;
}

double Degrees(double x)
{
    return x * 180 / std::numbers::pi;
}

double Radians(double x)
{
    return x / 180 * std::numbers::pi;
}

double LogicalNot(double x)
{
    return CFloatVariable::ToUnsigned(x) == 0 ? 1 : 0;
}

double BitwiseNot(double x)
{
    return double(UInt32(~CFloatVariable::ToUnsigned(x)));
}

// The next number of the minimal standard generator, times x / (2^31 - 1). A seed of 0 (or of a multiple of the
// modulus) would give 0 for ever, so the generator starts again from 1 there.
double Random(double x)
{
    double& seed = CFloatVariable::randSeed;
    seed = std::fmod(std::fabs(seed), kRandomModulus);
    if (!(seed >= 1))
        seed = 1;
    return x * randomx(&seed) / kRandomModulus;
}

const NamedFunction kFunctions[] = { { "pls", Plus }, { "neg", Negate }, { "sin", ::sin }, { "cos", ::cos },
    { "tan", ::tan }, { "asin", ::asin }, { "acos", ::acos }, { "atan", ::atan }, { "deg", Degrees },
    { "rad", Radians }, { "sqrt", ::sqrt }, { "round", ::rint }, { "ceil", ::ceil }, { "floor", ::floor },
    { "exp", ::exp }, { "abs", ::fabs }, { "log", ::log }, { "log10", ::log10 }, { "tanh", ::tanh }, { "rand", Random },
    { "logicalnot", LogicalNot }, { "bitwisenot", BitwiseNot } };

// The operators chosen by their whole text, then those chosen by their first character.
using Operator = double (*)(double, double);

double BitwiseXor(double a, double b)
{
    return double(CFloatVariable::ToUnsigned(a) ^ CFloatVariable::ToUnsigned(b));
}

double ShiftLeft(double a, double b)
{
    return double(UInt32(CFloatVariable::ToUnsigned(a) << (CFloatVariable::ToUnsigned(b) & 31)));
}

double ShiftRight(double a, double b)
{
    return double(CFloatVariable::ToUnsigned(a) >> (CFloatVariable::ToUnsigned(b) & 31));
}

double LogicalAnd(double a, double b)
{
    return CFloatVariable::ToUnsigned(a) != 0 && CFloatVariable::ToUnsigned(b) != 0 ? 1 : 0;
}

double LogicalOr(double a, double b)
{
    return CFloatVariable::ToUnsigned(a) == 0 && CFloatVariable::ToUnsigned(b) == 0 ? 0 : 1;
}

double BitwiseAnd(double a, double b)
{
    return double(CFloatVariable::ToUnsigned(a) & CFloatVariable::ToUnsigned(b));
}

double BitwiseOr(double a, double b)
{
    return double(CFloatVariable::ToUnsigned(a) | CFloatVariable::ToUnsigned(b));
}

struct NamedOperator {
    std::string_view name;
    Operator function;
};

const NamedOperator kWholeOperators[]
    = { { "xor", BitwiseXor }, { ">>", ShiftRight }, { "<<", ShiftLeft }, { "&&", LogicalAnd }, { "||", LogicalOr } };

Operator FirstCharacterOperator(char first)
{
    switch (first) {
    case '+':
        return [](double a, double b) { return a + b; };
    case '-':
        return [](double a, double b) { return a - b; };
    case '*':
        return [](double a, double b) { return a * b; };
    case '/':
        return [](double a, double b) { return a / b; };
    case '%':
        return [](double a, double b) { return std::fmod(a, b); };
    case '^':
        return [](double a, double b) { return std::pow(a, b); };
    case '&':
        return BitwiseAnd;
    case '|':
        return BitwiseOr;
    default:
        return nullptr;
    }
}

Operator FindOperator(std::string_view op)
{
    for (const NamedOperator& entry : kWholeOperators) {
        if (entry.name == op)
            return entry.function;
    }
    return op.empty() ? nullptr : FirstCharacterOperator(op.front());
}

} // namespace

double CFloatVariable::randSeed = double(UInt32(TickCount()));

CFloatVariable::CFloatVariable()
    : CVariable(CBetterString(), nullptr, kVarOwnedByDocument)
    , itsValue(0)
{
}

CFloatVariable::CFloatVariable(const CBetterString& name, short owner, double value)
    : CVariable(name, nullptr, owner)
    , itsValue(value)
{
}

CFloatVariable::CFloatVariable(const CBetterString& name, CVariableList* list, short owner, double value)
    : CVariable(name, list, owner)
    , itsValue(value)
{
}

CFloatVariable& CFloatVariable::operator=(const char* text)
{
    itsValue = TextToNumber(text ? text : "", false);
    Changed();
    return *this;
}

CFloatVariable& CFloatVariable::operator=(const CBetterString& text)
{
    itsValue = TextToNumber(text, true);
    Changed();
    return *this;
}

CFloatVariable& CFloatVariable::operator=(double value)
{
    itsValue = value;
    Changed();
    return *this;
}

CFloatVariable& CFloatVariable::operator=(const CVariable& other)
{
    itsValue = other.GetAsDouble();
    Changed();
    return *this;
}

const CBetterString& CFloatVariable::GetAsCString() const
{
    itsText = NumberToText(itsValue);
    return itsText;
}

float CFloatVariable::GetAsFloat() const
{
    return float(itsValue);
}

CVariable* CFloatVariable::ParseUnary(const CBetterString& name) const
{
    if (name == "str")
        return NewResult<CStringVariable>(GetAsCString());
    if (name == "dec2hex") {
        char text[16];
        std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(ToUnsigned(itsValue)));
        return NewResult<CStringVariable>(CBetterString(text));
    }
    for (const NamedFunction& entry : kFunctions) {
        if (entry.name == name.View())
            return NewResult<CFloatVariable>(entry.function(itsValue));
    }
    return nullptr;
}

CVariable* CFloatVariable::ParseBinary(const CBetterString& op, const CVariable& right) const
{
    Operator function = FindOperator(op.View());
    return function ? NewResult<CFloatVariable>(function(itsValue, right.GetAsDouble())) : nullptr;
}

Boolean CFloatVariable::operator==(const CVariable& right) const
{
    return itsValue == right.GetAsDouble();
}

Boolean CFloatVariable::operator!=(const CVariable& right) const
{
    return !(*this == right);
}

Boolean CFloatVariable::operator>(const CVariable& right) const
{
    return itsValue > right.GetAsDouble();
}

Boolean CFloatVariable::operator<(const CVariable& right) const
{
    return itsValue < right.GetAsDouble();
}

const char* CFloatVariable::GetType() const
{
    return "number";
}

void CFloatVariable::GetForDisplay(CBetterString& text) const
{
    text = GetAsCString();
}

short CFloatVariable::GetOperatorStrTable() const
{
    return 9522;
}

short CFloatVariable::GetOperatorInsertStrTable() const
{
    return 9523;
}

CVariable* CFloatVariable::CloneVariable() const
{
    return new CFloatVariable(*this);
}

CBetterString CFloatVariable::NumberToText(double value)
{
    if (std::isnan(value))
        return CBetterString("NAN");
    CBetterString text;
    if (std::isinf(value)) {
        text = kInfinity;
        return text;
    }
    switch (fpFormatType) {
    case kFixedPointFormat:
        return text.SetFromDouble(value, CBetterString::kFixedFormat, floatPrecision);
    case kExponentFormat:
        return text.SetFromDouble(value, CBetterString::kFloatFormat, floatPrecision);
    default: {
        const int precision = floatPrecision;
        std::string general(size_t(std::snprintf(nullptr, 0, "%.*g", precision, value)), ' ');
        std::snprintf(general.data(), general.size() + 1, "%.*g", precision, value);
        return CBetterString(general.c_str());
    }
    }
}

double CFloatVariable::TextToNumber(const char* text, bool doublePrecision)
{
    short index = 0;
    short validPrefix = 0;
    decimal number;
    str2dec(text, &index, &number, &validPrefix);
    if (!validPrefix)
        return std::numeric_limits<double>::quiet_NaN();
    return doublePrecision ? dec2num(&number) : double(dec2f(&number));
}

UInt32 CFloatVariable::ToUnsigned(double value)
{
    if (std::isnan(value))
        return 2147483648U;
    if (value <= 0)
        return 0;
    if (value >= 4294967295.0)
        return 4294967295U;
    return UInt32(value);
}

void CFloatVariable::PutTo(CStream& stream)
{
    stream << kFloatVariableVersion << itsValue;
    CVariable::PutTo(stream);
}

void CFloatVariable::GetFrom(CStream& stream)
{
    unsigned char version;
    stream >> version;
    if (version > kFloatVariableVersion)
        Failure(kObjectStreamFailure, 0);
    stream >> itsValue;
    CVariable::GetFrom(stream);
}

TCL_DEFINE_CLASS_INFO(CFloatVariable)
