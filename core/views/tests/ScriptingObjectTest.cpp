// Scripts talk to the application the way a script editor would: object specifiers in Apple events sent to this
// process, resolved through the switchboard's handlers, accessor and call-backs.

#include "foundation/CCollaborator.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "support/AppleEventScripts.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/MacErrors.h"
#include "views/CAppleEvent.h"
#include "views/CAppleEventObject.h"
#include "views/CApplication.h"
#include "views/CDirector.h"
#include "views/CDocument.h"
#include "views/CProperty.h"
#include "views/CSwitchboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvex_test;

// NamedElement makes a token for both of these properties but answers just pColour itself. A read
// of pSecret therefore resolves and then fails in the inherited get handler, which is how a test
// reaches errAECantHandleClass instead of errAENotAnElement.
constexpr DescType pColour = FOUR_CHAR_CODE("colr");
constexpr DescType pSecret = FOUR_CHAR_CODE("secr");
// A test that sends an event of this suite first installs GenericAppHandlerUPP for it.
// ScriptingApp::DoAppleEvent then tells the events apart: kFailEvent fails, and another ID in the
// suite takes the nesting path.
constexpr AEEventClass kTestSuite = FOUR_CHAR_CODE("test");
constexpr AEEventID kNestEvent = FOUR_CHAR_CODE("nest");
constexpr AEEventID kFailEvent = FOUR_CHAR_CODE("fail");

// The index goes into the specifier unchecked, so Document(0) and Document(4) build normally and
// the error appears when the specifier is resolved. Indexes count from 1: Document(2) is
// elements[1].
Desc Document(SInt32 index)
{
    return Specifier(cDocument, kApplication, formAbsolutePosition, Long(index));
}

// A document-like element of the application: named, with a colour that scripts may read and set and a
// property it lists but cannot answer.
class NamedElement : public CDirector, public CAppleEventObject {
public:
    // The log is borrowed from ScriptingApp, where it is a member, so the pointer is good only
    // while that application lives. The element is handed to its owner here and the fixture never
    // deletes it.
    NamedElement(CDirectorOwner* owner, std::string name, std::vector<std::string>* log)
        : CDirector(owner)
        , CAppleEventObject(false)
        , name(std::move(name))
        , log(log)
    {
    }

    CAppleEventObject* GetContainer() override { return gApplication; }
    // The elements claim the same class as real documents, so a ScriptDocument made later is
    // numbered after them: with three elements present it gets index 4.
    DescType GetClassID() override { return cDocument; }
    void GetElementName(Str255 out) override
    {
        // The result is a Pascal string: the length byte, then the characters, with no terminator.
        // "Alpha" becomes 5 followed by five letters. A name must stay within 255 bytes, because
        // the length is cut to one byte while the copy takes the full size.
        out[0] = UInt8(name.size());
        std::memcpy(out + 1, name.data(), name.size());
    }
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override
    {
        // The key's type is checked before GetProperty reads it as a property code. Keys of other
        // types, and the properties not picked out below, go on to the inherited accessor, which
        // answers the name and index the tests ask for.
        if (desiredClass == cProperty && keyData->descriptorType == typeType) {
            DescType property = GetProperty(keyData);
            // The token names this element as the property's owner and long as its type, so a
            // later get or set event comes back to the two handlers below with the same property
            // code.
            if (property == pColour || property == pSecret) {
                (new CProperty(this, property, typeSInt32))->MakeToken(value);
                return;
            }
        }
        CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
    }
    void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result) override
    {
        // The requested type is not used here: the colour leaves as a long, and a request for text
        // is met afterwards by conversion, as the test that reads 7 back as "7" shows.
        if (property == pColour)
            CreateLongDesc(typeSInt32, colour, result);
        else
            CAppleEventObject::DoPropertyGetDataEvent(property, type, result);
    }
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override
    {
        if (property != pColour)
            CAppleEventObject::DoPropertySetDataEvent(property, data);
        colour = GetDescLong(data);
    }
    // Nothing is made and the inherited handler is not called. The entry carries the element's
    // name, so a test can tell which object an insertion location led to.
    void DoCreateElementEvent(CAppleEvent*, AEDesc*) override { log->push_back("create in " + name); }

    std::string name;
    long colour = 0;
    std::vector<std::string>* log;
};

