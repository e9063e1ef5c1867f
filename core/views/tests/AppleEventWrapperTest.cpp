/*
 * Tests CAppleEvent, the wrapper a handler puts around an incoming event and its reply to read
 * parameters, ask for user interaction and resolve the objects named. Some tests send events
 * through the Apple Event Manager to WrappedHandler, which leaves its findings in gHandled; others
 * build a wrapper directly on the fixture's event. Wrappers form a chain through
 * CAppleEvent::currentEvent, so they have to end in the reverse order of their making. Object
 * tests use AccessWindow, whose call counter shows whether a specifier was resolved again.
 * Resetting both managers around each test keeps handlers and accessors from carrying over.
 */
#include "foundation/CArray.h"
#include "foundation/CException.h"
#include "support/FailureOf.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "views/CAppleEvent.h"
#include "views/CAppleEventObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr AEEventClass kTestClass = FOUR_CHAR_CODE("test");
constexpr AEEventID kTestID = FOUR_CHAR_CODE("work");
constexpr DescType kWindowToken = FOUR_CHAR_CODE("wtok");

using quorvex_test::FailureOf;

// Disposes of an Apple event descriptor when the test ends.
struct Desc {
    // Starts as a null descriptor, so the destructor has something valid to dispose of even when a
    // test stops before filling it.
    Desc() { AEInitializeDesc(&desc); }
    ~Desc() { AEDisposeDesc(&desc); }
    // A copy would share the data handle, and both destructors would then dispose of it.
    Desc(const Desc&) = delete;
    Desc& operator=(const Desc&) = delete;
    AEDesc* operator->() { return &desc; }
    AEDesc desc;
};

// The object accessor: window n of the application; a key of 0 names every window at once.
int gAccessorCalls = 0;

// The token is just the window's number: key 2 gives a token holding 2. Key 0 gives a list with
// the tokens of windows 1 and 2, which is how a test gets a specifier that names more than one
// object.
OSErr AccessWindow(DescType, const AEDesc*, DescType, DescType, const AEDesc* keyData, AEDesc* value, long)
{
    ++gAccessorCalls;
    SInt32 index = 0;
    AEGetDescData(keyData, &index, sizeof index);
    if (index != 0)
        return AECreateDesc(kWindowToken, &index, sizeof index, value);
    OSErr err = AECreateList(nullptr, 0, false, value);
    // Position 0 appends to the list. The loop ends at the first error, and that error becomes the
    // accessor's result.
    for (SInt32 n = 1; err == noErr && n <= 2; ++n)
        err = AEPutPtr(value, 0, kWindowToken, &n, sizeof n);
    return err;
}

// Builds "window index of the application", the null container standing for the application. A
// failed assertion leaves only this helper, not the test that called it.
void MakeWindowSpecifier(SInt32 index, AEDesc* spec)
{
    AEDesc container = { typeNull, nullptr };
    AEDesc key;
    ASSERT_EQ(AECreateDesc(typeSInt32, &index, sizeof index, &key), noErr);
    // The true makes the call dispose of the container and the key, so neither is cleaned up here.
    ASSERT_EQ(CreateObjSpecifier(cWindow, &container, formAbsolutePosition, &key, true, spec), noErr);
}

// Reads back the number that AccessWindow stored. It gives 0, which no window token holds, if the
// data cannot be read.
SInt32 WindowOf(const AEDesc& token)
{
    SInt32 index = 0;
    EXPECT_EQ(token.descriptorType, kWindowToken);
    AEGetDescData(&token, &index, sizeof index);
    return index;
}

