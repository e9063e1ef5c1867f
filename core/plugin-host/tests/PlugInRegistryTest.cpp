/*
 * Loads real plug-in bundles through CPlugInManager and checks what the host does around their
 * calls. A scan turns the descriptors in the bundles into CPlugIn entries; CallPlugIn then checks
 * the message against the plug-in's capabilities, makes its resource file current, enters its code
 * and deals with failures that come out. The earlier tests work with Alpha, Beta and Gamma, the
 * later ones also with Delta, which passes messages on to a CModule. The manager exists only after
 * a scan, and the host's messages are read back from a session log that each test makes anew.
 */
#include "../../app/tests/AppTestResources.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "app/MBuildDateTime.h"
#include "automation/AutomationRunner.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CModule.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInEditTask.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugInWindow.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/ModuleDescriptor.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "plugins/ProbeMessages.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using quorvex_test::FailureOf;

// Takes the bytes from the high end down, so 'Alph' comes out as the text Alph and failures can be
// read.
std::string Code(OSType code)
{
    return { char(code >> 24), char(code >> 16), char(code >> 8), char(code) };
}

// The old copy goes first because a recursive copy fails on existing files, and because a test may
// have changed a bundle, as the one that writes a broken Info.plist does.
void CopyBundle(const std::string& name, const std::string& folder)
{
    fs::create_directories(folder);
    fs::remove_all(folder + "/" + name + ".plugin");
    fs::copy(std::string(QUORVEX_TEST_PLUGINS_DIR) + "/" + name + ".plugin", folder + "/" + name + ".plugin",
        fs::copy_options::recursive);
}

// The path must exist. If it does not, the check fails and names it, but the test goes on with an
// unset reference.
MFileSpec SpecOf(const std::string& path)
{
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return MFileSpec(ref);
}

// The Shift key as the next event leaves it.
void HoldShift(bool held)
{
    // Letting go is played by a different key that carries no modifiers. Posting alone changes
    // nothing: the events have to be taken from the queue, and a few passes leave room for others
    // that are waiting.
    toolbox::PostKey(held ? kVKShift : kVKCommand, held ? shiftKey : 0);
    EventRecord event;
    for (int n = 0; n < 4; ++n)
        GetNextEvent(everyEvent, &event);
}

// A manager whose logged-in user the test chooses.
class UserManager : public CPlugInManager {
public:
    explicit UserManager(const char* user)
        : CPlugInManager(nullptr)
        , user(user)
    {
    }
    using CPlugInManager::FindPlugInFolder;
    CBetterString LoggedInUserName() override { return CBetterString(user); }
    // The pointer is kept, not the text, so the string must outlive the manager; the tests pass
    // literals.
    const char* user;
};

// A file that cannot be opened gives an empty string and no error here, so the lack shows up only
// when the resources are used.
std::string ReadSource(const char* file)
{
    std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the log and the manager of one test. The bundles are copied once for the suite and then
// only read, so a test that needs other bundles scans a folder of its own.
class PlugInRegistryTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite()
    {
        OpenResources("plugin-registry", ReadSource("PlugInHost.r"));
        folder = quorvex_test::TestHome().MakeFolder("Plugins");
        for (const char* name : { "Alpha", "Beta", "Gamma" })
            CopyBundle(name, folder);
    }

    void SetUp() override
    {
        AppResourcesTest::SetUp();
        gSessionLog = log.get();
    }
    // The manager goes before the global log pointer is cleared, so that plug-ins which are shut
    // down with it still find a log.
    void TearDown() override
    {
        manager.reset();
        gSessionLog = nullptr;
    }

    // A second scan replaces the manager, after which CPlugIn pointers from the first must not be
    // used. The fixture owns the one returned.
    CPlugInManager* Scan()
    {
        manager = std::make_unique<CPlugInManager>(nullptr);
        manager->ScanPlugInFolder(SpecOf(folder));
        return manager.get();
    }

    // Lists the plug-ins in the manager's present order, which is not always that of their IDs:
    // activating one moves it to the front. Items count from 1.
    std::vector<std::string> Registry() const
    {
        std::vector<std::string> entries;
        for (short n = 1; n <= manager->CountPlugIns(); ++n) {
            CPlugIn* plugIn = static_cast<CPlugIn*>(manager->GetDirectors()->NthItem(n));
            entries.push_back(Code(plugIn->GetSignature()) + " " + std::to_string(plugIn->GetPlugInID()));
        }
        return entries;
    }

    // Messages count from 1. The tests look for start messages at level 0, errors at 256 and
    // warnings at 512.
    std::vector<std::string> LogLines(short level) const
    {
        std::vector<std::string> lines;
        for (long index = 1; index <= log->CountMessages(); ++index) {
            if (log->GetMessage(index)->GetLevel() == level)
                lines.emplace_back(log->GetMessage(index)->GetText().View());
        }
        return lines;
    }

    // Gives null for a plug-in that was refused or left out, which several tests rely on.
    CPlugIn* PlugIn(OSType signature) const { return manager->GetPlugInSignature(signature); }

    static inline std::string folder;
    std::unique_ptr<CSessionLog> log = std::make_unique<CSessionLog>();
    std::unique_ptr<CPlugInManager> manager;
};