// The selection of a document's content: it answers for itself as the application's selection property and
// notes the editing events that reach it.
class ScriptSelection : public CCollaborator, public CAppleEventObject {
public:
    explicit ScriptSelection(std::vector<std::string>* log)
        : CAppleEventObject(false)
        , log(log)
    {
    }
    // This code differs from the application's class and from cDocument. Reading it back through
    // the pClass property proves that the specifier went on into the selection and did not stop at
    // its container.
    DescType GetClassID() override { return FOUR_CHAR_CODE("csel"); }
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override
    {
        // The selection returns a token for itself, so the outer part of a nested specifier, such
        // as the class of the selection, is resolved against this object. The class is compared
        // first, so GetProperty sees only keys of property requests.
        if (desiredClass == cProperty && GetProperty(keyData) == pUserSelection)
            MakeToken(value);
        else
            CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
    }
    void DoCopyEvent(CAppleEvent*, AEDesc*) override { log->push_back("copy selection"); }

    std::vector<std::string>* log;
};

// A document reduced to what the scripting tests need: new and open do nothing, so it has neither
// window nor file, and its selection can be put in and taken away from outside. It is created
// without naming an owner, yet the application counts it among its directors.
class ScriptDocument : public CDocument {
public:
    ScriptDocument()
        : CDocument(false)
    {
    }
    void NewFile() override { }
    void OpenFile(const MFileSpec&) override { }
    // With no selection set this returns null, the state in which a script's request for the
    // selection property ends in errAENoUserSelection.
    CCollaborator* GetSelection() override { return selection.get(); }

    std::unique_ptr<ScriptSelection> selection;
};

// The application under test. It records what reaches it in log, depths and nestedErrors, passes
// ordinary events to CApplication, and handles the test suite itself. The tests compare these
// records with what the sender got back.
class ScriptingApp : public CApplication {
public:
    ScriptingApp()
        : CApplication(0, 20'000, 8'000, 4'000)
    {
    }

    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override
    {
        if (event->GetEventClass() != kTestSuite) {
            CApplication::DoAppleEvent(event, result);
        } else if (event->GetEventID() == kFailEvent) {
            // The failure carries an error and a message reference. The sender gets the two by
            // different ways: paramErr as the result of the send, and the reference as the error
            // number in the reply.
            Failure(paramErr, SpecifyMsg(0, 3));
        } else {
            // Sends itself the same event again, as a script that calls the application from a handler.
            depths.push_back(CAppleEventObject::EventDepth());
            AppleEvent reply;
            // Waiting for the reply makes the nested event run inside this call, so each level
            // stays open while the next one runs. The chain ends when a send is refused: levels 1
            // to 5 note their depth, the fifth one's send fails before it gets here again, and the
            // four outer sends return noErr because their handlers finished normally.
            OSErr err = AESend(
                event->GetEvent(), &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
            AEDisposeDesc(&reply);
            if (err)
                nestedErrors.push_back(err);
        }
    }
    void DoCreateElementEvent(CAppleEvent* event, AEDesc* result) override
    {
        // The entry is written before the inherited handler runs, because that handler fails when
        // no document is made. The order lets a test see that the event arrived even though it was
        // refused.
        log.push_back("create in application");
        CApplication::DoCreateElementEvent(event, result);
    }

    void CreateDocument() override
    {
        // The pointer is not kept, since the new document joins the application's directors by
        // itself. While makesDocuments is false nothing is created, and a create-element event for
        // a document ends in errAEEventNotHandled.
        if (makesDocuments)
            new ScriptDocument;
    }

    bool makesDocuments = false;
    std::vector<std::string> log;
    // One entry for each nesting event that got through to the application, written before it
    // sends the next, so the values rise from the outermost event inwards.
    std::vector<short> depths;
    std::vector<OSErr> nestedErrors;
};

class ScriptingObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Apple event tables outlive a single test, so they are emptied before MakeSwitchboard
        // installs the application's handlers in them. Resetting later would throw those handlers
        // away.
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
        app = std::make_unique<ScriptingApp>();
        app->MakeSwitchboard();
        // The order of creation is the order of the elements: Alpha, Beta and Gamma answer to
        // indexes 1, 2 and 3, and many expectations below rest on that.
        for (const char* name : { "Alpha", "Beta", "Gamma" })
            elements.push_back(new NamedElement(app.get(), name, &app->log));
    }
    void TearDown() override
    {
        // The application goes first, while the tables its handlers were installed in still stand.
        // The event depth is static and so shared by the tests: a level left open here would shift
        // the depths seen by the next one.
        app.reset();
        EXPECT_EQ(CAppleEventObject::EventDepth(), 0);
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
        gInBackground = false;
    }

