// Plug-ins and files. In LIFF files a plug-in adds a block after each layer and one for the document and takes
// them back when the file is read; blocks that no plug-in takes (written by a plug-in not installed here, or by a
// writer outside the program) come back unchanged with the next save. Through the older save-filter protocol a
// plug-in registers a format, shows its options and saves.

#include "../../app/tests/AppTestResources.h"
#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "files/CLiffImageDataFile.h"
#include "files/FileTypeUtilities.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/SaveFilterRegistry.h"
#include "plugins/LiffProbeMessages.h"
#include "support/ExternalTools.h"
#include "toolbox/storage/DesktopManager.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr short kWidth = 8;
constexpr short kHeight = 2;

// The folder must exist because an FSRef is made from it; the file need not, as saves name their
// target this way.
MFileSpec SpecIn(const std::string& folder, const std::string& name)
{
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
}

// A newline at the end adds no empty last line: "a\nb\n" gives two entries, and an empty text
// gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The loop variable is unsigned so that a byte above 127 shifts to an index from 8 to 15 and not
// to a negative one. "la" gives "6c61".
std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text)
        hex += { digits[c >> 4], digits[c & 15] };
    return hex;
}

// The outside writer and lister of LIFF files.
std::string OutsideTool(const std::string& command, const std::string& path)
{
    // The path is quoted because some of the saved files have a blank in their names. Error output
    // joins the result, so a script that fails shows up in the comparison instead of looking like
    // an empty listing.
    return quorvex_test::CommandOutput("/usr/bin/python3 " + quorvex_test::TestDataPath("liff_outside_blocks.py") + " "
        + command + " '" + path + "' 2>&1");
}

// Gives each test an application whose plug-in manager has scanned a folder with the Epsilon
// bundle. Tests save and read through the helpers below and then ask the plug-in for its trace,
// the list of what it was asked to do.
class PlugInFilesTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite()
    {
        OpenResources("liff-plug-ins", FrameworkResourceSource("PlugInHost.r"));
        plugIns = quorvex_test::TestHome().MakeFolder("LiffPlugIns");
        // A recursive copy fails on files that already exist, so a bundle left by an earlier run
        // has to go first.
        fs::remove_all(plugIns + "/Epsilon.plugin");
        fs::copy(std::string(QUORVEX_TEST_PLUGINS_DIR) + "/Epsilon.plugin", plugIns + "/Epsilon.plugin",
            fs::copy_options::recursive);
    }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so files saved by one test are not found by another.
        folder = quorvex_test::TestHome().MakeFolder(std::string("liff-plug-ins.") + info->name());
        app = std::make_unique<PlugInApp>();
        app->Install(plugIns);
        // Cleared after the install, so a trace holds only what the test itself sets off.
        Probe()->CallPlugIn(kProbeClearTrace, nullptr);
    }
    void TearDown() override { app.reset(); }

    // Sets itsPlugInManager directly and scans just the folder it is given, which keeps the result
    // independent of plug-ins installed elsewhere on the machine. The manager is in place before
    // the scan starts.
    struct PlugInApp : CDoranthApp {
        void Install(const std::string& plugInFolder)
        {
            auto* manager = new CPlugInManager(this);
            manager->IDirector(this);
            itsPlugInManager = manager;
            FSRef ref;
            toolbox::FSRefOfPath(plugInFolder, &ref);
            manager->ScanPlugInFolder(MFileSpec(ref));
        }
    };

    // The helpers use the result without a null check, so the Epsilon bundle must have been
    // registered by SetUp.
    CPlugIn* Probe() const { return app->GetPlugInManager()->GetPlugInSignature('Epsl'); }

    // The plug-in writes its text into a buffer of the agreed size kProbeTraceSize. A test that
    // wants to leave out earlier lines sends kProbeClearTrace first.
    std::vector<std::string> Trace() const
    {
        std::vector<char> text(kProbeTraceSize);
        Probe()->CallPlugIn(kProbeTrace, text.data());
        return Lines(text.data());
    }

    std::unique_ptr<CBenchMainDocument> NewDocument(CLiffImageDataFile* file = nullptr)
    {
        return std::make_unique<CBenchMainDocument>(nullptr, kWidth, kHeight, file);
    }

    // The layer is handed to the document's manager and nothing here deletes it; the returned
    // pointer is for reading its ID.
    static CLayer* AddLayer(CBenchMainDocument& document, const char* name)
    {
        auto* layer = new CLayer(document.GetLayerManager(), kImageLayer, 32);
        document.GetLayerManager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        return layer;
    }

    static void Save(CBenchMainDocument& document, const MFileSpec& spec)
    {
        CLiffImageDataFile file;
        file.OpenDataSave(spec, kLiffFileType);
        // Made after the open succeeded, so the file is closed even when WriteDocument throws, but
        // not when it was never opened.
        ScopeGuard close([&] { file.Close(); });
        file.WriteDocument(document.GetLayerManager());
    }

    // Reads the file into a new document; the file stays with the caller for the deferred pixels.
    std::unique_ptr<CBenchMainDocument> Read(CLiffImageDataFile& file, const MFileSpec& spec)
    {
        file.OpenDataLoad(spec);
        // The header has to be read before ValidFile can judge the file, and the document is made
        // with the file so that it can reach the pixels later.
        file.ReadFileHeader();
        EXPECT_TRUE(file.ValidFile());
        auto document = NewDocument(&file);
        // Forgetting the previous alert lets a caller tell from LastAlert whether this read raised
        // one. The answer is set beforehand because nobody is there to press a button.
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        file.ReadDocument(document->GetLayerManager());
        toolbox::AnswerNextAlert(0);
        return document;
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    static inline std::string plugIns;
    std::string folder;
    std::unique_ptr<PlugInApp> app;
};

