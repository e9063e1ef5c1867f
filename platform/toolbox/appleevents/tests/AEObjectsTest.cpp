/*
 * Runs object specifiers against a small in-memory list of windows and checks which windows they
 * name or which error comes back. The builders nest descriptors into a specifier, and AEResolve
 * then calls the accessors, and for a whose test the count and compare callbacks too, to turn it
 * into tokens. Both accessors raise gLiveTokens and DisposeToken lowers it, so a count other than
 * zero after a resolve means a token was leaked or disposed twice. The callbacks are plain
 * functions working on globals, so the fixture resets the library, the windows and the counters
 * before each test. The last test sends a whole event to a handler that resolves its direct
 * object.
 */
#include "toolbox/appleevents/AEFlattener.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A small object model as a program would have one: the application holds windows with names and unique
// numbers; tokens name a window by its position or one property of a window.
constexpr DescType kWindowToken = 'TWin';
// The two private types let DisposeToken and TokenData tell these tokens from literals and lists.
constexpr DescType kPropertyToken = 'TPrp';

// A token refers to a window by its 1-based position in gWindows; id is only matched and reported,
// never used as an index.
struct Window {
    std::string name;
    SInt32 id;
};

std::vector<Window> gWindows;
int gLiveTokens = 0; // tokens made by the accessor and not yet disposed
// Counts the calls of CompareObjects, which shows how many terms of a logical test were really
// evaluated.
int gCompareCalls = 0;

// Stored byte for byte as the data of a property token and read back with the same layout. The
// window field is a 1-based position, not an ID.
struct PropertyToken {
    SInt32 window;
    DescType property;
};

// Wraps a 1-based position in a window token and counts it as live, so each token made here has to
// pass through DisposeToken once.
OSErr MakeWindowToken(long index, AEDesc* token)
{
    // long may be eight bytes wide while WindowOf reads four, so the value is narrowed before its
    // size is taken.
    SInt32 value = SInt32(index);
    ++gLiveTokens;
    return AECreateDesc(kWindowToken, &value, sizeof value, token);
}

// Expects a window token. The result is 1-based, so callers subtract 1 before indexing gWindows.
SInt32 WindowOf(const AEDesc* token)
{
    SInt32 index = 0;
    AEGetDescData(token, &index, sizeof index);
    return index;
}