// Holds an event with no parameters yet and a reply, and installs the window accessor. The
// descriptors are members, so they are disposed of only after TearDown.
class AppleEventWrapperTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
        gAccessorCalls = 0;
        ASSERT_EQ(AEObjectInit(), noErr);
        // Registered after the resets, which would otherwise remove it again. It serves windows
        // asked for directly of the application.
        ASSERT_EQ(AEInstallObjectAccessor(cWindow, typeNull, AccessWindow, 0, false), noErr);
        ASSERT_EQ(
            AECreateAppleEvent(kTestClass, kTestID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event.desc),
            noErr);
    }
    void TearDown() override
    {
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
        // The wrappers in a test body are gone by now, so the chain must be empty and no event
        // scope may be open.
        EXPECT_EQ(CAppleEvent::currentEvent, nullptr);
        EXPECT_EQ(CAppleEventObject::EventDepth(), 0);
    }

    void PutText(AEKeyword key, const char* text)
    {
        ASSERT_EQ(AEPutParamPtr(&event.desc, key, typeChar, text, Size(std::strlen(text))), noErr);
    }

    // Adds an insertion location to the fixture's event: a record with the object and, unless
    // position is null, the place relative to it, coerced to the type that the wrapper reads.
    void PutInsertionHere(AEDesc* specifier, const DescType* position)
    {
        Desc record, location;
        ASSERT_EQ(AECreateList(nullptr, 0, true, &record.desc), noErr);
        ASSERT_EQ(AEPutKeyDesc(&record.desc, keyAEObject, specifier), noErr);
        if (position) {
            ASSERT_EQ(AEPutKeyPtr(&record.desc, keyAEPosition, typeEnumerated, position, 4), noErr);
        }
        ASSERT_EQ(AECoerceDesc(&record.desc, typeInsertionLoc, &location.desc), noErr);
        ASSERT_EQ(AEPutParamDesc(&event.desc, keyAEInsertHere, &location.desc), noErr);
    }

    Desc event;
    Desc reply;
};

// ---- Through the Apple Event Manager ----------------------------------------------------------------------

struct Handled {
    int calls = 0;
    OSType eventClass = 0;
    OSType eventID = 0;
    long refcon = 0;
    bool wasCurrent = false;
    std::string text;
    // This value and the interaction value below start out opposite to what a good run gives, so a
    // handler that stops early cannot pass by leaving them alone.
    bool hadOption = true;
    OSErr interaction = 1;
    bool interacted = false;
};
// Global because the handler is a plain function and has no other way to hand its findings to the
// test.
Handled gHandled;

// A handler as the application writes one: the wrapper reads the direct parameter and an optional one, then
// makes sure nothing the sender required was left unread. Failures become the handler's result.
OSErr WrappedHandler(const AppleEvent* event, AppleEvent* reply, long refcon)
{
    ++gHandled.calls;
    try {
        CAppleEvent wrapper(event, reply, refcon);
        gHandled.eventClass = wrapper.GetEventClass();
        gHandled.eventID = wrapper.GetEventID();
        gHandled.refcon = wrapper.GetRefCon();
        // Shows that the constructor made this wrapper the current event.
        gHandled.wasCurrent = CAppleEvent::currentEvent == &wrapper;
        char text[32] = {};
        Desc direct;
        wrapper.GetRequiredParamDesc(keyDirectObject, typeChar, &direct.desc);
        // One byte less than the buffer holds, so the zeros set above still end the text.
        AEGetDescData(&direct.desc, text, sizeof text - 1);
        gHandled.text = text;
        Desc option;
        gHandled.hadOption = wrapper.GetOptionalParamDesc(FOUR_CHAR_CODE("optn"), typeChar, &option.desc);
        // Must follow the reads above, because a parameter counts as missed until it has been
        // read. Here "optn" has been asked for, but an "extr" put in by the sender has not.
        wrapper.FailMoreRequiredParams();
        gHandled.interaction = wrapper.RequestInteraction(kAEDefaultTimeout);
        gHandled.interacted = wrapper.HasInteracted();
        // Once granted, interaction must be granted again when asked a second time. After a
        // refusal the first error is kept.
        if (gHandled.interaction == noErr)
            gHandled.interaction = wrapper.RequestInteraction(kAEDefaultTimeout);
        AEPutParamPtr(reply, keyDirectObject, typeChar, "done", 4);
    } catch (const CException& failure) {
        // A C++ exception must not pass through the Apple Event Manager, so it ends here and
        // becomes an error code.
        return OSErr(failure.error);
    }
    return noErr;
}

// Gives 0 when the reply carries no error number, because the variable then keeps its start value.
SInt32 ReplyError(const AppleEvent& reply)
{
    SInt32 number = 0;
    AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number, nullptr);
    return number;
}

