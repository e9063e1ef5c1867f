/*
 * Exercises variables that hold a number or a text, and the lists that keep them in name order.
 * Operators and functions yield new variables, which one helper checks and frees; the list tests
 * let constructors insert variables and then follow lookups, replacements, renames, change
 * messages and copies. Lists do not free their variables when they end, so tests dispose of the
 * items first. Stream tests write a list into a handle and read it back under different format
 * versions. Number style, precision and file version are static settings shared by all variables,
 * so the fixture puts them back.
 */
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStringTable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/StreamMakers.h"
#include "support/CoreResources.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// NaN never equals itself, so results are tested with isnan and not compared with this constant.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Registers the variable classes and puts the number-style settings back after each test.
class Variables : public testing::Test {
protected:
    // Reading a list from a stream and ChangeType both find a class by its name, which works only
    // for registered classes.
    void SetUp() override
    {
        _TCLForceReferenceCFloatVariable();
        _TCLForceReferenceCStringVariable();
        _TCLForceReferenceCVariableList();
    }
    // Tests may change these statics and stop early without spoiling the next one. The random seed
    // is not among them, so the test that sets it restores it itself.
    void TearDown() override
    {
        CVariable::fpFormatType = 0;
        CVariable::floatPrecision = 6;
        CVariable::SetObjectFileVersion(2);
    }
};

// Belongs to no list, has a name and is owned by the document. A result must have no name and
// belong to the evaluator, so an operand handed back as its own result would be noticed.
std::unique_ptr<CVariable> Number(double value)
{
    return std::make_unique<CFloatVariable>(CBetterString("n"), kVarOwnedByDocument, value);
}

std::unique_ptr<CVariable> Text(const char* value)
{
    return std::make_unique<CStringVariable>(CBetterString("t"), kVarOwnedByDocument, CBetterString(value));
}

// What a result is: a number's value or a text, or nothing.
struct Expected {
    // The kind decides which of the two values below counts; the other is only a filler.
    enum Kind { kNone, kNumber, kText } kind;
    double number;
    const char* text;
};
Expected None()
{
    return { Expected::kNone, 0, nullptr };
}
Expected Num(double value)
{
    return { Expected::kNumber, value, nullptr };
}
Expected Str(const char* text)
{
    return { Expected::kText, 0, text };
}

void ExpectResult(CVariable* result, const Expected& expected, const std::string& what)
{
    // Ownership is taken before any check, so the result is freed even when an assertion leaves
    // the function early. Such an assertion ends only this call, and the caller's loop goes on to
    // its next case.
    std::unique_ptr<CVariable> owned(result);
    if (expected.kind == Expected::kNone) {
        EXPECT_EQ(result, nullptr) << what;
        return;
    }
    ASSERT_NE(result, nullptr) << what;
    EXPECT_EQ(result->GetOwner(), kVarOwnedByEvaluator) << what;
    EXPECT_EQ(result->GetName(), "") << what;
    EXPECT_EQ(result->GetList(), nullptr) << what;
    if (expected.kind == Expected::kText) {
        EXPECT_STREQ(result->GetType(), "string") << what;
        EXPECT_EQ(result->GetAsCString(), expected.text) << what;
    } else if (std::isnan(expected.number)) {
        // A comparison for equality would fail here even for a correct NaN.
        EXPECT_STREQ(result->GetType(), "number") << what;
        EXPECT_TRUE(std::isnan(result->GetAsDouble())) << what;
    } else {
        EXPECT_STREQ(result->GetType(), "number") << what;
        // Allows a few units in the last place, which results such as 180 degrees from pi may
        // need.
        EXPECT_DOUBLE_EQ(result->GetAsDouble(), expected.number) << what;
    }
}

