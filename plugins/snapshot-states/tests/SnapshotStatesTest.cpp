// The saved-states module: its list and the 'Stat' records it keeps in the user's preference file, the function
// keys it takes from the switchboard, message 15300 and the restore task under the tests' automation runner.

#include "SS_Module.h"

#include "CBetterTickTable.h"
#include "SSDragDropPane.h"
#include "SSPalettePane.h"
#include "SS_Palette.h"
#include "SS_StateDialog.h"

#include "app/CDoranthSwitchboard.h"
#include "controls/CButton.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "views/CScrollPane.h"
#include "foundation/CStream.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaver.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"
#include "views/CPane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number the plug-in record is built with, and also the error that a restore task returns when
// it finds no state.
constexpr short kBase = 15300;
// The failed-restore tests look for this number in the alert's text, as "error 12720".
constexpr short kAbsentDeviceError = 12720;

// States are made again from their records, out of a test's reach, so they note their restores in
// this one shared list. SetUp empties it, because it outlives each test.
std::vector<std::string>& Restored()
{
    static std::vector<std::string> restored;
    return restored;
}

// A state that notes its restores as "name=value flag".
class NoteState : public MState {
public:
    // Nothing is captured: the name is all that tells one NoteState from another.
    void SaveState(CBenchMainDocument*) override { }
    // The flag is true when an automation task restores and false for a key or a direct call,
    // which gives "filter 15 task" or "filter 2 key". A name that starts with "absent" fails
    // before it is noted, so the list holds successful restores only.
    void RestoreState(bool flag, CBenchMainDocument*) override
    {
        // A device that is not there fails as a wheel without its port does.
        if (GetName().View().starts_with("absent"))
            Failure(kAbsentDeviceError, 0);
        Restored().push_back(std::string(GetName().View()) + (flag ? " task" : " key"));
    }
    // The dialog's description is put together from these, which is why the tests can expect
    // "Filter and shutter." from the names alone.
    CBetterString GetStateDescription() const override { return GetName(); }
};

// A record names the class of each state it holds, and this class information lets NoteState be
// made again from that name.
TCL_DECLARE_CLASS_INFO(NoteState)
TCL_DEFINE_CLASS_INFO(NoteState)

class NoteStrategy : public MStateStrategy {
public:
    // The strategy and the states it makes share one name. The dialog depends on that: it ticks
    // rows and looks for states in the copy by the strategy's name.
    explicit NoteStrategy(const char* state) { SetName(CBetterString(state)); }
    MState* MakeState() override
    {
        auto* state = new NoteState;
        state->SetName(GetName());
        return state;
    }
};

// An application with a switchboard of its own, so that a test can push events through the hooks
// the module puts there and see which ones get past.
class HookedApplication : public CApplication {
public:
    HookedApplication()
        : CApplication(0, 1000, 500, 200)
    {
    }
    CSwitchboard* GetSwitchboard() const override { return &hooks; }
    // Mutable because GetSwitchboard is const but has to hand out a switchboard that can be
    // changed.
    mutable CDoranthSwitchboard hooks;
};

// Gives each test a new application, plug-in record and module over empty preferences, while the
// resource files stay open for the whole suite. The fixtures derived from it add the automation
// runner, the state-saver manager or a docker.
class SnapshotStatesTest : public testing::Test {
protected:
    // GoogleTest runs this once for each suite, the derived fixtures' suites included, so the file
    // numbers are set anew each time. TearDownTestSuite closes the two files in the opposite
    // order.
    static void SetUpTestSuite()
    {
        framework = plugin_test::OpenFrameworkResources("snapshot-framework");
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("snapshot-resources"),
            "snapshot-resources", plugin_test::FileText("../SnapshotStates.r"), quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite()
    {
        CloseResFile(resources);
        CloseResFile(framework);
    }

    // The order matters: the switchboard has to exist before the module takes its function keys
    // from it, and the record before the module that is built on it.
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        // Records left by an earlier test or run would otherwise be read back as states of this
        // one.
        ClearPreferences();
        // These references keep the class information of both classes linked in; without it the
        // records made by StateHandle could not be read back.
        _TCLForceReferenceNoteState();
        _TCLForceReferenceMStateSaver();
        Restored().clear();
        application = std::make_unique<HookedApplication>();
        record = plugin_test::DescribedPlugIn(SS_Module::kSignature, resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<SS_Module>(record.get());
    }
    // Takes things down in the opposite order, so the module goes while its record and the
    // application's switchboard still exist.
    void TearDown() override
    {
        module.reset();
        record.reset();
        application.reset();
        ClearPreferences();
    }

    // A state handle of that name and key holding one state of each name given.
    static Handle StateHandle(
        const char* name, char keyCode, std::vector<const char*> states = {}, bool confirm = false)
    {
        // Built through the real saver, so the handle has the layout the module stores. The
        // strategies get no document, which NoteState does not look at.
        MStateSaver saver(CBetterString(name), keyCode);
        saver.SetSecondFlag(confirm ? 1 : 0);
        for (const char* state : states) {
            NoteStrategy strategy(state);
            saver.AddState(strategy, nullptr);
        }
        return saver.SaveToHandle();
    }
    void Append(const char* name, char keyCode = 0, std::vector<const char*> states = {})
    {
        module->AppendNewState(StateHandle(name, keyCode, std::move(states)));
    }
    // States are numbered from 1. The result of GetStateName is not looked at, so this suits lists
    // of readable states only.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (short n = 1; n <= module->GetNumStates(); ++n) {
            CBetterString name;
            module->GetStateName(n, name);
            names.emplace_back(name.View());
        }
        return names;
    }
    // A key-down of a virtual key code with its character, as the switchboard fetches it.
    bool PassesHooks(UInt8 keyCode, char character = SS_Module::kFunctionKeyChar, short what = keyDown)
    {
        EventRecord event {};
        event.what = what;
        // The key code sits in the second lowest byte and the character in the lowest: key 0x00
        // with 'a' gives 0x0061. The cast to UInt8 keeps a character above 0x7F from spreading its
        // sign over the key code.
        event.message = long(keyCode) << 8 | UInt8(character);
        return application->hooks.ExecuteEventHooks(&event);
    }

    // Static, because the suite's set-up and tear-down run without a fixture object.
    static inline ResFileRefNum framework = kResFileNotOpened;
    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<HookedApplication> application;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<SS_Module> module;
};

