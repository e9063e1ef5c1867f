// The entry dispatcher as the host reaches it: this program stands in for the host (whose signature it chooses) and
// for the plug-in, whose module notes every call it gets.

#include "shared/entry/PlugInEntry.h"

#include "app/CDoranthApp.h"
#include "app/MBuildDateTime.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/Failure.h"
#include "plugin-host/CModule.h"
#include "views/tests/WindowWorld.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// The entry under test, as the host finds it in a bundle.
extern "C" short PluginEntryPoint(
    short message, CPlugIn* plugIn, CModule* module, PlugInCallbackProc callback, void* data);

namespace {

enum : short { kModuleError = 4242, kDeclinedMenu = 131 };
// kPoison fills variables before a call, so that a test can tell an untouched variable from one
// the entry wrote.
enum : long { kOwnCommand = 5000, kPoison = 0x5A5A5A5A };

OSType gHostSignature = kApplicationSignature;
int gStartUps = 0;
bool gStartUpFails = false;
std::vector<std::string> gCalls;

void Note(const std::string& call)
{
    gCalls.push_back(call);
}

enum class Throw { nothing, failure, badAlloc, other };

// Each override notes its call in gCalls, so the tests can compare both which methods the entry
// reached and in what order. Close and Idle can also throw, as raises tells them.
class NotingModule : public CAutoModule {
public:
    using CAutoModule::CAutoModule;
    ~NotingModule() override { Note("deleted"); }

    void Close() override
    {
        Note("close");
        Raise();
    }
    void GetInfo(tPlugInInfo*) override { Note("info"); }
    Boolean DoMenuCommand(short menu, short item) override
    {
        Note("menu " + std::to_string(menu) + " " + std::to_string(item));
        return menu != kDeclinedMenu;
    }
    void DoCommand(long command) override
    {
        Note("command " + std::to_string(command));
        // Any command but kOwnCommand goes on to the base class, which is how a module declines
        // one; the entry then has to answer paramErr.
        if (command != kOwnCommand)
            CAutoModule::DoCommand(command);
    }
    void Update(CWindow*, Rect* area) override
    {
        Note("update " + std::to_string(area->top) + " " + std::to_string(area->left) + " "
            + std::to_string(area->bottom) + " " + std::to_string(area->right));
    }
    void DispatchClick(CWindow*, Point, short, long) override { Note("click"); }
    void AdjustCursor(CWindow*, Point, short) override { Note("cursor"); }
    void HandleKeyEvent(CWindow*, char key, short) override { Note("key " + std::to_string(int(key))); }
    void GetDataRect(CWindow*, Rect*) override { Note("data rect"); }
    void EnterPrefs(DialogRef, short, Handle) override { Note("enter prefs"); }
    void ExitPrefs(DialogRef, short, Handle) override { Note("exit prefs"); }
    void DoPrefClick(DialogRef, short, short) override { Note("pref click"); }
    Handle InitPrefs() override
    {
        Note("init prefs");
        return nullptr;
    }
    void Idle() override
    {
        Note("idle");
        Raise();
    }
    short OpenMacFile(const MFileSpec&) override
    {
        Note("open");
        return noErr;
    }
    short DispatchPlugMessage(short message, void* data) override
    {
        // Comparing data with the address of gCalls proves that the entry passed the pointer
        // through unchanged.
        Note("dispatch " + std::to_string(message) + (data == &gCalls ? " data" : ""));
        // An answer derived from the message shows that the entry returns the module's own result:
        // message 16 must come back as 17.
        return short(message + 1);
    }

    void Raise() const
    {
        switch (raises) {
        case Throw::failure:
            // No break follows because Failure leaves by throwing.
            Failure(kModuleError, 0);
        case Throw::badAlloc:
            throw std::bad_alloc();
        case Throw::other:
            throw std::runtime_error("not a failure");
        case Throw::nothing:
            break;
        }
    }

    Throw raises = Throw::nothing;
};

} // namespace

// The program supplies this definition itself, so changing gHostSignature is enough to pose as
// another host.
OSType CDoranthApp::GetAppSignature()
{
    return gHostSignature;
}

// The entry calls this to make the module. The counter shows whether it got that far, and a null
// result plays a plug-in that could not start.
CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    ++gStartUps;
    return gStartUpFails ? nullptr : new NotingModule(plugIn);
}

