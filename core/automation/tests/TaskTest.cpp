/*
 * Checks automation tasks and their data without the application: an AutomationTestRunner stands
 * in as host, runs steps, and collects problems and trace lines as text. CopyTask records which
 * steps ran and carries one input to one output, so evaluation, locking of output variables and
 * clean-up after a failure can be followed. Further tests write tasks and task data to bytes, let
 * Python read the fields independently, and read them back, including records that are too new or
 * cut short. The last test reads parameter markers from text.
 */
#include "automation/CParamList.h"
#include "automation/MAutomatorTask.h"
#include "automation/MAutomatorTaskData.h"
#include "foundation/CEvaluator.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStringVariable.h"
#include "foundation/StreamMakers.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;
using quorvex_test::CommandOutput;
using quorvex_test::FailureOf;
using quorvex_test::HaveTool;

namespace {

// What an object writes through PutTo, as bytes.
template <class T> std::string BytesOf(T& object)
{
    // The handle may be larger than what was written, so the stream's position gives the length.
    // DisposeAll ends the stream object too, and release then keeps the unique_ptr from deleting
    // it a second time.
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    object.PutTo(*out);
    std::string bytes(*out->GetStreamHandle(), size_t(out->Position()));
    out->DisposeAll();
    out.release();
    return bytes;
}

template <class T> void ReadBytes(T& object, const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    // Some callers pass bytes that make GetFrom fail, so the stream is disposed of by a
    // destructor, which also runs while a failure passes through.
    struct Dispose {
        CHandleStream* stream;
        ~Dispose() { stream->DisposeAll(); }
    } dispose { in.release() };
    object.GetFrom(*dispose.stream);
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char two[3];
    // Taking each byte as unsigned matters from 0x80 up: a signed 0xff would be printed as
    // ffffffff, and the buffer would cut it to its first two digits. The array holds two digits
    // and the closing zero.
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

// What Python's struct module reads in the bytes, with the program given the bytes as data.
std::string PythonReads(const std::string& bytes, const std::string& program)
{
    // The bytes travel as hex because an argument can't hold zero bytes. The program stands
    // between single quotes for the shell, so its own strings must use double quotes.
    return CommandOutput(
        "python3 -c 'import struct,sys\ndata=bytes.fromhex(sys.argv[1])\n" + program + "' " + Hex(bytes));
}

class Tasks : public testing::Test {
protected:
    void SetUp() override { _TCLForceReferenceCParameter(); }
    // The version is shared by all parameters and one test sets it to 1; without this, later tests
    // would read records by the old rule.
    void TearDown() override { CParameter::SetObjectFileVersion(2); }
};

// A task that counts its steps and reads its input 1 into output 2.
class CopyTask : public MAutomatorTask {
public:
    // The signature 'TeSt' and the number 3 are what FindTask looks the task up by.
    CopyTask()
        : MAutomatorTask(CBetterString("Copy"), 3, 0, 0, 9530, CBetterString("tests"), 'TeSt', 'LAYR', CBetterString())
    {
    }
    // The count is static so that it can still be read once the task itself is gone.
    ~CopyTask() override { ++destroyed; }
    void PrepareTask(MAutomatorTaskData*) override { steps += "p"; }
    void DoTask(MAutomatorTaskData* data) override
    {
        // The step is recorded and the output written before the failure is raised, so a failed
        // run still leaves its "d".
        steps += "d";
        data->params.SetParamString(2, data->params.GetParamString(1, CBetterString("none")));
        if (fail)
            Failure(-4321, 0);
    }
    void CleanUpTask(MAutomatorTaskData*) override { steps += "c"; }
    UInt32 GetVersion() const override { return 1; }

    std::string steps;
    bool fail = false;
    static inline int destroyed = 0;
};

TEST_F(Tasks, TheRunnerEvaluatesInputsIntoOutputsAroundTheTaskSteps)
{
    AutomationTestRunner runner;
    auto* task = new CopyTask;
    // A task that no runner takes is deleted by RegisterTask, so this pointer is not used again
    // before it is set to a new task.
    MAutomatorTask::RegisterTask(task);
    ASSERT_EQ(runner.Tasks().size(), 0u) << "no application: no runner is found";

    task = new CopyTask;
    ASSERT_EQ(runner.PlugIn()->CallPlugIn(kAutoMsgRegisterTask, task), noErr);
    ASSERT_EQ(runner.FindTask('TeSt', 3), task);
    auto* out = new CFloatVariable(CBetterString("out"), &runner.Globals(), kVarOwnedByDocument, 0);
    new CFloatVariable(CBetterString("x"), &runner.Globals(), kVarOwnedByDocument, 4);
    MAutomatorTaskData& step = runner.AddStep(task);
    // With x at 4 the input gives 4 * 2 + 1 = 9. DoTask passes it on as text, and the output
    // variable holds it as the number 9.
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "x*2+1");
    AutomationTestRunner::AddParameter(step, 2, kParamOutput, "out");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(task->steps, "pdc");
    EXPECT_EQ(out->GetAsDouble(), 9);
    EXPECT_FALSE(out->IsOutputLocked());

    task->fail = true;
    // Run returns the failure's code instead of letting it through. The steps of the first run are
    // still in the string, hence two sets of "pdc" below.
    EXPECT_EQ(runner.Run(), -4321);
    EXPECT_EQ(task->steps, "pdcpdc") << "clean-up runs after a failed step";
    EXPECT_FALSE(out->IsOutputLocked());
}

TEST_F(Tasks, RegisteringWithoutARunnerOrWithARefusingOneDeletesTheTask)
{
    // Tasks of other tests count here too, so the counter starts from zero.
    CopyTask::destroyed = 0;
    MAutomatorTask::RegisterTask(new CopyTask);
    EXPECT_EQ(CopyTask::destroyed, 1);
    AutomationTestRunner runner;
    runner.acceptTasks = false;
    auto* refused = new CopyTask;
    runner.PlugIn()->CallPlugIn(kAutoMsgRegisterTask, refused);
    EXPECT_FALSE(refused->IsRegistered());
    // Unlike RegisterTask, the direct call leaves a refused task with its caller, which has to
    // delete it.
    delete refused;
}

TEST_F(Tasks, ParameterProblemsGoToTheTrace)
{
    AutomationTestRunner runner;
    CopyTask first, second;
    auto* shared = new CStringVariable(CBetterString("shared"), &runner.Globals(), kVarOwnedByDocument, "");
    MAutomatorTaskData& one = runner.AddStep(&first);
    // No variable is called hello, and a lone unknown word is taken as text: the trace notes it as
    // 16/2, yet the call returns 0 and the parameter reads "hello".
    AutomationTestRunner::AddParameter(one, 1, kParamInput, "hello");
    AutomationTestRunner::AddParameter(one, 2, kParamOutput, "shared");
    MAutomatorTaskData& two = runner.AddStep(&second);
    AutomationTestRunner::AddParameter(two, 1, kParamInput, "1");
    AutomationTestRunner::AddParameter(two, 2, kParamOutput, "shared");

    // Both outputs claim the variable at once: the second gets 15 naming the first task.
    one.params.MakeTokenLists(&runner);
    two.params.MakeTokenLists(&runner);
    // The first list keeps the variable locked until KillTempVars, under the name passed here;
    // that name is what the second list's problem reports.
    EXPECT_EQ(one.params.MakeTempVars(CBetterString("first task"), &runner), 0);
    EXPECT_EQ(one.params.GetParamString(1, CBetterString()), "hello");
    EXPECT_EQ(two.params.MakeTempVars(CBetterString("second task"), &runner), kParamOutputClaimed);
    EXPECT_EQ(runner.trace,
        (std::vector<std::string> { "problem 16/2: hello | hello", "problem 15/1: shared | first task" }));
    one.params.KillTempVars();
    two.params.KillTempVars();
    EXPECT_FALSE(shared->IsOutputLocked());

    // An output of a chained list, a disabled input, an unknown name after an operand, a long text cut for the trace.
    CVariableList chained;
    new CFloatVariable(CBetterString("far"), &chained, kVarOwnedByDocument, 0);
    runner.Globals().AppendVarList(&chained);
    runner.trace.clear();
    MAutomatorTaskData data(0, nullptr, 0, 'TeSt', 1, &runner.Globals());
    // Disabled, this input has no value to give, so GetParamFloat below returns its default 7.5
    // and not 2.
    AutomationTestRunner::AddParameter(data, 1, kParamInput, "2")->enabled = 0;
    AutomationTestRunner::AddParameter(data, 2, kParamOutput, "far");
    EXPECT_EQ(data.params.MakeTokenLists(&runner), 0);
    // The variable far is reachable only through the chained list, and an output there is refused
    // as an unknown name.
    EXPECT_EQ(data.params.MakeTempVars(CBetterString("t"), &runner), kEvalUnknownName);
    EXPECT_EQ(data.params.GetParamFloat(1, 7.5f), 7.5f);
    // After the operand 1+ an unknown name is an error, not text as hello was. The trace keeps 32
    // characters of each text and adds three dots.
    AutomationTestRunner::AddParameter(data, 3, kParamInput, "1+abcdefghijklmnopqrstuvwxyz0123456789");
    data.params.KillTempVars();
    data.params.KillTokenLists();
    EXPECT_EQ(data.params.MakeTokenLists(&runner), kEvalUnknownName);
    EXPECT_EQ(
        runner.trace.back(), "problem 10/1: 1+abcdefghijklmnopqrstuvwxyz0123... | abcdefghijklmnopqrstuvwxyz012345...");
    data.params.KillTokenLists();
    // The chained list is a local that ends before the runner, so it is unlinked from the globals
    // first and its variable disposed of afterwards.
    runner.Globals().AppendVarList(nullptr);
    chained.DisposeItemsSafely();
}

TEST_F(Tasks, TaskDataRecordsReadBackAndPythonReadsTheirFields)
{
    MAutomatorTaskData data(3, nullptr, 0, 'QX30', 7, nullptr);
    Handle settings = NewHandle(2);
    (*settings)[0] = 0x12;
    (*settings)[1] = 0x34;
    data.AttachTaskData(settings);
    CParameter* parameter = AutomationTestRunner::AddParameter(data, 2, kParamOutput, "result");
    parameter->typeText = "number";
    parameter->enabled = 0;
    const std::string bytes = BytesOf(data);

    if (HaveTool("python3")) {
        // Fields are big-endian and unpadded: 1 + 4 + 4 + 4 + 4 = 17 bytes come before the two
        // bytes of settings. The class name ends with a zero; the texts have a length in front and
        // a zero behind. The enabled byte is last, at offset 60 of 61, and the final 0 printed
        // shows that nothing follows it.
        EXPECT_EQ(PythonReads(bytes,
                      "v,dv,sig,val,hs=struct.unpack_from(\">BiIii\",data)\n"
                      "h=data[17:17+hs].hex(); o=17+hs\n"
                      "(n,)=struct.unpack_from(\">i\",data,o); o+=4\n"
                      "z=data.index(0,o); cls=data[o:z].decode(); o=z+1\n"
                      "d,pid,l=struct.unpack_from(\">hhi\",data,o); o+=8; val=data[o:o+l].decode(); o+=l+1\n"
                      "(l,)=struct.unpack_from(\">i\",data,o); o+=4; typ=data[o:o+l].decode(); o+=l+1\n"
                      "print(v,dv,sig.to_bytes(4,\"big\").decode(),val and 7,hs,h,n,cls,d,pid,val,typ,data[o],"
                      "len(data)-o-1)"),
            "1 3 QX30 7 2 1234 1 CParameter 1 2 result number 0 0\n");
    }

    MAutomatorTaskData back;
    ReadBytes(back, bytes);
    EXPECT_EQ(back.dataVersion, 3);
    EXPECT_EQ(back.moduleSignature, OSType('QX30'));
    ASSERT_EQ(back.params.GetNumItems(), 1);
    EXPECT_EQ(back.params.FirstItem()->valueText, "result");
    EXPECT_EQ(back.params.FirstItem()->enabled, 0);
    // Writing the read object again and comparing bytes also covers the fields not checked one by
    // one.
    EXPECT_EQ(BytesOf(back), bytes);

    // A newer version, or a record cut short, leaves what was read before.
    std::string newer = bytes;
    // The first byte is the record's version; 1 is written and 2 must be refused.
    newer[0] = 2;
    EXPECT_EQ(FailureOf([&] { ReadBytes(back, newer); }), kObjectStreamFailure);
    // Three bytes less ends the record inside the type text of its last parameter, when nearly all
    // has been read; even so, back must keep its former contents.
    EXPECT_NE(FailureOf([&] { ReadBytes(back, bytes.substr(0, bytes.size() - 3)); }), 0);
    EXPECT_EQ(BytesOf(back), bytes);

    // Without the enabled byte setting, a parameter reads as enabled and leaves the byte unread.
    CParameter::SetObjectFileVersion(1);
    CParameter old;
    CParameter written(4);
    written.enabled = 0;
    ReadBytes(old, BytesOf(written));
    EXPECT_EQ(old.enabled, 1);

    MAutomatorTaskData copy(data);
    ASSERT_NE(copy.GetTaskData(), nullptr);
    // The copy needs its own settings handle with the same bytes. The file version is still 1
    // here, so the equal records also show that writing does not depend on it.
    EXPECT_NE(copy.GetTaskData(), data.GetTaskData());
    EXPECT_EQ(BytesOf(copy), bytes);
}

TEST_F(Tasks, TaskRecordsAndVersions)
{
    MAutomatorTask plain;
    const std::string bytes = BytesOf(plain);
    // The Python format adds up to the same length: 1 + 1 + 16 + 1 + 8 + 1 + 4 + 20 = 52, and
    // struct.unpack accepts no other.
    EXPECT_EQ(bytes.size(), 52u);
    if (HaveTool("python3")) {
        EXPECT_EQ(
            PythonReads(bytes,
                "f=struct.unpack(\">BxIIIIxIIxI5I\",data)\n"
                "print(f[0],f[1],f[5].to_bytes(4,\"big\").decode(),f[6].to_bytes(4,\"big\").decode(),sum(f[8:]))"),
            "1 1 Wkjn NONE 0\n");
    }
    CopyTask task;
    // Reading replaces what the constructor set: the name Copy becomes empty and 'TeSt' gives way
    // to the plain task's signature.
    ReadBytes(task, bytes);
    EXPECT_EQ(task.GetName(), "");
    EXPECT_EQ(task.GetModuleSig(), OSType('Wkjn'));
    std::string newer = bytes;
    newer[0] = 2;
    EXPECT_EQ(FailureOf([&] { ReadBytes(task, newer); }), kObjectStreamFailure);

    // CopyTask reports version 1, so data of version 2 is refused with a failure here and with a
    // false result by SetupTask; version 1 passes and is returned.
    EXPECT_EQ(FailureOf([&] { task.CheckTaskDataVersionNotTooNew(2); }), kTaskDataTooNew);
    EXPECT_EQ(task.CheckTaskDataVersionNotTooNew(1), 1u);
    MAutomatorTaskData tooNew(2, nullptr, 0, 'TeSt', 1, nullptr);
    EXPECT_FALSE(task.SetupTask(&tooNew));
    EXPECT_TRUE(plain.IsIconDrawnDisabled());
    EXPECT_EQ(plain.GetClickCmdForParameter(3), 9604);
    EXPECT_EQ(plain.GetParameterForClickCmd(9604), 3);
}

TEST_F(Tasks, TraceLinesAndTheTargetGoThroughTheCallback)
{
    AutomationTestRunner runner;
    CopyTask task;
    MAutomatorTaskData& step = runner.AddStep(&task);
    MAutomatorTask::TraceResult(&step, CBetterString("done"));
    // A trace text is limited to 255 characters, so 45 of these 300 are dropped.
    MAutomatorTask::TraceWarning(&step, CBetterString(std::string(300, 'w').c_str()));
    MAutomatorTask::TraceError(&step, CBetterString("bad"));
    EXPECT_EQ(
        runner.trace, (std::vector<std::string> { "result: done", "warning: " + std::string(255, 'w'), "error: bad" }));
    EXPECT_EQ(MAutomatorTask::GetTargetDoc(&step), nullptr);
    CVariableList notADocument;
    // A target that is some other kind of object must give null too, not a wrongly cast document.
    runner.SetTarget(&notADocument);
    EXPECT_EQ(MAutomatorTask::GetTargetDoc(&step), nullptr);
}

} // namespace