    static Answer Send(AEEventClass eventClass, AEEventID eventID, const std::function<void(AppleEvent*)>& add)
    {
        return SendToSelf(eventClass, eventID, add);
    }

    std::unique_ptr<ScriptingApp> app;
    // Plain pointers to objects given to the application as their owner. They are valid until
    // TearDown destroys it, and they count from 0 where specifiers count from 1.
    std::vector<NamedElement*> elements;
};

// ---- Properties ----------------------------------------------------------------------------------------------

TEST_F(ScriptingObjectTest, PropertiesOfTheApplicationAnswerInTheirTypes)
{
    Answer frontmost = GetData(PropertyOf(pIsFrontProcess));
    ASSERT_EQ(frontmost.err, noErr);
    Desc value = frontmost.Result();
    EXPECT_EQ(value.desc.descriptorType, typeBoolean);
    EXPECT_EQ(TextOf(value.desc), std::string(1, '\1'));

    gInBackground = true;
    // The expected value is one zero byte. It is built with an explicit count because a literal
    // "\0" turned into a string would be empty.
    EXPECT_EQ(TextOf(GetData(PropertyOf(pIsFrontProcess)).Result().desc), std::string(1, '\0'));

    Desc classID = GetData(PropertyOf(pClass)).Result();
    EXPECT_EQ(classID.desc.descriptorType, typeType);
    EXPECT_EQ(DescType(LongOf(classID.desc)), cApplication);
}

TEST_F(ScriptingObjectTest, PropertiesAreReadAndSetThroughTheirOwner)
{
    // An ASSERT inside this function leaves just the function, not the test. If a parameter cannot
    // be added, the event is still sent and the checks on the answer run as well.
    Answer set = Send(kAECoreSuite, kAESetData, [](AppleEvent* event) {
        Desc object = PropertyOf(pColour, Document(2));
        Desc data = Long(7);
        ASSERT_EQ(AEPutParamDesc(event, keyDirectObject, &object.desc), noErr);
        ASSERT_EQ(AEPutParamDesc(event, keyAEData, &data.desc), noErr);
    });
    ASSERT_EQ(set.err, noErr);
    EXPECT_EQ(elements[1]->colour, 7);
    EXPECT_EQ(LongOf(GetData(PropertyOf(pColour, Document(2))).Result().desc), 7);

    // A requested type that the value reaches converts it.
    Answer asText = Send(kAECoreSuite, kAEGetData, [](AppleEvent* event) {
        Desc object = PropertyOf(pColour, Document(2));
        Desc type = Code(typeType, typeChar);
        ASSERT_EQ(AEPutParamDesc(event, keyDirectObject, &object.desc), noErr);
        ASSERT_EQ(AEPutParamDesc(event, keyAERequestedType, &type.desc), noErr);
    });
    EXPECT_EQ(TextOf(asText.Result().desc), "7");
}

// ---- Elements ------------------------------------------------------------------------------------------------

TEST_F(ScriptingObjectTest, ElementsAreFoundByPositionNameAndID)
{
    // The keys are functions, so each descriptor is built when its case runs. The ID case needs
    // this fixture, because the ID is known only once the element exists. Position -1 counts back
    // from the end, the third of three, and the middle of three is the second.
    const struct {
        const char* what;
        DescType form;
        std::function<Desc()> key;
        const char* name;
    } cases[] = {
        { "element 2", formAbsolutePosition, [] { return Long(2); }, "Beta" },
        { "element -1", formAbsolutePosition, [] { return Long(-1); }, "Gamma" },
        { "first", formAbsolutePosition, [] { return Code(typeAbsoluteOrdinal, kAEFirst); }, "Alpha" },
        { "middle of three", formAbsolutePosition, [] { return Code(typeAbsoluteOrdinal, kAEMiddle); }, "Beta" },
        { "last", formAbsolutePosition, [] { return Code(typeAbsoluteOrdinal, kAELast); }, "Gamma" },
        { "name in other case", formName, [] { return Text("gAMMA"); }, "Gamma" },
        { "unique ID", formUniqueID, [this] { return Long(SInt32(elements[0]->GetElementID())); }, "Alpha" },
    };
    for (const auto& c : cases) {
        Answer answer = GetData(PropertyOf(pName, Specifier(cDocument, kApplication, c.form, c.key())));
        ASSERT_EQ(answer.err, noErr) << c.what;
        EXPECT_EQ(TextOf(answer.Result().desc), c.name) << c.what;
    }
}