// Compares two texts without regard to case, byte by byte.
bool SameText(const std::string& a, const std::string& b)
{
    // The sizes have to match first: std::equal is given no end for b and would read as many
    // characters from it as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // tolower is undefined for most negative values, so a char above 0x7F must become unsigned
        // first.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Finds a window by an ordinal constant or by a signed number. kAEAll gives a list with one token
// for each window; the other accepted keys give a single token.
OSErr WindowByPosition(const AEDesc* keyData, AEDesc* value)
{
    long count = long(gWindows.size());
    if (keyData->descriptorType == typeAbsoluteOrdinal) {
        DescType ordinal = 0;
        AEGetDescData(keyData, &ordinal, sizeof ordinal);
        // Has to come before the ordinals are worked out: with no windows kAEMiddle would give 0 /
        // 2 + 1 = 1, a window that does not exist.
        if (count == 0)
            return errAEIndexTooLarge;
        if (ordinal == kAEAll) {
            AECreateList(nullptr, 0, false, value);
            for (long i = 1; i <= count; ++i) {
                AEDesc token;
                MakeWindowToken(i, &token);
                AEPutDesc(value, 0, &token);
                // Frees just the local copy. Plain AEDisposeDesc leaves gLiveTokens alone, because
                // the copy in the list is now the live token and is counted down when the list is
                // disposed as a token.
                AEDisposeDesc(&token);
            }
            return noErr;
        }
        // The middle of three windows is 3 / 2 + 1 = 2, and of four it is 3, the later of the two
        // in the middle. An ordinal not known here gives 0 and so errAECorruptData.
        long index = ordinal == kAEFirst ? 1 : ordinal == kAELast ? count : ordinal == kAEMiddle ? count / 2 + 1 : 0;
        return index ? MakeWindowToken(index, value) : OSErr(errAECorruptData);
    }
    SInt32 index = 0;
    // AEGetDescData cuts longer data to the buffer without an error, so the size is checked as
    // well.
    if (AEGetDescData(keyData, &index, sizeof index) != noErr || AEGetDescDataSize(keyData) != 4)
        return errAECorruptData;
    // Negative positions count from the back: with three windows -1 becomes 3 - 1 + 1 = 3 and -2
    // becomes 2. -4 becomes 0 and is refused by the range check below.
    if (index < 0)
        index = SInt32(count + index + 1);
    if (index < 1 || index > count)
        return errAEIndexTooLarge;
    return MakeWindowToken(index, value);
}

// Accessor for windows, which lie directly in the application, so a container other than null is
// refused. A search by name or ID runs from the front, and the first match wins when two windows
// share a name.
OSErr AccessWindow(DescType, const AEDesc* container, DescType containerClass, DescType form, const AEDesc* keyData,
    AEDesc* value, long refcon)
{
    // The refcon given at installation must come back with each call. AccessProperty is installed
    // with 0, so mixed-up table entries would show here.
    EXPECT_EQ(refcon, 11);
    if (containerClass != typeNull || container->descriptorType != typeNull)
        return errAEWrongDataType;
    if (form == formAbsolutePosition)
        return WindowByPosition(keyData, value);
    if (form == formName || form == formUniqueID) {
        AEDesc key;
        // A unique ID is coerced to a long, so text then holds the same four bytes that memcmp
        // compares with the window's id. A key that cannot be coerced returns the coercion's own
        // error.
        OSErr err = AECoerceDesc(keyData, form == formName ? typeChar : typeSInt32, &key);
        if (err != noErr)
            return err;
        std::string text(size_t(AEGetDescDataSize(&key)), '\0');
        AEGetDescData(&key, text.data(), Size(text.size()));
        AEDisposeDesc(&key);
        for (size_t i = 0; i < gWindows.size(); ++i) {
            bool match = form == formName ? SameText(gWindows[i].name, text)
                                          : std::memcmp(&gWindows[i].id, text.data(), 4) == 0;
            if (match)
                return MakeWindowToken(long(i + 1), value);
        }
        return errAENoSuchObject;
    }
    return errAEBadKeyForm;
}

// Makes a property token out of the window token it is given. The position is copied, so the
// container token can be disposed afterwards. The property code is not checked here; TokenData
// refuses one it does not know.
OSErr AccessProperty(DescType, const AEDesc* container, DescType containerClass, DescType form, const AEDesc* keyData,
    AEDesc* value, long)
{
    if (containerClass != cWindow || container->descriptorType != kWindowToken || form != formPropertyID)
        return errAENoSuchObject;
    PropertyToken token = { WindowOf(container), 0 };
    AEDesc code;
    if (AECoerceDesc(keyData, typeType, &code) != noErr)
        return errAENotAnElement;
    AEGetDescData(&code, &token.property, 4);
    AEDisposeDesc(&code);
    // Counted only once the key has been coerced, so the error returns above leave gLiveTokens as
    // it was.
    ++gLiveTokens;
    return AECreateDesc(kPropertyToken, &token, sizeof token, value);
}

// Tells the library how many windows a whose test has to try.
OSErr CountWindows(DescType desiredClass, DescType containerClass, const AEDesc*, long* count)
{
    if (desiredClass != cWindow || containerClass != typeNull)
        return errAECantHandleClass;
    *count = long(gWindows.size());
    return noErr;
}

// The data of a token: a window's name, or one of its properties.
OSErr TokenData(const AEDesc* token, AEDesc* data)
{
    if (token->descriptorType == kWindowToken) {
        const std::string& name = gWindows[size_t(WindowOf(token) - 1)].name;
        return AECreateDesc(typeChar, name.data(), Size(name.size()), data);
    }
    if (token->descriptorType == kPropertyToken) {
        PropertyToken property;
        AEGetDescData(token, &property, sizeof property);
        const Window& window = gWindows[size_t(property.window - 1)];
        if (property.property == pName)
            return AECreateDesc(typeChar, window.name.data(), Size(window.name.size()), data);
        if (property.property == pID)
            return AECreateDesc(typeSInt32, &window.id, 4, data);
        return errAENotAnElement;
    }
    // A literal operand, such as the text a name is compared with, is its own data. It is
    // duplicated so that the caller disposes the result just as it does for a token.
    return AEDuplicateDesc(token, data);
}

// Compares two operands, each a token or a literal, by their data. The second is coerced to the
// type of the first, so a name meets text and an ID meets a long, and then the bytes are compared.
// Case counts here, unlike in the name search of AccessWindow.
OSErr CompareObjects(DescType comparison, const AEDesc* object1, const AEDesc* object2, Boolean* result)
{
    ++gCompareCalls;
    AEDesc a, b, textB;
    TokenData(object1, &a);
    TokenData(object2, &b);
    OSErr err = AECoerceDesc(&b, a.descriptorType, &textB);
    std::string left(size_t(AEGetDescDataSize(&a)), '\0'), right(size_t(AEGetDescDataSize(&textB)), '\0');
    AEGetDescData(&a, left.data(), Size(left.size()));
    AEGetDescData(&textB, right.data(), Size(right.size()));
    AEDisposeDesc(&a);
    AEDisposeDesc(&b);
    AEDisposeDesc(&textB);
    // The coercion error is held back until here so that the three descriptors are disposed on
    // failure too.
    if (err != noErr)
        return err;
    if (comparison == kAEEquals)
        *result = left == right;
    else if (comparison == kAEContains)
        *result = left.find(right) != std::string::npos;
    else
        return errAEEventNotHandled;
    return noErr;
}

// Only the two token types count down. A list does not, so its items must come through here one by
// one for gLiveTokens to return to 0.
OSErr DisposeToken(AEDesc* token)
{
    if (token->descriptorType == kWindowToken || token->descriptorType == kPropertyToken)
        --gLiveTokens;
    return AEDisposeDesc(token);
}

// Builders of specifiers, each returning a descriptor the caller disposes.
AEDesc Null()
{
    // As a container, a null descriptor stands for the application itself. It owns no handle.
    return { typeNull, nullptr };
}

AEDesc Long(SInt32 value)
{
    AEDesc desc;
    AECreateDesc(typeSInt32, &value, sizeof value, &desc);
    return desc;
}

AEDesc Code(DescType type, FourCharCode code)
{
    AEDesc desc;
    AECreateDesc(type, &code, sizeof code, &desc);
    return desc;
}

AEDesc Text(const std::string& text)
{
    AEDesc desc;
    AECreateDesc(typeChar, text.data(), Size(text.size()), &desc);
    return desc;
}

// Takes over the container and the key data: the true argument has CreateObjSpecifier dispose
// both, so the caller must not use them again. This is what lets specifiers be nested in one
// expression.
AEDesc Spec(DescType desiredClass, AEDesc container, DescType form, AEDesc keyData)
{
    AEDesc spec;
    EXPECT_EQ(CreateObjSpecifier(desiredClass, &container, form, &keyData, true, &spec), noErr);
    return spec;
}

// The placeholder for the element under test; it has a meaning only inside a formTest key.
AEDesc Examined()
{
    AEDesc desc;
    AECreateDesc(typeObjectBeingExamined, nullptr, 0, &desc);
    return desc;
}

// Takes over both operands, as Spec does with its arguments.
AEDesc Compare(DescType comparison, AEDesc operand1, AEDesc operand2)
{
    AEDesc desc;
    EXPECT_EQ(CreateCompDescriptor(comparison, &operand1, &operand2, true, &desc), noErr);
    return desc;
}

// Takes over the terms: each is copied into the list and disposed, and the true argument disposes
// the list. An unknown operator or a wrong number of terms still gives noErr here and is refused
// only when the specifier is resolved.
AEDesc Logical(DescType logic, std::vector<AEDesc> terms)
{
    AEDescList list;
    AECreateList(nullptr, 0, false, &list);
    for (auto& term : terms) {
        AEPutDesc(&list, 0, &term);
        AEDisposeDesc(&term);
    }
    AEDesc desc;
    EXPECT_EQ(CreateLogicalDescriptor(&list, logic, true, &desc), noErr);
    return desc;
}

// A property specifier inside the examined object, so it is resolved anew through AccessProperty
// for the window being tested.
AEDesc NameOfExamined()
{
    return Spec(cProperty, Examined(), formPropertyID, Code(typeType, pName));
}

AEDesc WindowsWhose(AEDesc test)
{
    return Spec(cWindow, Null(), formTest, test);
}

class ObjectResolutionTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::ResetObjectSupport();
        // The IDs lie far from the positions 1 to 3, so an ID taken for a position, or the
        // reverse, finds no window.
        gWindows = { { "Alpha", 501 }, { "Window 2", 502 }, { "Gamma", 503 } };
        gLiveTokens = 0;
        gCompareCalls = 0;
        ASSERT_EQ(AEObjectInit(), noErr);
        ASSERT_EQ(AEInstallObjectAccessor(cWindow, typeNull, AccessWindow, 11, false), noErr);
        ASSERT_EQ(AEInstallObjectAccessor(cProperty, cWindow, AccessProperty, 0, false), noErr);
        // The four null callbacks are those for marking and for the error descriptor. The tests
        // resolve with kAEIDoMinimum, which claims no support for marking.
        ASSERT_EQ(AESetObjectCallbacks(CompareObjects, CountWindows, DisposeToken, nullptr, nullptr, nullptr, nullptr),
            noErr);
    }
    void TearDown() override { toolbox::ResetObjectSupport(); }

    // Resolves the specifier (disposing it) and answers the window positions it names (0 for a non-window).
    std::vector<SInt32> Resolve(AEDesc spec, OSErr expected = noErr)
    {
        // Not initialised, so reading its type after a failed resolve depends on AEResolve having
        // set it to null; the check below holds it to that.
        AEDesc token;
        OSErr err = AEResolve(&spec, kAEIDoMinimum, &token);
        AEDisposeDesc(&spec);
        EXPECT_EQ(err, expected);
        std::vector<SInt32> windows;
        if (token.descriptorType == typeAEList) {
            long count = 0;
            AECountItems(&token, &count);
            for (long i = 1; i <= count; ++i) {
                AEDesc item;
                AEGetNthDesc(&token, i, typeWildCard, nullptr, &item);
                // The item is a copy, so disposing it with AEDisposeDesc leaves gLiveTokens alone.
                // The originals go with the whole token below.
                windows.push_back(item.descriptorType == kWindowToken ? WindowOf(&item) : 0);
                AEDisposeDesc(&item);
            }
        } else if (token.descriptorType == kWindowToken) {
            windows.push_back(WindowOf(&token));
        }
        if (err != noErr) {
            EXPECT_EQ(token.descriptorType, typeNull);
        }
        // AEDisposeToken reaches the DisposeToken callback, which AEDisposeDesc would not, and so
        // brings gLiveTokens back to 0.
        AEDisposeToken(&token);
        EXPECT_EQ(gLiveTokens, 0) << "a token was not disposed";
        return windows;
    }
};

