#include "foundation/CEvaluator.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"

#include <new>
#include <string_view>

namespace {

// The name every constant of an expression carries: "£" in Mac Roman.
const char kConstantName[] = "\xA3";
const unsigned char kOpeningCurlyQuote = 0xD2;
const unsigned char kClosingCurlyQuote = 0xD3;

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == '.';
}

bool IsVariableNameChar(char c)
{
    return IsNameChar(c) || c == '_';
}

bool IsSign(char c)
{
    return c == '+' || c == '-';
}

bool IsOneOf(char c, std::string_view set)
{
    return c != 0 && set.find(c) != std::string_view::npos;
}

char At(std::string_view text, long position)
{
    return position >= 0 && size_t(position) < text.size() ? text[size_t(position)] : 0;
}

bool StartsWithNoCase(std::string_view text, long position, std::string_view word)
{
    if (text.size() - size_t(position) < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = text[size_t(position) + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// The length of the run of name characters at position when "(" or "[" follows it, else 0.
long NameRunBefore(std::string_view text, long position, char bracket)
{
    long end = position;
    while (IsNameChar(At(text, end)))
        ++end;
    return end > position && At(text, end) == bracket ? end - position : 0;
}

long VariableNameRun(std::string_view text, long position)
{
    long end = position;
    while (IsVariableNameChar(At(text, end)))
        ++end;
    return end - position;
}

// The characters after which a sign belongs to a number, and after which a sign is a one-operand operator.
const std::string_view kBeforeSignedNumber = "&|+-*/%^";
const std::string_view kBeforeUnarySign = "&|+-*/%^([";

bool StartsNumber(std::string_view text, long position)
{
    const char c = At(text, position);
    if (IsDigit(c) || c == '.')
        return true;
    const char next = At(text, position + 1);
    return IsSign(c) && (IsDigit(next) || next == '.')
        && (position == 0 || IsOneOf(At(text, position - 1), kBeforeSignedNumber));
}

bool StartsOperator(std::string_view text, long position)
{
    return IsOneOf(At(text, position), "%()*+-/[]^&|") || StartsWithNoCase(text, position, "xor")
        || StartsWithNoCase(text, position, ">>") || StartsWithNoCase(text, position, "<<");
}

bool IsTwoOperandOperator(std::string_view op)
{
    return op.starts_with("&&") || op.starts_with("||") || StartsWithNoCase(op, 0, "xor") || op.starts_with(">>")
        || op.starts_with("<<") || IsOneOf(At(op, 0), "&|+-*/%^");
}

short Precedence(std::string_view op)
{
    if (op == "||")
        return 10;
    if (op == "&&")
        return 11;
    if (op == "xor")
        return 21;
    if (op == "<<" || op == ">>")
        return 23;
    switch (At(op, 0)) {
    case '&':
        return 22;
    case '(':
    case '[':
        return 0;
    case '*':
    case '/':
    case '^':
        return 40;
    case '+':
    case '-':
        return 30;
    case '|':
        return 20;
    default:
        return 1000; // "%", one-operand operators, functions and elements
    }
}

template <class T, class... Args> T* NewOrFail(Args&&... args)
{
    T* made = new (std::nothrow) T(std::forward<Args>(args)...);
    FailIfNull(made);
    return made;
}

// Deletes a token taken off the value stack unless it belongs to the postfix list.
void DisposeIfTemporary(CToken* token)
{
    if (token && !token->IsPersistent())
        delete token;
}

} // namespace

CEvaluator::CEvaluator(CVariableList* variables)
    : itsVariables(variables)
{
}

CEvaluator::~CEvaluator()
{
    Clear();
}

void CEvaluator::Clear()
{
    itsStack.DeleteAll();
    itsPostfix.DeleteAll();
}

short CEvaluator::GetOperator(const CBetterString& string, long position, CBetterString& op)
{
    return GetOperator(string.View(), position, op);
}

short CEvaluator::GetOperator(std::string_view text, long position, CBetterString& op)
{
    const char c = At(text, position);
    if (NameRunBefore(text, position, '(') || NameRunBefore(text, position, '[')) {
        const long length = VariableNameRun(text, position);
        op.SetFromPtr(text.data() + position, length);
        return short(length);
    }
    for (std::string_view pair : { "&&", "||", ">>", "<<" }) {
        if (text.substr(size_t(position)).starts_with(pair)) {
            op = CBetterString(std::string(pair).c_str());
            return 2;
        }
    }
    if (StartsWithNoCase(text, position, "xor")) {
        op = "xor";
        return 3;
    }
    if (IsSign(c) && (position == 0 || IsOneOf(At(text, position - 1), kBeforeUnarySign))) {
        op = c == '+' ? "PLS" : "NEG";
        return 1;
    }
    if (c == 0)
        return 0;
    op = c;
    return 1;
}

short CEvaluator::Tokenise(const CBetterString& expression)
{
    CBetterString copy(expression);
    copy.RemoveWhiteSpace(true);
    Clear();
    const std::string_view text = copy.View();
    short status = 0;
    long position = 0;
    while (status == 0 && size_t(position) < text.size()) {
        const char c = text[size_t(position)];
        if (StartsNumber(text, position))
            status = ReadNumber(text, position);
        else if (c == '"' || UInt8(c) == kOpeningCurlyQuote)
            status = ReadText(text, position);
        else if (StartsOperator(text, position) || NameRunBefore(text, position, '(')
            || NameRunBefore(text, position, '['))
            status = ReadOperator(text, position);
        else
            status = ReadVariable(text, position, expression);
    }
    if (status == 0)
        status = FlushOperators();
    else if (status == kEvalReadAsText)
        itsStack.DeleteAll(); // the whole expression is the text: nothing read before it applies to it
    if (status != 0 && status != kEvalReadAsText)
        Clear();
    return status;
}

short CEvaluator::ReadNumber(std::string_view text, long& position)
{
    const long start = position;
    if (IsSign(At(text, position)))
        ++position;
    for (;;) {
        const char c = At(text, position);
        const char before = At(text, position - 1);
        if (IsDigit(c) || c == '.' || c == 'e' || c == 'E' || (IsSign(c) && (before == 'e' || before == 'E')))
            ++position;
        else
            break;
    }
    CBetterString number;
    number.SetFromPtr(text.data() + start, position - start);
    auto* constant = NewOrFail<CFloatVariable>(CBetterString(kConstantName), kVarOwnedByEvaluator, 0.0);
    ScopeGuard dispose([&] { delete constant; });
    *constant = number;
    itsPostfix.Push(NewOrFail<CToken>(true, constant));
    dispose.Dismiss();
    return 0;
}

short CEvaluator::ReadText(std::string_view text, long& position)
{
    const long start = ++position;
    while (size_t(position) < text.size() && text[size_t(position)] != '"'
        && UInt8(text[size_t(position)]) != kClosingCurlyQuote)
        ++position;
    CBetterString value;
    value.SetFromPtr(text.data() + start, position - start);
    if (size_t(position) < text.size())
        ++position;
    auto* constant = NewOrFail<CStringVariable>(CBetterString(kConstantName), kVarOwnedByEvaluator, value);
    ScopeGuard dispose([&] { delete constant; });
    itsPostfix.Push(NewOrFail<CToken>(true, constant));
    dispose.Dismiss();
    return 0;
}

short CEvaluator::ReadOperator(std::string_view text, long& position)
{
    CBetterString op;
    const short length = GetOperator(text, position, op);
    if (length == 0)
        return kEvalBadToken;
    const bool element = NameRunBefore(text, position, '[') != 0;
    position += length;
    if (element)
        op += "[]";
    else
        op.Lower();
    CToken* token = NewOrFail<CToken>(true, op);
    return ProcessOperator(token);
}

short CEvaluator::ReadVariable(std::string_view text, long& position, const CBetterString& expression)
{
    const long length = VariableNameRun(text, position);
    if (length == 0)
        return kEvalBadToken;
    CBetterString name;
    name.SetFromPtr(text.data() + position, length);
    position += length;
    CVariable* variable = itsVariables ? itsVariables->GlobalFindByName(name, true) : nullptr;
    if (variable && variable->GetOwner() == kVarOwnedByDocument) {
        itsPostfix.Push(NewOrFail<CToken>(true, variable));
        return 0;
    }
    itsLastName = name;
    if (itsPostfix.GetNumItems() > 0)
        return kEvalUnknownName;
    auto* constant = NewOrFail<CStringVariable>(CBetterString(kConstantName), kVarOwnedByEvaluator, expression);
    ScopeGuard dispose([&] { delete constant; });
    itsPostfix.Push(NewOrFail<CToken>(true, constant));
    dispose.Dismiss();
    position = long(text.size());
    return kEvalReadAsText;
}

short CEvaluator::FlushOperators()
{
    while (CToken* top = itsStack.Pop()) {
        if (top->GetText() == "(") {
            delete top;
            return kEvalUnbalancedBrackets;
        }
        itsPostfix.Push(top);
    }
    return 0;
}

short CEvaluator::ProcessOperator(CToken*& token)
{
    if (!token || token->IsOperand())
        return kEvalBadToken;
    const CBetterString& text = token->GetText();
    if (text == "(" || text == "[") {
        itsStack.Push(token);
        return 0;
    }
    if (text == ")" || text == "]") {
        const char* opener = text == ")" ? "(" : "[";
        delete token;
        token = nullptr;
        while (CToken* top = itsStack.Pop()) {
            if (top->GetText() == opener) {
                delete top;
                return 0;
            }
            itsPostfix.Push(top);
        }
        return kEvalUnbalancedBrackets;
    }
    const short precedence = Precedence(text.View());
    while (CToken* top = itsStack.Top()) {
        if (Precedence(top->GetText().View()) < precedence)
            break;
        itsPostfix.Push(itsStack.Pop());
    }
    itsStack.Push(token);
    return 0;
}

short CEvaluator::Evaluate(CVariable*& result)
{
    result = nullptr;
    const long count = itsPostfix.GetNumItems();
    if (count == 0)
        return 0;
    if (count == 1) {
        CToken* only = itsPostfix.FirstItem();
        if (!only->IsOperand())
            return kEvalMalformed;
        result = only->theOperand;
        return 0;
    }
    ScopeGuard clearStack([&] {
        itsStack.DisposeTemps();
        itsStack.Clear();
    });
    short status = 0;
    for (long index = 1; index <= count && status == 0; ++index) {
        CToken* token = itsPostfix.NthItem(index);
        if (token->IsOperand())
            itsStack.Push(token);
        else if (IsTwoOperandOperator(token->GetText().View()))
            status = ApplyBinary(*token);
        else
            status = ApplyUnary(*token);
    }
    if (status != 0)
        return status;
    if (itsStack.GetNumItems() != 1)
        return kEvalMalformed;
    CToken* last = itsStack.Top();
    result = last->theOperand;
    if (!last->IsPersistent() && result->GetOwner() == kVarOwnedByEvaluator)
        result->SetOwner(kVarOwnedByCaller);
    return 0;
}

short CEvaluator::ApplyBinary(const CToken& op)
{
    CToken* right = itsStack.Pop();
    CToken* left = itsStack.Pop();
    ScopeGuard dispose([&] {
        DisposeIfTemporary(right);
        DisposeIfTemporary(left);
    });
    if (!right || !left)
        return kEvalMalformed;
    CVariable* result = left->theOperand->ParseBinary(op.GetText(), *right->theOperand);
    if (!result) {
        itsLastName = op.GetText();
        return kEvalNotApplicable;
    }
    PushResult(result);
    return 0;
}

short CEvaluator::ApplyUnary(const CToken& op)
{
    CToken* operand = itsStack.Pop();
    ScopeGuard dispose([&] { DisposeIfTemporary(operand); });
    if (!operand)
        return kEvalMalformed;
    const std::string_view text = op.GetText().View();
    CVariable* result = nullptr;
    if (text.ends_with(']')) {
        CBetterString element;
        element.SetFromPtr(text.data(), long(text.size()) - 1);
        element += operand->theOperand->GetAsCString();
        element += "]";
        result = itsVariables ? itsVariables->FindByName(element, false) : nullptr;
    } else {
        result = operand->theOperand->ParseUnary(op.GetText());
    }
    if (!result) {
        itsLastName = op.GetText();
        return kEvalNotApplicable;
    }
    PushResult(result);
    return 0;
}

void CEvaluator::PushResult(CVariable* result)
{
    CToken* token = new (std::nothrow) CToken(false, result);
    if (!token) {
        if (result->GetOwner() == kVarOwnedByEvaluator)
            delete result;
        Failure(memFullErr, 0);
    }
    itsStack.Push(token);
}

Boolean CEvaluator::ValidateVariables() const
{
    for (long index = 1; index <= itsPostfix.GetNumItems(); ++index) {
        const CToken* token = itsPostfix.NthItem(index);
        if (token->IsOperand() && !token->OwnsOperand()
            && !(itsVariables && itsVariables->GlobalIncludes(token->theOperand)))
            return false;
    }
    return true;
}