TEST_F(ScriptingObjectTest, EveryElementAnswersInAList)
{
    Desc all = Specifier(cDocument, kApplication, formAbsolutePosition, Code(typeAbsoluteOrdinal, kAEAll));
    Desc names = GetData(PropertyOf(pName, all)).Result();
    ASSERT_EQ(names.desc.descriptorType, typeAEList);
    long count = 0;
    ASSERT_EQ(AECountItems(&names.desc, &count), noErr);
    ASSERT_EQ(count, 3);
    // Descriptor lists count from 1 and the vector from 0, hence index - 1. The count is asserted
    // beforehand, so the loop cannot run past the three elements.
    for (long index = 1; index <= count; ++index) {
        Desc name;
        ASSERT_EQ(AEGetNthDesc(&names.desc, index, typeWildCard, nullptr, &name.desc), noErr);
        EXPECT_EQ(TextOf(name.desc), elements[size_t(index - 1)]->name);
    }

    // An element's index is its place among its container's elements of its class.
    EXPECT_EQ(LongOf(GetData(PropertyOf(pIndex, Document(3))).Result().desc), 3);
}

TEST_F(ScriptingObjectTest, WhoseTestsCompareThroughTheObjects)
{
    Desc examined;
    // An empty descriptor of this type stands for the document under test. While the specifier is
    // resolved, each document in turn takes its place, so the comparison reads "name of this one
    // equals Gamma".
    ASSERT_EQ(AECreateDesc(typeObjectBeingExamined, nullptr, 0, &examined.desc), noErr);
    Desc nameOfExamined = PropertyOf(pName, examined);
    Desc wanted = Text("Gamma");
    Desc test;
    // The false leaves both operands with their own variables, where true would dispose of them.
    // The finished test, in contrast, is moved into the specifier on the next step and must not be
    // used afterwards.
    ASSERT_EQ(CreateCompDescriptor(kAEEquals, &nameOfExamined.desc, &wanted.desc, false, &test.desc), noErr);
    Desc whose = Specifier(cDocument, kApplication, formTest, std::move(test));

    Desc indexes = GetData(PropertyOf(pIndex, whose)).Result();
    ASSERT_EQ(indexes.desc.descriptorType, typeAEList);
    long count = 0;
    ASSERT_EQ(AECountItems(&indexes.desc, &count), noErr);
    // A test specifier answers with a list even when one element matches, so the index is taken
    // out of the list and not read from the result directly. Gamma is the third document.
    ASSERT_EQ(count, 1);
    Desc index;
    ASSERT_EQ(AEGetNthDesc(&indexes.desc, 1, typeWildCard, nullptr, &index.desc), noErr);
    EXPECT_EQ(LongOf(index.desc), 3);
}

TEST_F(ScriptingObjectTest, CountingElementsWithoutADirectObjectAsksTheApplication)
{
    Answer answer = Send(kAECoreSuite, kAECountElements, [](AppleEvent* event) {
        DescType elementClass = cDocument;
        ASSERT_EQ(AEPutParamPtr(event, keyAEObjectClass, typeType, &elementClass, sizeof elementClass), noErr);
    });
    ASSERT_EQ(answer.err, noErr);
    EXPECT_EQ(LongOf(answer.Result().desc), 3);
}

// ---- Failures ------------------------------------------------------------------------------------------------

