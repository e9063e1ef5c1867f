// Task lists: the text keeps every byte, Python's zlib agrees with the check sum, a list damaged at any byte is
// refused, and the runner stores its steps and makes them again (refusing missing plug-ins and wrong settings).

#include "task-runner/CSessionTaskRunner.h"
#include "task-runner/CTaskCatalogue.h"
#include "task-runner/CTaskList.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using quorvex_test::AutomationTestRunner;

namespace {

// The bytes 0 to 255 in order, so the string holds the zero byte, the newline, the space and the
// percent sign, which a text of lines and fields cannot carry unescaped. The counter is an int
// because an 8-bit char could not reach 256 to end the loop.
std::string EveryByte()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += char(c);
    return bytes;
}

// One module step and one task object step, filled with awkward characters: a space in one
// signature, a percent sign and a colon in the other, quotes in a value. The entries are built by
// hand and not parsed, so their line numbers are not set here.
CTaskList SmallList()
{
    CTaskList list;
    CTaskList::Entry module;
    module.signature = 'MT K';
    module.number = 2;
    // The length is given because the bytes start with a zero, at which a plain C string would
    // end.
    module.settings = std::string("\0\1\xff", 3);
    module.parameters.push_back({ 1, kParamOutput, true, "Count", "" });
    CTaskList::Entry object;
    object.module = false;
    object.signature = 'Te%:';
    object.number = 3;
    object.dataVersion = 1;
    object.parameters.push_back({ 4, kParamInput, false, "5 + \"a:b\"", "num" });
    list.entries = { module, object };
    return list;
}

TEST(TaskList, TextKeepsEveryByteAndPythonAgreesWithTheCheckSum)
{
    CTaskList list = SmallList();
    list.entries[1].parameters[0].value = EveryByte();
    list.entries[0].settings = EveryByte();
    const std::string text = list.Format();
    // Bytes from 0x80 up fail this check whether char is signed or not: as negative numbers they
    // are below 0x20, as positive ones they are above 0x7E.
    for (char c : text)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "plain text, one task a line";
    ASSERT_EQ(text.substr(0, 20), "Quorvex task list 1\n");

    CTaskList read;
    std::string error;
    ASSERT_TRUE(CTaskList::Parse(text, read, error)) << error;
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].signature, OSType('MT K'));
    EXPECT_EQ(read.entries[0].settings, EveryByte());
    EXPECT_EQ(read.entries[0].line, 2);
    EXPECT_FALSE(read.entries[1].module);
    EXPECT_EQ(read.entries[1].signature, OSType('Te%:'));
    EXPECT_EQ(read.entries[1].parameters[0].value, EveryByte());
    EXPECT_EQ(read.entries[1].parameters[0].type, "num");
    EXPECT_FALSE(read.entries[1].parameters[0].enabled);
    // Formatting what was parsed gives the same text again, so a list that is opened and saved
    // unchanged keeps its bytes and its check sum.
    EXPECT_EQ(read.Format(), text);

    // The skip comes after the round trip, so a machine without Python still checks everything
    // above.
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const std::string path = quorvex_test::TestHome().Path() + "/list.txt";
    std::ofstream(path, std::ios::binary) << text;
    // The script takes everything before the last "end " as the body, computes its CRC-32 with
    // zlib and prints the closing line as the list should have it: "end", the number of tasks (2)
    // and the sum in eight lowercase hexadecimal digits.
    const std::string python
        = quorvex_test::CommandOutput("python3 -c 'import sys,zlib\ntext=open(sys.argv[1],\"rb\").read()\n"
                                      "body=text[:text.rindex(b\"end \")]\n"
                                      "print(\"end 2 %08x\" % zlib.crc32(body))' "
            + path);
    EXPECT_EQ(python, text.substr(text.rfind("end ")));
}

