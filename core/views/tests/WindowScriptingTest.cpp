// What a window answers to scripts: its properties read and set directly, as the object model hands them on.

#include "foundation/CException.h"
#include "support/AppleEventScripts.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Each test calls the window's property methods directly, with no event in between. The fixture
// owns the windows it makes and hands out plain pointers that are good until TearDown.
class ScriptedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows left by an earlier test go first. The application must exist before the desktop,
        // which is built from its pointer.
        toolbox::DisposeAllWindows();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
    }
    void TearDown() override
    {
        // The windows go while the application, the desktop and the director they were made with
        // still exist.
        windows.clear();
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        toolbox::DisposeAllWindows();
    }

    CWindow* NewWindow(short procID, bool visible = true)
    {
        // Rect lists top, left, bottom, right, so the content is 300 wide and 200 high with its
        // corner at h 60, v 80. The vector may move its elements as it grows, but the window
        // behind the returned pointer stays put.
        Rect bounds { 80, 60, 280, 360 };
        windows.push_back(std::make_unique<CWindow>(&bounds, visible, procID, false, true, &director));
        return windows.back().get();
    }

    static bool BooleanProperty(CWindow* window, DescType property)
    {
        AEDesc result = { typeNull, nullptr };
        window->DoPropertyGetDataEvent(property, typeBoolean, &result);
        bool value = CAppleEventObject::GetDescBoolean(&result);
        AEDisposeDesc(&result);
        return value;
    }

    // Turns a thrown CException into its error code for comparison; 0 means that nothing was
    // thrown. An exception of another type passes through.
    static SInt32 FailureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const CException& failure) {
            return failure.error;
        }
        return 0;
    }

    std::unique_ptr<CApplication> application;
    CDirector director;
    std::vector<std::unique_ptr<CWindow>> windows;
};

TEST_F(ScriptedWindowTest, BoundsAndPositionReadAndSetTheContentRectangle)
{
    CWindow* window = NewWindow(zoomDocProc);
    AEDesc result = { typeNull, nullptr };
    window->DoPropertyGetDataEvent(FOUR_CHAR_CODE("pbnd"), typeQDRectangle, &result);
    EXPECT_EQ(result.descriptorType, typeQDRectangle);
    Rect bounds;
    CAppleEventObject::GetDescRect(&result, &bounds);
    AEDisposeDesc(&result);
    EXPECT_TRUE(bounds.top == 80 && bounds.left == 60 && bounds.bottom == 280 && bounds.right == 360);

    Rect moved { 100, 120, 400, 520 };
    CAppleEventObject::CreateDesc(typeQDRectangle, &moved, sizeof moved, &result);
    window->DoPropertySetDataEvent(FOUR_CHAR_CODE("pbnd"), &result);
    AEDisposeDesc(&result);
    window->GetBounds(&bounds);
    EXPECT_TRUE(bounds.top == 100 && bounds.left == 120 && bounds.bottom == 400 && bounds.right == 520);

    // Point lists v before h: 150 down, 30 across. The descriptor can be used again because its
    // earlier value was disposed of.
    Point topLeft { 150, 30 };
    CAppleEventObject::CreateDesc(typeQDPoint, &topLeft, sizeof topLeft, &result);
    window->DoPropertySetDataEvent(FOUR_CHAR_CODE("ppos"), &result);
    AEDisposeDesc(&result);
    window->DoPropertyGetDataEvent(FOUR_CHAR_CODE("ppos"), typeQDPoint, &result);
    Point read;
    CAppleEventObject::GetDescPoint(&result, &read);
    AEDisposeDesc(&result);
    EXPECT_TRUE(read.v == 150 && read.h == 30);
    EXPECT_EQ(window->GetClassID(), cWindow);
}

TEST_F(ScriptedWindowTest, ResizableAndZoomableFollowTheProcID)
{
    struct Case {
        short procID;
        bool resizable, zoomable;
    };
    // Of the four, zoomDocProc alone counts as zoomable: zoomNoGrow has to answer false to both
    // questions.
    const Case cases[] = { { documentProc, true, false }, { zoomDocProc, true, true }, { noGrowDocProc, false, false },
        { zoomNoGrow, false, false } };
    for (const Case& c : cases) {
        CWindow* window = NewWindow(c.procID);
        EXPECT_EQ(BooleanProperty(window, FOUR_CHAR_CODE("prsz")), c.resizable) << c.procID;
        EXPECT_EQ(BooleanProperty(window, FOUR_CHAR_CODE("iszm")), c.zoomable) << c.procID;
        EXPECT_TRUE(BooleanProperty(window, FOUR_CHAR_CODE("hclb")));
    }
}

