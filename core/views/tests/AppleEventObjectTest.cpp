// The scripting object model end to end: Apple events sent to this process reach the handler families, are
// resolved to tokens of live objects and answered by them. The objects are slides of the application with a
// name and a bounds rectangle that scripts read and set.

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "support/AppleEventScripts.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Processes.h"
#include "views/CAppleEvent.h"
#include "views/CAppleEventObject.h"
#include "views/CAppleEventSender.h"
#include "views/CApplication.h"
#include "views/CDocument.h"
#include "views/CFileElement.h"
#include "views/CProperty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvex_test;

constexpr DescType cSlide = FOUR_CHAR_CODE("Slid");
constexpr DescType pBounds = FOUR_CHAR_CODE("pbnd");
// Slide makes an object for this property, but reading its data ends in a failure, so it serves
// the tests of error replies.
constexpr DescType pScan = FOUR_CHAR_CODE("Scan");
// SlideApp::DoAppleEvent runs the nesting test for events of this class and passes events of other
// classes on to CApplication.
constexpr AEEventClass kTestSuite = FOUR_CHAR_CODE("test");
constexpr AEEventID kNestEvent = FOUR_CHAR_CODE("nest");

// Builds the specifier of a slide in the application by position. The key is moved in and belongs
// to the specifier afterwards; it may be a number, an ordinal or something unfit, which is how the
// error cases are made.
Desc SlideAt(Desc key)
{
    return Specifier(cSlide, kApplication, formAbsolutePosition, std::move(key));
}

// A property object that counts the live ones, to see that those made for an event end with it.
class CountedProperty : public CProperty {
public:
    // Construction and destruction change one shared counter. The tests hold no pointers to these
    // objects, so the counter is how they see that the end of an event has deleted them.
    CountedProperty(CAppleEventObject* container, DescType property, DescType type)
        : CProperty(container, property, type)
    {
        ++live;
    }
    ~CountedProperty() override { --live; }
    static int live;
};
int CountedProperty::live = 0;

// A lasting object: the false given to the base keeps it out of the cleanup at the end of an
// event, and SlideApp's vector owns it. Creating and deleting only write the slide's name to a
// log, so the set of slides stays the same while events run.
class Slide : public CAppleEventObject {
public:
    Slide(std::string name, Rect bounds)
        : CAppleEventObject(false)
        , name(std::move(name))
        , bounds(bounds)
    {
    }

    CAppleEventObject* GetContainer() override { return gApplication; }
    DescType GetClassID() override { return cSlide; }
    // Writes the length byte and then the characters, without a closing zero. The length must fit
    // one byte and the text a Str255, so a slide's name may have at most 255 characters.
    void GetElementName(Str255 out) override
    {
        out[0] = UInt8(name.size());
        std::memcpy(out + 1, name.data(), name.size());
    }
    // Answers the two properties that the base class does not know, each with a new
    // CountedProperty whose token goes into value. Nothing here deletes that object; the end of
    // the running event does. Other keys, pName among them, go to the base.
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override
    {
        // The key's type is tested before GetProperty reads it as a property code, so a key of
        // another type reaches the base class untouched.
        if (desiredClass == cProperty && keyData->descriptorType == typeType) {
            DescType property = GetProperty(keyData);
            if (property == pBounds || property == pScan) {
                (new CountedProperty(this, property, property == pBounds ? typeQDRectangle : typeChar))
                    ->MakeToken(value);
                return;
            }
        }
        CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
    }
    void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result) override
    {
        if (property == pBounds) {
            // Taken while the event is still running, because the property object is gone by the
            // time the test can look. One get-data event is expected to give 1.
            livePropertiesSeen = CountedProperty::live;
            CreateDesc(typeQDRectangle, &bounds, sizeof bounds, result);
        } else if (property == pScan) {
            // The scan this slide was made from is gone; with a message of its own when the slide says so.
            Failure(fnfErr, scanMessage);
        } else {
            CAppleEventObject::DoPropertyGetDataEvent(property, type, result);
        }
    }
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override
    {
        if (property != pBounds)
            CAppleEventObject::DoPropertySetDataEvent(property, data);
        // The data is read into a local first. When GetDescRect fails, the assignment below is not
        // reached and the slide keeps its old bounds.
        Rect newBounds;
        GetDescRect(data, &newBounds);
        bounds = newBounds;
    }

    void DoCreateElementEvent(CAppleEvent*, AEDesc*) override { created.push_back(name); }
    void DoDeleteEvent(CAppleEvent*, AEDesc*) override { deleted.push_back(name); }

    // Both logs are shared by all slides, so they show the order in which an event reached several
    // of them. SetUp clears them, since statics outlast a test.
    static std::vector<std::string> created;
    static std::vector<std::string> deleted;
    std::string name;
    Rect bounds;
    // Message reference handed to Failure when pScan is read. With 0 the reply carries the error's
    // own text.
    long scanMessage = 0;
    // Stays -1 until pBounds is read, so a test can tell a slide that was not asked from one that
    // saw no live property.
    int livePropertiesSeen = -1;
};