namespace {

TEST(ParameterMarkers, FieldsAreReadWithinTheirWidths)
{
    struct Case {
        std::string text;
        bool marker;
        short id;
        short direction;
        std::string type, defaultText;
    };
    // Fields missing from the end fall back: no direction means input, and no id means the item
    // number 7 passed in. A string without a default gets a pair of quotes. In the overlong marker
    // the type is cut to 255 characters and the default comes out empty.
    const std::vector<Case> cases = {
        { "$Auto/I/3/number/2", true, 3, kParamInput, "number", "2" },
        { "$Auto/O/4/string", true, 4, kParamOutput, "string", "\"\"" },
        { "$Auto/I", true, 7, kParamInput, "", "" },
        { "$Auto", true, 7, kParamInput, "", "" },
        { "$Auto/I/5/" + std::string(600, 't') + "/" + std::string(600, 'd'), true, 5, kParamInput,
            std::string(255, 't'), "" },
        { "Auto/I/3", false, 0, 0, "", "" },
    };
    for (const Case& c : cases) {
        MAutomatorTaskData data;
        CBetterString defaultText;
        ASSERT_EQ(data.params.ReadParamMarker(CBetterString(c.text.c_str()), 7, defaultText), c.marker) << c.text;
        if (!c.marker)
            continue;
        CParameter* parameter = data.params.FindByParamID(c.id);
        ASSERT_NE(parameter, nullptr) << c.text;
        EXPECT_EQ(parameter->itemID, 7);
        EXPECT_EQ(parameter->direction, c.direction) << c.text;
        EXPECT_EQ(std::string(parameter->typeText.View()), c.type) << c.text.substr(0, 20);
        EXPECT_EQ(std::string(defaultText.View()), c.defaultText) << c.text.substr(0, 20);
    }
}

} // namespace
