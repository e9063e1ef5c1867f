// The general tasks under the tests' automation runner: layer and document tasks on a real document, the
// runner's services, the descriptions, the records read back by Python's struct, bad input, and the panels.

#include "CMacroTasks.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CFile.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/NumpyScript.h"
#include "support/ScreenPictures.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/DialogUtils.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

using quorvex_test::AutomationTestRunner;

namespace {

// The fixture passes this base to the plug-in, and failures come back as it plus a module error
// code, so expected results below are written as sums.
constexpr short kBase = 21500;

// Turns a layer's name into a standard string, so that it can be compared with literals and
// searched for in a vector.
std::string NameOf(const CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

class MacroTasksTest : public testing::Test {
protected:
    // Joins the module's own resource source with three of the core's and compiles them as one
    // file. This is done once for the suite because the tests only need the compiled file open,
    // not a fresh one each.
    static void SetUpTestSuite()
    {
        std::string source = plugin_test::FileText("../MacroTasks.r");
        for (const char* core : { "Alerts.r", "Automation.r", "LayerPalette.r" })
            source += plugin_test::FileText(std::string("../../../core/resources/") + core);
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("macro-resources"), "macro-resources",
            source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    // Builds the objects in order of dependence: the plug-in record needs the open resource file,
    // and the module is constructed on the record. The file is made current again for each test,
    // since the current resource file is global state that an earlier test may have changed.
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('MTSK'), resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CMacroTasks>(record.get());
        // The 16 by 8 size is the one AddLayer gives its images, so a layer covers the document
        // exactly.
        source = std::make_unique<layer_test::Document>(nullptr, 16, 8);
        runner.SetTarget(source->document.get());
    }
    // The module goes first because it was constructed with a raw pointer to the record, which
    // must therefore outlive it.
    void TearDown() override
    {
        module.reset();
        record.reset();
        source.reset();
    }

    CLayerManager* Manager() const { return source->Manager(); }
    // Adds a named 16 by 8 layer to the fixture's document. Depths other than 32 get the 0x80 bit,
    // so 8 is passed as 0x88 and 12 as 0x8C, while 32 is passed unchanged.
    CLayer* AddLayer(const char* name, short depth = 8, short type = kImageLayer)
    {
        auto* layer = new CLayer(Manager(), type, short(depth == 32 ? 32 : depth | 0x80));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        layer->SetImageSize(16, 8, false);
        return layer;
    }
    // The lambda captures the fixture and looks up the module when a message arrives, so steps
    // built from it can be run only while the fixture's module exists.
    AutomationTestRunner::ModuleMessage Dispatch()
    {
        return [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    // Adds a step that sends its messages to the fixture's module. Steps are numbered from 0 in
    // the order they are added, and StepSettings, Describe and Bytes take that number.
    MAutomatorTaskData& Step(long task, AutomationTestRunner& on) { return on.AddModuleStep(Dispatch(), task); }
    MAutomatorTaskData& Step(long task) { return Step(task, runner); }
    // Creates a variable among the globals of the fixture's own runner. A test with a second
    // runner has to create its variables in that runner's Globals() instead. The pointer is
    // returned so that the value can be read after the run.
    CFloatVariable* Number(const char* name, double value)
    {
        auto* variable = new CFloatVariable(CBetterString(name), &runner.Globals(), kVarOwnedByDocument, value);
        return variable;
    }
    CStringVariable* Text(const char* name, const char* value)
    {
        auto* variable
            = new CStringVariable(CBetterString(name), &runner.Globals(), kVarOwnedByDocument, CBetterString(value));
        return variable;
    }
    // The value is the text of an expression, not a plain string: "\"words\"" with inner quotes is
    // a string literal, while "n" without them reads the variable n.
    static void In(MAutomatorTaskData& step, short id, const char* value)
    {
        AutomationTestRunner::AddParameter(step, id, kParamInput, value);
    }
    // Here the value is the bare name of the variable that receives the result, so it carries no
    // inner quotes.
    static void Out(MAutomatorTaskData& step, short id, const char* value)
    {
        AutomationTestRunner::AddParameter(step, id, kParamOutput, value);
    }
    // The runner's step settings as bytes.
    std::vector<UInt8> Bytes(size_t n) const
    {
        // Copies the bytes out of the handle, and gives an empty vector when the step has no
        // settings.
        Handle h = runner.StepSettings(n);
        return h ? std::vector<UInt8>(*h, *h + GetHandleSize(h)) : std::vector<UInt8>();
    }

    // Starts as "not opened", so the first assertion in SetUp stops a test if the suite's setup
    // did not get a file.
    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CMacroTasks> module;
    std::unique_ptr<layer_test::Document> source;
    AutomationTestRunner runner;
};

} // namespace

TEST_F(MacroTasksTest, AnUnknownTaskNumberDoesNothingForEveryMessage)
{
    // One layer is present so that the count at the end would show a task that added or deleted
    // something.
    AddLayer("A");
    MAutomatorTaskData& step = Step(999);
    In(step, 1, "1");
    // An unknown task gets no settings record at all, so the messages that follow must cope with a
    // null handle.
    EXPECT_EQ(runner.StepSettings(0), nullptr);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(runner.RunDirect(0), 0);
    for (short message : { kAutoMsgDisplayCustomSetup, kAutoMsgEnterSetupPanel, kAutoMsgClickSetupPanel,
             kAutoMsgIdleSetupPanel, kAutoMsgAcceptSetupPanel, kAutoMsgExitSetupPanel })
        EXPECT_EQ(runner.SendSetup(0, message, nullptr, 0), 0) << message;
    EXPECT_EQ(runner.Describe(0), "");
    EXPECT_EQ(Manager()->CountLayers(), 1);
    EXPECT_TRUE(runner.trace.empty());
}

// Checks sentences built from expression text, which is inserted as typed rather than evaluated. A
// missing output variable reads as None.
TEST_F(MacroTasksTest, DescriptionsFollowTheStoredSettingsAndParameters)
{
    // Some sentences add quotes of their own: the value "mask", already quoted, comes out with
    // doubled quotes for task 40, while "Cells" for task 2 keeps a single pair. An expression such
    // as "a" & b is shown unevaluated.
    struct Case {
        long task;
        std::vector<std::pair<short, const char*>> params;
        const char* description;
    } cases[] = {
        { 1, {}, "In the targetted image document, view the first layer" },
        { 2, { { 1, "\"Cells\"" } }, "Create a new layer with the name \"Cells\". Bring the new layer to the top." },
        { 3, {}, "" },
        { 5, {}, "Put the layer count into \"None\"" },
        { 5, { { 1, "count" } }, "Put the layer count into \"count\"" },
        { 9, { { 1, "520" } },
            "Apply a LUT corresponding to the wavelength \"520\" to the current layer of the targetted document" },
        { 12, {}, "Open an image document asking for a name" },
        { 20, { { 1, "\"How many?\"" }, { 2, "answer" } },
            "Ask the user \"How many?\" and put the answer in \"answer\". Use output variable as the default answer." },
        { 22, {}, "Put the Rozezezaz time in seconds into \"None\"" },
        { 27, {}, "Wait until any key is pressed" },
        { 40, { { 1, "\"mask\"" } },
            "Make the current ROI of the targetted document into a new binary layer called \"\"mask\"\"" },
        { 50, { { 1, "\"a\" & b" } }, "Copy the result of the expression \"a\" & b\" to the clipboard" },
        { 51, {}, "Copy the contents of the clipboard into the variable \"None\"" },
        { 61, {}, "Append \"copy\" on the end of the current layers name" },
        { 7, { { 1, "\"x\"" }, { 2, "\"note\"" } },
            "Add the result of the expression \"x\" to the current layer as an item of user data called \"note\"" },
        { 8, { { 1, "\"note\"" } },
            "Get an item of user data called \"note\" from the current layer and put it in the variable \"None\"" },
    };
    // The cases share one runner, so the step added for case n is step n. That is why Describe can
    // take the table index.
    for (size_t n = 0; n < std::size(cases); ++n) {
        MAutomatorTaskData& step = Step(cases[n].task);
        for (const auto& [id, value] : cases[n].params)
            In(step, id, value);
        EXPECT_EQ(runner.Describe(n), cases[n].description) << cases[n].task;
    }
    // Tasks without a sentence leave the runner's text alone.
    for (long task : { 6L, 10L, 11L, 23L, 24L, 25L, 62L }) {
        // A new runner for each task keeps the step number at 0.
        AutomationTestRunner own;
        Step(task, own);
        EXPECT_EQ(own.Describe(0), "") << task;
    }
}

TEST_F(MacroTasksTest, DescriptionsOfStoredChoicesAndTheThirteenFields)
{
    Step(1);
    UInt8* view = reinterpret_cast<UInt8*>(*runner.StepSettings(0));
    // Bytes 0 and 1 hold the mode, big-endian, where 3 means the previous layer. Byte 2 turns on
    // the search by property, and bytes 4 and 5 choose the property, where 2 is the ID. No
    // parameter is given, so the sentence ends in an empty value.
    toolbox::StoreBE16(view, 3);
    view[2] = 1;
    toolbox::StoreBE16(view + 4, 2);
    // The record for task 3 has one flag byte per item, in the order of the parameter numbers.
    // Bytes 1 and 3 therefore switch on items 2 and 4, the ID and the type. Only item 2 has a
    // variable, so the type is described as going into None.
    In(runner.AddModuleStep(Dispatch(), 3), 2, "id");
    (*runner.StepSettings(1))[1] = 1;
    (*runner.StepSettings(1))[3] = 1;
    Step(4);
    UInt8* set = reinterpret_cast<UInt8*>(*runner.StepSettings(2));
    // 0x05 is 0x01 plus 0x04, which selects the opacity and the type but leaves out 0x02, the
    // colour table. The opacity has no parameter and so appears as an empty value.
    set[1] = 0x05;
    // Bytes 2 and 3 together ask for a transparent background.
    set[2] = 1;
    set[3] = 2;
    set[4] = 3; // little-endian: item 3
    MAutomatorTaskData& setInfo = *const_cast<MAutomatorTaskData*>(&Step(63));
    MAutomatorTaskData& getInfo = Step(64);
    // Both tasks number the thirteen fields alike, so parameter n of the setting task and
    // parameter n of the reading task mean the same field.
    for (short n = 1; n <= 13; ++n) {
        const std::string value = "\"v" + std::to_string(n) + "\"";
        In(setInfo, n, value.c_str());
        // Field 10 is left without a variable on purpose, to show that a gap in the middle reads
        // as None and does not shift the later fields.
        if (n != 10)
            Out(getInfo, n, ("o" + std::to_string(n)).c_str());
    }
    EXPECT_EQ(runner.Describe(0),
        "In the targetted image document, view the previous layer with the property \"ID is \"\"\"");
    EXPECT_EQ(runner.Describe(1), "For the current layer, put the ID into \"id\" and put the type into \"None\"");
    EXPECT_EQ(runner.Describe(2),
        "For the current layer, set the opacity to \"\" and set the type to \"Background\" and set the background to "
        "\"Transparent\"");
    EXPECT_EQ(runner.Describe(3),
        "Set the following Caldris data: Keywords = \"v1\": Channel = \"v2\": Timepoint = \"v3\": Microscope = \"v4\": "
        "Camera = \"v5\": Wavelength = \"v6\": Z Position = \"v7\": Z Step = \"v8\": Created by = \"v9\": Supervisor "
        "Name = \"v10\": Description = \"v11\": Microscope Serial No = \"v12\": Microscope Objective = \"v13\"");
    EXPECT_EQ(runner.Describe(4),
        "Put Keywords into \"o1\": Channel into \"o2\": Timepoint into \"o3\": Microscope into \"o4\": Camera into "
        "\"o5\": Wavelength into \"o6\": Z Position into \"o7\": Z Step into \"o8\": Created by into \"o9\": "
        "Supervisor Name into \"None\": Description into \"o11\": Microscope Serial No into \"o12\": Microscope "
        "Objective into \"o13\"");
}

// Pins the size, byte order and default values of the stored records by unpacking them outside
// C++. A change to a record's layout shows up here even if the module still reads its own records
// correctly.
TEST_F(MacroTasksTest, DefaultRecordsReadBackWithStruct)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    // The order matters: the records are joined end to end and the script finds them by offset.
    // Their sizes are 10, 6, 10, 6, 330, 6 and 262 bytes, so they start at 0, 10, 16, 26, 32, 362
    // and 368, and the total is 630.
    for (long task : { 1L, 2L, 3L, 4L, 12L, 20L, 27L })
        Step(task);
    UInt8* set = reinterpret_cast<UInt8*>(*runner.StepSettings(3));
    // With a default of zero either byte order would read the same. Setting the low byte to 11
    // tells them apart: read little-endian the pair is 11, read big-endian it would be 2816.
    set[4] = 0x0B; // the type choice, little-endian: 11
    std::vector<UInt8> all;
    for (size_t n = 0; n < 7; ++n) {
        const std::vector<UInt8> bytes = Bytes(n);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    // Task 4's record is unpacked with '<' and the other multi-byte fields with '>'. The prefixes
    // also turn off padding, so the formats give exact sizes: '>HBB256pBB' is 2 + 1 + 1 + 256 + 1
    // + 1 = 262. The subtraction on the line for offset 32 prints 0 only if the lengths add up to
    // 630.
    const std::string out
        = quorvex_test::NumpyOutput("import struct\n"
                                    "b = bytes(record)\n"
                                    "print(struct.unpack_from('>HBBH4s', b, 0))\n"
                                    "print(struct.unpack_from('>B5s', b, 10)[0])\n"
                                    "print(sum(b[16:26]))\n"
                                    "print(struct.unpack_from('<BBBBH', b, 26))\n"
                                    "print(struct.unpack_from('>HB', b, 32), len(b) - 32 - 330 - 6 - 262)\n"
                                    "print(struct.unpack_from('>B', b, 32 + 330)[0])\n"
                                    "print(struct.unpack_from('>HBB256pBB', b, 32 + 336))\n",
            { quorvex_test::ArrayOf("record", "uint8", all) });
    EXPECT_EQ(
        out, "(1, 0, 0, 1, b'\\x00\\x00\\x00\\x00')\n1\n0\n(0, 0, 0, 0, 11)\n(1, 0) 0\n1\n(1, 0, 0, b'', 0, 0)\n");
}

TEST_F(MacroTasksTest, ShortOrMissingRecordsTakeTheDefaults)
{
    CLayer* a = AddLayer("A");
    CLayer* b = AddLayer("B");
    // Puts A on top although B was added later, so that a step which wrongly moved to another
    // layer would be noticed.
    Manager()->SelectLayer(a);
    // A view record cut short reads as no record: the task does nothing.
    Step(1);
    // Three bytes still contain the whole mode and the property flag, but the full record is 10
    // bytes. The step must reject it by size rather than use the part that is there.
    SetHandleSize(runner.StepSettings(0), 3);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Manager()->GetTopLayer(), a);
    // A new-layer record cut short brings the new layer to the top, as the default does.
    AutomationTestRunner other;
    other.SetTarget(source->document.get());
    Step(2, other);
    // The default record for task 2 begins with 1, which is the choice to bring the new layer to
    // the top. An empty record has to behave the same way, both when run and when described.
    SetHandleSize(other.StepSettings(0), 0);
    EXPECT_EQ(other.Run(), 0);
    EXPECT_EQ(Manager()->CountLayers(), 3);
    // The new layer is identified by elimination: the top layer is neither of the two that existed
    // before.
    EXPECT_NE(Manager()->GetTopLayer(), a);
    EXPECT_NE(Manager()->GetTopLayer(), b);
    EXPECT_EQ(other.Describe(0), "Create a new layer with the name \"\". Bring the new layer to the top.");
}

TEST_F(MacroTasksTest, ViewLayerFindsByNameIdAndPosition)
{
    CLayer* a = AddLayer("A");
    CLayer* b = AddLayer("B");
    CLayer* c = AddLayer("C");
    // A null expected layer stands for an answer worked out in the loop, because it depends on the
    // case: a value that matches nothing falls back to the start layer, and a missing parameter
    // leaves the current layer alone.
    struct Case {
        short mode;
        bool byProperty;
        short property;
        const char* value;
        CLayer* expected;
    } cases[] = {
        { 1, true, 1, "\"B\"", b },
        { 1, true, 1, "\"missing\"", nullptr }, // the start layer
        { 1, true, 2, nullptr, nullptr }, // no parameter: nothing changes
        { 1, true, 3, "3", c },
    };
    for (const Case& test : cases) {
        // Each case starts from C, since the case before it may have changed the top layer.
        Manager()->SelectLayer(c);
        AutomationTestRunner view;
        view.SetTarget(source->document.get());
        MAutomatorTaskData& step = Step(1, view);
        UInt8* data = reinterpret_cast<UInt8*>(*view.StepSettings(0));
        toolbox::StoreBE16(data, UInt16(test.mode));
        data[2] = test.byProperty;
        toolbox::StoreBE16(data + 4, UInt16(test.property));
        if (test.value)
            In(step, 1, test.value);
        EXPECT_EQ(view.Run(), 0);
        CLayer* expected = test.expected;
        // With a value, the fallback is whatever the module's own FindStartLayer gives for mode 1.
        // Without one, C was selected before the run and must still be on top.
        if (!expected)
            expected = test.value ? module->FindStartLayer(Manager(), 1) : c;
        EXPECT_EQ(Manager()->GetTopLayer(), expected) << test.property << " " << (test.value ? test.value : "");
    }
    // The ID search stands outside the table because the ID is known only once the layer exists.
    // The last case left C on top, so finding A proves that the step moved. The mode bytes are
    // left at their default of 1.
    AutomationTestRunner byId;
    byId.SetTarget(source->document.get());
    MAutomatorTaskData& step = Step(1, byId);
    UInt8* data = reinterpret_cast<UInt8*>(*byId.StepSettings(0));
    data[2] = 1;
    toolbox::StoreBE16(data + 4, 2);
    In(step, 1, std::to_string(a->GetLayerID()).c_str());
    EXPECT_EQ(byId.Run(), 0);
    EXPECT_EQ(Manager()->GetTopLayer(), a);
}

TEST_F(MacroTasksTest, SetInfoClampsTheOpacityAndKeepsAVideoLayersNameAndType)
{
    CLayer* layer = AddLayer("A");
    // The opacity is limited to 0 to 100 and its fraction is dropped, so 42.9 gives 42. 1e300 fits
    // no integer type, so it has to be limited while it is still a floating-point number. 0/0 has
    // no usable value and must give 0.
    for (const auto& [given, expected] : std::vector<std::pair<const char*, short>> {
             { "150", 100 }, { "-5", 0 }, { "42.9", 42 }, { "1e300", 100 }, { "0/0", 0 } }) {
        AutomationTestRunner set;
        set.SetTarget(source->document.get());
        MAutomatorTaskData& step = Step(4, set);
        (*set.StepSettings(0))[1] = 0x01;
        In(step, 2, given);
        EXPECT_EQ(set.Run(), 0) << given;
        EXPECT_EQ(layer->GetLayerOpacity(), expected) << given;
    }
    EXPECT_TRUE(source->document->GetChanged());

    // The step asks for a new name, type, opacity and background together. A video layer refuses
    // the first two without an error, and the other two must still be applied.
    CLayer* video = AddLayer("Live", 8, kVideoLayer);
    Manager()->SelectLayer(video);
    AutomationTestRunner set;
    set.SetTarget(source->document.get());
    MAutomatorTaskData& step = Step(4, set);
    UInt8* data = reinterpret_cast<UInt8*>(*set.StepSettings(0));
    // Byte 0 asks for the name, and the bits of byte 1 for the type (0x04) and the opacity (0x01).
    // Bytes 2 and 3 ask for a transparent background.
    data[0] = 1;
    data[1] = 0x04 | 0x01;
    data[2] = 1;
    data[3] = 2;
    data[4] = 2; // Marker
    In(step, 1, "\"renamed\"");
    In(step, 2, "30");
    EXPECT_EQ(set.Run(), 0);
    EXPECT_EQ(NameOf(video), "Live");
    EXPECT_EQ(video->GetLayerType(), kVideoLayer);
    EXPECT_EQ(video->GetLayerOpacity(), 30);
    EXPECT_TRUE(video->IsTransparent());
}

TEST_F(MacroTasksTest, SetInfoColourTablesByNameAndTheirFailures)
{
    CLayer* colour = AddLayer("RGB", 32);
    AutomationTestRunner deep;
    deep.SetTarget(source->document.get());
    MAutomatorTaskData& step = Step(4, deep);
    (*deep.StepSettings(0))[1] = 0x02;
    // The same name succeeds further down on an 8-bit layer, so the failure here comes from the
    // layer's depth and not from the table's name.
    In(step, 3, "\"GrAyScAlE\"");
    EXPECT_EQ(deep.Run(), kBase + kMacroErrNot8Bit);
    // Removes the 32-bit layer so that the grey one added next is the document's only layer and
    // the steps that follow act on it.
    Manager()->DeleteLayer(colour);

    AddLayer("Grey");
    AutomationTestRunner unknown;
    unknown.SetTarget(source->document.get());
    MAutomatorTaskData& missing = Step(4, unknown);
    (*unknown.StepSettings(0))[1] = 0x02;
    In(missing, 3, "\"no such table\"");
    EXPECT_EQ(unknown.Run(), kBase + kMacroErrNoColourTable);
    // The mix of capitals shows that these built-in names are matched without regard to case.
    for (const char* name : { "\"GrAyScAlE\"", "\"DEFAULT\"", "\"system\"" }) {
        AutomationTestRunner named;
        named.SetTarget(source->document.get());
        MAutomatorTaskData& known = Step(4, named);
        (*named.StepSettings(0))[1] = 0x02;
        In(known, 3, name);
        EXPECT_EQ(named.Run(), 0) << name;
    }
}

TEST_F(MacroTasksTest, GetInfoAndCountPutTheLayersFacts)
{
    CLayer* base = AddLayer("Base");
    base->GetTimeStamp()->SetMicroseconds(SInt64(1000000));
    // Times are reported relative to the time base layer, in seconds: 3,500,000 less 1,000,000
    // microseconds is 2,500,000, which gives 2.5.
    Manager()->SetTimeBaseLayer(base);
    CLayer* layer = AddLayer("Second");
    layer->GetTimeStamp()->SetMicroseconds(SInt64(3500000));
    Manager()->SelectLayer(layer);
    auto* name = Text("name", "");
    auto* id = Number("id", 0);
    auto* position = Number("position", 0);
    auto* type = Text("type", "");
    auto* time = Number("time", 0);
    auto* count = Number("count", 0);
    MAutomatorTaskData& step = Step(3);
    // Switches on the five items, whose flags are the first five bytes of the record.
    std::memset(*runner.StepSettings(0), 1, 5);
    Out(step, 1, "name");
    Out(step, 2, "id");
    Out(step, 3, "position");
    Out(step, 4, "type");
    Out(step, 5, "time");
    // The count is a second step in the same runner, so a single Run fills the five layer
    // variables and this one.
    Out(Step(5), 1, "count");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(name->GetAsCString(), "Second");
    EXPECT_EQ(id->GetAsDouble(), layer->GetLayerID());
    EXPECT_EQ(position->GetAsDouble(), 2);
    EXPECT_EQ(type->GetAsCString(), "Image");
    EXPECT_DOUBLE_EQ(time->GetAsDouble(), 2.5);
    EXPECT_EQ(count->GetAsDouble(), 2);
}

TEST_F(MacroTasksTest, NoTargetOrNoCurrentLayer)
{
    // Without a target document these tasks succeed and do nothing. This differs from a document
    // that has no layers, which is an error for the tasks in the second loop.
    runner.SetTarget(nullptr);
    for (long task : { 1L, 2L, 3L, 4L, 5L, 6L, 40L, 61L, 62L, 63L })
        Step(task);
    // The wavelength is supplied so that the result depends on the missing document and not on a
    // missing value.
    In(*const_cast<MAutomatorTaskData*>(&Step(60)), 1, "500");
    EXPECT_EQ(runner.Run(), 0) << "no target document: nothing happens";
    EXPECT_EQ(Manager()->CountLayers(), 0);

    for (long task : { 3L, 4L, 6L, 7L, 8L, 61L }) {
        AutomationTestRunner empty;
        empty.SetTarget(source->document.get());
        Step(task, empty);
        EXPECT_EQ(empty.Run(), kBase + kMacroErrNoCurrentLayer) << task;
    }
}

TEST_F(MacroTasksTest, DeletingTheCurrentLayerRefusesALockedOne)
{
    CLayer* kept = AddLayer("Kept");
    CLayer* locked = AddLayer("Locked");
    locked->Lock();
    Manager()->SelectLayer(locked);
    Step(6);
    // The refusal is an error for the sequence, not a silent skip, and it is also the last entry
    // in the runner's trace.
    EXPECT_EQ(runner.Run(), kBase + kMacroErrLayerLocked);
    EXPECT_EQ(runner.trace.back(), "failure: " + std::to_string(kBase + kMacroErrLayerLocked));
    EXPECT_EQ(Manager()->CountLayers(), 2);
    locked->Unlock();
    // Adding layers may already have marked the document as changed. Clearing the mark means the
    // last check can be met only by the deletion.
    source->document->SetChanged(false);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Manager()->CountLayers(), 1);
    EXPECT_EQ(Manager()->GetFirstLayer(), kept);
    EXPECT_TRUE(source->document->GetChanged());
}

TEST_F(MacroTasksTest, RegionToBinaryLayerNeedsARegionAndMarksTheDocumentChanged)
{
    AddLayer("A");
    MAutomatorTaskData& step = Step(40);
    In(step, 1, "\"mask\"");
    // Cleared so that the check further down shows that the new binary layer itself marks the
    // document as changed.
    source->document->SetChanged(false);
    EXPECT_EQ(runner.Run(), kBase + kMacroErrNoRegion);
    EXPECT_EQ(Manager()->CountLayers(), 1) << "no layer added";

    CImageSelection* selection = source->Panorama()->GetSelection();
    ASSERT_NE(selection, nullptr);
    // The order is top, left, bottom, right, and the bottom and right edges are outside the area.
    // The region therefore covers rows 2 to 5 and columns 3 to 8.
    const Rect area = { 2, 3, 6, 9 };
    selection->SetSelectionRect(&area);
    EXPECT_EQ(runner.Run(), 0);
    ASSERT_EQ(Manager()->CountLayers(), 2);
    CLayer* mask = Manager()->GetLastAddedLayer();
    EXPECT_EQ(NameOf(mask), "mask");
    EXPECT_EQ(mask->GetLayerType(), 2);
    EXPECT_TRUE(source->document->GetChanged()) << "closing must ask to save the new layer";
    // The layer stays locked to the end of the test because the lambda below reads the image
    // through its base address.
    CLayerLocker lock(mask, false);
    CGWorld* image = mask->GetImage();
    ASSERT_EQ(image->GetDepth(), 1);
    const auto bit = [&](short h, short v) {
        const UInt8* row = reinterpret_cast<const UInt8*>(image->GetBaseAddress()) + long(v) * image->GetRowBytes();
        // One bit per pixel, with the leftmost pixel in the highest bit. Column 3 is bit 4 of byte
        // 0, column 8 is bit 7 of byte 1, and column 9 is bit 6 of byte 1.
        return (row[h / 8] >> (7 - h % 8)) & 1;
    };
    // The first two points are the region's top left and bottom right pixels. The other two lie
    // one column to the right of it and one row below it, so a mask that is one pixel too large
    // fails.
    EXPECT_EQ(bit(3, 2), 1);
    EXPECT_EQ(bit(8, 5), 1);
    EXPECT_EQ(bit(9, 5), 0);
    EXPECT_EQ(bit(3, 6), 0);
}

TEST_F(MacroTasksTest, CopiesOfLayersTakeTheirNamesTypesAndTimes)
{
    CLayer* video = AddLayer("Live", 8, kVideoLayer);
    video->GetTimeStamp()->SetMicroseconds(SInt64(777));
    video->Select();
    CLayer* other = AddLayer("Other");
    other->Select();
    // Both layers are selected, and this makes the video layer the current one. Task 61 copies the
    // current layer under the given name, while task 62 copies the selected layers and adds "
    // copy" to their names. That gives 2 + 1 + 2 = 5 layers.
    Manager()->SelectLayer(video);
    MAutomatorTaskData& step = Step(61);
    In(step, 1, "\"named copy\"");
    Step(62);
    EXPECT_EQ(runner.Run(), 0);
    ASSERT_EQ(Manager()->CountLayers(), 5);
    std::vector<std::string> names;
    for (long n = 1; n <= Manager()->CountLayers(); ++n)
        names.push_back(NameOf(Manager()->GetNthLayer(n)));
    EXPECT_NE(std::find(names.begin(), names.end(), "named copy"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Live copy"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Other copy"), names.end());
    // The copy is looked up by name because its position in the list is not part of what is
    // tested. The search above has already shown that it exists, so the checks inside the loop do
    // run.
    for (long n = 1; n <= Manager()->CountLayers(); ++n) {
        CLayer* layer = Manager()->GetNthLayer(n);
        if (NameOf(layer) == "named copy") {
            EXPECT_EQ(layer->GetLayerType(), kImageLayer) << "a copy of a video layer is an image layer";
            SInt64 at = 0;
            layer->GetTimeStamp()->GetMicroseconds(&at);
            EXPECT_EQ(at, 777);
        }
    }
    // The manager must still be broadcasting after the run, so a task that pauses it while adding
    // layers has to turn it on again.
    EXPECT_TRUE(Manager()->IsBroadcasting());
}

TEST_F(MacroTasksTest, WavelengthRampsNeedAWavelengthAnd8BitLayers)
{
    // The document has no layers yet, but the error is the missing wavelength. The wavelength is
    // therefore checked before the current layer.
    Step(9);
    EXPECT_EQ(runner.Run(), kBase + kMacroErrNoWavelength);
    CLayer* deep = AddLayer("Deep", 12);
    deep->Select();
    CLayer* grey = AddLayer("Grey");
    grey->Select();
    AutomationTestRunner selected;
    selected.SetTarget(source->document.get());
    // Across several selected layers, one of the wrong depth is reported to the user and skipped,
    // and the run still succeeds. The trace holds a single message, so the grey layer was
    // accepted.
    In(Step(60, selected), 1, "550");
    EXPECT_EQ(selected.Run(), 0);
    EXPECT_EQ(selected.trace,
        std::vector<std::string>({ "show: The layer \"Deep\" is not an 8-bit layer: it keeps its colours." }));
    // Task 9 works on the current layer alone, so here the same wrong depth is an error.
    Manager()->SelectLayer(deep);
    AutomationTestRunner current;
    current.SetTarget(source->document.get());
    In(Step(9, current), 1, "550");
    EXPECT_EQ(current.Run(), kBase + kMacroErrNot8Bit);
}

TEST_F(MacroTasksTest, UserDataKeepsTheKindOfItsValue)
{
    CLayer* layer = AddLayer("A");
    // The variable is not kept because the step finds it by its name. A fractional value shows
    // that the number is stored as a number and not cut to an integer.
    Number("n", 4.5);
    auto* got = Text("got", "unchanged");
    auto* gotNumber = Number("gotNumber", 0);
    MAutomatorTaskData& number = Step(7);
    In(number, 1, "n");
    In(number, 2, "\"count\"");
    MAutomatorTaskData& text = Step(7);
    In(text, 1, "\"words\"");
    In(text, 2, "\"note\"");
    MAutomatorTaskData& read = Step(8);
    In(read, 1, "\"count\"");
    Out(read, 2, "gotNumber");
    // Reading an item that does not exist is not an error: the run goes on and the output variable
    // keeps the value it had.
    MAutomatorTaskData& missing = Step(8);
    In(missing, 1, "\"absent\"");
    Out(missing, 2, "got");
    EXPECT_EQ(runner.Run(), 0);
    ASSERT_NE(layer->GetUserDataByName(CBetterString("count")), nullptr);
    // Both sides become strings so that the text is compared and not the addresses of two
    // character arrays.
    EXPECT_EQ(std::string(layer->GetUserDataByName(CBetterString("count"))->GetType()), "number");
    EXPECT_EQ(std::string(layer->GetUserDataByName(CBetterString("note"))->GetAsCString().View()), "words");
    EXPECT_EQ(gotNumber->GetAsDouble(), 4.5);
    EXPECT_EQ(got->GetAsCString(), "unchanged");

    // The numbered fields are stored as ordinary user data on the current layer under their full
    // names. Parameter 13 can therefore be found as "Microscope Objective", and parameter 2 set by
    // one step is read back by the next.
    AutomationTestRunner fields;
    fields.SetTarget(source->document.get());
    MAutomatorTaskData& set = Step(63, fields);
    In(set, 2, "\"GFP\"");
    In(set, 13, "\"63x\"");
    // Created by hand because Text would put it among the globals of the fixture's runner, where
    // this runner's step would not look.
    auto* channel
        = new CStringVariable(CBetterString("channel"), &fields.Globals(), kVarOwnedByDocument, CBetterString());
    Out(Step(64, fields), 2, "channel");
    EXPECT_EQ(fields.Run(), 0);
    EXPECT_EQ(channel->GetAsCString(), "GFP");
    ASSERT_NE(layer->GetUserDataByName(CBetterString("Microscope Objective")), nullptr);
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("Microscope Objective"))->GetAsCString(), "63x");
}