TEST_F(ScriptingObjectTest, ScriptErrorsReachTheSender)
{
    // The table separates errors by where they arise: a position outside 1 to 3, a name or
    // property that is not found, a property that resolves but has no value, and keys that are
    // malformed or of an unsupported form.
    const struct {
        const char* what;
        std::function<Desc()> object;
        OSErr err;
    } cases[] = {
        { "element 0", [] { return PropertyOf(pName, Document(0)); }, errAEIndexTooLarge },
        { "element 4 of 3", [] { return PropertyOf(pName, Document(4)); }, errAEIndexTooLarge },
        { "no such name", [] { return PropertyOf(pName, Specifier(cDocument, kApplication, formName, Text("Delta"))); },
            errAENotAnElement },
        { "elements of a property",
            [] { return Specifier(cDocument, PropertyOf(pName), formAbsolutePosition, Long(1)); }, errAENotAnElement },
        { "property nobody knows", [] { return PropertyOf(FOUR_CHAR_CODE("zzzz")); }, errAENotAnElement },
        { "property its owner cannot answer", [] { return PropertyOf(pSecret, Document(1)); }, errAECantHandleClass },
        { "absolute ordinal of another kind",
            [] { return Specifier(cDocument, kApplication, formAbsolutePosition, Code(typeAbsoluteOrdinal, kAENext)); },
            errAECorruptData },
        { "key form nobody handles",
            [] { return Specifier(cDocument, kApplication, formRelativePosition, Code(typeEnumerated, kAENext)); },
            errAENotAnElement },
    };
    for (const auto& c : cases) {
        Answer answer = GetData(c.object());
        EXPECT_EQ(answer.err, c.err) << c.what;
        // The error is looked for in two places, the result of the send and the error number in
        // the reply. They agree here because these failures carry no message reference of their
        // own.
        EXPECT_EQ(answer.ErrorNumber(), c.err) << c.what;
    }
}

TEST_F(ScriptingObjectTest, BasePropertiesCannotBeSet)
{
    Answer answer = Send(kAECoreSuite, kAESetData, [](AppleEvent* event) {
        Desc object = PropertyOf(pName, Document(1));
        Desc data = Text("Omega");
        ASSERT_EQ(AEPutParamDesc(event, keyDirectObject, &object.desc), noErr);
        ASSERT_EQ(AEPutParamDesc(event, keyAEData, &data.desc), noErr);
    });
    EXPECT_EQ(answer.err, errAEEventNotHandled);
    EXPECT_EQ(elements[0]->name, "Alpha");
}

TEST_F(ScriptingObjectTest, AFailureWithAMessageReferencePutsTheReferenceIntoTheReply)
{
    ASSERT_EQ(AEInstallEventHandler(kTestSuite, kFailEvent, GenericAppHandlerUPP, 0, false), noErr);
    Answer answer = Send(kTestSuite, kFailEvent, nullptr);
    EXPECT_EQ(answer.err, paramErr);
    EXPECT_EQ(answer.ErrorNumber(), SpecifyMsg(0, 3));
}