TEST_F(PlugInRegistryTest, RegistersInFolderOrderAndRefusesDuplicatesObsoleteAndBrokenDescriptors)
{
    Scan();
    // The internal module gets a negative ID and uses up no number: after Alph with 1 comes Int1
    // with -2, and Beta still receives 2. That leaves four external plug-ins and 5 as the next ID.
    EXPECT_EQ(Registry(), (std::vector<std::string> { "Alph 1", "Int1 -2", "Beta 2", "ssrv 3", "VMGR 4" }));
    EXPECT_EQ(manager->CountPlugIns(), 5);
    EXPECT_EQ(manager->CountExternalPlugIns(), 4);
    EXPECT_EQ(manager->GetNextPlugInID(), 5);
    EXPECT_EQ(manager->GetPlugInID(-2), PlugIn('Int1'));
    EXPECT_EQ(PlugIn('Alph')->GetName(), "Alpha");
    EXPECT_EQ(PlugIn('Alph')->GetResBase(), 1000);
    EXPECT_EQ(PlugIn('Int1')->GetIdleInterval(), 30);
    EXPECT_TRUE(PlugIn('Int1')->IsInternal());
    EXPECT_EQ(PlugIn('Alph')->GetBundle(), PlugIn('Int1')->GetBundle()) << "two modules share one bundle";
    EXPECT_EQ(LogLines(256), (std::vector<std::string> { "The plug-in Old Timer is obsolete and was not loaded." }));
    std::vector<std::string> started = LogLines(0);
    ASSERT_EQ(started.size(), 5u);
    // Only the start and the end of the line are compared, because the part between them is not
    // fixed here.
    EXPECT_EQ(started[0].rfind("Started plug-in Alpha (", 0), 0u) << started[0];
    EXPECT_NE(started[0].find(", 16-Dec-2026)"), std::string::npos) << started[0];
    EXPECT_EQ(manager->IsObsoleteModule('Obso'), false) << "the list was the refused bundle's own";
}

TEST_F(PlugInRegistryTest, ShiftAtStartUpLeavesOutTheSerialServerAndTheAcquisitionManager)
{
    // The key must be down during the scan, as that is when the choice is made. It is let go
    // straight afterwards so that later tests do not start with Shift held.
    HoldShift(true);
    Scan();
    HoldShift(false);
    EXPECT_EQ(Registry(), (std::vector<std::string> { "Alph 1", "Int1 -2", "Beta 2" }));
    EXPECT_EQ(LogLines(512),
        (std::vector<std::string> { "The plug-in Serial Server was left out: Shift was held at start-up.",
            "The plug-in Capture Hub was left out: Shift was held at start-up." }));
}

TEST_F(PlugInRegistryTest, ALoggedInUsersOwnFolderIsScannedInsteadOfTheSharedOne)
{
    // A user without a folder gets the shared one, which serves as the reference for the
    // comparison with bob below.
    const MFileSpec shared = UserManager("nobody").FindPlugInFolder();
    EXPECT_EQ(shared.GetForm() == MFileSpec::kEmptyForm, false);
    // The user's folder is made under this directory, so the variable has to be set before the
    // suite runs.
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    CopyBundle("Beta", std::string(data) + "/Quorvex/Plugins/ada");
    UserManager user("ada");
    EXPECT_EQ(user.FindPlugInFolder(), CPlugInManager::UserPlugInFolder("ada"));
    user.RegisterPlugIns();
    EXPECT_EQ(user.CountPlugIns(), 3);
    EXPECT_NE(user.GetPlugInSignature('Beta'), nullptr);
    // Beta alone was copied for ada, so finding Alph would mean that the shared folder had been
    // scanned as well.
    EXPECT_EQ(user.GetPlugInSignature('Alph'), nullptr);
    EXPECT_EQ(UserManager("bob").FindPlugInFolder(), shared) << "without a folder of the user's name";
}

TEST_F(PlugInRegistryTest, TheBundlesExportTheirEntryPoint)
{
    if (!quorvex_test::HaveTool("nm"))
        GTEST_SKIP() << "nm is not installed";
    // The listing marks a defined, exported function with T. A function that is merely used
    // appears with U and would not match.
    std::string symbols = quorvex_test::CommandOutput(
        "nm -D " + std::string(QUORVEX_TEST_PLUGINS_DIR) + "/Alpha.plugin/Contents/MacOS/Alpha");
    EXPECT_NE(symbols.find(" T PluginEntryPoint"), std::string::npos) << symbols;
}