namespace {

short HostCallback(short, short, long*, long*)
{
    return noErr;
}

class PlugInEntryTest : public WindowWorld {
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        gHostSignature = kApplicationSignature;
        gStartUps = 0;
        gStartUpFails = false;
        // The start-up failure test relies on this value for its first answer.
        gPlugErr = paramErr;
        gCalls.clear();
    }
    void TearDown() override
    {
        // Quitting through the entry deletes the module, and it must happen while the window world
        // still stands.
        if (module)
            Send(kPlugMsgQuit, nullptr);
        WindowWorld::TearDown();
    }

    short StartUp(void* slot) { return PluginEntryPoint(kPlugMsgStartUp, nullptr, nullptr, HostCallback, slot); }
    void Start()
    {
        CModule* made = nullptr;
        ASSERT_EQ(StartUp(&made), noErr);
        // The entry hands back a CModule; the cast gives the tests access to raises and fails if
        // some other module was made.
        module = dynamic_cast<NotingModule*>(made);
        ASSERT_NE(module, nullptr);
        gCalls.clear();
    }
    short Send(short message, void* data)
    {
        const short answer = PluginEntryPoint(message, nullptr, module, nullptr, data);
        // The entry has deleted the module by now, even if closing failed, so the pointer is
        // dropped and TearDown does not quit it twice.
        if (message == kPlugMsgQuit)
            module = nullptr;
        return answer;
    }
    // Menu and command messages carry a number in the data pointer itself rather than the address
    // of one.
    static void* Packed(long value) { return reinterpret_cast<void*>(value); }

    NotingModule* module = nullptr;
};

TEST_F(PlugInEntryTest, WithoutAModuleOnlyStartUpIsHeard)
{
    for (short message : { -10000, 0, 2, 3, 6, 7, 10, 18, 31, 33, 46, 47, 12700 }) {
        // The word must keep its poison, which shows that nothing is written through data when
        // there is no module.
        long word = kPoison;
        EXPECT_EQ(PluginEntryPoint(message, nullptr, nullptr, nullptr, &word), noErr) << message;
        EXPECT_EQ(word, kPoison) << message;
    }
    EXPECT_EQ(gStartUps, 0);
}

TEST_F(PlugInEntryTest, StartUpMakesTheModuleUnderThisHostOnly)
{
    CModule* made = nullptr;
    // Under a foreign signature the entry must refuse before ModuleStartUp is called, hence the
    // zero count and the null slot.
    gHostSignature = 'ABCD';
    EXPECT_EQ(StartUp(&made), kErrWrongHost);
    EXPECT_EQ(gStartUps, 0);
    EXPECT_EQ(made, nullptr);

    gHostSignature = kApplicationSignature;
    EXPECT_EQ(StartUp(nullptr), paramErr) << "no slot for the module";
    EXPECT_EQ(gStartUps, 0);

    ASSERT_EQ(StartUp(&made), noErr);
    module = dynamic_cast<NotingModule*>(made);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetCallback(), &HostCallback);
}

TEST_F(PlugInEntryTest, AModuleThatIsNotMadeAnswersWhy)
{
    gStartUpFails = true;
    CModule* made = nullptr;
    EXPECT_EQ(StartUp(&made), paramErr);
    // A module that was not made must never be reported as success, so an error of 0 becomes
    // paramErr, while 1234 is passed on as it is.
    gPlugErr = 0;
    EXPECT_EQ(StartUp(&made), paramErr);
    gPlugErr = 1234;
    EXPECT_EQ(StartUp(&made), 1234);
    EXPECT_EQ(made, nullptr);
}

TEST_F(PlugInEntryTest, HostMessagesAreIgnoredAndTheRestForwarded)
{
    Start();
    for (short message : { 4, 21, 22, 24, 26 })
        EXPECT_EQ(Send(message, &gCalls), noErr) << message;
    EXPECT_TRUE(gCalls.empty());

    std::vector<std::string> expected;
    // The answers are narrowed to short as the module does it, so -10000 gives -9999.
    for (short message : { -10000, 0, 16, 17, 25, 35, 40, 45, 48, 12700 }) {
        EXPECT_EQ(Send(message, &gCalls), short(message + 1)) << message;
        expected.push_back("dispatch " + std::to_string(message) + " data");
    }
    EXPECT_EQ(gCalls, expected);
}