using Windows = std::vector<SInt32>;

// Names the same window in several key forms. Position -2 of three is 3 - 2 + 1 = 2, and the
// lower-case name matches because AccessWindow ignores case.
TEST_F(ObjectResolutionTest, FindsWindowTwoByIndexNameIDAndOrdinal)
{
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formAbsolutePosition, Long(2))), Windows { 2 });
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formAbsolutePosition, Long(-2))), Windows { 2 });
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formName, Text("window 2"))), Windows { 2 });
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formUniqueID, Long(502))), Windows { 2 });
    EXPECT_EQ(
        Resolve(Spec(cWindow, Null(), formAbsolutePosition, Code(typeAbsoluteOrdinal, kAEMiddle))), Windows { 2 });
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formAbsolutePosition, Code(typeAbsoluteOrdinal, kAELast))), Windows { 3 });
    EXPECT_EQ(
        Resolve(Spec(cWindow, Null(), formAbsolutePosition, Code(typeAbsoluteOrdinal, kAEAll))), (Windows { 1, 2, 3 }));
    // The accessor's own refusals come back unchanged.
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formAbsolutePosition, Long(4)), errAEIndexTooLarge), Windows {});
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formName, Text("Delta")), errAENoSuchObject), Windows {});
}

// Resolving runs from the outermost container inwards: AccessWindow finds the window, then
// AccessProperty gets its token as the container. The Resolve helper is not used because it reads
// only window tokens.
TEST_F(ObjectResolutionTest, ResolvesNestedContainers)
{
    AEDesc spec
        = Spec(cProperty, Spec(cWindow, Null(), formName, Text("Window 2")), formPropertyID, Code(typeType, pID));
    AEDesc token;
    ASSERT_EQ(AEResolve(&spec, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(token.descriptorType, kPropertyToken);
    PropertyToken property;
    AEGetDescData(&token, &property, sizeof property);
    EXPECT_EQ(property.window, 2);
    EXPECT_EQ(property.property, pID);
    AEDisposeToken(&token);
    AEDisposeDesc(&spec);
    EXPECT_EQ(gLiveTokens, 0); // the window token on the way was disposed
}

// Each test runs against the three windows in order. In the AND case Alpha and Gamma contain "a"
// and the NOT drops Alpha, which leaves 3. In the OR case Alpha matches by name and Window 2 by
// its ID, which gives 1 and 2.
TEST_F(ObjectResolutionTest, WhoseTestsSelectElements)
{
    // windows whose name = "Window 2"
    EXPECT_EQ(Resolve(WindowsWhose(Compare(kAEEquals, NameOfExamined(), Text("Window 2")))), Windows { 2 });
    // The examined window itself as the operand, compared through its data.
    EXPECT_EQ(Resolve(WindowsWhose(Compare(kAEEquals, Examined(), Text("Gamma")))), Windows { 3 });
    // windows whose name contains "a" and not name = "Alpha"
    EXPECT_EQ(Resolve(WindowsWhose(Logical(kAEAND,
                  { Compare(kAEContains, NameOfExamined(), Text("a")),
                      Logical(kAENOT, { Compare(kAEEquals, NameOfExamined(), Text("Alpha")) }) }))),
        (Windows { 3 }));
    // windows whose name = "Alpha" or ID = 502
    EXPECT_EQ(
        Resolve(WindowsWhose(Logical(kAEOR,
            { Compare(kAEEquals, NameOfExamined(), Text("Alpha")),
                Compare(kAEEquals, Spec(cProperty, Examined(), formPropertyID, Code(typeType, pID)), Long(502)) }))),
        (Windows { 1, 2 }));
    // A test that no window passes is an error, not an empty list.
    EXPECT_EQ(
        Resolve(WindowsWhose(Compare(kAEEquals, NameOfExamined(), Text("Delta"))), errAENoSuchObject), Windows {});
}

// The first term already decides the outcome in both lists, so three windows need three
// comparisons; evaluating both terms would take six.
TEST_F(ObjectResolutionTest, LogicalTestsStopEarly)
{
    AEDesc never = Compare(kAEEquals, NameOfExamined(), Text("none"));
    AEDesc always = Compare(kAEContains, NameOfExamined(), Text(""));
    AEDesc neverCopy, alwaysCopy;
    // Logical disposes the terms it is given, so the second resolve needs copies made before the
    // first one.
    AEDuplicateDesc(&never, &neverCopy);
    AEDuplicateDesc(&always, &alwaysCopy);
    EXPECT_EQ(Resolve(WindowsWhose(Logical(kAEAND, { never, always })), errAENoSuchObject), Windows {});
    EXPECT_EQ(gCompareCalls, 3); // one term per window
    gCompareCalls = 0;
    EXPECT_EQ(Resolve(WindowsWhose(Logical(kAEOR, { alwaysCopy, neverCopy }))), (Windows { 1, 2, 3 }));
    EXPECT_EQ(gCompareCalls, 3);
}

TEST_F(ObjectResolutionTest, MalformedSpecifiersAreRefused)
{
    // Builds a record from any set of keys, so one can be left out; Spec always supplies a
    // container, a form and key data. The parts are disposed once they have been copied in.
    auto record = [](std::vector<std::pair<AEKeyword, AEDesc>> parts, DescType type) {
        AEDesc rec, spec;
        AECreateList(nullptr, 0, true, &rec);
        for (auto& [key, desc] : parts) {
            AEPutKeyDesc(&rec, key, &desc);
            AEDisposeDesc(&desc);
        }
        AECoerceDesc(&rec, type, &spec);
        AEDisposeDesc(&rec);
        return spec;
    };
    // Resolve disposes spec, so a case can be run only once.
    struct Case {
        const char* name;
        AEDesc spec;
        OSErr expected;
    };
    // NOT takes exactly one term and AND at least one. The text "cwin!" has five bytes where a
    // class code has four. An examined object outside a whose test has no element to stand for.
    Case cases[] = {
        { "plain text", Text("window 2"), errAENotAnObjSpec },
        { "a record, not a specifier",
            record({ { keyAEDesiredClass, Code(typeType, cWindow) }, { keyAEContainer, Null() },
                       { keyAEKeyForm, Code(typeEnumerated, formName) }, { keyAEKeyData, Text("Alpha") } },
                typeAERecord),
            errAENotAnObjSpec },
        { "no key form",
            record({ { keyAEDesiredClass, Code(typeType, cWindow) }, { keyAEContainer, Null() },
                       { keyAEKeyData, Text("Alpha") } },
                typeObjectSpecifier),
            errAENotAnObjSpec },
        { "no key data",
            record({ { keyAEDesiredClass, Code(typeType, cWindow) }, { keyAEContainer, Null() },
                       { keyAEKeyForm, Code(typeEnumerated, formName) } },
                typeObjectSpecifier),
            errAENotAnObjSpec },
        { "desired class of the wrong size",
            record({ { keyAEDesiredClass, Text("cwin!") }, { keyAEContainer, Null() },
                       { keyAEKeyForm, Code(typeEnumerated, formName) }, { keyAEKeyData, Text("Alpha") } },
                typeObjectSpecifier),
            errAENotAnObjSpec },
        { "container of another type", Spec(cWindow, Long(3), formName, Text("Alpha")), errAENotAnObjSpec },
        { "test that is no test", Spec(cWindow, Null(), formTest, Text("Alpha")), errAEBadTestKey },
        { "unknown logical operator", WindowsWhose(Logical('XOR ', { Compare(kAEEquals, Examined(), Text("x")) })),
            errAENoSuchLogical },
        { "NOT of two terms",
            WindowsWhose(Logical(
                kAENOT, { Compare(kAEEquals, Examined(), Text("x")), Compare(kAEEquals, Examined(), Text("y")) })),
            errAEWrongNumberArgs },
        { "AND of nothing", WindowsWhose(Logical(kAEAND, {})), errAEWrongNumberArgs },
        { "examined object outside a test", Spec(cProperty, Examined(), formPropertyID, Code(typeType, pName)),
            errAENoSuchObject },
        { "no accessor for the class", Spec('docu', Null(), formAbsolutePosition, Long(1)), errAEAccessorNotFound },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Resolve(c.spec, c.expected);
    }
    AEDesc token;
    EXPECT_EQ(AEResolve(nullptr, kAEIDoMinimum, &token), errAENotAnObjSpec);
    AEDesc notAList = Text("x");
    EXPECT_EQ(CreateLogicalDescriptor(&notAList, kAEAND, true, &token), errAEWrongDataType);
    EXPECT_EQ(notAList.descriptorType, typeNull); // disposed as asked, even on failure
}

TEST_F(ObjectResolutionTest, AccessorsFallBackToWildcardsAndCanBeRemoved)
{
    ASSERT_EQ(AERemoveObjectAccessor(cWindow, typeNull, AccessWindow, false), noErr);
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formAbsolutePosition, Long(1)), errAEAccessorNotFound), Windows {});
    // AccessWindow refuses a container class other than typeNull, so finding window 1 also shows
    // that the library passes the real class and not the wildcard of the table entry.
    ASSERT_EQ(AEInstallObjectAccessor(typeWildCard, typeWildCard, AccessWindow, 11, false), noErr);
    EXPECT_EQ(Resolve(Spec(cWindow, Null(), formAbsolutePosition, Long(1))), Windows { 1 });
    OSLAccessorUPP accessor = nullptr;
    long refcon = 0;
    ASSERT_EQ(AEGetObjectAccessor(typeWildCard, typeWildCard, &accessor, &refcon, false), noErr);
    EXPECT_EQ(accessor, AccessWindow);
    EXPECT_EQ(refcon, 11);
    // Removal goes by the exact pair of classes; the wildcard entry is not taken for this pair
    // although its function is the same.
    EXPECT_EQ(AERemoveObjectAccessor(cWindow, typeNull, AccessWindow, false), errAEAccessorNotFound);
}