TEST_F(PlugInRegistryTest, TheGateDeliversEachMessageOnlyWithItsCapability)
{
    Scan();
    // Alpha: menus, windows, preferences, idle, LIFF blocks. Beta: files.
    const struct {
        // The two flags say whether the message reaches Alpha and Beta. 500 and 507 are the ends
        // of a range that only Alpha receives, with 499 and 508 just outside it; 21, 22 and 35
        // need something that neither plug-in has.
        short message;
        bool alpha;
        bool beta;
    } cases[] = { { -10000, true, true }, { 4, true, true }, { 5, true, false }, { 8, true, false }, { 9, true, false },
        { 18, true, false }, { 19, true, true }, { 20, false, true }, { 21, false, false }, { 22, false, false },
        { 23, false, true }, { 24, true, true }, { 26, false, true }, { 27, true, false }, { 32, true, false },
        { 33, true, false }, { 34, true, true }, { 35, false, false }, { 499, true, true }, { 500, true, false },
        { 507, true, false }, { 508, true, true } };
    for (const auto& test : cases) {
        for (auto [signature, delivered] :
            { std::pair { OSType('Alph'), test.alpha }, { OSType('Beta'), test.beta } }) {
            // The probe writes the message number here, so -1 afterwards means that its code was
            // not entered. Message 20 shows both cases: Beta answers 0 and leaves 20, Alpha
            // answers 556 and leaves -1.
            long data = -1;
            const short answer = PlugIn(signature)->CallPlugIn(test.message, &data);
            EXPECT_EQ(answer, delivered ? 0 : 556) << Code(signature) << " message " << test.message;
            // The probe keeps the task of an undo message instead of writing into it.
            const long written
                = delivered && test.message != kPlugMsgIdle && test.message != kPlugMsgUndo ? test.message : -1;
            EXPECT_EQ(data, written) << Code(signature) << " message " << test.message;
        }
    }
    EXPECT_EQ(manager->SendToEachModule(kPlugMsgAddFileTypes, nullptr), 1) << "only Beta takes files";
    EXPECT_EQ(manager->TryPlugInOpenFile(SpecOf(folder)), 0);
}

TEST_F(PlugInRegistryTest, AfterMessage2EveryCallAnswers555)
{
    Scan();
    // Two refusals are told apart: 555 for a plug-in that has already been sent its quit message,
    // 556 for a message outside its capabilities. Beta has no menus, so the last call would earn
    // both and must answer 556.
    CPlugIn* beta = PlugIn('Beta');
    long calls = 0;
    ASSERT_EQ(beta->CallPlugIn(kProbeCallCount, &calls), 0);
    EXPECT_EQ(beta->CallPlugIn(kPlugMsgQuit, nullptr), 0);
    EXPECT_EQ(beta->CallPlugIn(kPlugMsgQuit, nullptr), 555);
    EXPECT_EQ(beta->CallPlugIn(kProbeCallCount, &calls), 555);
    EXPECT_EQ(beta->CallPlugIn(kPlugMsgMakeMenus, nullptr), 556) << "the gate comes first";
}

TEST_F(PlugInRegistryTest, ThePlugInsResourceFileIsCurrentDuringACallExceptForIdleAndNegativeMessages)
{
    Scan();
    CPlugIn* alpha = PlugIn('Alph');
    const ResFileRefNum before = CurResFile();
    long current = 0;
    ASSERT_EQ(alpha->CallPlugIn(kProbeCurrentResFile, &current), 0);
    EXPECT_EQ(current, alpha->GetResFile());
    EXPECT_NE(current, before);
    EXPECT_EQ(CurResFile(), before);
    // The same question under a negative number: now the plug-in sees the caller's resource file,
    // because the host does not switch for such messages.
    ASSERT_EQ(alpha->CallPlugIn(-kProbeCurrentResFile, &current), 0);
    EXPECT_EQ(current, before);
    // The failure leaves the call as an exception, so the resource file and the load state have to
    // be put back on that way out too.
    long error = -4321;
    EXPECT_EQ(FailureOf([&] { alpha->CallPlugInQuietly(kProbeThrow, &error); }), -4321);
    EXPECT_EQ(CurResFile(), before) << "restored after the throw";
    EXPECT_FALSE(alpha->IsLoaded());
}