TEST_F(SnapshotStatesTest, TheListFindsStatesByNameAndKeyTheFirstWinning)
{
    Append("Dapi", 0x7A, { "filter" });
    // Differs from the first name in case alone and shares key 0x78 with the third state, so the
    // lookups below show both the exact comparison and that the first match wins.
    Append("dapi", 0x78);
    Append("Dapi", 0x78);
    EXPECT_EQ(module->GetNumStates(), 3);
    EXPECT_EQ(module->FindStateByName(CBetterString("Dapi")), 1);
    EXPECT_EQ(module->FindStateByName(CBetterString("dapi")), 2);
    EXPECT_EQ(module->FindStateByName(CBetterString("DAPI")), 0);
    EXPECT_EQ(module->FindStateByFunctionKey(0x78), 2);
    EXPECT_EQ(module->FindStateByFunctionKey(0x71), 0);
    EXPECT_EQ(module->GetStateFunctionKey(1), 0x7A);
    // The list has three states, so number 4 is answered with 0, the same as a state without a
    // key.
    EXPECT_EQ(module->GetStateFunctionKey(4), 0);
    CBetterString untouched("kept");
    // Numbers start at 1. For number 0 the call reports false and leaves the caller's string
    // alone.
    EXPECT_FALSE(module->GetStateName(0, untouched));
    EXPECT_EQ(untouched, "kept");
    // The key table: F1 to F15, and the number of a key code.
    EXPECT_EQ(module->FindFKeyIndex(0x6D), 10);
    EXPECT_EQ(module->FindFKeyIndex(0x71), 15);
    // Zero means "no function key" in both directions: codes 0x00 and 0x30 have no F number, and
    // number 16 has no code.
    EXPECT_EQ(module->FindFKeyIndex(0x00), 0);
    EXPECT_EQ(module->FindFKeyIndex(0x30), 0);
    EXPECT_EQ(SS_Module::FKeyCode(15), 0x71);
    EXPECT_EQ(SS_Module::FKeyCode(16), 0);
}

TEST_F(SnapshotStatesTest, ReorderingMovesAStateToItsNewPositionWithinTheList)
{
    for (const char* name : { "1", "2", "3", "4", "5", "6" })
        Append(name);
    // The target counts in the list after the move: taking out "2" leaves 1, 3, 4, 5, 6, and
    // position 5 is then the place before "6".
    module->ReOrderStateList(2, 5);
    EXPECT_EQ(Names(), (std::vector<std::string> { "1", "3", "4", "5", "2", "6" }));
    // With six states, 0 and 7 are out of range as source and as target alike, and moving a state
    // to its own place is no move. Each pair has to leave the list as it is.
    for (auto [from, to] : { std::pair { 2, 0 }, { 2, 7 }, { 0, 2 }, { 7, 1 }, { 3, 3 } })
        module->ReOrderStateList(short(from), short(to));
    EXPECT_EQ(Names(), (std::vector<std::string> { "1", "3", "4", "5", "2", "6" }));
    module->DeleteState(1);
    // Five states are left by now, so number 9 is out of range and nothing may be deleted.
    module->DeleteState(9);
    EXPECT_EQ(Names(), (std::vector<std::string> { "3", "4", "5", "2", "6" }));
}

TEST_F(SnapshotStatesTest, EveryFunctionKeyIsSwallowedAndRestoresTheFirstStateOnIt)
{
    Append("first", 0x63, { "filter 2" });
    Append("second", 0x63, { "filter 3" });
    // Both states are on key 0x63, but only the first is restored; the second would have added
    // "filter 3 key".
    EXPECT_FALSE(PassesHooks(0x63));
    EXPECT_EQ(Restored(), (std::vector<std::string> { "filter 2 key" }));
    // F1, which the switchboard would otherwise take as Undo, and F15 with no state on them.
    EXPECT_FALSE(PassesHooks(0x7A));
    EXPECT_FALSE(PassesHooks(0x71));
    EXPECT_EQ(Restored().size(), 1u);
    // Other keys, the release of a function key and its repeats go on.
    EXPECT_TRUE(PassesHooks(0x00, 'a'));
    // Only a key-down counts. If repeats restored too, holding the key would restore the state
    // again and again.
    EXPECT_TRUE(PassesHooks(0x63, SS_Module::kFunctionKeyChar, keyUp));
    EXPECT_TRUE(PassesHooks(0x63, SS_Module::kFunctionKeyChar, autoKey));
}