TEST_F(MacroTasksTest, TheClockAndTheRunnersOwnSelectors)
{
    auto* seconds = Number("seconds", 0);
    Out(Step(22), 1, "seconds");
    Step(23);
    Step(24);
    Step(25);
    runner.autoTime = 12.25;
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(seconds->GetAsDouble(), 12.25);
    // Tasks 23, 24 and 25 leave one entry each, in the order of the steps. Reading the time leaves
    // none.
    EXPECT_EQ(runner.trace, std::vector<std::string>({ "reset clock", "selector 13", "selector 14" }));
    runner.autoTimeResult = -5;
    // An error from the runner's clock is passed on unchanged, without the module's base added to
    // it.
    EXPECT_EQ(runner.Run(), -5);
    AutomationTestRunner noVariable;
    Step(22, noVariable);
    EXPECT_EQ(noVariable.Run(), kBase + kMacroErrNoOutputVariable);
}

TEST_F(MacroTasksTest, KeyWaitEndsOnItsKeyOrWhenTheSequenceStops)
{
    Step(27);
    // The runner lets three polls go by and stops at the next one, hence four in all. Being
    // stopped this way is not a failure, so the result is 0.
    runner.pollsBeforeStop = 3;
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(runner.polls, 4) << "asked once per poll until stopped";

    // Mode 2 without a defined key waits for any key; a key code beyond the key map never ends the wait.
    AutomationTestRunner defined;
    Step(27, defined);
    UInt8* data = reinterpret_cast<UInt8*>(*defined.StepSettings(0));
    toolbox::StoreBE16(data, 2);
    // The key map has 128 keys, numbered 0 to 127, so 200 lies outside it and must not be used to
    // look up a key.
    data[2] = 200;
    // The 256-byte string in this record starts at offset 4, so 260 is the first byte after it.
    data[260] = 1;
    defined.pollsBeforeStop = 1;
    EXPECT_EQ(defined.Run(), 0);
    EXPECT_EQ(defined.polls, 2);
    // A key's name starts with a space, ready to be put into a sentence. Keys such as Return and
    // the cursor keys are named as words. Code 0 is the A key on a US keyboard, so Q in the last
    // case comes from the character, in upper case.
    EXPECT_EQ(CMacroTasks::KeyString(36, 13), " Return");
    EXPECT_EQ(CMacroTasks::KeyString(126, 0), " Up cursor");
    EXPECT_EQ(CMacroTasks::KeyString(0, 'q'), " Q");
}

