#pragma once

// Expressions over the variables of a list: Tokenise turns the infix text into a postfix token list once, and
// Evaluate computes it against the variables' current values as often as needed. The arithmetic is the
// variables' own (ParseUnary, ParseBinary), so the operand kind decides what an operator means. Problems are
// answered as status codes, never thrown; the conversion and the evaluation work with explicit stacks, so the
// depth of an expression costs no recursion.

#include "foundation/CBetterString.h"
#include "foundation/CTokenList.h"

#include <string_view>

class CVariable;
class CVariableList;

// What Tokenise, ProcessOperator and Evaluate answer besides 0.
enum : short {
    kEvalUnknownName = 10, // a name that is no variable; the last name is it
    kEvalUnbalancedBrackets = 11,
    kEvalMalformed = 12, // too few operands, operands left over, an operator where an operand must stand
    kEvalNotApplicable = 13, // the operand's kind has no such operator or function; the last name is it
    kEvalBadToken = 14,
    kEvalReadAsText = 16 // a warning: the whole expression is one text constant
};

class CEvaluator {
public:
    explicit CEvaluator(CVariableList* variables);
    CEvaluator(const CEvaluator&) = delete;
    CEvaluator& operator=(const CEvaluator&) = delete;
    virtual ~CEvaluator();

    // One step of the conversion to postfix. A closing bracket is deleted and token set to null.
    virtual short ProcessOperator(CToken*& token);
    virtual short Tokenise(const CBetterString& expression);
    // The value of the expression, or null. A computed result (owner kVarOwnedByCaller) is the caller's to delete;
    // a list variable or a constant of the expression stays where it is.
    virtual short Evaluate(CVariable*& result);
    // Deletes every token.
    virtual void Clear();

    // False when an operand that refers to a list variable no longer belongs to the list or its chain.
    Boolean ValidateVariables() const;
    // The operator at position of text and how many characters it takes (0 for none).
    static short GetOperator(const CBetterString& text, long position, CBetterString& op);

    const CBetterString& GetLastName() const { return itsLastName; }
    const CTokenList& GetPostfix() const { return itsPostfix; }

private:
    // The readers take the expression as a view made once: its length is not counted again for every token.
    static short GetOperator(std::string_view text, long position, CBetterString& op);
    short ReadNumber(std::string_view text, long& position);
    short ReadText(std::string_view text, long& position);
    short ReadOperator(std::string_view text, long& position);
    short ReadVariable(std::string_view text, long& position, const CBetterString& expression);
    short FlushOperators();
    short ApplyBinary(const CToken& op);
    short ApplyUnary(const CToken& op);
    void PushResult(CVariable* result);

    CVariableList* itsVariables;
    CTokenList itsStack;
    CTokenList itsPostfix;
    CBetterString itsLastName;
};