TEST_F(ScriptingObjectTest, EventsNestFiveDeepAndNoFurther)
{
    ASSERT_EQ(AEInstallEventHandler(kTestSuite, kNestEvent, GenericAppHandlerUPP, 0, false), noErr);
    Answer answer = Send(kTestSuite, kNestEvent, nullptr);
    EXPECT_EQ(answer.err, noErr);
    // The fifth level still runs and records its depth, and the event it sends would be the sixth
    // and is refused. That makes five depths but a single error.
    EXPECT_EQ(app->depths, (std::vector<short> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(app->nestedErrors, (std::vector<OSErr> { errAEEventNotHandled }));
    EXPECT_EQ(CAppleEventObject::EventDepth(), 0);
}

TEST_F(ScriptingObjectTest, GopherEventsWithoutASelectionAreRefused)
{
    EXPECT_EQ(Send(kAEMiscStandards, FOUR_CHAR_CODE("copy"), nullptr).err, errAEEventNotHandled);
}

// ---- Where new elements are made -----------------------------------------------------------------------------

TEST_F(ScriptingObjectTest, CreateElementGoesToTheObjectAtTheInsertionLocation)
{
    // Before and replacing concern the place of Beta among its siblings, so the event goes to
    // Beta's container, the application. The beginning and the end lie inside Beta, so Beta itself
    // is asked.
    const struct {
        const char* what;
        DescType position;
        const char* answeredBy;
    } cases[] = {
        { "before", kAEBefore, "create in application" },
        { "replacing", kAEReplace, "create in application" },
        { "at the end", kAEEnd, "create in Beta" },
        { "at the beginning", kAEBeginning, "create in Beta" },
    };
    for (const auto& c : cases) {
        app->log.clear();
        Send(kAECoreSuite, kAECreateElement, [&](AppleEvent* event) {
            Desc record;
            ASSERT_EQ(AECreateList(nullptr, 0, true, &record.desc), noErr);
            Desc object = Document(2);
            ASSERT_EQ(AEPutKeyDesc(&record.desc, keyAEObject, &object.desc), noErr);
            ASSERT_EQ(AEPutKeyPtr(&record.desc, keyAEPosition, typeEnumerated, &c.position, sizeof c.position), noErr);
            Desc location;
            // An insertion location is built as a record of object and position and then coerced
            // to its own type, so that the parameter arrives as a location and not as a plain
            // record.
            ASSERT_EQ(AECoerceDesc(&record.desc, typeInsertionLoc, &location.desc), noErr);
            ASSERT_EQ(AEPutParamDesc(event, keyAEInsertHere, &location.desc), noErr);
            DescType elementClass = cWindow;
            ASSERT_EQ(AEPutParamPtr(event, keyAEObjectClass, typeType, &elementClass, sizeof elementClass), noErr);
        });
        EXPECT_EQ(app->log, std::vector<std::string> { c.answeredBy }) << c.what;
    }
}

TEST_F(ScriptingObjectTest, AnObjectAsksForANewElementOfItself)
{
    elements[1]->SendCreateElementToThis(cWindow);
    EXPECT_EQ(app->log, std::vector<std::string> { "create in Beta" });

    SInt32 colour = 12;
    elements[2]->SendSetPropertyToThis(pColour, typeSInt32, &colour, sizeof colour, kAENeverInteract);
    EXPECT_EQ(elements[2]->colour, 12);

    // The application names no location: it makes the document itself, and refuses when none was made.
    app->log.clear();
    try {
        // Reaching the line after this call means nothing was thrown, which is itself reported as
        // a failure.
        app->SendCreateElementToThis(cDocument);
        ADD_FAILURE() << "no document was made";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, errAEEventNotHandled);
    }
    EXPECT_EQ(app->log, std::vector<std::string> { "create in application" });
}

// The New command makes the document through a create-element event while commands become events, so that a
// recording script sees it; otherwise directly.
TEST_F(ScriptingObjectTest, TheNewCommandSendsCreateElementWhileFactoring)
{
    app->makesDocuments = true;
    for (long mode : { 2L, 0L }) {
        app->log.clear();
        // The count is taken anew for each mode, because the document made in the first pass is
        // still among the directors in the second.
        long directors = app->CountDirectors();
        app->SetFactoringMode(mode);
        app->DoCommand(CApplication::kNewCommand);
        EXPECT_EQ(app->log, mode ? std::vector<std::string> { "create in application" } : std::vector<std::string> {})
            << mode;
        EXPECT_EQ(app->CountDirectors(), directors + 1) << mode;
    }
}

TEST_F(ScriptingObjectTest, MakingANewDocumentAnswersItsSpecifier)
{
    app->makesDocuments = true;
    Answer answer = Send(kAECoreSuite, kAECreateElement, [](AppleEvent* event) {
        DescType elementClass = cDocument;
        ASSERT_EQ(AEPutParamPtr(event, keyAEObjectClass, typeType, &elementClass, sizeof elementClass), noErr);
        // Properties for the new document, sent as an optional parameter, are accepted in any form.
        Desc properties;
        ASSERT_EQ(AECreateList(nullptr, 0, true, &properties.desc), noErr);
        ASSERT_EQ(AEPutKeyPtr(&properties.desc, pName, typeChar, "Delta", 5), noErr);
        ASSERT_EQ(AEPutParamDesc(event, keyAEPropData, &properties.desc), noErr);
        Desc optional;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &optional.desc), noErr);
        AEKeyword key = keyAEPropData;
        // Index 0 appends to the list. The list names the parameters a handler may leave unread,
        // and it travels as an attribute of the event, not as a parameter.
        ASSERT_EQ(AEPutPtr(&optional.desc, 0, typeKeyword, &key, sizeof key), noErr);
        ASSERT_EQ(AEPutAttributeDesc(event, keyOptionalKeywordAttr, &optional.desc), noErr);
    });
    ASSERT_EQ(answer.err, noErr);
    ASSERT_EQ(app->CountDirectors(), 4);
    Desc made = answer.Result();
    EXPECT_EQ(made.desc.descriptorType, typeObjectSpecifier);
    // The returned specifier is resolved again to prove that it leads to the new document: three
    // elements came before it, so its index is 4, and its ID must be that of the last director.
    EXPECT_EQ(LongOf(GetData(PropertyOf(pIndex, made)).Result().desc), 4);
    EXPECT_EQ(LongOf(GetData(PropertyOf(pID, made)).Result().desc),
        SInt32(dynamic_cast<CDocument*>(app->GetDirectors()->LastItem())->GetElementID()));
}