TEST(TaskList, AListDamagedAtAnyByteIsRefusedNamingALine)
{
    const std::string text = SmallList().Format();
    // A refusal counts only if three things hold: Parse answers false, the error starts with "line
    // " and the list is left without entries, so a caller cannot pick up half a list.
    auto refused = [](const std::string& damaged) {
        CTaskList list;
        std::string error;
        return !CTaskList::Parse(damaged, list, error) && error.rfind("line ", 0) == 0 && list.entries.empty();
    };
    // The undamaged text has to pass first; otherwise a parser that refuses everything would
    // satisfy the loop below.
    ASSERT_FALSE(refused(text));
    for (size_t at = 0; at < text.size(); ++at) {
        EXPECT_TRUE(refused(text.substr(0, at))) << "cut at " << at;
        EXPECT_TRUE(refused(text.substr(0, at) + text.substr(at + 1))) << "byte " << at << " dropped";
        // The three masks change the lowest bit, the letter case and the top bit. 0x20 turns "a"
        // into "A", so a hexadecimal letter of the check sum, where there is one, is refused in
        // the other case although its value is the same.
        for (char by : { char(0x01), char(0x20), char(0x80) }) {
            std::string damaged = text;
            damaged[at] = char(damaged[at] ^ by);
            EXPECT_TRUE(refused(damaged)) << "byte " << at << " changed by " << int(by);
        }
        EXPECT_TRUE(refused(text.substr(0, at) + "%" + text.substr(at))) << "byte inserted at " << at;
    }
    EXPECT_TRUE(refused(text + "task M MTSK 1 0 1 -\n")) << "a line after the end";
}