TEST_F(ScriptedWindowTest, AModalWindowCannotBeShownOrHiddenByScriptAndCountingFails)
{
    // While the window is not modal this event hides it, which shows that the refusal further down
    // comes from SetModal. The descriptor is kept until that second use.
    CWindow* window = NewWindow(documentProc);
    AEDesc no = { typeNull, nullptr };
    CAppleEventObject::CreateBooleanDesc(false, &no);
    window->DoPropertySetDataEvent(FOUR_CHAR_CODE("pvis"), &no);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(BooleanProperty(window, FOUR_CHAR_CODE("pvis")));

    window->SetModal(true);
    EXPECT_TRUE(BooleanProperty(window, FOUR_CHAR_CODE("pmod")));
    EXPECT_EQ(FailureOf([&] { window->DoPropertySetDataEvent(FOUR_CHAR_CODE("pvis"), &no); }), -1708);
    AEDisposeDesc(&no);
    EXPECT_EQ(FailureOf([&] { window->DoCountElementsEvent(nullptr, nullptr); }), -1708);
    EXPECT_EQ(FailureOf([&] { window->DoDeleteEvent(nullptr, nullptr); }), -1708);
    AEDesc selection = { typeNull, nullptr };
    EXPECT_EQ(FailureOf([&] { window->DoPropertyGetDataEvent(FOUR_CHAR_CODE("sele"), typeObjectSpecifier, &selection); }),
        -10013);
}

// The same properties reached as a script reaches them: events sent to this process name "window n".
class WindowEventTest : public ScriptedWindowTest {
protected:
    void SetUp() override
    {
        // The managers are reset before the application is built, so the test starts without
        // handlers from an earlier one. The switchboard comes last because the application makes
        // it; the direct tests do without it.
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
        ScriptedWindowTest::SetUp();
        application->MakeSwitchboard();
    }
    void TearDown() override
    {
        ScriptedWindowTest::TearDown();
        toolbox::ResetAppleEventManager();
        toolbox::ResetObjectSupport();
    }

    static quorvex_test::Desc Window(SInt32 index)
    {
        using namespace quorvex_test;
        return Specifier(cWindow, kApplication, formAbsolutePosition, Long(index));
    }
    static std::string BoundsOf(SInt32 index)
    {
        using namespace quorvex_test;
        // A failure comes back as text too, so a comparison with "80 60 280 360" prints the error
        // number when the event goes wrong.
        Answer answer = GetData(PropertyOf(FOUR_CHAR_CODE("pbnd"), Window(index)));
        if (answer.err)
            return "error " + std::to_string(answer.err);
        Rect r;
        Desc result = answer.Result();
        CAppleEventObject::GetDescRect(&result.desc, &r);
        return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " "
            + std::to_string(r.right);
    }
};

TEST_F(WindowEventTest, BoundsOfWindowOneAreReadAndSetByEvents)
{
    using namespace quorvex_test;
    NewWindow(zoomDocProc);
    EXPECT_EQ(BoundsOf(1), "80 60 280 360");
    // A negative index counts from the end; with a single window, -1 and 1 name the same one.
    EXPECT_EQ(BoundsOf(-1), "80 60 280 360");

    Rect moved { 100, 120, 400, 520 };
    Answer set = SetData(PropertyOf(FOUR_CHAR_CODE("pbnd"), Window(1)), MakeDesc(typeQDRectangle, &moved, sizeof moved));
    EXPECT_EQ(set.err, noErr);
    EXPECT_EQ(BoundsOf(1), "100 120 400 520");

    // No window 0 and none past the last: the reply says why.
    for (SInt32 index : { 0, 2 }) {
        // The failure must show twice: in the error the sender gets and as an error number
        // parameter in the reply.
        Answer answer = GetData(PropertyOf(FOUR_CHAR_CODE("pbnd"), Window(index)));
        EXPECT_NE(answer.err, noErr) << index;
        EXPECT_TRUE(answer.Has(keyErrorNumber)) << index;
    }
}

} // namespace