// A device that fails does not stop the others: every other state is restored, and one alert names each device
// that failed, with its error number when the error has no text of its own.
TEST_F(SnapshotStatesTest, AStateWithAMissingDeviceRestoresTheOthersAndNamesTheMissingOnes)
{
    Append("bench", 0, { "absent wheel A", "filter 2", "absent wheel B", "shutter open" });
    toolbox::ForgetLastAlert();
    // Sets the answer beforehand, so that the alert does not wait for a user.
    toolbox::AnswerNextAlert(1);
    // The call still fails after its alert, so a caller learns that the restore was not complete.
    // Failure 1 marks an error that needs no second message.
    EXPECT_EQ(quorvex_test::FailureOf([&] { module->RestoreStateByID(1, false, nullptr); }), 1) << "told already";
    EXPECT_EQ(Restored(), (std::vector<std::string> { "filter 2 key", "shutter open key" }));
    const toolbox::ShownAlert& alert = toolbox::LastAlert();
    EXPECT_EQ(alert.alertID, SS_Module::kRestoreFailedAlert);
    std::string texts;
    // The items are joined, so the test does not depend on which of them holds the list of
    // devices.
    for (const std::string& item : alert.itemTexts)
        texts += item + "|";
    // One line for each device, separated by a carriage return, in the order the state holds them.
    EXPECT_NE(texts.find("absent wheel A: error 12720\rabsent wheel B: error 12720"), std::string::npos) << texts;
    // Without a failure nothing is shown.
    Restored().clear();
    // The earlier alert is forgotten, so the ID 0 below proves that this restore showed none.
    toolbox::ForgetLastAlert();
    Append("plain", 0, { "filter 3" });
    module->RestoreStateByID(2, false, nullptr);
    EXPECT_EQ(Restored(), (std::vector<std::string> { "filter 3 key" }));
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
}

TEST_F(SnapshotStatesTest, AStateThatDoesNotReadCompletelyIsInvalidAndNeverRestoredHalfWay)
{
    // A state whose class no plug-in registered, after one that reads.
    Handle missingClass = StateHandle("partial", 0x7A, { "filter" });
    // The class name stands in the record as plain text. Changing one letter keeps the length and
    // the layout, so nothing but the class is unknown.
    const std::string text(*missingClass, size_t(GetHandleSize(missingClass)));
    const size_t at = text.find("NoteState");
    ASSERT_NE(at, std::string::npos);
    (*missingClass)[at] = 'X';
    module->AppendNewState(missingClass);
    // Three bytes, "ab" and its zero, end before the key and the confirm flag that follow the name
    // in a record.
    Handle tooShort = NewHandle(3);
    std::memcpy(*tooShort, "ab", 3);
    module->AppendNewState(tooShort);
    CBetterString name;
    // The name comes before the states in the stream, so it is filled in even though the call
    // reports the state as invalid.
    EXPECT_FALSE(module->GetStateName(1, name));
    EXPECT_EQ(name, "partial");
    EXPECT_FALSE(module->GetStateName(2, name));
    EXPECT_FALSE(module->GetConfirmState(2));
    // The key is swallowed like every other F key, although its state cannot be restored.
    EXPECT_FALSE(PassesHooks(0x7A));
    // "filter" comes before the unknown class and could be read, yet it is not restored: a state
    // is restored only when its whole record reads.
    EXPECT_EQ(quorvex_test::FailureOf([&] { module->RestoreStateByID(1, false, nullptr); }), 1) << "silent";
    EXPECT_TRUE(Restored().empty());
    // Both records stay as they were.
    EXPECT_EQ(module->GetNumStates(), 2);
    // The size shows that the unreadable record was neither dropped nor replaced.
    EXPECT_EQ(GetHandleSize(module->GetState(2)), 3);
}

TEST_F(SnapshotStatesTest, TheRecordsComeBackInTheOrderOfTheirIdsAndAnEmptyListRemovesThem)
{
    // Written out of order: ids 3, 1, 2.
    for (auto [id, name] : { std::pair { 3, "third" }, { 1, "first" }, { 2, "second" } })
        ASSERT_EQ(UpdateOrAddPrefResource(SS_Module::kStateRecord, short(id), StateHandle(name, 0), kUserPrefLevel), 0);
    module->RestorePrefs();
    EXPECT_EQ(Names(), (std::vector<std::string> { "first", "second", "third" }));
    // Gives third, first, second. Close has to store that order, since the next module knows the
    // list from the preference file alone.
    module->ReOrderStateList(3, 1);
    module->Close();
    SS_Module again(record.get());
    again.RestorePrefs();
    ASSERT_EQ(again.GetNumStates(), 3);
    CBetterString name;
    again.GetStateName(1, name);
    EXPECT_EQ(name, "third");
    // Deleting from the end keeps the numbers of the states still to be deleted unchanged.
    for (short n = 3; n >= 1; --n)
        again.DeleteState(n);
    // Saving has to remove records as well as write them; otherwise ids 1 to 3 would return as
    // states at the next start.
    again.SavePrefs();
    for (short id = 1; id <= 3; ++id) {
        Handle left = GetPrefResource(SS_Module::kStateRecord, id, kUserPrefLevel);
        EXPECT_EQ(left, nullptr) << id;
        DisposeHandle(left);
    }
}