TEST_F(Variables, FunctionsOfNumbersAndTexts)
{
    // A null result means that the operand's kind does not know the function. Names match by exact
    // case, so "SIN" is unknown, while "val" belongs to texts and "sqrt" to numbers.
    struct Case {
        std::unique_ptr<CVariable> operand;
        const char* function;
        Expected result;
    };
    // dec2hex drops fractions and clamps to 32 bits: 255.9 gives FF, -5 gives 0 and 1e12 gives
    // FFFFFFFF, with NaN as 80000000. round sends halves to the even neighbour, so 2.5 becomes 2
    // and 3.5 becomes 4. val reads in single precision, which makes "0.1" equal to 0.1f. hex2dec
    // answers 0 for "zz" and the 32-bit maximum for nine digits. The literals with \x8E are split
    // because a following B would be read as one more hex digit; upper and lower leave that byte
    // alone.
    Case cases[] = {
        { Number(2.5), "str", Str("2.5") },
        { Number(-5), "dec2hex", Str("0") },
        { Number(255.9), "dec2hex", Str("FF") },
        { Number(1e12), "dec2hex", Str("FFFFFFFF") },
        { Number(kNaN), "dec2hex", Str("80000000") },
        { Number(2.5), "round", Num(2) },
        { Number(3.5), "round", Num(4) },
        { Number(-2.5), "neg", Num(2.5) },
        { Number(M_PI), "deg", Num(180) },
        { Number(180), "rad", Num(M_PI) },
        { Number(-1), "sqrt", Num(kNaN) },
        { Number(-1.5), "abs", Num(1.5) },
        { Number(1.2), "ceil", Num(2) },
        { Number(100), "log10", Num(2) },
        { Number(0), "logicalnot", Num(1) },
        { Number(kNaN), "logicalnot", Num(0) },
        { Number(0), "bitwisenot", Num(4294967295.0) },
        { Number(1), "SIN", None() },
        { Number(1), "val", None() },
        { Text("abc"), "val", Num(kNaN) },
        { Text("12"), "val", Num(12) },
        { Text("0.1"), "val", Num(double(0.1f)) },
        { Text("abc"), "len", Num(3) },
        { Text("zz"), "hex2dec", Num(0) },
        { Text("ff"), "hex2dec", Num(255) },
        { Text("123456789"), "hex2dec", Num(4294967295.0) },
        { Text("a\x8E"
               "B"),
            "upper",
            Str("A\x8E"
                "B") },
        { Text("a\x8E"
               "B"),
            "lower",
            Str("a\x8E"
                "b") },
        { Text("abc"), "sqrt", None() },
    };
    for (Case& c : cases) {
        // The temporary text lives until the end of the statement, by which time its characters
        // have been copied into the message.
        const std::string what = std::string(c.function) + " of " + c.operand->GetAsCString().View().data();
        ExpectResult(c.operand->ParseUnary(CBetterString(c.function)), c.result, what);
    }
}

TEST_F(Variables, OperatorsTakeTheRightOperandAsTheirKindNeedsIt)
{
    struct Case {
        std::unique_ptr<CVariable> left;
        const char* op;
        std::unique_ptr<CVariable> right;
        Expected result;
    };
    // The left operand decides: a number reads a text on its right as a number, giving NaN for
    // "abc", while a text appends the number's text. Bit operators work on unsigned 32-bit values:
    // shifting 1 by 33 acts like a shift by 1, and 4294967295 >> 28 leaves the top four bits, 15.
    // On the right of ||, 0.5 and -3 count as zero. Comparison signs are not handled here, so "=="
    // gives nothing.
    Case cases[] = {
        { Number(1), "+", Number(2), Num(3) },
        { Number(1), "+=", Number(2), Num(3) },
        { Number(7), "-", Number(2), Num(5) },
        { Number(7), "%", Number(3), Num(1) },
        { Number(2), "^", Number(10), Num(1024) },
        { Number(1), "/", Number(0), Num(std::numeric_limits<double>::infinity()) },
        { Number(6), "&", Number(3), Num(2) },
        { Number(6), "|", Number(3), Num(7) },
        { Number(6), "xor", Number(3), Num(5) },
        { Number(1), "<<", Number(33), Num(2) },
        { Number(4294967295.0), ">>", Number(28), Num(15) },
        { Number(2), "&&", Number(0), Num(0) },
        { Number(0), "||", Number(0.5), Num(0) },
        { Number(0), "||", Number(-3), Num(0) },
        { Number(0), "||", Number(1), Num(1) },
        { Number(1), "==", Number(1), None() },
        { Number(1), "+", Text("12"), Num(13) },
        { Number(1), "+", Text("0.1"), Num(1 + double(0.1f)) },
        { Number(1), "+", Text("abc"), Num(kNaN) },
        { Text("a"), "+", Number(1.5), Str("a1.5") },
        { Text("a"), "+", Text("b"), Str("ab") },
        { Text("a"), "-", Text("b"), None() },
    };
    for (Case& c : cases) {
        const std::string what = std::string(c.op) + " with " + c.right->GetAsCString().View().data();
        ExpectResult(c.left->ParseBinary(CBetterString(c.op), *c.right), c.result, what);
    }
}