TEST_F(PlugInFilesTest, APlugInWritesABlockPerLayerAndOneForTheDocumentAndTakesThemBack)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    auto document = NewDocument();
    CLayer* first = AddLayer(*document, "first");
    CLayer* second = AddLayer(*document, "second");
    Save(*document, SpecIn(folder, "probe.liff"));
    EXPECT_EQ(Trace(), std::vector<std::string>({ "resources write" }));

    // The IDs are asked for rather than written down, because the blocks carry whatever ID the
    // layer received.
    const std::string firstID = std::to_string(first->GetLayerID());
    const std::string secondID = std::to_string(second->GetLayerID());
    // A block line holds the kind, a number, the plug-in's signature and the content in hex. Kind
    // 70 follows its layer's image and bears the layer's ID; kind 75 comes once, after the last
    // layer, with the number 1.
    EXPECT_EQ(Lines(OutsideTool("blocks", Path("probe.liff"))),
        std::vector<std::string>({ "image first", "70 " + firstID + " Epsl " + Hex("layer first"), "image second",
            "70 " + secondID + " Epsl " + Hex("layer second"), "75 1 Epsl " + Hex(kProbeNotes) }));

    Probe()->CallPlugIn(kProbeClearTrace, nullptr);
    // Declared before the document and so destroyed after it, since the document may still fetch
    // pixels from the file.
    CLiffImageDataFile file;
    auto read = Read(file, SpecIn(folder, "probe.liff"));
    ASSERT_EQ(read->GetLayerManager()->CountLayers(), 2);
    // The document's block follows the last layer's: it is read while that layer's blocks are.
    EXPECT_EQ(Trace(),
        std::vector<std::string>({ "start 5", "take 70 " + firstID + " first layer first",
            "take 70 " + secondID + " second layer second", "take 75 1 second " kProbeNotes, "resources read" }));
    EXPECT_FALSE(file.BlockNotTaken());
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "every block was taken";
}

// The file of an outside writer holds a document block before its first image and a block after its first
// layer's that nothing here reads: the program says so once, and its saves write both back unchanged and in
// their places, save after save.
TEST_F(PlugInFilesTest, BlocksThatNoPlugInTakesComeBackUnchangedWithEverySave)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(OutsideTool("write", Path("outside.liff")), "");
    std::vector<std::string> outside = Lines(OutsideTool("blocks", Path("outside.liff")));
    ASSERT_EQ(outside.size(), 4u);

    std::string from = "outside.liff";
    // The second round reads what the first one saved. That shows that the foreign blocks survive
    // this program's own writing, and that the probe's blocks are replaced and not doubled: the
    // count stays at seven.
    for (const char* to : { "saved once.liff", "saved twice.liff" }) {
        SCOPED_TRACE(to);
        CLiffImageDataFile file;
        auto document = Read(file, SpecIn(folder, from));
        ASSERT_EQ(document->GetLayerManager()->CountLayers(), 2);
        EXPECT_TRUE(file.BlockNotTaken());
        EXPECT_EQ(toolbox::LastAlert().alertID, 8202);
        Save(*document, SpecIn(folder, to));

        std::vector<std::string> saved = Lines(OutsideTool("blocks", Path(to)));
        // The four lines of the outside file, plus a block of kind 70 for each of the two layers
        // and one of kind 75 for the document.
        ASSERT_EQ(saved.size(), 7u) << OutsideTool("blocks", Path(to));
        EXPECT_EQ(saved[0], outside[0]) << "the document's block before the first image";
        EXPECT_EQ(saved[1], "image outside one");
        EXPECT_EQ(saved[2].substr(0, 3), "70 ") << "the probe's own block after the layer";
        EXPECT_EQ(saved[3], outside[2]) << "the first layer's block after the layer's other blocks";
        EXPECT_EQ(saved[4], "image outside two");
        EXPECT_EQ(saved[5].substr(0, 3), "70 ");
        EXPECT_EQ(saved[6].substr(0, 3), "75 ");
        from = to;
    }
}