TEST_F(MacroTasksTest, TheClipboardTakesAndGivesText)
{
    CApplication application(0, 1000, 500, 200);
    CClipboard clipboard(false);
    // The global points at an object on this test's stack. It is needed before the steps run and
    // has to be cleared before the test ends, or later code would find a dangling pointer.
    gClipboard = &clipboard;
    Text("t", "hello");
    auto* pasted = Text("p", "");
    In(Step(50), 1, "t");
    Out(Step(51), 1, "p");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(pasted->GetAsCString(), "hello");
    // With the scrap emptied there is no text to paste, which is an error for task 51 and not an
    // empty result.
    gClipboard->EmptyScrap();
    AutomationTestRunner empty;
    new CStringVariable(CBetterString("p"), &empty.Globals(), kVarOwnedByDocument, CBetterString("kept"));
    Out(Step(51, empty), 1, "p");
    EXPECT_EQ(empty.Run(), kBase + kMacroErrNoClipboardText);
    // An empty text leaves the clipboard as it was.
    AutomationTestRunner copyEmpty;
    In(Step(50, copyEmpty), 1, "\"\"");
    // The test disposes of its own handle right after PutData and reads the text back later, so
    // the clipboard must be holding a copy.
    Handle old = NewHandle(3);
    std::memcpy(*old, "old", 3);
    gClipboard->PutData('TEXT', old);
    DisposeHandle(old);
    EXPECT_EQ(copyEmpty.Run(), 0);
    Handle kept = nullptr;
    // GetData hands back a handle that the test disposes of itself.
    ASSERT_TRUE(gClipboard->GetData('TEXT', &kept));
    EXPECT_EQ(std::string(*kept, size_t(GetHandleSize(kept))), "old");
    DisposeHandle(kept);
    gClipboard = nullptr;
}