TEST_F(Variables, TextsAreReadAsNumbersAtTheirAssignmentsPrecision)
{
    CFloatVariable number;
    // A character literal goes through single precision, but a CBetterString keeps the full
    // double, so the two assignments of "0.1" differ.
    number = "0.1";
    EXPECT_EQ(number.GetAsDouble(), double(0.1f));
    number = CBetterString("0.1");
    EXPECT_EQ(number.GetAsDouble(), 0.1);
    number = "12abc";
    // The whole text must be a number; leading digits alone do not count.
    EXPECT_TRUE(std::isnan(number.GetAsDouble()));
    number = *Text("2.5");
    EXPECT_EQ(number.GetAsDouble(), 2.5);

    CStringVariable text;
    text = 1.0 / 3;
    // A number assigned to a text is formatted at once with the current style and precision, here
    // six digits.
    EXPECT_EQ(text.GetAsCString(), "0.333333");
    text = *Number(7);
    EXPECT_EQ(text.GetAsCString(), "7");
    EXPECT_EQ(text.GetAsDouble(), 7);
}

TEST_F(Variables, NumbersBecomeTextInTheChosenStyle)
{
    struct Case {
        short style;
        short precision;
        double value;
        const char* text;
    };
    // In style 0 the precision counts significant digits, so 1234.5 with three becomes 1.23e+03;
    // in the fixed style it counts digits after the point, so a third with two becomes 0.33.
    // Infinity is the single byte B0, without a sign even when negative. Forty digits show the
    // exact binary value behind 0.1, so the precision is not capped at what a double can tell
    // apart.
    const Case cases[] = {
        { 0, 6, 1.0 / 3, "0.333333" },
        { 0, 6, 1e7, "1e+07" },
        { 0, 3, 1234.5, "1.23e+03" },
        { 7, 6, 0.25, "0.25" },
        { kFixedPointFormat, 2, 1.0 / 3, "0.33" },
        { 0, 6, kNaN, "NAN" },
        { 0, 6, -std::numeric_limits<double>::infinity(), "\xB0" },
        { 0, 40, 0.1, "0.1000000000000000055511151231257827021182" },
    };
    for (const Case& c : cases) {
        // Both settings are read when a number is turned into text, so they must be in place
        // before the conversion.
        CVariable::fpFormatType = c.style;
        CVariable::floatPrecision = c.precision;
        EXPECT_EQ(Number(c.value)->GetAsCString(), c.text) << c.value << " in style " << c.style;
    }
    CVariable::fpFormatType = kExponentFormat;
    CVariable::floatPrecision = 3;
    const CBetterString exponent = Number(1234.5)->GetAsCString();
    // Only the presence of an exponent is required, not its exact layout.
    EXPECT_NE(exponent.View().find('e'), std::string_view::npos) << exponent.View();

    // The checks below need the default style, and TearDown would come too late for them.
    CVariable::fpFormatType = 0;
    CVariable::floatPrecision = 6;
    CBetterString display;
    Number(2)->GetForDisplay(display);
    EXPECT_EQ(display, "2");
    Text("x")->GetForDisplay(display);
    // Display puts texts between the bytes D2 and D3, which GetAsCString leaves out.
    EXPECT_EQ(display, "\xD2x\xD3");
    Str255 pascal;
    Text(std::string(300, 'a').c_str())->GetAsStr255(pascal);
    // The length byte of a Str255 can count no further, so 300 characters are cut to 255.
    EXPECT_EQ(pascal[0], 255);
}

TEST_F(Variables, ComparisonsFollowEachKind)
{
    // The left operand's kind sets the rule. A number reads the text as a number; a text compares
    // itself with the number's text, so "12.0" differs from 12, whose text is "12". Texts are
    // ordered without regard to case, which puts "a" before "B".
    EXPECT_TRUE(*Number(12) == *Text("12"));
    EXPECT_FALSE(*Number(kNaN) == *Number(kNaN));
    EXPECT_TRUE(*Number(kNaN) != *Number(kNaN));
    EXPECT_TRUE(*Number(1) < *Number(2));
    EXPECT_TRUE(*Number(3) > *Text("2"));
    EXPECT_TRUE(*Text("12") == *Number(12));
    EXPECT_FALSE(*Text("12.0") == *Number(12));
    EXPECT_TRUE(*Text("a") < *Text("B"));
    EXPECT_TRUE(*Text("b") > *Text("A"));
    EXPECT_FALSE(*Text("a") < *Text("a"));
}