// The probe's format is registered when the registry is gathered; its options dialog keeps the option value
// in the registry and the save request carries it with the caller's words and the format's type, which come back
// as the plug-in left them. Refusals and the host's own formats leave the caller's words alone.
TEST_F(PlugInFilesTest, APlugInsSaveFilterTakesItsOptionsAndSaves)
{
    ASSERT_EQ(GatherFilterInfo(), noErr);
    // The registry is a global, so it is dropped on an early exit too, and set to null so that no
    // later test uses a disposed handle.
    ScopeGuard drop([] {
        DisposeHandle(gFSFilterList);
        gFSFilterList = nullptr;
    });
    // Registered without a plug-in, this stands for a format that the host saves itself.
    unsigned char liff[] = { 4, 'L', 'I', 'F', 'F' };
    ASSERT_EQ(RegisterFilter(kLiffFileType, nullptr, liff, 0), noErr);
    const short probe = MatchFSIndex(kProbeSaveType);
    // Filter numbers start at 1; 0 is refused as out of range further down.
    ASSERT_GT(probe, 0);
    EXPECT_EQ(GetFSObjectIndex(probe), Probe());
    const short host = MatchFSIndex(kLiffFileType);

    unsigned char name[] = { 6, 's', 'l', 'i', 'd', 'e', 's' };
    EXPECT_EQ(DoFSSaveOptions(probe, name), noErr);
    EXPECT_EQ(DoFSSaveOptions(probe, name), noErr);
    EXPECT_EQ(DoFSSaveOptions(host, name), noErr) << "a format of the host's own has no options";
    EXPECT_EQ(DoFSSaveOptions(0, name), noErr);
    // Four requests leave two lines: the host's own format and number 0 answer noErr without
    // reaching the plug-in.
    EXPECT_EQ(Trace(), std::vector<std::string>({ "options PrbF slides", "options PrbF slides" }));
    FSFilterRecord record;
    ASSERT_TRUE(GetFSFilterRecord(probe, &record));
    // The value the two dialogs left in the registry; the saved file below must show the same 10.
    EXPECT_EQ(record.option, 10);

    FSSpec spec = SpecIn(folder, "saved.prb").GetResolvedFSSpec(true);
    SaveFileExtraInfo extra = { { 1, 2, 3, 4 } };
    EXPECT_EQ(SendFSaveRequest(probe, &spec, &extra), noErr);
    std::ifstream saved(Path("saved.prb"));
    std::string line;
    std::getline(saved, line);
    // The host puts the format's type in place of the third word, 3, before the plug-in sees it;
    // the words 1, 2 and 4 pass unchanged. Afterwards the plug-in replaces the 4.
    EXPECT_EQ(line, "option 10 words 1 2 " + std::to_string(unsigned(kProbeSaveType)) + " 4");
    EXPECT_EQ(extra.words[2], kProbeSaveType);
    EXPECT_EQ(extra.words[3], kProbeSavedWord) << "the words come back as the plug-in left them";

    // The number past the last is probe + host: LIFF was registered last and probe is at least 1,
    // so with the numbers 1 and 2 the sum is 3.
    struct Case {
        const char* what;
        short filter;
        const char* file;
        OSErr answer;
    } cases[] = {
        { "refused by the plug-in", probe, "refuse me.prb", kProbeSaveRefused },
        { "number 0", 0, "zero.prb", kErrSaveFilterOutOfRange },
        { "past the last", short(probe + host), "past.prb", kErrSaveFilterOutOfRange },
        { "the host's own format", host, "host.prb", kErrSaveFilterWithoutPlugIn },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FSSpec other = SpecIn(folder, c.file).GetResolvedFSSpec(true);
        SaveFileExtraInfo words = { { 1, 2, 3, 4 } };
        EXPECT_EQ(SendFSaveRequest(c.filter, &other, &words), c.answer);
        EXPECT_EQ(words.words[2], 3u);
        EXPECT_EQ(words.words[3], 4u);
        EXPECT_FALSE(fs::exists(Path(c.file)));
    }
    // With the registry gone, even a number that was valid before gets an error of its own. The
    // guard above then finds a null list.
    DisposeHandle(gFSFilterList);
    gFSFilterList = nullptr;
    EXPECT_EQ(SendFSaveRequest(probe, &spec, &extra), kErrNoSaveFilterRegistry);
}

TEST_F(PlugInFilesTest, TheApplicationsNameIsFoundByItsCreator)
{
    // Filled beforehand, so that a failed lookup which touched the name would show.
    Str255 name = { 3, 'o', 'l', 'd' };
    EXPECT_EQ(GetAppNameFor('Nope', name), afpItemNotFound);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "old");
    ASSERT_EQ(GetAppNameFor(gSignature, name), noErr);
    // String 132 holds the application's name, and the lookup by the application's own signature
    // must agree with it byte for byte.
    StringHandle expected = GetString(132);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]),
        std::string(reinterpret_cast<char*>(*expected + 1), (*expected)[0]));
}

} // namespace