TEST_F(SnapshotStatesTest, AStoredRecordIsTheSaversStreamAsPythonReadsIt)
{
    module->AppendNewState(StateHandle("Gfp", 0x6D, {}, true));
    module->SavePrefs();
    Handle stored = GetPrefResource(SS_Module::kStateRecord, 1, kUserPrefLevel);
    ASSERT_NE(stored, nullptr);
    const std::string path = quorvex_test::TestHome().MakeFolder("stat-record") + "/stat.bin";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Python opens it.
    std::ofstream(path, std::ios::binary).write(*stored, GetHandleSize(stored));
    DisposeHandle(stored);
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // The format is big-endian without padding and 26 bytes long: 4 for the name with its zero, 1
    // for the key, 1 for the confirm flag, and 20 that are zero here. unpack refuses any other
    // length, so the size of the record is tested too. Key 0x6D shows up as 109.
    EXPECT_EQ(quorvex_test::CommandOutput(
                  "python3 -c \"import struct; print(struct.unpack('>4sBB4iI', open('" + path + "', 'rb').read()))\""),
        "(b'Gfp\\x00', 109, 1, 0, 0, 0, 0, 0)\n");
}

// The names a new module reads back from the preference file.
std::vector<std::string> StoredNames(CPlugIn* record)
{
    SS_Module stored(record);
    stored.RestorePrefs();
    std::vector<std::string> names;
    for (short n = 1; n <= stored.GetNumStates(); ++n) {
        CBetterString name;
        EXPECT_TRUE(stored.GetStateName(n, name)) << n;
        names.emplace_back(name.View());
    }
    // Empties the second module's own list, from the end so that the numbers hold; no SavePrefs
    // follows.
    for (short n = stored.GetNumStates(); n >= 1; --n)
        stored.DeleteState(n);
    return names;
}

TEST_F(SnapshotStatesTest, KillsDuringQuitLeaveEveryStateStoredBeforeOrEveryNewOne)
{
    // Four names, as many as each round stores, so the count alone could not show a mixture of two
    // saves. The round number within each name does.
    const std::vector<std::string> before { "dapi", "fitc", "tritc", "cy5" };
    for (const std::string& name : before)
        Append(name.c_str(), 0, { "filter" });
    module->SavePrefs();
    quorvex_test::KillWhileSaving(
        100,
        [&](unsigned round) {
            // Each quit stores four new states of its round in place of the four before.
            for (short n = module->GetNumStates(); n >= 1; --n)
                module->DeleteState(n);
            for (int n = 0; n < 4; ++n)
                Append(("round " + std::to_string(round) + " state " + std::to_string(n)).c_str(), 0, { "filter" });
            // The new states reach the preference file through Close, as they do at a real quit.
            module->Close();
        },
        [&] {
            const std::vector<std::string> names = StoredNames(record.get());
            // The first list is a good result too: the file may not have been replaced yet.
            if (names == before)
                return;
            // Has to stop the check here, because names[0] below needs at least one name.
            ASSERT_EQ(names.size(), 4u) << "every state of one quit, never a part";
            // "round 7 state 0" is cut to "round 7". All four names must carry that prefix in
            // order, which rules out states of two different quits.
            const std::string round = names[0].substr(0, names[0].find(" state"));
            for (int n = 0; n < 4; ++n)
                EXPECT_EQ(names[size_t(n)], round + " state " + std::to_string(n));
        });
}

// Takes the place of the alert in the child and reports the error through the exit code. That code
// has eight bits, so the negative error is turned round: dskFulErr, -34, leaves as 34. _Exit runs
// no destructors, so nothing more is written on the way out.
DialogItemIndex AlertTold(SInt16, ModalFilterUPP, SInt16)
{
    std::_Exit(int(-gLastError) & 0xFF);
}

TEST_F(SnapshotStatesTest, AFullDiskAtQuitKeepsTheStatesStoredBeforeAndTellsOfIt)
{
    for (const char* name : { "dapi", "fitc", "tritc" })
        Append(name, 0, { "filter" });
    module->SavePrefs();
    // Both the size limit and the exit hold for a whole process, so they are kept to a child, and
    // the test goes on in the parent.
    const int answer = quorvex_test::InChild([&] {
        Append("cy5", 0, { "filter", "shutter" });
        // Less room than the preference file takes now, whole: no new file of it fits.
        quorvex_test::LimitFileSize(64);
        toolbox::SetAlertRoutine(AlertTold);
        module->Close(); // passes nothing on: the alert ends the child with the error it tells of
        // Reached only when no alert was shown; the answer 0 then fails the comparison below.
        return 0;
    });
    EXPECT_EQ(answer, -dskFulErr) << "the alert told of the full disk";
    // The parent reads the same file after the child has ended: "cy5" must be missing and the
    // three earlier states complete.
    EXPECT_EQ(StoredNames(record.get()), (std::vector<std::string> { "dapi", "fitc", "tritc" }));
}

TEST_F(SnapshotStatesTest, MessageFifteenThreeHundredHandsTheModulesOwnList)
{
    Append("one");
    CVoidPtrArray* list = nullptr;
    // The message's data is the address of a pointer, which the module fills in. The next check
    // compares addresses, so a copy of the list would fail.
    EXPECT_EQ(module->DispatchPlugMessage(SS_Module::kGetStateListMessage, &list), noErr);
    ASSERT_EQ(list, module->GetStateList());
    EXPECT_EQ(list->GetNumItems(), 1);
    EXPECT_EQ(module->DispatchPlugMessage(SS_Module::kGetStateListMessage, nullptr), memFullErr);
}

