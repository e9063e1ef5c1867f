/*
 * These tests run expressions through CEvaluator in its two steps: Tokenise reads the text and
 * Evaluate then computes a result from the tokens. The fixture's Run does both against one list of
 * float variables and leaves the statuses, the name at fault and the value in an Outcome, which
 * frees the value. Numbers are compared with what Python prints for the same expression with its
 * grouping spelled out. Other tests cover failure statuses, text results, who owns a result, the
 * lookup through chained lists, and very long or malformed input.
 */
#include "foundation/CEvaluator.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "support/ExternalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using quorvex_test::CommandOutput;
using quorvex_test::HaveTool;

namespace {

// A result of Evaluate that deletes itself when the evaluation handed it over.
struct Outcome {
    // Zero and kEvalReadAsText both let Run go on to Evaluate; after another status, evaluated
    // stays 0 and value stays null.
    short tokenised = 0;
    short evaluated = 0;
    CVariable* value = nullptr;
    // Run sets this for a computed result and for its own clone, so after Run a value that is not
    // null is deleted here.
    bool owned = false;
    CBetterString lastName;

    Outcome() = default;
    // A copy would hold the same pointer, and both destructors would delete it.
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome()
    {
        if (owned)
            delete value;
    }
    // NaN equals nothing, so a missing result fails a numeric comparison instead of passing as 0.
    double Number() const { return value ? value->GetAsDouble() : std::nan(""); }
    std::string Text() const { return value ? std::string(value->GetAsCString().View()) : std::string("<none>"); }
};

class Evaluator : public testing::Test {
protected:
    void SetUp() override
    {
        // No pointer is kept: each variable joins the list passed to it, where FindByName and the
        // evaluator find it. "arr[2]" is a single variable whose name includes the index.
        new CFloatVariable(CBetterString("x"), &globals, kVarOwnedByDocument, 4);
        new CFloatVariable(CBetterString("Mean Area"), &globals, kVarOwnedByDocument, 10);
        new CFloatVariable(CBetterString("arr[2]"), &globals, kVarOwnedByDocument, 42);
        new CFloatVariable(CBetterString("a"), &globals, kVarOwnedByDocument, 5);
        new CFloatVariable(CBetterString("b"), &globals, kVarOwnedByDocument, 3);
    }
    void TearDown() override { globals.DisposeItemsSafely(); }

    void Run(const char* expression, Outcome& out)
    {
        CEvaluator evaluator(&globals);
        out.tokenised = evaluator.Tokenise(CBetterString(expression));
        out.lastName = evaluator.GetLastName();
        // kEvalReadAsText is no failure: the expression still evaluates, to its own text.
        if (out.tokenised != 0 && out.tokenised != kEvalReadAsText)
            return;
        out.evaluated = evaluator.Evaluate(out.value);
        // Evaluation can fail on a name that tokenising accepted, as "arr[7]" does with "arr[]",
        // so the name is read again.
        if (out.evaluated != 0)
            out.lastName = evaluator.GetLastName();
        out.owned = out.value && out.value->GetOwner() == kVarOwnedByCaller;
        // Constants and list variables stay the evaluator's and the list's: keep a copy past the evaluator.
        if (out.value && !out.owned) {
            // The original is not deleted when the pointer is replaced, because it belongs to the
            // evaluator or the list. The clone is this Outcome's to delete.
            out.value = CVariable::CloneVariable(*out.value);
            out.owned = true;
        }
    }