TEST_F(PlugInRegistryTest, AFailureOutOfAPlugInIsLoggedUnlessItIsSilentOrCancelled)
{
    Scan();
    CPlugIn* alpha = PlugIn('Alph');
    const size_t logged = LogLines(256).size();
    // 1 is the error of a failure that was already reported, -128 that of a cancelled action. Both
    // reach the caller, but neither may add a line to the log.
    for (long error : { 1L, -128L }) {
        EXPECT_EQ(FailureOf([&] { alpha->CallPlugIn(kProbeThrow, &error); }), error);
        EXPECT_EQ(LogLines(256).size(), logged) << error;
    }
    long error = -4321;
    EXPECT_EQ(FailureOf([&] { alpha->CallPlugIn(kProbeThrow, &error); }), -4321) << "no alert before the loop runs";
    ASSERT_EQ(LogLines(256).size(), logged + 1);
    EXPECT_EQ(LogLines(256).back().rfind("The plug-in Alpha reported a failure: ", 0), 0u) << LogLines(256).back();
}

// A document with one image layer, which a plug-in's edit task acts on.
struct EditedDocument {
    static inline const unsigned char kTaskName[] = "\x06Filter";
    // The comma expression sets up the time stamps before the document is built and then passes
    // the null pointer as its first argument.
    EditedDocument()
        : document((CTimeStamp::InitTimeStamps(), nullptr), 8, 6, nullptr)
        , layer(new CLayer(document.GetLayerManager(), kImageLayer, 8))
    {
        document.GetLayerManager()->AddLayer(layer);
    }
    // Has to be declared before the layer: members are built in this order, and the layer's
    // initialiser asks the document for its layer manager.
    CBenchMainDocument document;
    CLayer* layer;
};

TEST_F(PlugInRegistryTest, UndoingAPlugInsOwnEditSendsItTheTask)
{
    Scan();
    CPlugIn* alpha = PlugIn('Alph');
    EditedDocument edited;
    CPlugInEditTask task(EditedDocument::kTaskName, edited.layer, alpha, 5);
    // The undo goes to the plug-in as a message with the task itself as data. The probe notes the
    // address, which is then compared with this task's.
    task.Undo();
    void* undone = nullptr;
    ASSERT_EQ(alpha->CallPlugIn(kProbeLastUndo, &undone), 0);
    EXPECT_EQ(undone, &task);
    EXPECT_FALSE(task.IsUndone()) << "the plug-in keeps its own undo state";
}

TEST_F(PlugInRegistryTest, ABundleWithoutResourcesFailsToLoadWithAnErrorNotAStaleSuccess)
{
    Scan();
    const std::string broken = quorvex_test::TestHome().MakeFolder("Broken") + "/Broken.plugin";
    // The bundle is a bare pair of folders without code or resources, so the descriptor is filled
    // in by hand instead of being read in a scan.
    fs::create_directories(broken + "/Contents/MacOS");
    ModuleDescriptor descriptor = {};
    descriptor.signature = 'Brkn';
    descriptor.flags[0] = 1;
    CPlugIn plugIn(manager.get(), 9);
    plugIn.Describe(descriptor, SpecOf(broken), 128, 0);
    // Set to 0 first, so that the error compared below must come from this load and not from an
    // earlier one.
    gCfrgErr = 0;
    long data = 0;
    const short answer = plugIn.CallPlugIn(kPlugMsgGetInfo, &data);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(answer, gCfrgErr);
    EXPECT_FALSE(plugIn.IsCodeLoaded());
    // No code was loaded that could receive a quit message, so the plug-in is marked as having had
    // it before it is destroyed.
    plugIn.MarkQuitSent();
}