// Runs the module's restore task as steps of an automation runner. The runner's messages reach the
// module through DispatchPlugMessage, the same entry as message 15300.
class RestoreTaskTest : public SnapshotStatesTest {
protected:
    // A restore step choosing by the F-key number in parameter 2, given as that text.
    MAutomatorTaskData& FKeyStep(const char* number)
    {
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); },
            SS_Module::kRestoreTask);
        // The step just added is the last one, counted from 0. Byte 1 of its settings holds the
        // way of choosing the state.
        Handle settings = runner.StepSettings(runner.StepCount() - 1);
        (*settings)[1] = char(SS_Module::kChooseByFKey);
        // The number is passed as quoted text, so 15 arrives as "15" with its quotation marks, and
        // even "abc" or nothing at all can be tried.
        quorvex_test::AutomationTestRunner::AddParameter(step, 2, 0, (std::string("\"") + number + "\"").c_str());
        return step;
    }
    quorvex_test::AutomationTestRunner runner;
};

TEST_F(RestoreTaskTest, AnFKeyNumberOutsideOneToFifteenFailsAndFifteenRestores)
{
    Append("other", 0x7A, { "filter 1" });
    Append("last", 0x71, { "filter 15" });
    // Just below and just above the range, no number, and no text at all.
    for (const char* bad : { "0", "16", "abc", "" }) {
        // Each round runs its own step alone; a bad step left from the round before would fail
        // first and hide the result.
        runner.ClearSteps();
        FKeyStep(bad);
        EXPECT_EQ(runner.Run(), kBase) << bad;
    }
    // A bad number must not fall back to some other state, though two are there to choose from.
    EXPECT_TRUE(Restored().empty());
    runner.ClearSteps();
    FKeyStep("15");
    EXPECT_EQ(runner.Run(), noErr);
    EXPECT_EQ(Restored(), (std::vector<std::string> { "filter 15 task" }));
}

TEST_F(RestoreTaskTest, TheDescriptionNamesTheFirstStateWhenNoneIsStored)
{
    runner.AddModuleStep([this](short message, void* data) { return module->DispatchPlugMessage(message, data); },
        SS_Module::kRestoreTask);
    // With no states there is nothing to name, so the description is empty.
    EXPECT_EQ(runner.Describe(0), "");
    for (const char* name : { "Dapi", "Fitc", "Cy3" })
        Append(name);
    EXPECT_EQ(runner.Describe(0), "Restore the state whose name is \"Dapi\"");
    // Choice 1 with a stored name finds it; a name no state has fails.
    Handle settings = runner.StepSettings(0);
    // A Pascal string: the length byte 3 and then the three characters, four bytes in all.
    const unsigned char name[] = { 3, 'C', 'y', '3' };
    std::memcpy(*settings + SS_Module::kNameOffset, name, sizeof name);
    EXPECT_EQ(runner.Describe(0), "Restore the state whose name is \"Cy3\"");
    // This state holds no devices, so the run succeeds by finding it and restores nothing.
    EXPECT_EQ(runner.Run(), noErr);
    module->DeleteState(3);
    // The first-state fallback is for settings without a name. Once "Cy3" is gone, its stored name
    // fails although two other states are left.
    EXPECT_EQ(runner.Run(), kBase);
}

// The state dialog over strategies registered with the state-saver manager.
class StateDialogTest : public SnapshotStatesTest {
protected:
    // The dialog's constructor reads its strategies from sStateSaver, so the manager must be in
    // place before a test makes a dialog. The order of registration gives the rows: filter 1,
    // shutter 2, stage 3.
    void SetUp() override
    {
        SnapshotStatesTest::SetUp();
        manager = std::make_unique<MStateSaverManager>();
        MStateSaverManager::sStateSaver = manager.get();
        for (const char* name : { "filter", "shutter", "stage" })
            manager->RegisterStrategy(new NoteStrategy(name));
    }
    // The global pointer is cleared before the manager goes, so nothing can reach a deleted
    // manager through it.
    void TearDown() override
    {
        MStateSaverManager::sStateSaver = nullptr;
        manager.reset();
        SnapshotStatesTest::TearDown();
    }
    static CBetterString ItemText(SS_StateDialog& dialog, short item)
    {
        CBetterString text;
        dialog.GetTextItemText(item, text);
        return text;
    }
    // Tests tick through the table itself, so a change takes the same way through ProviderChanged
    // as a user's click.
    static CBetterTickTable* Table(SS_StateDialog& dialog)
    {
        return dynamic_cast<CBetterTickTable*>(dialog.FindViewByID(SS_StateDialog::kTableItem));
    }
    std::unique_ptr<MStateSaverManager> manager;
};

TEST_F(StateDialogTest, ANewStateTakesTheFirstFreeNameAndTheLowestFreeFKey)
{
    {
        // Without a state the dialog sets up a new one. The block ends this dialog before the list
        // changes, since the name and the key are chosen in the constructor.
        SS_StateDialog dialog(SS_Palette::kStateDialog, nullptr, gApplication);
        EXPECT_EQ(ItemText(dialog, SS_StateDialog::kNameItem), "State");
        EXPECT_EQ(ItemText(dialog, SS_StateDialog::kFKeyItem), "1");
        EXPECT_EQ(dialog.GetControlValue(SS_StateDialog::kFKeyBox), 0);
        EXPECT_EQ(Table(dialog)->GetRowCount(), 3);
    }
    // Takes the first two names and the first two keys, so both searches have to go on to 3.
    Append("State", SS_Module::FKeyCode(1));
    Append("State 2", SS_Module::FKeyCode(2));
    SS_StateDialog dialog(SS_Palette::kStateDialog, nullptr, gApplication);
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kNameItem), "State 3");
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kFKeyItem), "3");
    // A new state may not take a saved state's name.
    dialog.SetTextItemText(SS_StateDialog::kNameItem, CBetterString("State 2"));
    // Rows count from 1 and 0 means not offered, unlike the table's own cells, which count from 0.
    EXPECT_EQ(dialog.StrategyExists(CBetterString("shutter")), 2);
    EXPECT_EQ(dialog.StrategyExists(CBetterString("lamp")), 0);
}