std::vector<std::string> Slide::created;
std::vector<std::string> Slide::deleted;

// The application under test and the container of the slides. It supplies their number and the
// slide at an index, and it records what reaches DoAppleEvent so that tests can check routing and
// nesting.
class SlideApp : public CApplication {
public:
    SlideApp()
        : CApplication(0, 20'000, 8'000, 4'000)
    {
    }

    // Gives the number of slides now present. The tests change that number between events, so it
    // is taken from the vector at each call.
    void CountObjects(DescType elementClass, long* count) override
    {
        if (elementClass == cSlide)
            *count = long(slides.size());
        else
            CApplication::CountObjects(elementClass, count);
    }
    // The index counts from 1, so 1 answers slides[0]. An index outside the vector makes at()
    // throw instead of reaching past the end.
    void GetElementByIndex(DescType elementClass, long index, AEDesc* value) override
    {
        if (elementClass != cSlide)
            CApplication::GetElementByIndex(elementClass, index, value);
        else
            slides.at(size_t(index - 1))->MakeToken(value);
    }
    // The nesting event makes a temporary object, then sends itself the same event again, as a script handler
    // that calls the application would.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override
    {
        // Events outside the test suite are noted by their ID and then handled by CApplication,
        // which lets a test see which of them came to the application itself.
        if (event->GetEventClass() != kTestSuite) {
            answered.push_back(event->GetEventID());
            CApplication::DoAppleEvent(event, result);
            return;
        }
        // Noted before the nested send, so the outermost event comes first: 1, 2, 3, 4, 5.
        depths.push_back(CAppleEventObject::EventDepth());
        // The pointer is dropped on purpose: the object belongs to the running event and is
        // deleted when that event ends.
        new CountedProperty(this, pName, typeChar);
        AppleEvent reply;
        // The send has to return before its result is stored, so the innermost level writes first
        // and this list runs opposite to depths.
        nestedErrors.push_back(
            AESend(event->GetEvent(), &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr));
        AEDisposeDesc(&reply);
    }

    // Slides are held by pointer, so a slide keeps its address when the vector grows. Tests
    // compare these addresses with what tokens resolve to.
    void Add(const std::string& name, Rect bounds) { slides.push_back(std::make_unique<Slide>(name, bounds)); }

    std::vector<std::unique_ptr<Slide>> slides;
    std::vector<AEEventID> answered;
    std::vector<short> depths;
    std::vector<OSErr> nestedErrors;
};

// Gives each test cleared event managers and an application with three slides, and checks
// afterwards that no event scope and no counted property is left over.
class AppleEventObjectTest : public ::testing::Test {
protected:
    // The texts of two failures, as the framework's resources give them.
    static void SetUpTestSuite()
    {
        // The 'Estr' resource -43 holds the text for fnfErr. The object text is the third string
        // of its list, which the tests ask for with SpecifyMsg(0, 3). The file is opened once and
        // serves all tests of the suite.
        messages = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("apple-event-messages"), "Messages",
            "resource 'Estr' (-43) { pstring \"The file could not be found.\" };\n"
            "resource 'STR#' (131) { \"\"; \"\"; \"That kind of object is unknown.\"; };\n");
    }
    static void TearDownTestSuite()
    {
        // Skipped when opening failed, since there is then no file to close.
        if (messages != kResFileNotOpened)
            CloseResFile(messages);
    }

    void SetUp() override
    {
        Slide::created.clear();
        Slide::deleted.clear();
        // The resets come before the application is built and MakeSwitchboard runs; done later,
        // they would also discard whatever those two had installed.
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
        app = std::make_unique<SlideApp>();
        app->MakeSwitchboard();
        // A Rect is given as top, left, bottom, right, so Kidney is 100 high and 200 wide. The
        // order of adding is the order of the indexes: Kidney 1, Liver 2, Lung 3.
        app->Add("Kidney", { 0, 0, 100, 200 });
        app->Add("Liver", { 10, 20, 30, 40 });
        app->Add("Lung", { 5, 5, 50, 50 });
    }
    void TearDown() override
    {
        // The application and its slides go first. A depth other than 0 then means a BeginEvent
        // without its EndEvent, and a live count other than 0 means a temporary object that
        // outlasted its event.
        app.reset();
        EXPECT_EQ(CAppleEventObject::EventDepth(), 0);
        EXPECT_EQ(CountedProperty::live, 0);
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
    }