TEST_F(Variables, RandomNumbersNeverStickAtZero)
{
    const double saved = CFloatVariable::randSeed;
    // The generator multiplies its seed by 16807 modulo 2147483647. Seeds 0 and 2147483647 are
    // both zero under that modulus and would give zero for good; they and -1 must start as if the
    // seed were 1.
    for (double seed : { 0.0, 2147483647.0, -1.0 }) {
        CFloatVariable::randSeed = seed;
        std::unique_ptr<CVariable> first(Number(2147483647.0)->ParseUnary(CBetterString("rand")));
        std::unique_ptr<CVariable> second(Number(2147483647.0)->ParseUnary(CBetterString("rand")));
        EXPECT_EQ(first->GetAsDouble(), 16807) << seed;
        // 16807 squared is 282475249, still below the modulus, so no reduction shows in the second
        // number.
        EXPECT_EQ(second->GetAsDouble(), 16807.0 * 16807) << seed;
    }
    CFloatVariable::randSeed = saved;
}

TEST_F(Variables, InsertionMarksAreTakenOut)
{
    struct Case {
        const char* text;
        const char* after;
        short position;
    };
    // The answer is the number of characters before the mark that was removed: 4 in "sin(\xC9)".
    // Only the first mark goes, so the second one in the last case stays. A mark at the very front
    // is left in place and answered like a text without one, with 4 for these three-character
    // texts.
    const Case cases[] = { { "sin(\xC9)", "sin()", 4 }, { "\xC9+1", "\xC9+1", 4 }, { "abs", "abs", 4 },
        { "a\xC9 b\xC9", "a b\xC9", 1 } };
    for (const Case& c : cases) {
        CBetterString text(c.text);
        EXPECT_EQ(CVariable::ProcessOperatorString(text), c.position) << c.text;
        EXPECT_EQ(text, c.after);
    }
}

TEST_F(Variables, ListsKeepNamesInOrderAndValidateNew)
{
    CVariableList list;
    // A constructor that is given a list inserts the new variable there by itself, in name order
    // and not at the end.
    new CFloatVariable(CBetterString("b"), &list, kVarOwnedByDocument, 1);
    auto* capital = new CFloatVariable(CBetterString("A"), &list, kVarOwnedByDocument, 2);
    auto* small = new CStringVariable(CBetterString("a"), &list, kVarOwnedByDocument, CBetterString("x"));
    ASSERT_EQ(list.GetNumItems(), 3);
    // NthItem counts from 1. "A" comes before "a" because they are equal when case is ignored and
    // "A" was added first.
    EXPECT_EQ(list.NthItem(1), capital);
    EXPECT_EQ(list.NthItem(2), small);
    EXPECT_EQ(list.NthItem(3)->GetName(), "b");
    EXPECT_EQ(small->GetList(), &list);

    // 0 accepts the name. An empty name gets 14, a space or a byte beyond ASCII 8, a leading digit
    // 9 and a name already in the list 10. The last check is case-sensitive: "B" is accepted
    // beside "b".
    const std::pair<const char*, short> names[] = { { "", 14 }, { "a b", 8 }, { "caf\x8E", 8 }, { "2x", 9 },
        { "x[1]", 0 }, { "_y", 0 }, { "b", 10 }, { "B", 0 } };
    for (const auto& [name, answer] : names)
        EXPECT_EQ(list.ValidateName(CBetterString(name)), answer) << name;

    EXPECT_EQ(list.FindByName(CBetterString("B"), false), nullptr);
    CVariableList next;
    auto* spaced = new CFloatVariable(CBetterString("my value"), &next, kVarOwnedByDocument, 3);
    // Chains next behind list, so that the global searches continue there when list itself has no
    // match.
    list.AppendVarList(&next);
    // The loose search ignores spaces, so "myvalue" finds "my value"; the exact search does not.
    EXPECT_EQ(list.GlobalFindByName(CBetterString("myvalue"), true), spaced);
    EXPECT_EQ(list.GlobalFindByName(CBetterString("myvalue"), false), nullptr);
    EXPECT_TRUE(list.GlobalIncludes(spaced));
    // Chaining back would close a loop that a global search could never leave, so it is refused.
    EXPECT_EQ(FailureOf([&] { next.AppendVarList(&list); }), paramErr);

    CPtrArray<CVariable> numbers;
    EXPECT_EQ(list.FilterByType(CBetterString("number"), &numbers), 2);
    EXPECT_EQ(numbers.NthItem(1), capital);
    // Several types may be named in one text, separated by a space, and without an array the
    // matches are only counted.
    EXPECT_EQ(list.FilterByType(CBetterString("number string"), nullptr), 3);
    CStringTable table;
    list.AppendToList(&table, CBetterString("string"), nullptr);
    ASSERT_EQ(table.GetNumItems(), 1);
    EXPECT_EQ(*table.NthItem(1), "a (string)");

    // A variable takes itself out of its list when it is deleted.
    delete small;
    EXPECT_EQ(list.GetNumItems(), 2);
    // Both lists are emptied by hand, because their own destruction would leave the variables
    // allocated.
    list.DisposeItemsSafely();
    next.DisposeItemsSafely();
    EXPECT_EQ(list.GetNumItems(), 0);
}