// A script asks for the names of the windows whose name contains "a" or "2": the event comes in as a high-level
// event, its handler resolves the direct object and the names come back in the reply.
OSErr GetDataHandler(const AppleEvent* event, AppleEvent* reply, long)
{
    AEDesc spec, token, names;
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeObjectSpecifier, &spec);
    if (err == noErr)
        err = AEResolve(&spec, kAEIDoMinimum, &token);
    AEDisposeDesc(&spec);
    if (err != noErr)
        return err;
    AECreateList(nullptr, 0, false, &names);
    long count = 0;
    AECountItems(&token, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc item, name;
        AEGetNthDesc(&token, i, typeWildCard, nullptr, &item);
        TokenData(&item, &name);
        AEPutDesc(&names, 0, &name);
        AEDisposeDesc(&name);
        AEDisposeDesc(&item);
    }
    // Has to be AEDisposeToken: the test that sends the event expects gLiveTokens to be 0
    // afterwards.
    AEDisposeToken(&token);
    err = AEPutParamDesc(reply, keyDirectObject, &names);
    AEDisposeDesc(&names);
    return err;
}

TEST_F(ObjectResolutionTest, GetDataEventWithAWhoseSpecifierSentToOurselves)
{
    // The fixture resets only the object support; event handlers belong to the Apple Event
    // Manager, so this test resets that itself, here and at its end.
    toolbox::ResetAppleEventManager();
    ASSERT_EQ(AEInstallEventHandler(kAECoreSuite, kAEGetData, GetDataHandler, 0, false), noErr);
    AEDesc spec = WindowsWhose(Logical(kAEOR,
        { Compare(kAEContains, NameOfExamined(), Text("2")), Compare(kAEEquals, NameOfExamined(), Text("Gamma")) }));
    // The specifier travels in flattened form, as from another process.
    std::vector<char> flat(size_t(AESizeOfFlattenedDesc(&spec)));
    ASSERT_EQ(AEFlattenDesc(&spec, flat.data(), Size(flat.size()), nullptr), noErr);
    AEDisposeDesc(&spec);
    // Refills spec from the bytes alone, so the event carries only what survived flattening.
    ASSERT_EQ(toolbox::AEFlattener::Unflatten(flat.data(), Size(flat.size()), &spec), noErr);

    AppleEvent event, reply;
    ASSERT_EQ(
        AECreateAppleEvent(kAECoreSuite, kAEGetData, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
    ASSERT_EQ(AEPutParamDesc(&event, keyDirectObject, &spec), noErr);
    AEDisposeDesc(&spec);
    // With kAEWaitReply the handler has run by the time AESend returns, so the reply can be read
    // at once.
    ASSERT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    AEDesc names;
    ASSERT_EQ(AEGetParamDesc(&reply, keyDirectObject, typeAEList, &names), noErr);
    std::vector<std::string> got;
    long count = 0;
    AECountItems(&names, &count);
    for (long i = 1; i <= count; ++i) {
        char text[32];
        Size size = 0;
        AEGetNthPtr(&names, i, typeChar, nullptr, nullptr, text, sizeof text, &size);
        got.emplace_back(text, size_t(size));
    }
    EXPECT_EQ(got, (std::vector<std::string> { "Window 2", "Gamma" }));
    EXPECT_EQ(gLiveTokens, 0);
    AEDisposeDesc(&names);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    toolbox::ResetAppleEventManager();
}

} // namespace