TEST_F(MacroTasksTest, OpenByNameTakesOneLeafNameInTheStoredFolder)
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("open-folder");
    // The file really exists, and the first name in the list would reach it if the path were
    // followed. The fnfErr for that name therefore shows that a path is refused, not that a file
    // is absent.
    std::ofstream(folder + "/present.tif") << "not really";
    FSSpec folderSpec {};
    {
        FSRef ref;
        // StoreFolder takes an FSSpec, so the path is first turned into an FSRef and then into the
        // FSSpec.
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &folderSpec, nullptr), noErr);
    }
    for (const char* name :
        { "\"../open-folder/present.tif\"", "\"..\"", "\"/etc/passwd\"", "\"missing.tif\"", "\"\"" }) {
        AutomationTestRunner open;
        MAutomatorTaskData& step = Step(12, open);
        // Mode 4 opens by name in the stored folder, and parameter 5 carries the name.
        toolbox::StoreBE16(*open.StepSettings(0), 4);
        CMacroTasks::StoreFolder(open.StepSettings(0), folderSpec);
        In(step, 5, name);
        EXPECT_EQ(open.Run(), fnfErr) << name;
        EXPECT_EQ(open.targetedWindow, nullptr);
    }
    AutomationTestRunner describe;
    MAutomatorTaskData& step = Step(12, describe);
    toolbox::StoreBE16(*describe.StepSettings(0), 4);
    (*describe.StepSettings(0))[2] = 1;
    CMacroTasks::StoreFolder(describe.StepSettings(0), folderSpec);
    In(step, 5, "\"present.tif\"");
    // Byte 2 of the record adds the last sentence about targeting the window. The folder appears
    // as a full path, built here in the same way from the same FSSpec.
    EXPECT_EQ(describe.Describe(0),
        "Open an image document with the name \"present.tif\" in the folder \"" + MFileSpec(folderSpec).GetPathName()
            + "\". Target image window when opened.");
}