// Records the change codes it hears.
struct Listener : CCollaborator {
    std::vector<long> heard;
    void ProviderChanged(CCollaborator*, long reason, void*) override { heard.push_back(reason); }
};

TEST_F(Variables, ListsReplaceRetypeAndPassOnChanges)
{
    CVariableList list;
    Listener listener;
    listener.DependUpon(&list);
    auto* gain = new CFloatVariable(CBetterString("gain"), &list, kVarOwnedByDocument, 1);
    new CFloatVariable(CBetterString("zoom"), &list, kVarOwnedByDocument, 4);
    // Drops whatever the list reported while it was being filled, so that only the assignment
    // below is counted.
    listener.heard.clear();
    *gain = 2.0;
    // The listener depends on the list alone, so the variable's change must have been passed on by
    // the list, and only once.
    EXPECT_EQ(listener.heard, std::vector<long>({ kVariableChanged }));

    // Built without a list, because the constructor would otherwise insert a second "gain" beside
    // the first.
    auto* newer = new CFloatVariable(CBetterString("gain"), kVarOwnedByDocument, 3);
    list.AddOrReplace(newer);
    ASSERT_EQ(list.GetNumItems(), 2);
    EXPECT_EQ(list.NthItem(1), newer);
    EXPECT_EQ(newer->GetList(), &list);

    newer->SetAttribute(7);
    // The new type needs an object of another class, so newer must not be used after this call and
    // the variable is looked up again by name. Name, value and attribute carry over.
    list.ChangeType(newer, "CStringVariable");
    CVariable* changed = list.FindByName(CBetterString("gain"), false);
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->GetType(), "string");
    EXPECT_EQ(changed->GetAsCString(), "3");
    EXPECT_EQ(changed->GetAttribute(), 7);
    EXPECT_EQ(list.GetNumItems(), 2);
    list.ChangeType(changed, "CVariableList");
    // CVariableList is a registered class but not a kind of variable, so the request changes
    // nothing and the same object stays.
    EXPECT_EQ(list.FindByName(CBetterString("gain"), false), changed);

    // Copying a list clones its variables and points each clone at the new list. The two lists
    // then own separate objects, and both have to be emptied.
    CVariableList copy(list);
    ASSERT_EQ(copy.GetNumItems(), 2);
    EXPECT_NE(copy.NthItem(1), list.NthItem(1));
    EXPECT_EQ(copy.NthItem(1)->GetAsCString(), "3");
    EXPECT_EQ(copy.NthItem(1)->GetList(), &copy);
    copy.DisposeItemsSafely();
    list.DisposeItemsSafely();
}

TEST_F(Variables, AVariableOutlivesItsList)
{
    auto list = std::make_unique<CVariableList>();
    std::unique_ptr<CVariable> kept(new CFloatVariable(CBetterString("kept"), list.get(), kVarOwnedByDocument, 1));
    list.reset();
    // A list that ends clears the back pointers of its variables, so a survivor does not try to
    // leave a list that is gone.
    EXPECT_EQ(kept->GetList(), nullptr);
}

// A variable kind that cannot copy itself.
struct Uncopyable : CFloatVariable {
    CVariable* CloneVariable() const override { return nullptr; }
};

TEST_F(Variables, CloningNeedsAKindThatCopiesItself)
{
    std::unique_ptr<CVariable> copy(CVariable::CloneVariable(*Text("abc")));
    EXPECT_EQ(copy->GetAsCString(), "abc");
    EXPECT_EQ(copy->GetName(), "t");
    Uncopyable odd;
    // A null clone must turn into a failure and not reach the caller as a null pointer. Any error
    // code will do, and the delete would free a copy that was made after all.
    EXPECT_NE(FailureOf([&] { delete CVariable::CloneVariable(static_cast<const CVariable&>(odd)); }), 0);
}

Handle WrittenBy(const std::function<void(CStream&)>& write)
{
    // Without a handle to start from, the stream provides its own. That handle outlives the stream
    // and passes to the caller, who must dispose of it.
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    write(*out);
    Handle h = out->GetStreamHandle();
    // The handle may be larger than what was written. Cutting it at the write position makes the
    // end of the data the end of the stream for whoever reads it.
    SetHandleSize(h, out->Position());
    return h;
}

// The handle stays the caller's, so one handle can be read several times, resized in between and
// disposed of after a read that failed.
void ReadFrom(Handle h, const std::function<void(CStream&)>& read)
{
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    read(*in);
    in->Close();
}