TEST_F(PlugInRegistryTest, CodeThatCallsAMissingFunctionIsRefusedAtLoadingAndABadInfoPlistIsLogged)
{
    const std::string own = quorvex_test::TestHome().MakeFolder("Unbound plug-ins");
    CopyBundle("Unbound", own);
    CopyBundle("Alpha", own);
    // Cuts the property list off in the middle of a key. The stream is a temporary, so the text is
    // on disk before the scan begins.
    std::ofstream(own + "/Alpha.plugin/Contents/Info.plist") << "<plist><dict><key>CFBundleName";
    manager = std::make_unique<CPlugInManager>(nullptr);
    manager->ScanPlugInFolder(SpecOf(own));

    EXPECT_EQ(PlugIn('Unbd'), nullptr) << "refused, and the program still runs";
    EXPECT_NE(PlugIn('Alph'), nullptr) << "the bundle's executable is still found by its folder's name";
    const std::vector<std::string> errors = LogLines(256);
    ASSERT_EQ(errors.size(), 2u);
    // One bundle leaves two errors in this order: first the loader's, which names the missing
    // function, then the one for the failed start with its error number.
    EXPECT_EQ(errors[0].rfind("The code of the plug-in Unbound could not be loaded: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("QuorvexTestFunctionNobodyProvides"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("The plug-in Unbound could not be started: ", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("(-2807)"), std::string::npos) << errors[1];
    EXPECT_TRUE(log->IsAutoOpenPending()) << "the log opens with its alert once the program runs";
    const std::vector<std::string> warnings = LogLines(512);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("The Info.plist of the plug-in bundle Alpha.plugin could not be used: ", 0), 0u)
        << warnings[0];
}

TEST_F(PlugInRegistryTest, AnAlertDuringAPlugInsIdleMessageGivesItNoSecondOne)
{
    Scan();
    CPlugIn* alpha = PlugIn('Alph');
    // Asking for the count is itself a counted call, so the later result always includes the
    // second question.
    long before = 0;
    ASSERT_EQ(alpha->CallPlugIn(kProbeCallCount, &before), 0);
    // What an alert's loop does while the idle message runs: spend idle time, which reaches the plug-in again.
    // The hook is set through the bundle's entry point, the one name a bundle exports.
    void* code = dlopen((folder + "/Alpha.plugin/Contents/MacOS/Alpha").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the hook lands
    // in the very copy the host calls. The handle counts as one more reference, which dlclose
    // gives back.
    ASSERT_NE(code, nullptr);
    auto entry = reinterpret_cast<short (*)(short, CPlugIn*, CModule*, PlugInCallbackProc, void*)>(
        dlsym(code, "PluginEntryPoint"));
    ASSERT_NE(entry, nullptr);
    // Enters the plug-in directly, past CallPlugIn. The record lives only for this call, so the
    // plug-in has to copy the two pointers out of it.
    auto setHook = [entry](void (*hook)(void*), void* context) {
        ProbeIdleHook set { hook, context };
        entry(kProbeSetIdleHook, nullptr, nullptr, nullptr, &set);
    };
    struct Nested {
        CPlugIn* plugIn;
        SInt32 sleep;
        int passes;
    } nested { alpha, 60, 0 };
    setHook(
        [](void* context) {
            auto* inner = static_cast<Nested*>(context);
            // Only the first pass nests. If the host did let a second idle message through, the
            // test would end with a wrong count and not in endless recursion.
            if (inner->passes++ == 0)
                inner->plugIn->Dawdle(&inner->sleep);
        },
        &nested);
    SInt32 sleep = 60;
    alpha->Dawdle(&sleep);
    // The hook points at a local variable, so it is taken out before that goes out of scope.
    setHook(nullptr, nullptr);
    dlclose(code);
    long after = 0;
    alpha->CallPlugIn(kProbeCallCount, &after);
    // The outer idle message and the second question make 2; a nested message that got through
    // would make it 3.
    EXPECT_EQ(after, before + 2) << "one idle message and the count";
    EXPECT_EQ(nested.sleep, 0) << "the nested pass still lowers the sleep";
}

TEST_F(PlugInRegistryTest, IdleTimeGoesOnlyToPlugInsThatAskForItAndLowersTheSleep)
{
    Scan();
    long before = 0;
    ASSERT_EQ(PlugIn('Alph')->CallPlugIn(kProbeCallCount, &before), 0);
    // Starts at 60 so that both results can be told apart: Beta does not ask for idle time and
    // leaves it, Alpha's interval of 0 brings it down to 0.
    SInt32 sleep = 60;
    PlugIn('Beta')->Dawdle(&sleep);
    EXPECT_EQ(sleep, 60);
    PlugIn('Alph')->Dawdle(&sleep);
    EXPECT_EQ(sleep, 0) << "an interval of 0 asks for every pass";
    long after = 0;
    PlugIn('Alph')->CallPlugIn(kProbeCallCount, &after);
    EXPECT_EQ(after, before + 2) << "message 33 was sent";
}

TEST_F(PlugInRegistryTest, APlugInWhoseWindowWasActivatedComesFirst)
{
    Scan();
    manager->ActivateDirector(PlugIn('Beta'));
    EXPECT_EQ(Registry().front(), "Beta 2");
}

TEST_F(PlugInRegistryTest, PreferencePanelsGoToPlugInsWithPreferencesInIDOrder)
{
    // The handler below is a plain function pointer, so its lambda can capture nothing and needs a
    // static list. That list outlives the test and is therefore emptied first.
    static std::vector<short> references;
    references.clear();
    gAddPrefHandler = [](ListRec**, PrefHandlerProc handler, short reference) -> short {
        EXPECT_EQ(handler, PlugInPrefsHandler);
        references.push_back(reference);
        return noErr;
    };
    Scan();
    manager->InstallPrefHandlers(nullptr);
    // The hook is a global and would otherwise stay in force for later tests.
    gAddPrefHandler = nullptr;
    EXPECT_EQ(references, std::vector<short> { 1 }) << "Alpha only; the internal module gets none";
    // The ID belongs to a registered plug-in, but no application exists through which the handler
    // could find it.
    PrefPanelRecord panel = {};
    panel.plugInID = 1;
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, kPrefActionEnter, nullptr, &panel), paramErr) << "no application";
}

