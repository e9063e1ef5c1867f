/*
 * Drives a CAutoModule against a recording callback that stands in for the host. The tests call
 * module wrappers, RecordingHost stores the selector and the parameter slots and answers with
 * sAnswer and sResult, and the tests compare the recorded calls or what the wrapper made of the
 * answer. That state is global because the callback is a plain function, so SetUp resets it before
 * each test. The last test goes the other way and sends messages into a module subclass.
 */
#include "automation/CAutoModule.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the module asked of the host, and the answers the test gives.
struct HostCall {
    short selector;
    std::vector<long> params;
};
std::vector<HostCall> sCalls;
short sAnswer = 0;
long sResult = 0;

// Copies the slots, since the caller's array need not outlive the call. Selector 18 fills eight
// longs, 100 to 107 on success and 99 on an error, so a caller that keeps a failed result shows
// it.
short RecordingHost(short selector, short count, long* params, long* result)
{
    sCalls.push_back({ selector, std::vector<long>(params, params + count) });
    if (result && selector == 18) {
        for (int n = 0; n < 8; ++n)
            result[n] = sAnswer == 0 ? 100 + n : 99;
    } else if (result) {
        *result = sResult;
    }
    return sAnswer;
}

class ModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        sCalls.clear();
        sAnswer = 0;
        sResult = 0;
        module.SetCallback(RecordingHost);
    }

    CAutoModule module { nullptr };
};

TEST_F(ModuleTest, WrappersPassTheirSelectorsAndSlots)
{
    unsigned char text[] = "\x03Zap";
    const long textSlot = reinterpret_cast<long>(text);
    module.EnableCommand(77);
    module.InstallMenu(300, 5);
    module.InstallMenuItem(130, -1, text, 12);
    module.InstallHierMenu(2, 4, 301, 0);
    module.DialogUp();
    module.DialogDown();
    sResult = 0x1234;
    EXPECT_EQ(module.MakeWindow(400, true), reinterpret_cast<CWindow*>(0x1234));
    // InstallHierMenu(2, 4, 301, 0) must arrive as 301, 2, 4, 0, and MakeWindow's true as 1 with a
    // third slot of 0.
    const std::vector<std::pair<short, std::vector<long>>> expected = { { 2, { 77 } }, { 1, { 300, 5 } },
        { 14, { 130, -1, textSlot, 12 } }, { 21, { 301, 2, 4, 0 } }, { 3, {} }, { 4, {} }, { 5, { 400, 1, 0 } } };
    ASSERT_EQ(sCalls.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(sCalls[n].selector, expected[n].first) << n;
        EXPECT_EQ(sCalls[n].params, expected[n].second) << n;
    }
    // sResult still holds 0x1234, so a null window shows that the error answer wins over the
    // result.
    sAnswer = -108;
    EXPECT_EQ(module.MakeWindow(400, false), nullptr) << "the host could not build it";
}

TEST_F(ModuleTest, TheProgressDisplayIsOpenedOnceAndOnlyReportedWhileOpen)
{
    EXPECT_TRUE(module.UpdateProgress(3));
    module.SetProgressMsg(nullptr);
    module.CloseProgressBar();
    EXPECT_TRUE(sCalls.empty()) << "nothing without an open display";
    sResult = 55;
    ASSERT_EQ(module.OpenProgressBar(10, nullptr, 0, 30), 0);
    // A second open that reached the host would replace 55 with 66.
    sResult = 66;
    EXPECT_EQ(module.OpenProgressBar(10, nullptr, 0, 0), 0);
    EXPECT_EQ(module.GetProgress(), 55) << "the first reference is kept";
    EXPECT_TRUE(module.UpdateProgress(4));
    sAnswer = -128;
    EXPECT_FALSE(module.UpdateProgress(5)) << "the user stopped it";
    sAnswer = 0;
    module.CloseProgressBar();
    EXPECT_EQ(module.GetProgress(), 0);
    std::vector<short> selectors;
    for (const HostCall& call : sCalls)
        selectors.push_back(call.selector);
    // One open (7), one call carrying the 30 (16), two updates (9), the stopped one included, and
    // one close (10).
    EXPECT_EQ(selectors, (std::vector<short> { 7, 16, 9, 9, 10 }));
    EXPECT_EQ(sCalls[1].params, (std::vector<long> { 55, 30 }));
}

TEST_F(ModuleTest, TheImageDocumentInfoIsZeroWhenNoneIsInFront)
{
    tImageDocInfo info;
    module.GetImageDocInfo(&info);
    EXPECT_EQ(info.words[7], 107);
    // The recorder now writes 99 into each word, so zeros can only come from the module clearing
    // them.
    sAnswer = -50;
    module.GetImageDocInfo(&info);
    for (long word : info.words)
        EXPECT_EQ(word, 0);
}

TEST_F(ModuleTest, DefaultsOfAModuleWithoutARecord)
{
    EXPECT_EQ(module.GetResBase(), 0);
    EXPECT_EQ(module.GetResDirID(), 0);
    EXPECT_FALSE(module.DoMenuCommand(300, 1));
    EXPECT_EQ(module.InitPrefs(), nullptr);
    Rect rect;
    module.GetDataRect(nullptr, &rect);
    EXPECT_EQ(rect.bottom, 20000);
    EXPECT_EQ(rect.right, 20000);
    CModule unconnected(nullptr);
    EXPECT_EQ(unconnected.EnableCommand(1), paramErr) << "no callback yet";
}

TEST_F(ModuleTest, AutomationMessagesReachTheirVirtuals)
{
    struct Counting : CAutoModule {
        using CAutoModule::CAutoModule;
        void AutoDoFunction(taskExecuteRec*) override { ++doCalls; }
        void AutoTaskDescription(taskSetupRec*) override { ++descriptions; }
        int doCalls = 0;
        int descriptions = 0;
    } counting(nullptr);
    EXPECT_EQ(counting.DispatchPlugMessage(kAutoMsgDoFunction, nullptr), 0);
    EXPECT_EQ(counting.DispatchPlugMessage(kAutoMsgDoFunctionDirect, nullptr), 0);
    EXPECT_EQ(counting.DispatchPlugMessage(kAutoMsgTaskDescription, nullptr), 0);
    EXPECT_EQ(counting.doCalls, 2);
    EXPECT_EQ(counting.descriptions, 1);
    EXPECT_EQ(counting.DispatchPlugMessage(10010, nullptr), paramErr);
    // Only the record's field is cleared; the test keeps its own copy of the handle and disposes
    // it.
    Handle settings = NewHandle(4);
    taskSetupRec setup {};
    setup.settings = settings;
    EXPECT_EQ(counting.DispatchPlugMessage(kAutoMsgSetupDefaultState, &setup), 0);
    EXPECT_EQ(setup.settings, nullptr);
    DisposeHandle(settings);
}

} // namespace