TEST_F(Variables, ListRecordsRoundTripAndRefuseNewerVersions)
{
    CVariableList list;
    auto* text = new CStringVariable(CBetterString("Objective"), &list, kVarOwnedByDocument, CBetterString("63x"));
    text->SetAttribute(5);
    new CFloatVariable(CBetterString("Exposure"), &list, kVarOwnedByDocument, 0.1);
    // Version 1 records hold no attribute, so the 5 set above comes back as the default 1; version
    // 2 records return it.
    for (unsigned char version : { 2, 1 }) {
        CVariable::SetObjectFileVersion(version);
        Handle h = WrittenBy([&](CStream& s) { PutObject(s, &list); });
        // Back to 2 before reading, so a version 1 record can be understood only through the
        // version stored in it, not through the setting.
        CVariable::SetObjectFileVersion(2);
        CVariableList* read = nullptr;
        ReadFrom(h, [&](CStream& s) { GetObject(s, read); });
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetNumItems(), 2);
        // "Exposure" sorts before "Objective" although it was added second. The double comes back
        // exactly.
        EXPECT_EQ(read->NthItem(1)->GetAsDouble(), 0.1);
        EXPECT_EQ(read->NthItem(2)->GetAsCString(), "63x");
        EXPECT_EQ(read->NthItem(2)->GetAttribute(), version == 2 ? 5 : 1);
        EXPECT_EQ(read->NthItem(2)->GetList(), read);
        read->DisposeItemsSafely();
        delete read;
        DisposeHandle(h);
    }
    // Writing under version 3 works; it is the reading side that must refuse the record.
    CVariable::SetObjectFileVersion(3);
    Handle newer = WrittenBy([&](CStream& s) { PutObject(s, &list); });
    CVariable::SetObjectFileVersion(2);
    CVariableList* read = nullptr;
    EXPECT_EQ(FailureOf([&] { ReadFrom(newer, [&](CStream& s) { GetObject(s, read); }); }), kObjectStreamFailure);
    // A failed read must not leave a half-built object in the caller's pointer.
    EXPECT_EQ(read, nullptr);
    DisposeHandle(newer);
    list.DisposeItemsSafely();
}

TEST_F(Variables, MinimalListsCarryAttributesFromFormat1024)
{
    CVariableList list;
    auto* gain = new CFloatVariable(CBetterString("gain"), &list, kVarOwnedByDocument, 9);
    gain->SetAttribute(4);
    new CStringVariable(CBetterString("name"), &list, kVarOwnedByDocument, CBetterString("x"));
    // The minimal form keeps class, name and attribute but no value, which is why the 9 comes back
    // as 0.
    Handle h = WrittenBy([&](CStream& s) { list.SaveMinimal(s); });
    list.DisposeItemsSafely();

    CVariableList restored;
    // The bytes do not carry the format number; the caller passes it, and it decides whether
    // attributes are expected.
    ReadFrom(h, [&](CStream& s) { restored.RestoreMinimal(s, 1024); });
    ASSERT_EQ(restored.GetNumItems(), 2);
    EXPECT_EQ(restored.NthItem(1)->GetName(), "gain");
    EXPECT_EQ(restored.NthItem(1)->GetAttribute(), 4);
    EXPECT_EQ(restored.NthItem(1)->GetAsDouble(), 0);
    EXPECT_STREQ(restored.NthItem(2)->GetType(), "string");
    restored.DisposeItemsSafely();
    DisposeHandle(h);

    // Format 1023: no attributes; an unknown class is passed over.
    const unsigned char older[] = { 0, 0, 0, 3, 'C', 'N', 'o', 'S', 'u', 'c', 'h', 0, 0, 0, 0, 1, 'q', 0, 'C', 'F', 'l',
        'o', 'a', 't', 'V', 'a', 'r', 'i', 'a', 'b', 'l', 'e', 0, 0, 0, 0, 1, 'r', 0, 'C', 'S', 't', 'r', 'i', 'n', 'g',
        'V', 'a', 'r', 'i', 'a', 'b', 'l', 'e', 0, 0, 0, 0, 1, 's', 0 };
    Handle old = NewHandle(sizeof older);
    std::memcpy(*old, older, sizeof older);
    ReadFrom(old, [&](CStream& s) { restored.RestoreMinimal(s, 1023); });
    ASSERT_EQ(restored.GetNumItems(), 2);
    EXPECT_EQ(restored.NthItem(1)->GetName(), "r");
    // A format without attributes leaves the default 1.
    EXPECT_EQ(restored.NthItem(1)->GetAttribute(), 1);
    EXPECT_STREQ(restored.NthItem(2)->GetType(), "string");

    // Cut short: the variables the call added go again, those that were there stay.
    SetHandleSize(old, sizeof older - 1);
    EXPECT_EQ(
        FailureOf([&] { ReadFrom(old, [&](CStream& s) { restored.RestoreMinimal(s, 1023); }); }), kObjectStreamFailure);
    EXPECT_EQ(restored.GetNumItems(), 2);
    restored.DisposeItemsSafely();
    DisposeHandle(old);
}