    CVariableList globals;
};

// Numbers against Python, with the evaluator's precedences written out as brackets: "^" is a left-grouping
// power as strong as "*", "%" binds tighter than every other two-operand operator.
TEST_F(Evaluator, NumbersAgreeWithPythonWithThePrecedencesWrittenOut)
{
    struct Case {
        const char* expression;
        const char* python;
    };
    // "2^3^2" is 8^2 = 64, where right grouping would give 512. "2*(3+4)^2" is 14^2 = 196, because
    // the product is taken first. "2 3" reads as 23, as blanks drop out between digits.
    // "arr[1+1]+1" computes the index 2, finds the variable "arr[2]" and gives 43.
    const std::vector<Case> cases = {
        { "2+3*4", "2+3*4" },
        { "2^3^2", "(2**3)**2" },
        { "2*3^2", "(2*3)**2" },
        { "7+8%3", "7+(8%3)" },
        { "10-4-3", "(10-4)-3" },
        { "-3+5", "-3+5" },
        { "2*-3", "2*-3" },
        { "(-3)", "-3" },
        { "-(sin(0))", "-(math.sin(0))" },
        { "5xor3", "5^3" },
        { "1<<4+1", "1<<(4+1)" },
        { "12&10|1", "(12&10)|1" },
        { "6|1&&0", "(6|1) and 0" },
        { "2 3", "23" },
        { "1.5e2/4", "1.5e2/4" },
        { "x*x-x/2", "4*4-4/2" },
        { "Mean Area*2", "10*2" },
        { "arr[1+1]+1", "42+1" },
        { "sqrt(2)*cos(1)", "math.sqrt(2)*math.cos(1)" },
        { "2*(3+4)^2", "(2*(3+4))**2" },
    };
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // One print for each case keeps the output lines in step with the cases. float() gives integer
    // and logical results the same form, and repr keeps enough digits to read back the same
    // double.
    std::string program = "import math\n";
    for (const Case& c : cases)
        program += std::string("print(repr(float(") + c.python + ")))\n";
    // The program stands in single quotes for the shell, so no python entry may contain one.
    std::istringstream python(CommandOutput("python3 -c '" + program + "'"));
    for (const Case& c : cases) {
        std::string line;
        // Python stops at the first expression that raises an error, so a missing line ends the
        // test here, before std::stod could meet an empty string.
        ASSERT_TRUE(std::getline(python, line)) << c.python;
        Outcome out;
        Run(c.expression, out);
        EXPECT_EQ(out.tokenised, 0) << c.expression;
        EXPECT_EQ(out.evaluated, 0) << c.expression;
        EXPECT_DOUBLE_EQ(out.Number(), std::stod(line)) << c.expression << " against " << c.python;
    }
}

TEST_F(Evaluator, ProblemsAreStatusesWithTheNameAtFault)
{
    struct Case {
        const char* expression;
        short tokenised;
        short evaluated;
        const char* lastName;
    };
    // Bracket, name and character problems show up in Tokenise; a missing operand or an operator
    // that does not suit its operands shows up only in Evaluate. "arr[7]" belongs to the second
    // kind because its index is computed first. An empty lastName means the name is not checked.
    const std::vector<Case> cases = {
        { "-sin(0)", 0, kEvalMalformed, "" },
        { "(1+2", kEvalUnbalancedBrackets, 0, "" },
        { "1+2)", kEvalUnbalancedBrackets, 0, "" },
        { "1+", 0, kEvalMalformed, "" },
        { "2(3)", 0, kEvalMalformed, "" },
        { "x+hello", kEvalUnknownName, 0, "hello" },
        { "arr[7]", 0, kEvalNotApplicable, "arr[]" },
        { "[1+1", 0, kEvalNotApplicable, "[" },
        { "\"ab\"-\"c\"", 0, kEvalNotApplicable, "-" },
        { "x>1", kEvalBadToken, 0, "" },
        { "x,1", kEvalBadToken, 0, "" },
    };
    for (const Case& c : cases) {
        Outcome out;
        Run(c.expression, out);
        EXPECT_EQ(out.tokenised, c.tokenised) << c.expression;
        EXPECT_EQ(out.evaluated, c.evaluated) << c.expression;
        // Run would have cloned a value left behind by a failed Evaluate, so null here also shows
        // that Evaluate set none.
        EXPECT_EQ(out.value, nullptr) << c.expression;
        if (*c.lastName) {
            EXPECT_EQ(out.lastName, c.lastName) << c.expression;
        }
    }
}

TEST_F(Evaluator, TextsAndNamesThatAreNoVariables)
{
    struct Case {
        const char* expression;
        short tokenised;
        const char* text;
    };
    // The bytes D2 and D3 enclose a text as plain quotes do. That literal is split because the
    // letters a and b are hex digits and would otherwise join the \xD2 escape. An unclosed quote
    // takes the rest of the input, and sqrt(-1) is a result, not a failure.
    const std::vector<Case> cases = {
        { "hello world", kEvalReadAsText, "hello world" }, // read as one text, blank kept
        { "a xor b", kEvalReadAsText, "a xor b" }, // blanks go first: the single name axorb
        { "-hello", kEvalReadAsText, "-hello" }, // nothing read before the name applies to the text
        { "\"ab\"+\"c d\"", 0, "abc d" },
        { "\xD2"
          "ab\xD3"
          "+1",
            0, "ab1" },
        { "\"open", 0, "open" },
        { "sqrt(-1)", 0, "NAN" },
    };
    for (const Case& c : cases) {
        Outcome out;
        Run(c.expression, out);
        EXPECT_EQ(out.tokenised, c.tokenised) << c.expression;
        EXPECT_EQ(out.evaluated, 0) << c.expression;
        EXPECT_EQ(out.Text(), c.text) << c.expression;
    }
    // Dividing by zero yields infinity, which Evaluate hands over as an ordinary value.
    Outcome infinite;
    Run("1/0", infinite);
    EXPECT_TRUE(std::isinf(infinite.Number()));
}

TEST_F(Evaluator, EvaluatesAgainstTheCurrentValuesAndHandsOnlyComputedResultsOver)
{
    CEvaluator evaluator(&globals);
    ASSERT_EQ(evaluator.Tokenise(CBetterString("x*2")), 0);
    CVariable* x = globals.FindByName(CBetterString("x"), false);
    // The expression is tokenised once, before the loop. The results 2 and then 5 show that the
    // tokens refer to the variable and not to the value it had at that time.
    for (double value : { 1.0, 2.5 }) {
        *x = value;
        CVariable* result = nullptr;
        ASSERT_EQ(evaluator.Evaluate(result), 0);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetOwner(), kVarOwnedByCaller);
        EXPECT_EQ(result->GetAsDouble(), value * 2);
        // A result marked kVarOwnedByCaller has to be deleted here, or each pass would leak one.
        delete result;
    }