namespace {

// The module with open documents of the test's own, and the files the filters were asked to open.
class OpeningTasks : public CMacroTasks {
public:
    using CMacroTasks::CMacroTasks;
    std::vector<CBenchMainDocument*> OpenImageDocuments() const override { return open; }
    // Records the request and claims success, but adds nothing to the open documents, so the task
    // finds no window to target afterwards. The name is a Pascal string: byte 0 is its length and
    // the text starts at byte 1.
    bool OpenNamedDocument(const FSSpec& file) override
    {
        opened.push_back(std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]));
        return true;
    }
    // False stands for a cancelled dialog, which is the default in these tests.
    bool OpenAskedDocument() override { return askAnswer; }
    std::vector<CBenchMainDocument*> open;
    std::vector<std::string> opened;
    bool askAnswer = false;
};

} // namespace

TEST_F(MacroTasksTest, AFileAlreadyOpenOpensNothingAndACancelledAskTargetsNothing)
{
    auto opening = std::make_unique<OpeningTasks>(record.get());
    // The fixture's Dispatch goes to its own module, so these steps need a route to the subclass.
    const auto dispatch = [&](short message, void* data) { return opening->DispatchPlugMessage(message, data); };
    const std::string folder = quorvex_test::TestHome().MakeFolder("already-open");
    const std::string path = folder + "/shown.tif";
    std::ofstream(path) << "x";
    FSSpec folderSpec {};
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &folderSpec, nullptr), noErr);

    layer_test::Document shown;
    auto* file = new CFile;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    // Gives the document the file that the step will name, which is how the task can recognise it
    // as already open.
    file->SpecifySpec(MFileSpec(ref));
    shown.document->SetFile(file);
    opening->open = { source->document.get(), shown.document.get() };
    AutomationTestRunner byName;
    MAutomatorTaskData& step = byName.AddModuleStep(dispatch, 12);
    toolbox::StoreBE16(*byName.StepSettings(0), 4);
    (*byName.StepSettings(0))[2] = 1;
    CMacroTasks::StoreFolder(byName.StepSettings(0), folderSpec);
    In(step, 5, "\"shown.tif\"");
    EXPECT_EQ(byName.Run(), 0);
    EXPECT_TRUE(opening->opened.empty());
    EXPECT_TRUE(byName.trace.empty()) << "nothing opened, nothing targeted";

    // With the matching document out of the list, the same step has to ask for the file. The open
    // succeeds but yields no document, so the failed targeting is written to the trace while the
    // run itself still returns 0.
    opening->open = { source->document.get() };
    EXPECT_EQ(byName.Run(), 0);
    EXPECT_EQ(opening->opened, std::vector<std::string>({ "shown.tif" }));
    EXPECT_EQ(byName.trace, std::vector<std::string>({ "error: Could not target image window" }));

    // The record keeps its default mode, which asks for a name, and byte 2 asks for targeting.
    // Because the dialog is cancelled, there must be no targeting error either.
    AutomationTestRunner ask;
    ask.AddModuleStep(dispatch, 12);
    (*ask.StepSettings(0))[2] = 1;
    EXPECT_EQ(ask.Run(), 0);
    EXPECT_TRUE(ask.trace.empty()) << "a cancelled Open dialog targets nothing";
}