// Devices that are not present now (a shutter whose line has no port) are not listed, so Tick All ticks the
// present ones alone.
TEST_F(StateDialogTest, TickAllTicksThePresentDevicesAlone)
{
    struct MissingStrategy : NoteStrategy {
        using NoteStrategy::NoteStrategy;
        bool IsStateValidInContext() const override { return false; }
    };
    manager->RegisterStrategy(new MissingStrategy("Sutter Shutter A"));
    manager->RegisterStrategy(new NoteStrategy("lamp"));
    SS_StateDialog dialog(SS_Palette::kStateDialog, nullptr, gApplication);
    // Three from the fixture and "lamp" make four; the strategy that is not valid gets no row.
    EXPECT_EQ(Table(dialog)->GetRowCount(), 4);
    EXPECT_EQ(dialog.StrategyExists(CBetterString("Sutter Shutter A")), 0);
    Table(dialog)->TickAll();
    MStateSaver* saver = dialog.GetStateSaver();
    EXPECT_EQ(saver->CountStates(), 4);
    EXPECT_FALSE(saver->HasState(CBetterString("Sutter Shutter A")));
    EXPECT_TRUE(saver->HasState(CBetterString("lamp")));
}

// A state of many devices tells them phrase by phrase up to what the description's box shows, ending in an
// ellipsis, instead of cutting a line off; few devices are told whole.
TEST_F(StateDialogTest, ADescriptionOfManyDevicesEndsInAnEllipsisWithinItsBox)
{
    // With the three of the fixture this makes 33 devices, more than the description's box can
    // show.
    for (int n = 0; n < 30; ++n)
        manager->RegisterStrategy(new NoteStrategy(("simulated filter wheel " + std::to_string(n)).c_str()));
    SS_StateDialog dialog(SS_Palette::kStateDialog, nullptr, gApplication);
    // One item is asked for as text and as pane: the first measures the lines, the second gives
    // the height they must fit in.
    auto* text = dynamic_cast<CAbstractText*>(dialog.FindViewByID(SS_StateDialog::kDescriptionItem));
    auto* box = dynamic_cast<CPane*>(dialog.FindViewByID(SS_StateDialog::kDescriptionItem));
    ASSERT_TRUE(text && box);
    Table(dialog)->TickAll();
    const std::string told(ItemText(dialog, SS_StateDialog::kDescriptionItem).View());
    // \xC9 is the Mac Roman ellipsis, and the comma before it shows that the cut fell between two
    // phrases.
    EXPECT_TRUE(told.ends_with(", \xC9")) << told;
    EXPECT_TRUE(told.starts_with("Filter, shutter, stage, simulated filter wheel 0, ")) << told;
    LongRect frame;
    box->GetFrame(&frame);
    EXPECT_LE(text->GetHeight(1, text->GetNumLines()), frame.bottom - frame.top);
    // Goes back to two devices to show that the shortening is not kept: each description starts
    // again from the whole text.
    Table(dialog)->UntickAll();
    Table(dialog)->SelectCell(Point { 0, 0 }, true, true);
    Table(dialog)->SelectCell(Point { 1, 0 }, true, true);
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kDescriptionItem), "Filter and shutter.");
}

// A state saved while a device was there restores the others once the device is not present (its line has lost
// its port): the missing one is passed over with a line in the session log, not reported as a failure.
TEST_F(StateDialogTest, RestorePassesOverADeviceThatIsNotPresentNow)
{
    struct MissingStrategy : NoteStrategy {
        using NoteStrategy::NoteStrategy;
        bool IsStateValidInContext() const override { return false; }
    };
    // This name starts with "absent" too, so its state would fail if it were restored. Its absence
    // from the alert proves that it was passed over and not tried.
    manager->RegisterStrategy(new MissingStrategy("absent shutter"));
    Append("bench", 0, { "filter", "absent shutter", "absent wheel", "shutter" });
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(quorvex_test::FailureOf([&] { module->RestoreStateByID(1, false, nullptr); }), 1) << "told already";
    EXPECT_EQ(Restored(), (std::vector<std::string> { "filter key", "shutter key" }));
    std::string texts;
    for (const std::string& item : toolbox::LastAlert().itemTexts)
        texts += item + "|";
    EXPECT_EQ(texts.find("absent shutter"), std::string::npos) << "passed over: " << texts;
    // "absent wheel" has no strategy at all, so nothing can say that it is not present; it is
    // tried and its failure is told.
    EXPECT_NE(texts.find("absent wheel: error 12720"), std::string::npos) << "a device with no strategy still fails";
}