// The plug-in built on the shared entry dispatcher, alone in a folder of its own.
CPlugIn* LoadDelta(std::unique_ptr<CPlugInManager>& manager)
{
    // A separate folder keeps Delta out of the numbers and counts that the other tests expect from
    // the shared one. The manager passed in is replaced, and the result is null if the plug-in was
    // refused, so callers check it.
    const std::string own = quorvex_test::TestHome().MakeFolder("DeltaPlugins");
    CopyBundle("Delta", own);
    manager = std::make_unique<CPlugInManager>(nullptr);
    manager->ScanPlugInFolder(SpecOf(own));
    return manager->GetPlugInSignature('Delt');
}

TEST_F(PlugInRegistryTest, TheSharedEntryDispatcherTurnsMessagesIntoModuleCalls)
{
    CPlugIn* delta = LoadDelta(manager);
    ASSERT_NE(delta, nullptr);
    ASSERT_NE(delta->GetModule(), nullptr) << "made at message 1";
    EXPECT_EQ(delta->GetModule()->GetPlugIn(), delta);
    EXPECT_EQ(delta->GetModule()->GetResBase(), 4000);
    // The command travels in the pointer itself, not behind it: the menu in the upper half and the
    // item in the lower 16 bits, so menu 300, item 2 is 19660802.
    EXPECT_EQ(delta->CallPlugIn(kPlugMsgDoMenuCommand, reinterpret_cast<void*>((300L << 16) + 2)), paramErr)
        << "a menu command nobody handles";
    EXPECT_EQ(delta->CallPlugIn(kAutoMsgDoFunction, nullptr), 0);
    EXPECT_EQ(delta->CallPlugIn(kAutoMsgDoFunctionDirect, nullptr), 0);
    EXPECT_EQ(delta->CallPlugIn(10010, nullptr), paramErr);
    long calls = 0;
    EXPECT_EQ(delta->CallPlugIn(kProbeCallCount, &calls), 0);
    // Both forms of the do message were counted; 10010 was refused and was not.
    EXPECT_EQ(calls, 2);
    Rect rect = {};
    EXPECT_EQ(delta->CallPlugIn(kPlugMsgGetDataRect, &rect), 0);
    EXPECT_EQ(rect.right, 20000);
    EXPECT_EQ(delta->CallPlugIn(kPlugMsgQuit, nullptr), 0);
    EXPECT_EQ(delta->CallPlugIn(kAutoMsgDoFunction, nullptr), 555);
}

// An application whose event loop counts as running, for the alerts the host shows only then.
class RunningApplication : public CApplication {
public:
    RunningApplication()
        : CApplication(0, 0, 0, 0)
    {
        // Only the phase is set and no loop runs, which is enough for code that asks whether the
        // application is running.
        phase = kPhaseRunning;
    }
};

// Packs the menu above the item's 16 bits and negates the whole, so a menu choice is below zero
// where a plain command number is not: menu 300, item 2 gives -19660802.
long MenuChoice(short menu, short item)
{
    return -((long(menu) << 16) + item);
}

TEST_F(PlugInRegistryTest, ACommandThatFailsInsideASharedEntryPlugInIsReportedNotLost)
{
    CPlugIn* delta = LoadDelta(manager);
    ASSERT_NE(delta, nullptr);
    const size_t logged = LogLines(256).size();
    // A plain command and a menu choice that the plug-in lets pass come first, to show that the
    // path itself logs nothing.
    delta->DoUnhandledCommand(4000);
    delta->DoUnhandledCommand(MenuChoice(300, 2));
    EXPECT_EQ(LogLines(256).size(), logged) << "a command it does not fail, a menu that is not its own";
    EXPECT_EQ(FailureOf([&] { delta->DoUnhandledCommand(kProbeCancelledCommand); }), -128);
    EXPECT_EQ(LogLines(256).size(), logged) << "cancelled: silent";

    // Before the loop runs the failure goes on to the caller, logged.
    EXPECT_EQ(FailureOf([&] { delta->DoUnhandledCommand(kProbeFailingCommand); }), kProbeCommandError);
    ASSERT_EQ(LogLines(256).size(), logged + 1);
    EXPECT_EQ(LogLines(256).back().rfind("The plug-in Delta reported a failure: ", 0), 0u) << LogLines(256).back();

    // While it runs, alert 262 names the plug-in and the error, and the failure goes on silently.
    RunningApplication running;
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    // The caller receives 1 and not the plug-in's error: the alert has told the user, and 1 keeps
    // code further out from reporting it again.
    EXPECT_EQ(FailureOf([&] { delta->DoUnhandledCommand(MenuChoice(kProbeFailingMenu, 1)); }), 1);
    EXPECT_EQ(toolbox::LastAlert().alertID, 262);
    // One line from the failure before the loop ran and one from this; showing an alert does not
    // replace the log entry.
    EXPECT_EQ(LogLines(256).size(), logged + 2);
    bool named = false;
    // Both must stand in the same text, so an alert that names the plug-in in one item and the
    // error in another does not pass.
    for (const std::string& text : toolbox::LastAlert().itemTexts)
        named = named || (text.find("Delta") != std::string::npos && text.find("-4243") != std::string::npos);
    EXPECT_TRUE(named);
}