TEST_F(AppleEventWrapperTest, HandlersReadParametersThroughTheWrapper)
{
    ASSERT_EQ(AEInstallEventHandler(kTestClass, kTestID, WrappedHandler, 42, false), noErr);
    // The flags say what the sender puts in. An extra parameter that nobody reads is an error in
    // the third case, but not in the fourth, where the sender lists its key as optional.
    struct Case {
        const char* name;
        bool direct;
        bool extra;
        bool extraOptional;
        SInt32 error;
    } cases[] = {
        { "only the direct parameter", true, false, false, 0 },
        { "no direct parameter", false, false, false, errAEDescNotFound },
        { "an unread required parameter", true, true, false, errAEParamMissed },
        { "an unread parameter the sender made optional", true, true, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gHandled = Handled();
        Desc sent, answer;
        ASSERT_EQ(
            AECreateAppleEvent(kTestClass, kTestID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &sent.desc),
            noErr);
        if (c.direct) {
            ASSERT_EQ(AEPutParamPtr(&sent.desc, keyDirectObject, typeChar, "hello", 5), noErr);
        }
        if (c.extra) {
            ASSERT_EQ(AEPutParamPtr(&sent.desc, FOUR_CHAR_CODE("extr"), typeChar, "x", 1), noErr);
        }
        if (c.extraOptional) {
            Desc optional;
            AEKeyword key = FOUR_CHAR_CODE("extr");
            ASSERT_EQ(AECreateList(nullptr, 0, false, &optional.desc), noErr);
            ASSERT_EQ(AEPutPtr(&optional.desc, 0, typeKeyword, &key, 4), noErr);
            // This attribute is where the sender lists the keywords that a handler may leave
            // unread.
            ASSERT_EQ(AEPutAttributeDesc(&sent.desc, keyOptionalKeywordAttr, &optional.desc), noErr);
        }
        OSErr result = AESend(&sent.desc, &answer.desc, kAEWaitReply | kAECanInteract, kAENormalPriority,
            kAEDefaultTimeout, nullptr, nullptr);
        EXPECT_EQ(gHandled.calls, 1);
        // A handler's failure may come back as the result of the send or as the number in the
        // reply, so whichever is set gets compared.
        EXPECT_EQ(result != noErr ? result : ReplyError(answer.desc), c.error);
        EXPECT_EQ(gHandled.eventClass, kTestClass);
        EXPECT_EQ(gHandled.eventID, kTestID);
        EXPECT_EQ(gHandled.refcon, 42);
        // These values are checked in the failing cases too, since the handler notes them before
        // it reads any parameter. The current event must be null again even when the handler left
        // through an exception.
        EXPECT_TRUE(gHandled.wasCurrent);
        EXPECT_EQ(CAppleEvent::currentEvent, nullptr);
        if (c.error == 0) {
            EXPECT_EQ(gHandled.text, "hello");
            EXPECT_FALSE(gHandled.hadOption);
            EXPECT_EQ(gHandled.interaction, noErr);
            EXPECT_TRUE(gHandled.interacted);
        }
    }
}

TEST_F(AppleEventWrapperTest, InteractionIsRefusedToEventsSentWithoutIt)
{
    ASSERT_EQ(AEInstallEventHandler(kTestClass, kTestID, WrappedHandler, 0, false), noErr);
    PutText(keyDirectObject, "hello");
    // The send itself succeeds: RequestInteraction returns its refusal as a value, so the handler
    // carries on and answers normally.
    ASSERT_EQ(AESend(&event.desc, &reply.desc, kAEWaitReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout,
                  nullptr, nullptr),
        noErr);
    EXPECT_EQ(gHandled.interaction, errAENoUserInteraction);
    EXPECT_FALSE(gHandled.interacted);
}

// The event's level and the argument of InteractionPermitted decide together. With "can interact"
// the answer follows the argument, true for true and false for false; the other levels give the
// same answer for both.
TEST_F(AppleEventWrapperTest, InteractionLevelOfTheEvent)
{
    struct Case {
        const char* name;
        SInt32 level; // -1: no attribute
        bool whenCanInteract;
        bool otherwise;
    } cases[] = {
        { "no level", -1, true, true },
        { "never interact", kAENeverInteract, false, false },
        { "can interact", kAECanInteract, true, false },
        { "always interact", kAEAlwaysInteract, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desc sent;
        ASSERT_EQ(
            AECreateAppleEvent(kTestClass, kTestID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &sent.desc),
            noErr);
        if (c.level >= 0) {
            // Written only for levels from 0 up, so the -1 case leaves the event without the
            // attribute.
            ASSERT_EQ(AEPutAttributePtr(&sent.desc, keyInteractLevelAttr, typeSInt32, &c.level, 4), noErr);
        }
        CAppleEvent wrapper(&sent.desc, &reply.desc, 0);
        EXPECT_EQ(bool(wrapper.InteractionPermitted(true)), c.whenCanInteract);
        EXPECT_EQ(bool(wrapper.InteractionPermitted(false)), c.otherwise);
    }
}

// ---- Nesting --------------------------------------------------------------------------------------------

TEST_F(AppleEventWrapperTest, WrappersNestUpToFiveDeep)
{
    // Held by pointer so that the test can end them one at a time, newest first.
    std::unique_ptr<CAppleEvent> wrappers[5];
    for (auto& wrapper : wrappers) {
        CAppleEvent* before = CAppleEvent::currentEvent;
        wrapper = std::make_unique<CAppleEvent>(&event.desc, &reply.desc, 0);
        EXPECT_EQ(wrapper->GetPreviousEvent(), before);
        EXPECT_EQ(CAppleEvent::currentEvent, wrapper.get());
    }
    // Both constructors, with an event and without, are held to the same limit of five.
    EXPECT_EQ(FailureOf([&] { CAppleEvent sixth(&event.desc, &reply.desc, 0); }), errAEEventNotHandled);
    EXPECT_EQ(FailureOf([&] { CAppleEvent sixth; }), errAEEventNotHandled);
    // A refused wrapper must leave the chain and the depth as they were.
    EXPECT_EQ(CAppleEvent::currentEvent, wrappers[4].get());
    EXPECT_EQ(CAppleEventObject::EventDepth(), 5);
    for (int i = 4; i >= 1; --i) {
        // Ending a wrapper makes the one before it current again.
        wrappers[i].reset();
        EXPECT_EQ(CAppleEvent::currentEvent, wrappers[i - 1].get());
    }
    wrappers[0].reset();
    EXPECT_EQ(CAppleEvent::currentEvent, nullptr);
}

TEST_F(AppleEventWrapperTest, AnEventWithoutClassOrIDIsRefusedAndLeavesNoTrace)
{
    Desc notAnEvent;
    // A plain text descriptor has no event attributes, so the wrapper cannot read a class from it.
    ASSERT_EQ(AECreateDesc(typeChar, "junk", 4, &notAnEvent.desc), noErr);
    CAppleEvent outer(&event.desc, &reply.desc, 0);
    EXPECT_EQ(FailureOf([&] { CAppleEvent inner(&notAnEvent.desc, &reply.desc, 0); }), errAEWrongDataType);
    EXPECT_EQ(CAppleEvent::currentEvent, &outer);
    EXPECT_EQ(CAppleEventObject::EventDepth(), 1);

    // A class attribute of the wrong size.
    UInt16 shortClass = 7;
    // Only 2 bytes where an event class takes 4. The outer wrapper is already built on this event
    // and must stay current when the inner one fails.
    ASSERT_EQ(AEPutAttributePtr(&event.desc, keyEventClassAttr, typeType, &shortClass, 2), noErr);
    EXPECT_EQ(FailureOf([&] { CAppleEvent inner(&event.desc, &reply.desc, 0); }), errAETypeError);
    EXPECT_EQ(CAppleEvent::currentEvent, &outer);
}

// Reports its own deletion through a flag, as the test keeps no pointer to it. The true given to
// the base ties it to the event that is open when it is made, and the flag must outlive the
// object.
class TemporaryObject : public CAppleEventObject {
public:
    explicit TemporaryObject(bool* deleted)
        : CAppleEventObject(true)
        , deleted(deleted)
    {
    }
    ~TemporaryObject() override { *deleted = true; }

private:
    bool* deleted;
};

TEST_F(AppleEventWrapperTest, TemporaryObjectsEndWithTheirEvent)
{
    bool outerDeleted = false, innerDeleted = false;
    {
        CAppleEvent outer(&event.desc, &reply.desc, 0);
        new TemporaryObject(&outerDeleted);
        {
            CAppleEvent inner(&event.desc, &reply.desc, 0);
            new TemporaryObject(&innerDeleted);
        }
        // Ending the inner event deletes only what was made during it; the outer object waits for
        // its own event.
        EXPECT_TRUE(innerDeleted);
        EXPECT_FALSE(outerDeleted);
    }
    EXPECT_TRUE(outerDeleted);
}

// ---- Parameters -----------------------------------------------------------------------------------------

TEST_F(AppleEventWrapperTest, ParametersOfTheWrongSizeFailAndLeaveTheBuffer)
{
    SInt16 two = 2;
    ASSERT_EQ(AEPutParamPtr(&event.desc, FOUR_CHAR_CODE("shrt"), typeSInt16, &two, 2), noErr);
    CAppleEvent wrapper(&event.desc, &reply.desc, 0);
    // A recognisable value, so that any write by a failing call would show up.
    SInt32 buffer = 0x55555555;
    // An absent optional parameter is no failure: the answer is false and the buffer stays as it
    // was.
    EXPECT_FALSE(wrapper.GetOptionalParamPtr(FOUR_CHAR_CODE("none"), typeSInt16, 4, &buffer));
    EXPECT_EQ(buffer, 0x55555555);
    // The parameter exists but holds 2 bytes and 4 were asked for. That is an error even for an
    // optional parameter.
    EXPECT_EQ(FailureOf([&] { wrapper.GetOptionalParamPtr(FOUR_CHAR_CODE("shrt"), typeSInt16, 4, &buffer); }),
        errAETypeError);
    EXPECT_EQ(FailureOf([&] { wrapper.GetRequiredParamPtr(FOUR_CHAR_CODE("shrt"), typeSInt16, 4, &buffer); }),
        errAETypeError);
    EXPECT_EQ(buffer, 0x55555555);
    EXPECT_EQ(FailureOf([&] { wrapper.GetRequiredParamPtr(FOUR_CHAR_CODE("none"), typeSInt16, 2, &buffer); }),
        errAEDescNotFound);
    // Coerced to the size asked for, the same parameter reads.
    SInt32 four = 0;
    EXPECT_TRUE(wrapper.GetOptionalParamPtr(FOUR_CHAR_CODE("shrt"), typeSInt32, 4, &four));
    EXPECT_EQ(four, 2);
    OSType id = 0;
    // Attributes follow the same size rule: an event ID takes 4 bytes, so asking for 2 fails and
    // asking for 4 succeeds.
    EXPECT_EQ(FailureOf([&] { wrapper.GetAttributePtr(keyEventIDAttr, typeType, 2, &id); }), errAETypeError);
    wrapper.GetAttributePtr(keyEventIDAttr, typeType, 4, &id);
    EXPECT_EQ(id, kTestID);
}

TEST_F(AppleEventWrapperTest, ListsBecomeArrays)
{
    Desc list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list.desc), noErr);
    for (SInt32 value : { 7, -3, 12 })
        ASSERT_EQ(AEPutPtr(&list.desc, 0, typeSInt32, &value, 4), noErr);
    ASSERT_EQ(AEPutParamDesc(&event.desc, FOUR_CHAR_CODE("nums"), &list.desc), noErr);
    CAppleEvent wrapper(&event.desc, &reply.desc, 0);

    // The new array belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CArray> numbers(wrapper.ExtractFromDescList(FOUR_CHAR_CODE("nums"), typeSInt32, 4));
    ASSERT_EQ(numbers->GetNumItems(), 3);
    SInt32 expected[] = { 7, -3, 12 };
    for (long i = 1; i <= 3; ++i) {
        SInt32 value = 0;
        numbers->GetArrayItem(&value, i);
        EXPECT_EQ(value, expected[i - 1]);
    }
    // The items coerce to 2 bytes each, which does not match the stated item size of 4. The delete
    // only matters if the call returns an array after all.
    EXPECT_EQ(FailureOf([&] { delete wrapper.DescListToArray(&list.desc, typeSInt16, 4); }), errAETypeError);
    EXPECT_EQ(FailureOf([&] { delete wrapper.ExtractFromDescList(FOUR_CHAR_CODE("none"), typeSInt32, 4); }),
        errAEDescNotFound);
}