TEST_F(StateDialogTest, TickingCapturesAStateAndOKStoresTheNameKeyAndConfirmFlag)
{
    SS_StateDialog dialog(SS_Palette::kStateDialog, nullptr, gApplication);
    // Cells count from 0, so this is the second row, "shutter".
    Table(dialog)->SelectCell(Point { 1, 0 }, true, true);
    EXPECT_TRUE(dialog.GetStateSaver()->HasState(CBetterString("shutter")));
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kDescriptionItem), "Shutter.");
    Table(dialog)->TickAll();
    EXPECT_EQ(dialog.GetStateSaver()->CountStates(), 3);
    Table(dialog)->UntickAll();
    EXPECT_EQ(dialog.GetStateSaver()->CountStates(), 0);
    // With nothing ticked the copy's description is empty, and the text the dialog came with is
    // shown again.
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kDescriptionItem), "Nothing ticked: the state keeps nothing.");
    dialog.SetTextItemText(SS_StateDialog::kNameItem, CBetterString("Gfp"));
    dialog.SetControlValue(SS_StateDialog::kFKeyBox, 1);
    dialog.SetTextItemText(SS_StateDialog::kFKeyItem, CBetterString("10"));
    dialog.SetControlValue(SS_StateDialog::kConfirmBox, 1);
    // Called directly in place of the OK command, so the dialog stays open for the second key
    // below.
    dialog.UpdateStateSaver();
    EXPECT_EQ(dialog.GetStateSaver()->GetName(), "Gfp");
    EXPECT_EQ(dialog.GetStateSaver()->GetFlag(), 0x6D);
    EXPECT_EQ(dialog.GetStateSaver()->GetSecondFlag(), 1);
    // Two digits, but beyond F15: the state ends up with no key, not with the earlier F10.
    dialog.SetTextItemText(SS_StateDialog::kFKeyItem, CBetterString("16"));
    dialog.UpdateStateSaver();
    EXPECT_EQ(dialog.GetStateSaver()->GetFlag(), 0);
}

// The list scrolls in its scroll pane; the arrow keys move the focus row without ticking what they pass, and Space
// ticks or unticks the focus row alone.
TEST_F(StateDialogTest, TheArrowKeysMoveWithoutTickingAndSpaceTicksTheFocusRow)
{
    // Twelve more make fifteen rows, enough to go past the bottom of the scroll pane.
    for (int n = 0; n < 12; ++n)
        manager->RegisterStrategy(new NoteStrategy(("wheel " + std::to_string(n)).c_str()));
    SS_StateDialog dialog(SS_Palette::kStateDialog, nullptr, gApplication);
    CBetterTickTable* table = Table(dialog);
    ASSERT_EQ(table->GetRowCount(), 15);
    ASSERT_NE(table->GetScrollPane(), nullptr);
    EXPECT_EQ(table->GetScrollPane(), dynamic_cast<CScrollPane*>(dialog.FindViewByID(SS_StateDialog::kScrollItem)));
    // Sends the key straight to the table, with the character and the key code also packed into
    // the event's message: Space with code 0x31 gives 0x3120.
    auto key = [&](char character, UInt8 code) {
        EventRecord event {};
        event.what = keyDown;
        event.message = long(code) << 8 | UInt8(character);
        table->DoKeyDown(character, code, &event);
    };
    auto ticked = [&] {
        std::vector<short> rows;
        for (short row = 0; row < table->GetRowCount(); ++row)
            if (table->IsSelected(Point { row, 0 }))
                rows.push_back(row);
        return rows;
    };
    for (int n = 0; n < 3; ++n)
        key(0x1F, 0x7D);
    // Three steps down end at row 2, so the first one went from no focus row to row 0.
    EXPECT_EQ(table->GetFocusRow(), 2);
    EXPECT_TRUE(ticked().empty());
    key(' ', 0x31);
    EXPECT_EQ(ticked(), (std::vector<short> { 2 }));
    EXPECT_TRUE(dialog.GetStateSaver()->HasState(CBetterString("stage")));
    // Down to the last row, past the pane's bottom: the table scrolls to show it, and still nothing more is ticked.
    for (int n = 0; n < 20; ++n)
        key(0x1F, 0x7D);
    // Twenty steps from row 2 would lead to 22; the focus stops at 14, the last of the fifteen
    // rows.
    EXPECT_EQ(table->GetFocusRow(), 14);
    LongPt position;
    table->GetPosition(&position);
    EXPECT_GT(position.v, 0);
    key(0x1E, 0x7E);
    key(' ', 0x31);
    // One step up from 14 is row 13. Row 2 stays ticked, so Space changes the focus row and no
    // other.
    EXPECT_EQ(ticked(), (std::vector<short> { 2, 13 }));
    key(' ', 0x31);
    EXPECT_EQ(ticked(), (std::vector<short> { 2 }));
    table->UntickAll();
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(dialog.GetStateSaver()->CountStates(), 0);
}

TEST_F(StateDialogTest, EditingAStateTicksItsStrategiesAndShowsItsKey)
{
    MStateSaver saved(CBetterString("Dapi"), SS_Module::FKeyCode(4));
    // A separate strategy object that the manager does not know: the dialog finds its row by name
    // and not by address.
    NoteStrategy stage("stage");
    saved.AddState(stage, nullptr);
    SS_StateDialog dialog(SS_Palette::kStateDialog, &saved, gApplication);
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kNameItem), "Dapi");
    EXPECT_EQ(ItemText(dialog, SS_StateDialog::kFKeyItem), "4");
    EXPECT_EQ(dialog.GetControlValue(SS_StateDialog::kFKeyBox), 1);
    EXPECT_TRUE(Table(dialog)->IsSelected(Point { 2, 0 }));
    EXPECT_FALSE(Table(dialog)->IsSelected(Point { 0, 0 }));
    // Still one state, so ticking the rows during the setup neither added to the copy nor removed
    // from it.
    EXPECT_EQ(dialog.GetStateSaver()->CountStates(), 1);
}