// An undo the module answers with a failure is reported as a failed command is, and the application's undo state
// stays: nothing was undone.
TEST_F(PlugInRegistryTest, AnUndoThatFailsInsideAPlugInIsReportedAndUndoesNothing)
{
    CPlugIn* delta = LoadDelta(manager);
    ASSERT_NE(delta, nullptr);
    EditedDocument edited;
    {
        // The inner block ends this task before the application receives one of its own.
        CPlugInEditTask task(EditedDocument::kTaskName, edited.layer, delta, 5);
        EXPECT_EQ(FailureOf([&] { task.Undo(); }), kProbeCommandError) << "before the loop runs it goes on";
    }
    RunningApplication running;
    running.Notify(new CPlugInEditTask(EditedDocument::kTaskName, edited.layer, delta, 5));
    // The second attempt matters: had the first failed undo changed the state, the same command
    // would now be a redo and would not fail in the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        EXPECT_EQ(FailureOf([&] { running.DoCommand(CApplication::kUndoCommand); }), 1);
        EXPECT_EQ(toolbox::LastAlert().alertID, 262);
        EXPECT_FALSE(running.IsLastTaskUndone()) << "attempt " << attempt << ": still to be undone, not redone";
    }
}

// A click in a plug-in's window or a key for it that the module fails is reported; a key it takes is not.
TEST_F(PlugInRegistryTest, AClickOrKeyThatFailsInsideAPlugInIsReported)
{
    CPlugIn* delta = LoadDelta(manager);
    ASSERT_NE(delta, nullptr);
    RunningApplication running;
    gDesktop = new CDesktop(&running);
    // Guards run in reverse order, so the window guard below deletes the window while the desktop
    // still exists, and the desktop goes before the application it was made with.
    ScopeGuard noDesktop([] {
        delete gDesktop;
        gDesktop = nullptr;
    });
    CPlugInWindow* window = nullptr;
    {
        CPlugLoader own(delta);
        window = new CPlugInWindow(kProbeWindowID, true, delta);
    }
    ScopeGuard noWindow([&] { delete window; });
    delta->AddWindow(window);
    ASSERT_EQ(gDesktop->GetTopWindow(), window);
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    EventRecord click = {};
    click.what = mouseDown;
    // A point holds the vertical part first. The place is 30 down and 20 across from the content's
    // corner on the screen, so it hits the content whatever position the window was given.
    click.where = { short(content.top + 30), short(content.left + 20) };
    EventRecord key = {};
    key.what = keyDown;
    const size_t logged = LogLines(256).size();
    // The expected failure also decides the rest: 1 stands for an alert and one more log line, 0
    // for neither.
    struct Case {
        const char* what;
        std::function<void()> send;
        long failure;
    };
    const Case cases[] = {
        { "a click", [&] { window->DispatchClick(&click); }, 1 },
        { "the failing key", [&] { delta->DoKeyDown(kProbeFailingKey, 0, &key); }, 1 },
        { "another key", [&] { delta->DoKeyDown('y', 0, &key); }, 0 },
    };
    size_t failures = 0;
    for (const Case& c : cases) {
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        EXPECT_EQ(FailureOf(c.send), c.failure) << c.what;
        EXPECT_EQ(toolbox::LastAlert().alertID, c.failure ? 262 : 0) << c.what;
        // The log is never emptied between cases, so the expected size grows: 1 after the click, 2
        // after the failing key and still 2 after the other key.
        failures += c.failure ? 1 : 0;
        EXPECT_EQ(LogLines(256).size(), logged + failures) << c.what;
    }
}