TEST(TaskList, NewerVersionsAndDamagedLinesAreNamed)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        { "Quorvex task list 2\nend 0 00000000\n", "line 1: the list is of a newer version (2)" },
        { "something else\n", "line 1: the file is no task list" },
        { "", "line 1: the file is no task list" },
        { "Quorvex task list 1\ntask M MTSK 2 0 1 x00 \n", "line 2: the line has a damaged parameter (1)" },
        { "Quorvex task list 1\ntask M MTS 2 0 1 -\n", "line 2: the line has no module signature of four characters" },
        { "Quorvex task list 1\ntask M MTSK 2 0 1 xzz\n", "line 2: the line has settings that are not hexadecimal" },
        { "Quorvex task list 1\ntask M MTSK 2 0 1 -\n", "line 3: the list is cut short" },
    };
    for (const Case& c : cases) {
        CTaskList list;
        std::string error;
        EXPECT_FALSE(CTaskList::Parse(c.text, list, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// An entry is a signature of four characters, a task number, a panel number and the rest of the
// string as the name, spaces included. The bad strings lack a field, shorten the signature, put a
// letter for the number or give a panel number as large as 99999999.
TEST(TaskCatalogue, TheRunnersTableOfNumberedTasksIsReadStringByString)
{
    CTaskCatalogue::Entry entry;
    ASSERT_TRUE(CTaskCatalogue::ReadEntry("MTSK 12 21612 Open an Image Document", entry));
    EXPECT_EQ(entry.signature, OSType('MTSK'));
    EXPECT_EQ(entry.number, 12);
    EXPECT_EQ(entry.panel, 21612);
    EXPECT_EQ(entry.name, "Open an Image Document");
    for (const char* bad : { "", "MTSK", "MTS 1 0 Name", "MTSK x 0 Name", "MTSK 1 0", "MTSK 1 99999999 Name" })
        EXPECT_FALSE(CTaskCatalogue::ReadEntry(bad, entry)) << bad;
}

// A module of two numbered tasks: task 2 keeps a three-byte record and adds its first byte to output 1.
struct CountingModule {
    std::string messages;
    // What data points to depends on the message: a taskSetupRec when defaults are asked for, a
    // taskExecuteRec when the task is to run. Each cast therefore stays inside the check for its
    // own message.
    short operator()(short message, void* data)
    {
        messages += std::to_string(message) + " ";
        if (message == kAutoMsgSetupDefaultState) {
            auto* setup = static_cast<taskSetupRec*>(data);
            // The handle is cleared, so the defaults are the bytes 1, 0, 0. Their size matters
            // too: SetList compares stored settings with it and refuses a list whose settings are
            // 300 bytes long.
            setup->settings = NewHandleClear(3);
            (*setup->settings)[0] = 1;
        }
        if (message == kAutoMsgDoFunction) {
            auto* task = static_cast<taskExecuteRec*>(data);
            // This failure is raised and not returned, which gives the tests a step that leaves
            // the module by an exception. Removing a step's settings is enough to set it off.
            if (!task->settings)
                Failure(-4321, 0);
            // The byte is added to the variable's present value, so a second run would count on:
            // from 0 with a first byte of 5 the result is 5, then 10.
            task->params->SetParamFloat(1, task->params->GetParamFloat(1, 0) + float((*task->settings)[0]));
        }
        return noErr;
    }
};

// The number 3 and the signature 'Te%:' have to match the object entry of SmallList, since SetList
// looks a task object up by both.
class CopyTask : public MAutomatorTask {
public:
    CopyTask()
        : MAutomatorTask(CBetterString("Copy"), 3, 0, 0, 0, CBetterString("tests"), 'Te%:', 'LAYR', CBetterString())
    {
    }
    // The fallback of -1 would show up in Copied if input 4 were missing, so it cannot be mistaken
    // for a copied 0 or 5.
    void DoTask(MAutomatorTaskData* data) override { data->params.SetParamFloat(5, data->params.GetParamFloat(4, -1)); }
    // SmallList stores its data as version 1 as well; an entry that says 2 is refused as newer
    // than the task.
    UInt32 GetVersion() const override { return 1; }
    void SetupDefaults(MAutomatorTaskData* data) override
    {
        Handle defaults = NewHandleClear(4);
        data->AttachTaskData(defaults);
    }
};

class RunnerLists : public testing::Test {
protected:
    void SetUp() override
    {
        _TCLForceReferenceCParameter();
        runner.RegisterTask(new CopyTask);
        // The new variables are not kept in a pointer here: the constructor is given the runner's
        // globals, and both the parameters and Value find them there by name. They have to exist
        // before a run, because a parameter that names no variable fails its step.
        new CFloatVariable(CBetterString("Count"), &runner.Globals(), kVarOwnedByDocument, 0);
        new CFloatVariable(CBetterString("Copied"), &runner.Globals(), kVarOwnedByDocument, 0);
    }
    CTaskRunner::ModuleFinder Modules()
    {
        return [this](OSType signature) {
            // std::ref makes the steps call the fixture's own module, so its message log can be
            // read afterwards; a copy would fill a log of its own. An empty ModuleMessage is how
            // the finder says that the plug-in is missing.
            return signature == 'MT K' ? CTaskRunner::ModuleMessage(std::ref(module)) : CTaskRunner::ModuleMessage();
        };
    }
    CTaskList Stored()
    {
        CTaskList list;
        std::string error;
        // Going through the text gives the entries their line numbers, 2 and 3, which the refusals
        // below name. The parameters are then rewired so that step 0 adds to Count and step 1
        // copies Count to Copied.
        EXPECT_TRUE(CTaskList::Parse(SmallList().Format(), list, error)) << error;
        list.entries[0].settings = std::string("\x05\0\0", 3);
        list.entries[1].parameters.push_back({ 5, kParamOutput, true, "Copied", "" });
        list.entries[1].parameters[0] = { 4, kParamInput, true, "Count", "" };
        return list;
    }
    double Value(const char* name) { return runner.Globals().FindByName(CBetterString(name), false)->GetAsDouble(); }

    AutomationTestRunner runner;
    CountingModule module;
};

// Traced with numbers: the module's default first byte is 1, the stored settings make it 5, step 0
// takes Count from 0 to 5 and step 1 reads that 5 into Copied. The message log is checked before
// the run, while it holds only the request for defaults.
TEST_F(RunnerLists, AStoredListIsMadeAgainAndRunsAsBefore)
{
    std::string error;
    ASSERT_TRUE(runner.SetList(Stored(), Modules(), error)) << error;
    ASSERT_EQ(runner.StepCount(), 2u);
    EXPECT_EQ(module.messages, "10003 ") << "the module made its defaults, then the stored settings replaced them";
    EXPECT_EQ((*runner.StepSettings(0))[0], 5);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Value("Count"), 5);
    EXPECT_EQ(Value("Copied"), 5);

    const CTaskList again = runner.List();
    EXPECT_EQ(again.Format(), Stored().Format()) << "what is stored is what was read";

    // The copying task moves to the front and is then removed there, which leaves the module's
    // step alone at index 0.
    runner.MoveStep(1, 0);
    EXPECT_EQ(runner.StepTask(0)->GetName(), CBetterString("Copy"));
    runner.RemoveStep(0);
    EXPECT_EQ(runner.StepCount(), 1u);
    EXPECT_EQ(runner.StepModule(0), OSType('MT K'));
}

TEST_F(RunnerLists, AMissingPlugInOrWrongSettingsRefuseTheWholeListAndKeepTheSteps)
{
    std::string error;
    ASSERT_TRUE(runner.SetList(Stored(), Modules(), error)) << error;
    CTaskList missing = Stored();
    missing.entries.push_back(missing.entries[0]);
    missing.entries.back().signature = 'GONE';
    missing.entries.back().line = 4;
    EXPECT_FALSE(runner.SetList(missing, Modules(), error));
    EXPECT_EQ(error, "line 4: the plug-in of module GONE is missing");

    CTaskList wrongSize = Stored();
    wrongSize.entries[0].settings = std::string(300, 'x');
    EXPECT_FALSE(runner.SetList(wrongSize, Modules(), error));
    EXPECT_EQ(error, "line 2: the task's settings are not of the task's size");

    // A task object's own data may be of any length, as a folder's alias or a device's name is.
    CTaskList longer = Stored();
    longer.entries[1].settings = std::string("/a/longer/folder");
    ASSERT_TRUE(runner.SetList(longer, Modules(), error)) << error;
    Handle taken = runner.StepData(1).GetTaskData();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(std::string(*taken, size_t(GetHandleSize(taken))), "/a/longer/folder");
    // The plain list is put back so that the refusals that follow have known steps to leave alone:
    // the final checks expect a first byte of 5 and a Count of 5.
    ASSERT_TRUE(runner.SetList(Stored(), Modules(), error)) << error;

    CTaskList newer = Stored();
    newer.entries[1].dataVersion = 2;
    EXPECT_FALSE(runner.SetList(newer, Modules(), error));
    EXPECT_EQ(error, "line 3: the task's data are of a newer version");

    CTaskList noObject = Stored();
    noObject.entries[1].number = 9;
    EXPECT_FALSE(runner.SetList(noObject, Modules(), error));
    // The signature is written as in the list text, with "%" as %25 and ":" as %3a.
    EXPECT_EQ(error, "line 3: no task 9 of module Te%25%3a is installed (its plug-in is missing)");

    ASSERT_EQ(runner.StepCount(), 2u) << "the steps stay as they were";
    EXPECT_EQ((*runner.StepSettings(0))[0], 5);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Value("Count"), 5);
}

TEST_F(RunnerLists, StopEndsTheRunBeforeTheNextStepAndAFailureNamesItsStep)
{
    std::string error;
    ASSERT_TRUE(runner.SetList(Stored(), Modules(), error)) << error;
    runner.SetStepSettings(0, nullptr);
    EXPECT_EQ(runner.Run(), -4321);
    EXPECT_EQ(runner.LastStep(), 0u);
    EXPECT_EQ(runner.trace.back(), "failure: -4321");

    ASSERT_TRUE(runner.SetList(Stored(), Modules(), error)) << error;
    runner.ClearSteps();
    // Unlike CountingModule, which raises its failure, this step returns it. Run has to answer
    // both kinds with the task's own code.
    runner.AddModuleStep(
        [](short message, void*) { return message == kAutoMsgDoFunction ? short(-4322) : short(0); }, 1);
    EXPECT_EQ(runner.Run(), -4322) << "a module reached through its plug-in answers its failure as the result";

    struct StoppingRunner : AutomationTestRunner {
        // Stop is called when step 0 is announced, before its task has run. The step still
        // finishes, so Count becomes 5, and the run ends with step 1 as the last step and Copied
        // still 0.
        void StepStarting(size_t n) override
        {
            if (n == 0)
                Stop();
        }
    };
    StoppingRunner stopping;
    stopping.RegisterTask(new CopyTask);
    new CFloatVariable(CBetterString("Count"), &stopping.Globals(), kVarOwnedByDocument, 0);
    new CFloatVariable(CBetterString("Copied"), &stopping.Globals(), kVarOwnedByDocument, 0);
    ASSERT_TRUE(stopping.SetList(Stored(), Modules(), error)) << error;
    EXPECT_EQ(stopping.Run(), userCanceledErr);
    EXPECT_EQ(stopping.LastStep(), 1u) << "the step under way ends; the next does not start";
    EXPECT_EQ(stopping.Globals().FindByName(CBetterString("Count"), false)->GetAsDouble(), 5);
    EXPECT_EQ(stopping.Globals().FindByName(CBetterString("Copied"), false)->GetAsDouble(), 0);
}

// A module whose tasks tell of every message; task 3 tells the trace an error and task 4 fails.
struct TellingModule {
    // A pointer, so that copies of the module held by several steps write to one log, in the order
    // of the calls.
    std::string* messages;
    short operator()(short message, void* data)
    {
        // This message comes with a set-up record, so it has to be answered before data is read as
        // a taskExecuteRec.
        if (message == kAutoMsgSetupDefaultState)
            return noErr;
        auto* task = static_cast<taskExecuteRec*>(data);
        *messages += std::to_string(message) + "/" + std::to_string(task->taskNumber) + " ";
        if (message != kAutoMsgDoFunction)
            return noErr;
        if (task->taskNumber == 3) {
            // A Pascal string: the first byte, 0x0b, is the length, 11 characters for "Layer
            // gone.". The escape ends at the L because that is no hexadecimal digit.
            const unsigned char line[] = "\x0bLayer gone.";
            task->callback(task->callbackReference, kTaskCallbackTraceError, const_cast<unsigned char*>(line));
        }
        return task->taskNumber == 4 ? short(-4323) : short(noErr);
    }
};

TEST(WholeRuns, AModuleIsPreparedOnceARunAndCleanedUpOnceHoweverTheRunEnds)
{
    struct Case {
        std::vector<long> tasks;
        std::string messages;
        long status;
    };
    // With prepareWholeSequence the run sends 10000 to each step first, then 10001 to run them,
    // then 10002 to clean up. In the second case task 4 fails, so task 2 gets no 10001, yet it was
    // prepared and is therefore cleaned up.
    const Case cases[] = {
        { { 1, 2 }, "10000/1 10000/2 10001/1 10001/2 10002/1 10002/2 ", 0 },
        { { 1, 4, 2 }, "10000/1 10000/4 10000/2 10001/1 10001/4 10002/1 10002/4 10002/2 ", -4323 },
    };
    for (const Case& c : cases) {
        std::string messages;
        AutomationTestRunner runner;
        runner.prepareWholeSequence = true;
        for (long task : c.tasks)
            runner.AddModuleStep(TellingModule { &messages }, task);
        // Played a step at a time, as the program's loops play it.
        runner.BeginRun();
        while (runner.RunNextStep()) { }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(runner.LastStatus(), c.status);
    }
    EXPECT_TRUE(CSessionTaskRunner().prepareWholeSequence) << "the program's runner prepares once a run";
}

TEST(WholeRuns, AnErrorATaskTellsIsKeptForItsStepOnly)
{
    std::string messages;
    AutomationTestRunner runner;
    for (long task : { 3, 1 })
        runner.AddModuleStep(TellingModule { &messages }, task);
    runner.BeginRun();
    // The answer tells whether there is more to run: true here with task 1 still to come, false
    // after it. The error told by task 3 does not stop the run, and the next step starts without
    // it.
    EXPECT_TRUE(runner.RunNextStep());
    EXPECT_EQ(runner.LastStatus(), 0) << "the task itself answered no error";
    EXPECT_EQ(runner.StepError(), "Layer gone.");
    EXPECT_FALSE(runner.RunNextStep());
    EXPECT_EQ(runner.StepError(), "");
}

TEST(WholeRuns, ASubSequenceSharesTheVariablesAndGivesTheStepsBackNestingAtMostSoDeep)
{
    std::string messages;
    AutomationTestRunner runner;
    new CFloatVariable(CBetterString("Count"), &runner.Globals(), kVarOwnedByDocument, 0);
    const CTaskRunner::ModuleFinder modules = [&](OSType signature) {
        return signature == 'MT K' ? CTaskRunner::ModuleMessage(TellingModule { &messages })
                                   : CTaskRunner::ModuleMessage(CountingModule());
    };
    // Only the module entry is kept, with a first byte of 1. Played inside the outer runner it
    // takes that runner's Count from 0 to 1, which shows that the variables are shared.
    CTaskList sub = SmallList();
    sub.entries.resize(1);
    sub.entries[0].signature = 'CNT ';
    sub.entries[0].settings = std::string("\x01\0\0", 3);
    std::string why;
    runner.AddModuleStep(TellingModule { &messages }, 1);
    EXPECT_EQ(runner.RunNested(sub, modules, why), 0) << why;
    EXPECT_EQ(runner.Globals().FindByName(CBetterString("Count"), false)->GetAsDouble(), 1);
    ASSERT_EQ(runner.StepCount(), 1u) << "the steps are the run's again";
    // The outer step was added directly, without a signature, so 0 identifies it; a step left
    // behind by the sub-sequence would answer 'CNT '.
    EXPECT_EQ(runner.StepModule(0), 0u);

    sub.entries[0].signature = 'GONE';
    EXPECT_NE(runner.RunNested(
                  sub, [](OSType) { return CTaskRunner::ModuleMessage(); }, why),
        0);
    EXPECT_EQ(why, "line 0: the plug-in of module GONE is missing");
    EXPECT_EQ(runner.StepCount(), 1u);

    // A list that plays itself ends at the depth limit instead of recursing for ever.
    struct SelfRunner : AutomationTestRunner {
        CTaskList list;
        int depth = 0;
        std::string why;
        // The runner comes here when a task asks through its callback for a sub-sequence. The file
        // is ignored and the same list is played again, whose only task asks once more. depth
        // counts the requests, including the one that is refused.
        short RunSubroutine(const FSSpec&) override
        {
            ++depth;
            return short(RunNested(
                list, [this](OSType) { return ModuleMessage(Call { this }); }, why));
        }
        struct Call {
            SelfRunner* runner;
            short operator()(short message, void* data)
            {
                if (message != kAutoMsgDoFunction)
                    return noErr;
                auto* task = static_cast<taskExecuteRec*>(data);
                FSSpec file {};
                // The callback's result becomes the task's own result, so the refusal at the
                // deepest level passes up through each nested run to the outermost one.
                return task->callback(task->callbackReference, kTaskCallbackRunSubroutine, &file);
            }
        };
    };
    SelfRunner self;
    self.list.entries = { sub.entries[0] };
    self.list.entries[0].signature = 'SELF';
    // The entry came with an output to Count, a variable this runner does not have; the step would
    // fail on that before its task could ask for a sub-sequence.
    self.list.entries[0].parameters.clear();
    self.AddModuleStep(SelfRunner::Call { &self }, 11);
    EXPECT_NE(self.Run(), 0);
    // Sixteen nested runs are allowed and the seventeenth request is refused, so depth ends at 17.
    EXPECT_EQ(self.depth, CTaskRunner::kMostNestedRuns + 1);
    EXPECT_EQ(self.why, "sub-sequences nest more than 16 deep");
    EXPECT_EQ(self.StepCount(), 1u);
}

TEST(ListFiles, AnythingButAPlainFileOfAWholeListIsRefusedAtOnce)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("lists");
    const std::string fifo = folder + "/fifo";
    // Opening a named pipe for reading normally waits for a writer, and none comes here, so
    // ReadList has to tell what the path is without such a wait or this test would hang. /dev/zero
    // is the like case of a file that has no end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string whole = SmallList().Format();
    std::ofstream(folder + "/huge", std::ios::binary) << std::string(size_t(CSessionTaskRunner::kLongestList) + 1, '#');
    // The literal is split after \x7f because the E that follows is a hexadecimal digit and would
    // join the escape. The length of 17 keeps the zero bytes inside.
    std::ofstream(folder + "/garbage", std::ios::binary) << std::string("\x7f"
                                                                        "ELF\x02\x01\x01\0\0\0garbage",
        17);
    // The end line is 15 bytes with its newline, so cutting 12 leaves just "end", without the
    // count and the sum.
    std::ofstream(folder + "/truncated", std::ios::binary) << whole.substr(0, whole.size() - 12);
    std::ofstream(folder + "/empty", std::ios::binary);
    std::ofstream(folder + "/whole", std::ios::binary) << whole;
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        { folder, "it is a folder, not a file" },
        { fifo, "it is a FIFO (a named pipe), not a file" },
        { "/dev/zero", "it is a device, not a file" },
        { folder + "/missing", "no such file" },
        { folder + "/huge", "it is longer than 1 MB, which no task list is" },
        { folder + "/garbage", "line 1: " },
        { folder + "/truncated", "line " },
        { folder + "/empty", "line " },
    };
    for (const auto& c : cases) {
        CTaskList list;
        std::string error;
        EXPECT_FALSE(CSessionTaskRunner::ReadList(c.path, list, error)) << c.path;
        // Only the start is compared, since what follows "line " depends on where the parser
        // stops.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.path << ": " << error;
    }
    CTaskList list;
    std::string error;
    EXPECT_TRUE(CSessionTaskRunner::ReadList(folder + "/whole", list, error)) << error;
    EXPECT_EQ(list.entries.size(), 2u);
}