// Long lists find names through an index: the answers must stay those of a scan in list order, through every
// way the list and its variables change.
TEST_F(Variables, LongListsFindTheFirstVariableOfANameThroughEveryChange)
{
    CVariableList list;
    auto add = [&](const char* name) { return new CFloatVariable(CBetterString(name), &list, kVarOwnedByDocument, 0); };
    CVariable* filler = nullptr;
    // Twenty names, "f100" to "f119", make the list long enough for its index; "f105" is
    // remembered as a plain hit in the middle.
    for (int n = 0; n < 20; ++n) {
        CVariable* made = add(("f" + std::to_string(100 + n)).c_str());
        filler = n == 5 ? made : filler;
    }
    CVariable* gain = add("gain");
    CVariable* capital = add("Gain");
    CVariable* spaced = add("my value");
    CVariable* joined = add("myvalue");
    CVariable* firstDup = add("dup");
    CVariable* secondDup = add("dup");
    auto find = [&](const char* name, bool loose) { return list.FindByName(CBetterString(name), loose); };

    struct Case {
        const char* name;
        bool loose;
        CVariable* expected;
    };
    // Exact lookups tell capitals from small letters, so "GAIN" finds nothing. A loose lookup must
    // still give the first match in list order: "my value" sorts before "myvalue" and therefore
    // wins, even over the exact spelling. Of two equal names the one added first is found.
    const Case before[] = { { "gain", false, gain }, { "Gain", false, capital }, { "GAIN", false, nullptr },
        { "myvalue", false, joined }, { "myvalue", true, spaced }, { "m y v a l u e", true, spaced },
        { "dup", false, firstDup }, { "f105", false, filler }, { "absent", true, nullptr } };
    for (const Case& c : before)
        EXPECT_EQ(find(c.name, c.loose), c.expected) << c.name << (c.loose ? " (loose)" : "");

    delete spaced;
    // With the first match deleted, the index has to move on to the next one instead of keeping a
    // dangling pointer.
    EXPECT_EQ(find("myvalue", true), joined);
    // Offset counts from 0 and DeleteItem from 1, hence the + 1. Only the entry is removed here;
    // the object is freed separately.
    list.DeleteItem(list.Offset(firstDup) + 1);
    delete firstDup;
    EXPECT_EQ(find("dup", false), secondDup);

    // A rename happens in the variable, not in the list, so the list must notice it or the old
    // name would still be found.
    gain->SetName(CBetterString("zoom"));
    EXPECT_EQ(find("gain", false), nullptr);
    EXPECT_EQ(find("zoom", false), gain);
    joined->SetName(CBetterString("Gain"));
    // Two variables are now called "Gain". The expected one is worked out from their present
    // places, so the check holds whether or not a rename moves a variable.
    EXPECT_EQ(find("Gain", false), list.Offset(joined) < list.Offset(capital) ? joined : capital);

    auto* newer = new CFloatVariable(CBetterString("dup"), kVarOwnedByDocument, 1);
    // The remaining "dup" gives up its place to the new variable.
    list.AddOrReplace(newer);
    EXPECT_EQ(find("dup", false), newer);
    auto* outside = new CFloatVariable(CBetterString("outside"), kVarOwnedByDocument, 0);
    // Writes straight into newer's slot, bypassing name order. The displaced variable is not freed
    // by this, so the test deletes it.
    list.SetArrayItem(outside, list.Offset(newer) + 1);
    delete newer;
    EXPECT_EQ(find("dup", false), nullptr);
    EXPECT_EQ(find("outside", false), outside);
    // Remove takes the entry out and leaves the object to the caller.
    list.Remove(outside);
    delete outside;
    EXPECT_EQ(find("outside", false), nullptr);
    list.DisposeItemsSafely();
    // After emptying, every pointer the index held is dead, so a lookup must find nothing.
    EXPECT_EQ(find("Gain", false), nullptr);
}