TEST_F(PlugInRegistryTest, TheSharedEntryDispatcherServesPreferencePanelsAndTellsItsModuleAndBuildDate)
{
    CPlugIn* delta = LoadDelta(manager);
    ASSERT_NE(delta, nullptr);
    PrefPanelRecord panel = {};
    ASSERT_EQ(delta->CallPlugIn(kPlugMsgGetPrefDescriptor, &panel), noErr) << "from the plug-in's own 'pDSC' 4000";
    EXPECT_EQ(panel.descriptor.prefID, 4001);
    EXPECT_EQ(panel.descriptor.ditlID, 4002);
    EXPECT_EQ(panel.descriptor.prefType, OSType('Dlta'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(panel.descriptor.name + 1), panel.descriptor.name[0]), "Delta");
    // The test plays the host and fills in what a panel would carry. The handle is a made-up
    // number, so it may be passed along and compared but not followed.
    panel.descriptor.itemBase = 12;
    panel.prefs = reinterpret_cast<Handle>(0x1234L);
    panel.itemHit = 3;
    for (short message : { kPlugMsgEnterPrefs, kPlugMsgPrefClick, kPlugMsgExitPrefs })
        EXPECT_EQ(delta->CallPlugIn(message, &panel), noErr) << message;
    EXPECT_EQ(delta->CallPlugIn(kPlugMsgPrefsUpdated, panel.prefs), noErr);
    EXPECT_EQ(delta->CallPlugIn(kPlugMsgEnterPrefs, nullptr), paramErr);
    ProbePrefCalls calls = {};
    ASSERT_EQ(delta->CallPlugIn(kProbePrefCalls, &calls), noErr);
    // Five messages were sent, but the null record was refused before it reached the module.
    ASSERT_EQ(calls.count, 4);
    const short messages[] = { kPlugMsgEnterPrefs, kPlugMsgPrefClick, kPlugMsgExitPrefs, kPlugMsgPrefsUpdated };
    // Entering and leaving pass the handle and a click passes the item hit, 3. The last message
    // carries no panel, so its item base is 0 as well.
    const long values[] = { 0x1234, 3, 0x1234, 0 };
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(calls.messages[n], messages[n]);
        EXPECT_EQ(calls.itemBases[n], n < 3 ? 12 : 0);
        EXPECT_EQ(calls.values[n], values[n]) << "the record's handle or hit item; message 32 passes none";
    }

    CModule* module = nullptr;
    // Message 46 hands back the module's address through the data pointer.
    EXPECT_EQ(delta->CallPlugIn(46, &module), noErr);
    EXPECT_EQ(module, delta->GetModule());
    const long today = MBuildDateTime::DaysOfDateText(__DATE__);
    // One day of leeway, because the plug-in and this test may be compiled on either side of
    // midnight.
    EXPECT_NEAR(delta->GetBuildDate(), today, 1) << "the day the plug-in was compiled";
    for (short ignored : { 4, 24 })
        EXPECT_EQ(delta->CallPlugIn(ignored, nullptr), noErr) << ignored;
}

TEST(ModuleDescriptorTest, ReadsBytesWrittenByPythonAndRefusesShortOnes)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const std::string path = quorvex_test::TestHome().MakeFolder("descriptor") + "/mdir.bin";
    // The > sign asks for big-endian values without padding. The sizes add up to 8 + 4 + 8 + 4 + 4
    // + 2 + 6 = 36 bytes, which puts the 9 at offset 19, 0xDEADBEEF at 24 and 0xBEEF at 28, as the
    // field names say.
    const std::string script = "import struct,sys; sys.stdout.buffer.write(struct.pack('>4s4sHH6BBBiIHhhh', b'PLG+', "
                               "b'Smpl', 0x0007, 0, 1, 0, 1, 0, 1, 1, 1, 9, 30, 0xDEADBEEF, 0xBEEF, -3, 128, 1000))";
    ASSERT_EQ(std::system(("python3 -c \"" + script + "\" > " + path).c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first argument keep this from being read as the declaration
    // of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 36u);
    Handle handle = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &handle, long(bytes.size())), noErr);
    ModuleDescriptor descriptor;
    ASSERT_TRUE(ModuleDescriptor::Read(handle, &descriptor));
    EXPECT_EQ(descriptor.magic, OSType('PLG+'));
    EXPECT_EQ(descriptor.signature, OSType('Smpl'));
    // The six flag bytes 1, 0, 1, 0, 1, 1 give bits 0, 2, 4 and 5, or 0x35. The three low bits of
    // the word 0x0007 move up by seven to 0x380, and together that is 0x3B5.
    EXPECT_EQ(descriptor.Capabilities(), 0x01u | 0x04u | 0x10u | 0x20u | 0x80u | 0x100u | 0x200u);
    EXPECT_EQ(descriptor.internal, 1);
    EXPECT_EQ(descriptor.byte19, 9);
    EXPECT_EQ(descriptor.idleInterval, 30);
    EXPECT_EQ(descriptor.word24, 0xDEADBEEFu);
    EXPECT_EQ(descriptor.half28, 0xBEEF);
    EXPECT_EQ(descriptor.iconID, -3);
    EXPECT_EQ(descriptor.nameID, 128);
    EXPECT_EQ(descriptor.resBase, 1000);
    // One byte less than the full record is enough for Read to refuse it, so a cut-off resource is
    // not read past its end.
    SetHandleSize(handle, 35);
    EXPECT_FALSE(ModuleDescriptor::Read(handle, &descriptor));
    DisposeHandle(handle);
}

} // namespace