    // Sends an event of this class and ID to the test's own process. The callback puts in the
    // parameters and may be null for an event that needs none.
    static Answer Send(AEEventClass eventClass, AEEventID eventID, const std::function<void(AppleEvent*)>& add)
    {
        return SendToSelf(eventClass, eventID, add);
    }
    // Puts a name and a failure into the same form, such as "Liver" or "error -10007", so one
    // column of a table can hold either outcome.
    static std::string NameOf(Desc slide)
    {
        Answer answer = GetData(PropertyOf(pName, slide));
        return answer.err ? "error " + std::to_string(answer.err) : TextOf(answer.Result().desc);
    }

    // Static because the suite-wide setup fills it before any fixture object exists. The
    // kResFileNotOpened start value tells the teardown that there is nothing to close.
    static ResFileRefNum messages;
    std::unique_ptr<SlideApp> app;
};
ResFileRefNum AppleEventObjectTest::messages = kResFileNotOpened;

bool operator==(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The checks report a wrong type or size but do not stop the test. The rectangle starts out
// zeroed, so if no data can be read the caller compares against zeros and not against stray
// memory.
Rect RectOf(const AEDesc& desc)
{
    Rect r = {};
    EXPECT_EQ(desc.descriptorType, typeQDRectangle);
    EXPECT_EQ(AEGetDescDataSize(&desc), Size(sizeof r));
    AEGetDescData(&desc, &r, sizeof r);
    return r;
}

// ---- Properties ----------------------------------------------------------------------------------------------

TEST_F(AppleEventObjectTest, ARectanglePropertyIsReadAndSetByScripts)
{
    // Scripts count from 1, so slide 2 is slides[1], the Liver with the bounds given in SetUp.
    EXPECT_TRUE(RectOf(GetData(PropertyOf(pBounds, SlideAt(Long(2)))).Result().desc) == Rect({ 10, 20, 30, 40 }));

    Rect wanted = { 1, 2, 300, 400 };
    ASSERT_EQ(
        SetData(PropertyOf(pBounds, SlideAt(Long(2))), MakeDesc(typeQDRectangle, &wanted, sizeof wanted)).err, noErr);
    // Checked in the object and again through a script, so both the stored value and the way it is
    // read back are covered.
    EXPECT_TRUE(app->slides[1]->bounds == wanted);
    EXPECT_TRUE(RectOf(GetData(PropertyOf(pBounds, SlideAt(Long(2)))).Result().desc) == wanted);

    // Data that is no rectangle is refused and the bounds stay.
    EXPECT_NE(SetData(PropertyOf(pBounds, SlideAt(Long(2))), Text("wide")).err, noErr);
    // Here the type is right but the data is too short: 3 bytes cannot fill the four coordinates
    // of a Rect.
    EXPECT_NE(SetData(PropertyOf(pBounds, SlideAt(Long(2))), MakeDesc(typeQDRectangle, "abc", 3)).err, noErr);
    EXPECT_TRUE(app->slides[1]->bounds == wanted);

    // The property object made for each event was alive while it ran and is gone after it.
    EXPECT_EQ(app->slides[1]->livePropertiesSeen, 1);
    EXPECT_EQ(CountedProperty::live, 0);
}

// A token is data that a script can keep or make up, so it must be looked up among the live
// objects each time. This test follows tokens past the life of their objects and then tries
// invented ones.
TEST_F(AppleEventObjectTest, TokensNameLiveObjectsOnly)
{
    AEDesc token = { typeNull, nullptr };
    Desc specifier = SlideAt(Long(3));
    // Opens an event scope by hand, so that the property object made below has an event to belong
    // to.
    CAppleEventObject::BeginEvent();
    CAppleEventObject::Resolve(&specifier.desc, &token);
    Desc kept;
    // From here on kept owns the token's data and disposes of it; the plain token variable must
    // not be disposed of as well.
    kept.desc = token;
    EXPECT_EQ(CAppleEventObject::TokenToPtr(&kept.desc), app->slides[2].get());
    Desc property;
    Desc key = Code(typeType, pBounds);
    // Asks the slide directly, without sending an event, for the token of a temporary property
    // object.
    app->slides[2]->AccessObject(cProperty, formPropertyID, &key.desc, &property.desc);
    ASSERT_NE(CAppleEventObject::TokenToPtr(&property.desc), nullptr);
    CAppleEventObject::EndEvent();

    // The property ended with its event; its token names nothing now, nor does the token of a slide that is gone.
    EXPECT_EQ(CAppleEventObject::TokenToPtr(&property.desc), nullptr);
    // Destroys the last slide, Lung, while kept still holds its token.
    app->slides.pop_back();
    EXPECT_EQ(CAppleEventObject::TokenToPtr(&kept.desc), nullptr);

    // Tokens a script made up are checked against the live objects, whatever they hold.
    for (size_t size : { 0, 3, 4, 8, 16 }) {
        // Length and content are both wrong in different ways. At size 0 there is no data at all,
        // and at the other sizes each byte is 0xA5.
        std::vector<UInt8> garbage(size, 0xA5);
        Desc forged = MakeDesc(CAppleEventObject::typeObjectToken, garbage.data(), garbage.size());
        EXPECT_EQ(CAppleEventObject::TokenToPtr(&forged.desc), nullptr) << size;
    }
}

// ---- Elements ------------------------------------------------------------------------------------------------

TEST_F(AppleEventObjectTest, ElementsByIndexAndOrdinal)
{
    // The key is a function because SlideAt moves its key away, so each case makes a fresh one.
    // Negative positions count from the end: of three slides, -1 is Slide 3, -3 is Slide 1, and -4
    // is out of range. The middle of 4 is Slide 3, the later of the two candidates, and the middle
    // of 5 is Slide 3 as well.
    const struct {
        size_t slides;
        std::function<Desc()> key;
        std::string name;
    } cases[] = {
        { 3, [] { return Long(-1); }, "Slide 3" },
        { 3, [] { return Long(-3); }, "Slide 1" },
        { 3, [] { return Long(0); }, "error -10007" },
        { 3, [] { return Long(4); }, "error -10007" },
        { 3, [] { return Long(-4); }, "error -10007" },
        { 3, [] { return MakeDesc(typeSInt32, "ab", 2); }, "error -1702" },
        { 3, [] { return Code(typeAbsoluteOrdinal, FOUR_CHAR_CODE("zzzz")); }, "error -1702" },
        { 3, [] { return Text("1"); }, "error -10008" },
        { 4, [] { return Code(typeAbsoluteOrdinal, kAEMiddle); }, "Slide 3" },
        { 5, [] { return Code(typeAbsoluteOrdinal, kAEMiddle); }, "Slide 3" },
        { 0, [] { return Long(1); }, "error -10007" },
        { 0, [] { return Code(typeAbsoluteOrdinal, kAEAll); }, "error -10007" },
    };
    for (const auto& c : cases) {
        // Replaces the three slides from SetUp, so each case has exactly the number it states.
        app->slides.clear();
        for (size_t i = 1; i <= c.slides; ++i)
            app->Add("Slide " + std::to_string(i), { 0, 0, 1, 1 });
        EXPECT_EQ(NameOf(SlideAt(c.key())), c.name) << c.slides << " slides, want " << c.name;
    }
}

TEST_F(AppleEventObjectTest, EventsGoToEveryObjectTheyName)
{
    // A get-data on a list of objects answers a list, in the list's order.
    Desc everySlide = SlideAt(Code(typeAbsoluteOrdinal, kAEAll));
    Desc names = GetData(PropertyOf(pName, everySlide)).Result();
    // Has to stop the test here, because the counting and reading below need a list.
    ASSERT_EQ(names.desc.descriptorType, typeAEList);
    std::vector<std::string> got;
    long count = 0;
    ASSERT_EQ(AECountItems(&names.desc, &count), noErr);
    // Items of an Apple event list count from 1, so the loop runs up to and including count.
    for (long index = 1; index <= count; ++index) {
        Desc name;
        ASSERT_EQ(AEGetNthDesc(&names.desc, index, typeChar, nullptr, &name.desc), noErr);
        got.push_back(TextOf(name.desc));
    }
    EXPECT_EQ(got, (std::vector<std::string> { "Kidney", "Liver", "Lung" }));

    // An event without an answer reaches each object too; one whose direct object is no object goes to the
    // application.
    EXPECT_EQ(Send(kAECoreSuite, kAEDelete,
                  [&](AppleEvent* event) { AEPutParamDesc(event, keyDirectObject, &everySlide.desc); })
                  .err,
        noErr);
    // The log shows that the event reached each slide once, in list order. The slides themselves
    // are still there.
    EXPECT_EQ(Slide::deleted, (std::vector<std::string> { "Kidney", "Liver", "Lung" }));
    // Forgets events that earlier steps may have left here, so that only the close event can
    // appear below.
    app->answered.clear();
    Send(kAECoreSuite, kAEClose, [](AppleEvent* event) {
        Desc text = Text("not an object");
        AEPutParamDesc(event, keyDirectObject, &text.desc);
    });
    EXPECT_EQ(app->answered, std::vector<AEEventID> { kAEClose });
}

// ---- Failures and nesting ------------------------------------------------------------------------------------

TEST_F(AppleEventObjectTest, FailuresComeBackWithTheirNumberAndText)
{
    // Without a message reference: the error's own text.
    Answer plain = GetData(PropertyOf(pScan, SlideAt(Long(1))));
    // The send result and the number in the reply agree as long as no message reference is
    // involved.
    EXPECT_EQ(plain.err, fnfErr);
    EXPECT_EQ(plain.ErrorNumber(), fnfErr);
    EXPECT_EQ(plain.ErrorString(), "The file could not be found.");

    // With one: the reference goes back as the number and its text as the message.
    app->slides[0]->scanMessage = SpecifyMsg(0, 3);
    Answer specific = GetData(PropertyOf(pScan, SlideAt(Long(1))));
    // Now the two differ: the send result is still the plain fnfErr, while the number in the reply
    // carries the reference that leads to the text.
    EXPECT_EQ(specific.err, fnfErr);
    EXPECT_EQ(specific.ErrorNumber(), SpecifyMsg(0, 3));
    EXPECT_EQ(specific.ErrorString(), "That kind of object is unknown.");

    // A code without a text gives no message.
    Answer missing = GetData(PropertyOf(pName, SlideAt(Long(9))));
    // There are three slides, so position 9 is out of range. The message file has no text for this
    // error, and the reply then leaves the string out instead of sending an empty one.
    EXPECT_EQ(missing.err, errAEIndexTooLarge);
    EXPECT_FALSE(missing.Has(keyErrorString));
}

TEST_F(AppleEventObjectTest, ASixthNestedEventIsRefusedAndEveryLevelCleansUp)
{
    // Routes the test event through the general handler to SlideApp::DoAppleEvent, which sends the
    // same event again at each level.
    ASSERT_EQ(AEInstallEventHandler(kTestSuite, kNestEvent, GenericAppHandlerUPP, 0, false), noErr);
    // The outermost event succeeds although the sixth is refused, because each level only stores
    // the result of its nested send.
    EXPECT_EQ(Send(kTestSuite, kNestEvent, nullptr).err, noErr);
    EXPECT_EQ(app->depths, (std::vector<short> { 1, 2, 3, 4, 5 }));
    // Level 5 is the first to return from its send and records the refusal. Levels 4, 3, 2 and 1
    // follow with noErr, since the event each of them sent was handled.
    EXPECT_EQ(app->nestedErrors, (std::vector<OSErr> { errAEEventNotHandled, noErr, noErr, noErr, noErr }));
    EXPECT_EQ(CountedProperty::live, 0);

    // Directly: five scopes open, the sixth fails without changing the depth.
    for (int level = 0; level < CAppleEventObject::kMaxNestedEvents; ++level)
        CAppleEventObject::BeginEvent();
    try {
        // Must throw; if it returns, the next line reports the failure.
        CAppleEventObject::BeginEvent();
        ADD_FAILURE() << "a sixth event began";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, errAEEventNotHandled);
    }
    // Had the failed call raised the depth, the five EndEvent calls below would leave it at 1 and
    // TearDown would report it.
    EXPECT_EQ(CAppleEventObject::EventDepth(), CAppleEventObject::kMaxNestedEvents);
    for (int level = 0; level < CAppleEventObject::kMaxNestedEvents; ++level)
        CAppleEventObject::EndEvent();
}