// Add keeps name order (capitals and small letters alike, an equal name after those already there) in a long
// list, and once the list is out of order it puts a variable before the first one whose name sorts after it.
TEST_F(Variables, AddKeepsNameOrderAndFollowsAListOutOfOrder)
{
    CVariableList list;
    std::vector<std::string> names;
    // 37 and 60 share no factor, so this visits "v0" to "v59" once each in scrambled order: 0, 37,
    // 14, 51 and so on.
    for (int n = 0; n < 60; ++n)
        names.push_back("v" + std::to_string((n * 37) % 60));
    // Each insertion lies behind the one before it, so the three names end up at positions 10, 30
    // and 50, which the checks on added rely on.
    names.insert(names.begin() + 10, "X");
    names.insert(names.begin() + 30, "x");
    names.insert(names.begin() + 50, "X");
    std::vector<CVariable*> added;
    for (const std::string& name : names)
        added.push_back(new CFloatVariable(CBetterString(name.c_str()), &list, kVarOwnedByDocument, 0));
    std::vector<std::string> expected = names;
    // The stable sort leaves names that differ only in case in the order they were added, which is
    // the rule the list has to follow. Digits compare as characters, so "v10" comes before "v2".
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        auto upper = [](std::string s) {
            for (char& c : s)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            return s;
        };
        return upper(a) < upper(b);
    });
    ASSERT_EQ(list.GetNumItems(), long(expected.size()));
    for (long index = 1; index <= list.GetNumItems(); ++index)
        EXPECT_EQ(list.NthItem(index)->GetName(), expected[size_t(index - 1)].c_str()) << index;
    // Offset + 1 is the variable's own index, so + 2 is its neighbour: the three equal names must
    // stand side by side in the order they were added.
    EXPECT_EQ(list.NthItem(list.Offset(added[10]) + 2), added[30]);
    EXPECT_EQ(list.NthItem(list.Offset(added[30]) + 2), added[50]);

    // "zz" at the front: every later name sorts before it, so a new one goes in front of it.
    auto* front = new CFloatVariable(CBetterString("zz"), kVarOwnedByDocument, 0);
    // Placing by index ignores name order, which is how the list gets out of order.
    list.InsertAtIndex(front, 1);
    auto* late = new CFloatVariable(CBetterString("y"), &list, kVarOwnedByDocument, 0);
    // A search that halved the list would meet names before "y" in the middle and end up at the
    // back. The first name that sorts after "y" is "zz" at index 1, so the new variable must go
    // there.
    EXPECT_EQ(list.NthItem(1), late);
    EXPECT_EQ(list.NthItem(2), front);
    list.DisposeItemsSafely();
}

TEST_F(Variables, OperatorsOfEachKindAreListedOnceInListOrder)
{
    // The operator names come from string resources, so the file has to be open before the tables
    // below are built and stays open for the whole test.
    CoreResources resources("Variables");
    ASSERT_TRUE(resources.IsOpen());
    CVariableList list;
    // The text variable sorts first, so its operators lead the result. Two number variables follow
    // to show that the second adds no repeats.
    new CStringVariable(CBetterString("a"), &list, kVarOwnedByDocument, CBetterString());
    new CFloatVariable(CBetterString("b"), &list, kVarOwnedByDocument, 0);
    new CFloatVariable(CBetterString("c"), &list, kVarOwnedByDocument, 0);
    CStringTable names;
    CStringTable inserts;
    list.AppendOperatorsToList(&names, &inserts, CBetterString());
    CStringTable textOperators(9520);
    CStringTable numberOperators(9522);
    // "+" belongs to both kinds and comes once, with the text kind's insertion.
    EXPECT_EQ(names.GetNumItems(), textOperators.GetNumItems() + numberOperators.GetNumItems() - 1);
    // The two tables run in parallel: entry n of inserts is what gets inserted for name n.
    ASSERT_EQ(inserts.GetNumItems(), names.GetNumItems());
    EXPECT_EQ(*names.NthItem(1), "+");
    EXPECT_EQ(*names.NthItem(2), "val");
    EXPECT_EQ(*inserts.NthItem(2), "val(\xC9)");
    // The number kind's "+" is already listed, so the first name it adds after the text operators
    // is "-".
    EXPECT_EQ(*names.NthItem(textOperators.GetNumItems() + 1), "-");

    CStringTable numbersOnly;
    // The insertion table may be left out, and a type name restricts the answer to operators of
    // that kind, now including its own "+".
    list.AppendOperatorsToList(&numbersOnly, nullptr, CBetterString("number"));
    EXPECT_EQ(numbersOnly.GetNumItems(), numberOperators.GetNumItems());
    list.DisposeItemsSafely();
}

} // namespace