TEST_F(ScriptingObjectTest, TheActiveDocumentsSelectionTakesEditingEventsAndIsAProperty)
{
    auto* document = new ScriptDocument;
    document->selection = std::make_unique<ScriptSelection>(&app->log);
    // Activation makes this the document whose selection the application uses. Until then the copy
    // event would have nowhere to go, as in the test without a selection.
    document->Activate();

    ASSERT_EQ(Send(kAEMiscStandards, FOUR_CHAR_CODE("copy"), nullptr).err, noErr);
    EXPECT_EQ(app->log, std::vector<std::string> { "copy selection" });
    Desc classID = GetData(PropertyOf(pClass, PropertyOf(pUserSelection))).Result();
    EXPECT_EQ(DescType(LongOf(classID.desc)), FOUR_CHAR_CODE("csel"));

    // Without a selection the property does not exist.
    document->selection.reset();
    EXPECT_EQ(GetData(PropertyOf(pClass, PropertyOf(pUserSelection))).err, errAENoUserSelection);
}

// ---- Comparing data ------------------------------------------------------------------------------------------

TEST(ScriptingCompareData, TextNumbersAndOtherData)
{
    auto compare = [](DescType comparison, const Desc& a, const Desc& b) {
        return CAppleEventObject::CompareData(comparison, &a.desc, &b.desc);
    };
    Desc two = Long(2);
    double twoPointZero = 2.0;
    Desc twoDouble;
    ASSERT_EQ(AECreateDesc(typeIEEE64BitFloatingPoint, &twoPointZero, sizeof twoPointZero, &twoDouble.desc), noErr);

    EXPECT_TRUE(compare(kAEEquals, two, twoDouble));
    EXPECT_TRUE(compare(kAELessThan, two, Long(10)));
    // Text against a number compares as text: "10" sorts before "2".
    EXPECT_TRUE(compare(kAELessThan, Text("10"), two));
    EXPECT_TRUE(compare(kAEEndsWith, Text("Brightness"), Text("Brightness")));
    EXPECT_TRUE(compare(kAEEndsWith, Text("Brightness"), Text("ess")));
    // A text cannot begin with one longer than itself, so this is false although the two agree as
    // far as the shorter one goes.
    EXPECT_FALSE(compare(kAEBeginsWith, Text("Br"), Text("Bri")));
    EXPECT_TRUE(compare(kAEContains, Text(""), Text("")));
    EXPECT_TRUE(compare(kAEContains, Text("a green cell"), Text("green")));
    EXPECT_FALSE(compare(kAEContains, Text("a green cell"), Text("red")));
    EXPECT_TRUE(compare(kAEEquals, Code(typeType, cDocument), Code(typeType, cDocument)));
    EXPECT_FALSE(compare(kAEEquals, Code(typeType, cDocument), Code(typeType, cWindow)));

    // Containing and beginning with are defined for text alone. Two numbers are not turned into
    // text for them: the comparison fails with errAEEventNotHandled and returns no answer.
    for (DescType refused : { kAEContains, kAEBeginsWith }) {
        try {
            compare(refused, two, Long(2));
            ADD_FAILURE() << "text operators on numbers";
        } catch (const CException& failure) {
            EXPECT_EQ(failure.error, errAEEventNotHandled);
        }
    }
}

} // namespace