TEST_F(PlugInEntryTest, MenuChoicesAndCommandsAnswerWhetherTheModuleTookThem)
{
    Start();
    // The high word is the menu and the low word the item, both signed: 0x0082 is 130 and 0xFFFF
    // is -1. The next line packs menu 130, item 3.
    EXPECT_EQ(Send(kPlugMsgDoMenuCommand, Packed(0x0082FFFF)), noErr);
    EXPECT_EQ(Send(kPlugMsgDoMenuCommand, Packed((130L << 16) + 3)), noErr);
    EXPECT_EQ(Send(kPlugMsgDoMenuCommand, Packed((long(kDeclinedMenu) << 16) + 1)), paramErr);
    EXPECT_EQ(Send(kPlugMsgDoCommand, Packed(kOwnCommand)), noErr);
    EXPECT_EQ(Send(kPlugMsgDoCommand, Packed(4000)), paramErr) << "left to the base: not the module's";
    EXPECT_EQ(gCalls,
        std::vector<std::string>({ "menu 130 -1", "menu 130 3", "menu 131 1", "command 5000", "command 4000" }));
}

TEST_F(PlugInEntryTest, UpdatesGetTheVisibleBoundsOfTheWindow)
{
    Start();
    // The rectangle runs top, left, bottom, right, so the window is 200 high and 300 wide; the
    // update area comes in the window's own coordinates as 0 0 200 300.
    CWindow* window = NewFrontDocument("plug-in", { 100, 100, 300, 400 })->GetWindow();
    // A null window is no error here, but the module hears nothing of it.
    EXPECT_EQ(Send(kPlugMsgUpdateWindow, nullptr), noErr);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Send(kPlugMsgUpdateWindow, window), noErr);
    EXPECT_EQ(gCalls, std::vector<std::string>({ "update 0 0 200 300" }));
}

TEST_F(PlugInEntryTest, AMissingRecordAnswersParamErrWithoutACall)
{
    Start();
    // These messages need a record behind data, so null has to be caught before the module is
    // called.
    for (short message : { 3, 13, 14, 15, 18, 23, 27, 28, 29, 30, 31, 46, 47 }) {
        EXPECT_EQ(Send(message, nullptr), paramErr) << message;
        EXPECT_TRUE(gCalls.empty()) << message;
    }
}

TEST_F(PlugInEntryTest, RecordsAreReadAndAnswersWritten)
{
    Start();
    // A negative key code checks that the sign survives the way through the record.
    PlugInKeyRecord key = { -3, nullptr, nullptr, 0 };
    EXPECT_EQ(Send(kPlugMsgKeyEvent, &key), noErr);
    CModule* found = nullptr;
    EXPECT_EQ(Send(kPlugMsgGetModule, &found), noErr);
    EXPECT_EQ(found, module);
    long built = 0;
    EXPECT_EQ(Send(kPlugMsgGetBuildDate, &built), noErr);
    // A day's difference is allowed because __DATE__ here is the day this test was compiled.
    EXPECT_NEAR(built, MBuildDateTime::DaysOfDateText(__DATE__), 1);
    // The handle starts out poisoned, so finding null proves that the module's answer was stored.
    Handle prefs = reinterpret_cast<Handle>(kPoison);
    EXPECT_EQ(Send(kPlugMsgInitPrefs, &prefs), noErr);
    EXPECT_EQ(prefs, nullptr);
    EXPECT_EQ(gCalls, std::vector<std::string>({ "key -3", "init prefs" }));
}

TEST_F(PlugInEntryTest, NoFailureOfTheModuleLeavesTheEntry)
{
    Start();
    // A Failure keeps its own code; any other exception, whether bad_alloc or not, is answered
    // with memFullErr.
    const std::pair<Throw, short> cases[] = {
        { Throw::failure, kModuleError },
        { Throw::badAlloc, memFullErr },
        { Throw::other, memFullErr },
    };
    for (const auto& [raises, answer] : cases) {
        module->raises = raises;
        EXPECT_EQ(Send(kPlugMsgIdle, nullptr), answer);
    }
}

TEST_F(PlugInEntryTest, QuitDeletesTheModuleEvenWhenClosingFails)
{
    Start();
    module->raises = Throw::failure;
    EXPECT_EQ(Send(kPlugMsgQuit, nullptr), kModuleError);
    // The deletion must follow even though Close threw, and the answer still carries the error
    // from Close.
    EXPECT_EQ(gCalls, std::vector<std::string>({ "close", "deleted" }));
}

} // namespace