TEST_F(MacroTasksTest, SubroutinesRunTheAliasedFileOrFailClearly)
{
    // A new step of this kind has no settings until a file is chosen, and running it then is an
    // error.
    Step(11);
    EXPECT_EQ(runner.StepSettings(0), nullptr);
    EXPECT_EQ(runner.Run(), kBase + kMacroErrNoSequenceFile);

    const std::string folder = quorvex_test::TestHome().MakeFolder("sequences");
    const std::string path = folder + "/inner.seq";
    std::ofstream(path) << "sequence";
    // For this task the alias handle itself is the whole of the settings, with no record around
    // it.
    const auto aliasOf = [](const std::string& file) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
        AliasHandle alias = nullptr;
        EXPECT_EQ(FSNewAlias(nullptr, &ref, &alias), noErr);
        return reinterpret_cast<Handle>(alias);
    };
    AutomationTestRunner withAlias;
    withAlias.AddModuleStep(Dispatch(), 11);
    withAlias.SetStepSettings(0, aliasOf(path));
    withAlias.subroutineResult = 7;
    EXPECT_EQ(withAlias.Run(), 7) << "the sub-sequence's result is the task's";
    EXPECT_EQ(withAlias.trace.front(), "subroutine: inner.seq");

    // A file that has gone is not handed to the runner.
    std::remove(path.c_str());
    // The list of subroutines is not cleared, so a size that is still 1 after the second run shows
    // that the missing file was not handed over.
    withAlias.trace.clear();
    withAlias.subroutineResult = 0;
    EXPECT_EQ(withAlias.Run(), fnfErr);
    EXPECT_EQ(withAlias.subroutines.size(), 1u);
}