// ---- Events to this process ----------------------------------------------------------------------------------

TEST_F(AppleEventObjectTest, AnObjectSendsEventsAboutItselfToThisProgram)
{
    Rect wanted = { 7, 8, 9, 10 };
    // The slide sends the event through the event machinery to its own process, and the handler
    // must find the way back to this same slide and change its bounds.
    app->slides[2]->SendSetPropertyToThis(pBounds, typeQDRectangle, &wanted, sizeof wanted, kAENeverInteract);
    EXPECT_TRUE(app->slides[2]->bounds == wanted);

    // A get-data of the object itself answers its specifier, which names it again.
    Desc event;
    app->slides[1]->MakeEventToThis(kAECoreSuite, kAEGetData, true, &event.desc);
    Desc reply;
    ASSERT_TRUE(app->slides[1]->SendEvent(&event.desc, &reply.desc, kAENeverInteract));
    Desc specifier;
    ASSERT_EQ(AEGetParamDesc(&reply.desc, keyDirectObject, typeObjectSpecifier, &specifier.desc), noErr);
    // Completes the circle: the specifier that came back in the reply is used as the container in
    // a new get-data, which must again find the Liver.
    EXPECT_EQ(NameOf(std::move(specifier)), "Liver");

    // A refusal reaches the sender as a failure with the reply's number.
    app->slides[1]->scanMessage = SpecifyMsg(0, 3);
    Desc scan;
    // Built while no event is open, so no event's end deletes it and it can live on the stack.
    CProperty property(app->slides[1].get(), pScan, typeChar);
    property.MakeEventToThis(kAECoreSuite, kAEGetData, true, &scan.desc);
    try {
        // This call hands back no reply to look into, so a refusal has to come out as an
        // exception. Both the error and the message reference must survive the trip through the
        // reply.
        app->slides[1]->SendEventNoReply(&scan.desc, kAENeverInteract);
        ADD_FAILURE() << "the refusal was lost";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, fnfErr);
        EXPECT_EQ(failure.message, SpecifyMsg(0, 3));
    }
}