    // A lone variable or constant is not the caller's.
    ASSERT_EQ(evaluator.Tokenise(CBetterString("x")), 0);
    CVariable* result = nullptr;
    ASSERT_EQ(evaluator.Evaluate(result), 0);
    // The very variable in the list comes back, so deleting this result would destroy x itself.
    EXPECT_EQ(result, x);
    ASSERT_EQ(evaluator.Tokenise(CBetterString("7")), 0);
    ASSERT_EQ(evaluator.Evaluate(result), 0);
    EXPECT_EQ(result->GetOwner(), kVarOwnedByEvaluator);

    // A variable deleted after tokenising is noticed.
    ASSERT_EQ(evaluator.Tokenise(CBetterString("x+b")), 0);
    EXPECT_TRUE(evaluator.ValidateVariables());
    // The tokens of "x+b" still refer to b, so the expression must not be evaluated after this;
    // ValidateVariables is the check to make first.
    delete globals.FindByName(CBetterString("b"), false);
    EXPECT_FALSE(evaluator.ValidateVariables());
}

// "arr[3]" exists only in the chained list, so the computed element is not found, while the plain
// name "far" is found there and gives 7+1 = 8.
TEST_F(Evaluator, ElementsLookOnlyInTheListItselfAndNamesInTheChain)
{
    CVariableList chained;
    new CFloatVariable(CBetterString("arr[3]"), &chained, kVarOwnedByDocument, 9);
    new CFloatVariable(CBetterString("far"), &chained, kVarOwnedByDocument, 7);
    globals.AppendVarList(&chained);
    Outcome element, name;
    Run("arr[1+2]", element);
    Run("far+1", name);
    EXPECT_EQ(element.evaluated, kEvalNotApplicable);
    EXPECT_EQ(name.Number(), 8);
    // The chain is taken off before chained goes out of scope, because globals belongs to the
    // fixture and outlives it.
    globals.AppendVarList(nullptr);
    chained.DisposeItemsSafely();
}

// Outside text of any shape fails cleanly: deep nesting costs no recursion and every token is freed.
TEST_F(Evaluator, HostileExpressionsEndInAStatus)
{
    // An evaluator that called itself for each bracket would need 100000 nested calls here and
    // could exhaust the stack.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string unary = std::string(50000, '-') + "1";
    // The leading 1 and 20000 additions make 20001, so a lost or doubled term would show in the
    // sum.
    const std::string longSum = [] {
        std::string sum = "1";
        for (int i = 0; i < 20000; ++i)
            sum += "+1";
        return sum;
    }();
    // 200 KB of names, numbers and operators, as a generated task parameter may hold.
    const std::string mixed = [] {
        std::string terms = "0";
        while (terms.size() < 200000)
            terms += " + (a*2 - b) / 7 - 1e0";
        return terms;
    }();
    Outcome nested, negated, summed, generated;
    Run(deep.c_str(), nested);
    Run(unary.c_str(), negated);
    Run(longSum.c_str(), summed);
    Run(mixed.c_str(), generated);
    EXPECT_EQ(nested.Number(), 1);
    EXPECT_EQ(negated.evaluated, kEvalMalformed);
    EXPECT_EQ(summed.Number(), 20001);
    EXPECT_EQ(generated.Number(), 0) << "each term is (5*2 - 3) / 7 - 1 = 0";
    // No particular status is expected of these; the case passes when Run returns, and Outcome
    // still frees whatever value came back.
    for (const char* junk : { "", "\"", "((((", "]]]", "^^^", "[[[]", "xor", "\xA3\xCA\x01", "e+e", "...." }) {
        Outcome out;
        Run(junk, out);
        SUCCEED() << junk;
    }
}

} // namespace