TEST(WholeRuns, AFailureOfTheFileLayerFailsItsTaskInsteadOfLeavingTheRun)
{
    struct Throwing : MAutomatorTask {
        Throwing()
            : MAutomatorTask(
                CBetterString("Clash"), 4, 0, 0, 0, CBetterString("tests"), 'Te%:', 'LAYR', CBetterString())
        {
        }
        // The exception is thrown by the task itself and not raised through Failure; the runner
        // has to turn it into the step's status all the same. dupFNErr is -48, the number in the
        // trace.
        void DoTask(MAutomatorTaskData*) override { throw LException(dupFNErr); }
    };
    AutomationTestRunner runner;
    auto* task = new Throwing;
    runner.RegisterTask(task);
    runner.AddStep(task);
    // The same task object is added twice, so a run that went on after the failure would show in
    // LastStep as 1.
    runner.AddStep(task);
    EXPECT_EQ(runner.Run(), dupFNErr);
    EXPECT_EQ(runner.LastStep(), 0u);
    EXPECT_EQ(runner.trace.back(), "failure: -48");
}

TEST(WholeRuns, AParameterThatCannotBeEvaluatedFailsItsStepInWords)
{
    const struct {
        const char* value;
        short direction;
        std::string words;
    } cases[] = {
        { "Missing", kParamOutput, "the parameter \"Missing\" names no variable (\"Missing\")" },
        { "(1 + 2", kParamInput, "the brackets of the parameter \"(1 + 2\" do not pair" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string messages;
        CSessionTaskRunner runner;
        // Preparing a whole sequence sends the module messages of its own; without it the empty
        // log shows that the parameters are evaluated before the module hears anything.
        runner.prepareWholeSequence = false;
        MAutomatorTaskData& step = runner.AddModuleStep(TellingModule { &messages }, 1);
        CTaskRunner::AddParameter(step, 1, c.direction, c.value);
        runner.BeginRun();
        runner.RunNextStep();
        EXPECT_NE(runner.LastStatus(), 0);
        EXPECT_EQ(runner.FailureWords(runner.LastStatus()), c.words);
        EXPECT_EQ(messages, "") << "the task did not run";
    }
}

} // namespace