// ---- Objects --------------------------------------------------------------------------------------------

TEST_F(AppleEventWrapperTest, TheDirectObjectIsResolvedOnce)
{
    Desc spec;
    MakeWindowSpecifier(2, &spec.desc);
    ASSERT_EQ(AEPutParamDesc(&event.desc, keyDirectObject, &spec.desc), noErr);
    CAppleEvent wrapper(&event.desc, &reply.desc, 0);
    // Plain descriptors and not the disposing Desc, because the data stays with the wrapper;
    // disposing of it here would free it twice.
    AEDesc first, second;
    EXPECT_TRUE(wrapper.GetDirectObject(&first));
    EXPECT_TRUE(wrapper.GetDirectObject(&second));
    // The second request is answered from the first result, so the accessor has run only once.
    EXPECT_EQ(gAccessorCalls, 1);
    EXPECT_EQ(WindowOf(first), 2);
    EXPECT_EQ(first.dataHandle, second.dataHandle); // the wrapper's own descriptor
    EXPECT_TRUE(wrapper.GotRequiredParams());

    // A plain value comes as it is; no direct object fails.
    Desc other;
    ASSERT_EQ(
        AECreateAppleEvent(kTestClass, kTestID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &other.desc), noErr);
    CAppleEvent missing(&other.desc, &reply.desc, 0);
    AEDesc none;
    EXPECT_EQ(FailureOf([&] { missing.GetDirectObject(&none); }), errAEDescNotFound);
    // Added after the wrapper above was built, so that one covers the absent direct object and a
    // new wrapper covers the plain text.
    ASSERT_EQ(AEPutParamPtr(&other.desc, keyDirectObject, typeChar, "text", 4), noErr);
    CAppleEvent plain(&other.desc, &reply.desc, 0);
    AEDesc text;
    // False tells the caller that the descriptor holds a plain value and not a resolved object.
    EXPECT_FALSE(plain.GetDirectObject(&text));
    EXPECT_EQ(text.descriptorType, typeChar);
}