// ---- Whose-tests on operands from the event ------------------------------------------------------------------

TEST_F(AppleEventObjectTest, WhoseTestsTakeHostileOperands)
{
    // Asks for the names of the slides whose own name passes the comparison, and returns them
    // joined by commas, such as "Kidney,Liver,Lung", or the error as text.
    auto whose = [](DescType comparison, Desc operand) {
        Desc examined;
        // This descriptor has no data; it stands for whichever slide is being tested at the
        // moment, so the name property below is read anew for each slide.
        EXPECT_EQ(AECreateDesc(typeObjectBeingExamined, nullptr, 0, &examined.desc), noErr);
        Desc nameOfExamined = PropertyOf(pName, examined);
        Desc test;
        // The false leaves both operands with the caller, whose Desc objects dispose of them. With
        // true they would be disposed of inside the call.
        EXPECT_EQ(CreateCompDescriptor(comparison, &nameOfExamined.desc, &operand.desc, false, &test.desc), noErr);
        Answer answer = GetData(PropertyOf(pName, Specifier(cSlide, kApplication, formTest, std::move(test))));
        if (answer.err)
            return "error " + std::to_string(answer.err);
        Desc names = answer.Result();
        std::string joined;
        long count = 0;
        AECountItems(&names.desc, &count);
        for (long index = 1; index <= count; ++index) {
            Desc name;
            AEGetNthDesc(&names.desc, index, typeChar, nullptr, &name.desc);
            joined += (joined.empty() ? "" : ",") + TextOf(name.desc);
        }
        return joined;
    };
    // A test that no slide passes is an error in the reply and not an empty list.
    const std::string kNone = "error " + std::to_string(errAENoSuchObject);
    std::string huge(40'000, 'L');
    SInt64 someID = 0x7FFF'FFFF'FFFF'0000;
    // An operand longer than a name must simply not match: "Lungs" has 5 characters and "Lung"
    // only 4, so no name begins with it. An empty text is contained in each name. The number 7
    // counts as a comparison that finds nothing, whereas a list or a forged token is refused with
    // an error.
    const struct {
        const char* what;
        DescType comparison;
        std::function<Desc()> operand;
        std::string found;
    } cases[] = {
        { "contains", kAEContains, [] { return Text("iv"); }, "Liver" },
        { "longer than every name", kAEContains, [] { return Text("Kidneys and more"); }, kNone },
        { "longer begins", kAEBeginsWith, [] { return Text("Lungs"); }, kNone },
        { "longer ends", kAEEndsWith, [] { return Text("the Lung"); }, kNone },
        { "longer than one name", kAEBeginsWith, [] { return Text("Kidney"); }, "Kidney" },
        { "empty", kAEContains, [] { return Text(""); }, "Kidney,Liver,Lung" },
        { "empty international text", kAEContains, [] { return MakeDesc(typeIntlText, "", 0); }, "error -1700" },
        { "beyond the longest text", kAEContains, [&] { return Text(huge); }, "error -1708" },
        { "a number", kAEContains, [] { return Long(7); }, kNone },
        { "a list", kAEContains, [] { return MakeDesc(typeAEList, nullptr, 0); }, "error -1700" },
        { "an operator nobody knows", FOUR_CHAR_CODE("????"), [] { return Text("L"); }, "error -1708" },
        // A token that names no live object is only data, and no text.
        { "a forged token", kAEEquals,
            [&] { return MakeDesc(CAppleEventObject::typeObjectToken, &someID, sizeof someID); }, "error -1700" },
        { "a token of the wrong size", kAEContains,
            [] { return MakeDesc(CAppleEventObject::typeObjectToken, "abc", 3); }, "error -1700" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(whose(c.comparison, c.operand()), c.found) << c.what;
}

} // namespace

namespace {

// ---- A document's file ---------------------------------------------------------------------------------------

class PlainDocument : public CDocument {
public:
    // The smallest document that can be renamed: creating and opening files do nothing, and
    // ChangeName keeps a copy of the name for the test.
    PlainDocument()
        : CDocument(false)
    {
    }
    void NewFile() override { }
    void OpenFile(const MFileSpec&) override { }
    void ChangeName(ConstStr255Param name) override
    {
        // The base class handles the name first. The parameter hides the member of the same name,
        // hence this-> below, and its first byte is the length, so the text starts one byte later.
        CDocument::ChangeName(name);
        this->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    std::string name;
};

TEST_F(AppleEventObjectTest, AFileElementRenamesItsDocumentAndIsNoStationery)
{
    auto* document = new PlainDocument;
    // Made before the event, so that its end leaves this one alone.
    CFileElement same(nullptr, document);
    CAppleEventObject::BeginEvent();
    // Made inside the event scope, so the EndEvent below deletes it and the test must not.
    auto* element = new CFileElement(nullptr, document);
    EXPECT_EQ(element->GetContainer(), document);
    EXPECT_EQ(element->GetClassID(), cFile);

    Desc stationery;
    Desc key = Code(typeType, FOUR_CHAR_CODE("pspd"));
    element->AccessObject(cProperty, formPropertyID, &key.desc, &stationery.desc);
    // A token resolves to the general object type; the cast shows that the element really made a
    // property object for this key.
    auto* property = dynamic_cast<CProperty*>(CAppleEventObject::TokenToPtr(&stationery.desc));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetPropertyType(), typeBoolean);
    Desc answer;
    element->DoPropertyGetDataEvent(FOUR_CHAR_CODE("pspd"), typeBoolean, &answer.desc);
    EXPECT_EQ(answer.desc.descriptorType, typeBoolean);
    // False is a single zero byte. The expected string is built from a count and a character,
    // because a literal would end at that zero.
    EXPECT_EQ(TextOf(answer.desc), std::string(1, '\0'));

    Desc name = Text("Renamed");
    // The element passes the new name on to its document, whose ChangeName records it.
    element->DoPropertySetDataEvent(pName, &name.desc);
    EXPECT_EQ(document->name, "Renamed");

    // A name that would move the file elsewhere, or any other property, is refused.
    const struct {
        DescType property;
        const char* name;
        OSErr err;
    } refused[]
        = { { pName, "../Elsewhere", paramErr }, { pName, "", paramErr }, { pClass, "x", errAEEventNotHandled } };
    // Each refusal must come as an exception with the listed error; a call that returns is
    // reported with the name that got through.
    for (const auto& c : refused) {
        Desc data = Text(c.name);
        try {
            element->DoPropertySetDataEvent(c.property, &data.desc);
            ADD_FAILURE() << c.name;
        } catch (const CException& failure) {
            EXPECT_EQ(failure.error, c.err) << c.name;
        }
    }
    // None of the refused calls may have reached ChangeName, so the name from the accepted call
    // still stands.
    EXPECT_EQ(document->name, "Renamed");

    // Elements of one file are the same object; the element ends with its event.
    EXPECT_TRUE(element->EqualObject(&same));
    EXPECT_FALSE(element->EqualObject(app->slides[0].get()));
    // Null is a permitted argument and compares as a different object.
    EXPECT_FALSE(element->EqualObject(nullptr));
    Desc token;
    // The token is made while the element is alive and looked up again after EndEvent has deleted
    // it; it must then resolve to null.
    element->MakeToken(&token.desc);
    CAppleEventObject::EndEvent();
    EXPECT_EQ(CAppleEventObject::TokenToPtr(&token.desc), nullptr);
}

// ---- Sending to a process ------------------------------------------------------------------------------------

TEST_F(AppleEventObjectTest, TheSenderFindsAProcessSendsAndReadsTheReply)
{
    constexpr OSType kSignature = FOUR_CHAR_CODE("QxTs");
    ProcessSerialNumber process;
    // No process bears this signature yet, so the search must fail. Once the test process takes
    // the signature, the same search finds it.
    EXPECT_EQ(CAppleEventSender::FindProcess(FOUR_CHAR_CODE("APPL"), kSignature, &process), procNotFound);
    toolbox::SetCurrentProcessSignature(kSignature);
    ASSERT_EQ(CAppleEventSender::FindProcess(FOUR_CHAR_CODE("APPL"), kSignature, &process), noErr);
    // The signature was needed only for the search. The sends below go by the process serial
    // number already found.
    toolbox::SetCurrentProcessSignature(FOUR_CHAR_CODE("????"));

    {
        CAppleEventSender sender(kAECoreSuite, kAEGetData, &process, kAnyTransactionID);
        Desc bounds = PropertyOf(pBounds, SlideAt(Long(1)));
        // With true the sender takes the descriptor and leaves a null one behind. The insertion
        // location further down passes false and keeps its specifier.
        sender.PutParamDesc(keyDirectObject, &bounds.desc, true);
        EXPECT_EQ(bounds.desc.descriptorType, typeNull);
        // SendWait returns 0 on success; the refusal below shows it returning the reply's error
        // number.
        EXPECT_EQ(sender.SendWait(kAEDefaultTimeout, kAENeverInteract), 0);
        Rect answer;
        sender.GetReplyParamPtr(keyDirectObject, typeQDRectangle, &answer, sizeof answer);
        EXPECT_TRUE(answer == Rect({ 0, 0, 100, 200 }));
    }
    {
        // The insertion location names where the new element goes: the end of a slide is the slide itself.
        CAppleEventSender sender(kAECoreSuite, kAECreateElement, &process, kAnyTransactionID);
        Desc slide = SlideAt(Long(2));
        sender.PutParamInsertionLoc(&slide.desc, kAEEnd, false);
        EXPECT_EQ(slide.desc.descriptorType, typeObjectSpecifier);
        DescType elementClass = cSlide;
        sender.PutParamPtr(keyAEObjectClass, typeType, &elementClass, sizeof elementClass);
        EXPECT_EQ(sender.SendWait(kAEDefaultTimeout, kAENeverInteract), 0);
        // Only the Liver may have received the event, since the insertion location named slide 2.
        EXPECT_EQ(Slide::created, std::vector<std::string> { "Liver" });
    }
    {
        // A refusal answers the reply's number and its text; with the message form it shows and fails silently.
        app->slides[0]->scanMessage = SpecifyMsg(0, 3);
        // The same refusal is fetched in both ways: SendWait returns the number and leaves the
        // text to GetErrorString, while SendWaitMsg throws.
        for (bool withMessage : { false, true }) {
            CAppleEventSender sender(kAECoreSuite, kAEGetData, &process, kAnyTransactionID);
            Desc scan = PropertyOf(pScan, SlideAt(Long(1)));
            sender.PutParamDesc(keyDirectObject, &scan.desc, false);
            if (!withMessage) {
                EXPECT_EQ(sender.SendWait(kAEDefaultTimeout, kAENeverInteract), SpecifyMsg(0, 3));
                Str255 text;
                sender.GetErrorString(text);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "That kind of object is unknown.");
                continue;
            }
            try {
                sender.SendWaitMsg(kAEDefaultTimeout, kAENeverInteract, 200, nullptr);
                ADD_FAILURE() << "the refusal was lost";
            } catch (const CException& failure) {
                EXPECT_EQ(failure.error, kSilentFailure);
            }
        }
    }
    // Nothing sent yet: no reply and no text.
    CAppleEventSender empty;
    // The buffer starts with a text of length 3, so a length of 0 afterwards proves that
    // GetErrorString wrote to it.
    Str255 text = { 3, 'o', 'l', 'd' };
    empty.GetErrorString(text);
    EXPECT_EQ(text[0], 0);
}

} // namespace