TEST_F(MacroTasksTest, TheQuestionTracesTheAnswerOrFailsWhenCancelled)
{
    // Without a variable for the answer the task fails. No key is queued here, so it must end
    // without waiting for the user.
    AutomationTestRunner noAnswer;
    In(Step(20, noAnswer), 1, "\"How many?\"");
    EXPECT_EQ(noAnswer.Run(), kBase + kMacroErrNoAnswerVariable);

    auto* answer = Text("answer", "5");
    MAutomatorTaskData& step = Step(20);
    In(step, 1, "\"How many?\"");
    Out(step, 2, "answer");
    // The key is posted before the run because Run does not return until the question is answered.
    // 0x24 is 36, the Return key, which accepts the default answer taken from the variable.
    toolbox::PostKey(0x24);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(answer->GetAsCString(), "5") << "the output variable's value was the default answer";
    EXPECT_EQ(runner.trace,
        std::vector<std::string>({ "message: Asked the user: How many?", "message: The user answered: 5" }));
    runner.trace.clear();
    // 0x35 is the Escape key, which cancels the question and makes the step fail.
    toolbox::PostKey(0x35);
    EXPECT_EQ(runner.Run(), kBase + kMacroErrQuestionCancelled);
    // Entry 0 comes before the cancellation, so this looks at the second one. at() throws if the
    // trace is too short, which fails the test instead of reading past the end.
    EXPECT_EQ(runner.trace.at(1), "user cancelled");
}