TEST_F(AppleEventWrapperTest, InsertionLocations)
{
    CAppleEvent without(&event.desc, &reply.desc, 0);
    AEDesc object;
    // Starts at 1, so the 0 expected below proves that the call cleared it.
    DescType position = 1;
    // With false a missing location is accepted and gives a null object and position 0; with true
    // the same event fails.
    without.GetInsertionLoc(false, &object, &position);
    EXPECT_EQ(object.descriptorType, typeNull);
    EXPECT_EQ(position, DescType(0));
    EXPECT_EQ(FailureOf([&] { without.GetInsertionLoc(true, &object, &position); }), errAEDescNotFound);

    struct Case {
        const char* name;
        SInt32 window; // 0: a specifier that names several windows
        const DescType* position;
        SInt32 error;
        DescType expected;
    };
    const DescType after = kAEAfter, nonsense = FOUR_CHAR_CODE("nope");
    // A missing position counts as the beginning. A code that is no known position is refused, and
    // so is a specifier that resolves to two windows, since an insertion needs a single object.
    const Case cases[] = {
        { "no position", 1, nullptr, 0, kAEBeginning },
        { "after", 2, &after, 0, kAEAfter },
        { "an unknown position", 1, &nonsense, errAECorruptData, 0 },
        { "several objects", 0, &after, errAENotASingleObject, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desc sent, spec;
        ASSERT_EQ(
            AECreateAppleEvent(kTestClass, kTestID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &sent.desc),
            noErr);
        MakeWindowSpecifier(c.window, &spec.desc);
        // PutInsertionHere writes to the fixture's event, so the two are exchanged for the call
        // and then exchanged back. The location ends up in sent, and the next case starts without
        // it.
        std::swap(sent.desc, event.desc);
        PutInsertionHere(&spec.desc, c.position);
        std::swap(sent.desc, event.desc);
        gAccessorCalls = 0;
        CAppleEvent wrapper(&sent.desc, &reply.desc, 0);
        // FailureOf gives 0 when nothing was thrown, which lets the table list success as an error
        // of 0.
        SInt32 error = FailureOf([&] { wrapper.GetInsertionLoc(true, &object, &position); });
        EXPECT_EQ(error, c.error);
        if (error == 0) {
            EXPECT_EQ(position, c.expected);
            EXPECT_EQ(WindowOf(object), c.window);
            // Asking again must not resolve the specifier a second time, so the counter set to 0
            // before this case stays at 1.
            wrapper.GetInsertionLoc(true, &object, &position);
            EXPECT_EQ(gAccessorCalls, 1);
        }
    }
}

} // namespace