// The palette in a dock of the tests' own docker.
class PaletteTest : public SnapshotStatesTest {
protected:
    // The docker needs the application, so it is made after the base fixture's set-up.
    void SetUp() override
    {
        SnapshotStatesTest::SetUp();
        docker = new CDocker(application.get(), 2, 130);
    }
    // The docker goes while the application and the module still exist, since its dock holds a
    // palette that was built on the module. The palette pointer is cleared and not deleted, as the
    // dock has taken the palette.
    void TearDown() override
    {
        palette = nullptr;
        delete docker;
        SnapshotStatesTest::TearDown();
    }
    SS_Palette& MakePalette()
    {
        CPaletteDock* dock = docker->GetDockFromPool();
        // An ASSERT needs a function that returns nothing, so this check reports a missing dock
        // but does not stop.
        EXPECT_NE(dock, nullptr);
        palette = new SS_Palette(dock, module.get());
        dock->AddPalette(palette);
        return *palette;
    }
    // The title is a Pascal string: its first byte is the length and the characters start at index
    // 1.
    static std::string Title(SSPalettePane* pane)
    {
        Str255 title;
        pane->GetRestoreButton()->GetTitle(title);
        return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    }
    CDocker* docker = nullptr;
    SS_Palette* palette = nullptr;
};

TEST_F(PaletteTest, EachStateHasAPaneTitledWithItsFKeyAndAnInvalidOneIsDisabled)
{
    Append("Gfp", 0x6D);
    Append("Plain");
    // Two bytes are too few for a record, so the third state is invalid, but it still gets its
    // pane.
    module->AppendNewState(NewHandle(2));
    SS_Palette& shown = MakePalette();
    ASSERT_NE(shown.PaneAt(3), nullptr);
    EXPECT_EQ(shown.PaneAt(4), nullptr);
    EXPECT_EQ(Title(shown.PaneAt(1)), "Restore (F10)");
    EXPECT_EQ(Title(shown.PaneAt(2)), "Restore");
    EXPECT_TRUE(shown.PaneAt(1)->IsValid());
    EXPECT_FALSE(shown.PaneAt(3)->IsValid());
    // A button's command is the base plus the number of its state, and that number is how the
    // palette knows which state to restore.
    EXPECT_EQ(shown.PaneAt(2)->GetRestoreButton()->GetClickCmd(), SSPalettePane::kRestoreCommandBase + 2);
}

TEST_F(PaletteTest, TheFiftiethStatesRestoreButtonRestoresItAndEditingHasACommandOfItsOwn)
{
    // Only the fiftieth state holds "fiftieth", so a restore of any other state would show in the
    // list.
    for (int n = 1; n <= 50; ++n)
        Append(("S" + std::to_string(n)).c_str(), 0, { n == 50 ? "fiftieth" : "other" });
    SS_Palette& shown = MakePalette();
    // The click of the fiftieth restore button goes from its pane to the palette as a restore, not an edit.
    SSPalettePane* fiftieth = shown.PaneAt(50);
    ASSERT_NE(fiftieth, nullptr);
    fiftieth->DoCommand(fiftieth->GetRestoreButton()->GetClickCmd());
    EXPECT_EQ(Restored(), (std::vector<std::string> { "fiftieth key" }));
    Restored().clear();
    // There is no state 51, so the command is within reach of the numbering but restores nothing.
    shown.DoCommand(SSPalettePane::kRestoreCommandBase + 51);
    EXPECT_TRUE(Restored().empty());
    EXPECT_FALSE(SSPalettePane::IsRestoreCommand(SSPalettePane::kEditCommand, 50));
}

TEST_F(PaletteTest, ADroppedPositionMovesItsStateToTheRowUnderThePointer)
{
    for (int n = 1; n <= 10; ++n)
        Append(std::to_string(n).c_str());
    SS_Palette& shown = MakePalette();
    SSDragDropPane* list = shown.GetDropPane();
    // Finds the middle of a row as a drag would report it. The cell's rectangle is in the table's
    // long coordinates, so the pane is prepared and the rectangle converted to QuickDraw's before
    // the middle is taken.
    auto rowPoint = [list](short row) {
        LongRect cell;
        list->GetCellRect(Point { row, 0 }, &cell);
        list->Prepare(true);
        Rect box;
        list->FrameToQDR(&cell, &box);
        return Point { short((box.top + box.bottom) / 2), short((box.left + box.right) / 2) };
    };
    const std::vector<std::string> before = Names();
    list->DropPosition("3");
    EXPECT_EQ(Names(), before) << "no row under the pointer yet";
    list->TestDragHilite(rowPoint(0), true);
    EXPECT_EQ(list->GetInsertionPosition(), 1);
    // The dropped text is a position and not a name: the third state moves to position 1, and the
    // first two move down.
    list->DropPosition("3");
    EXPECT_EQ(Names(), (std::vector<std::string> { "3", "1", "2", "4", "5", "6", "7", "8", "9", "10" }));
    list->TestDragHilite(rowPoint(1), true);
    EXPECT_EQ(list->GetInsertionPosition(), 2);
    // The tenth state goes to position 2, the row now under the pointer, and "3" stays first.
    list->DropPosition("10");
    EXPECT_EQ(Names(), (std::vector<std::string> { "3", "10", "1", "2", "4", "5", "6", "7", "8", "9" }));
    // Text that is not wholly a number is ignored; "1x" must not be read as 1, which would move
    // the first state.
    list->DropPosition("1x");
    list->DropPosition("");
    EXPECT_EQ(Names()[1], "10");
    EXPECT_EQ(Title(shown.PaneAt(2)), "Restore") << "the panes were made again";
    // Once the pointer has left, the position is 0 again, as before the first drag, when a drop
    // moved nothing.
    list->TestDragHilite(rowPoint(1), false);
    EXPECT_EQ(list->GetInsertionPosition(), 0);
}

} // namespace
