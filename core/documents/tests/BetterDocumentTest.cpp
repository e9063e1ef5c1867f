#include "documents/CBetterDataFile.h"
#include "documents/CBetterDocument.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long kWriteFailure = -36;

// A document whose contents are a text; its write can be made to fail halfway.
class TextDocument : public CBetterDocument {
public:
    TextDocument()
        : CBetterDocument(true)
    {
        itsWindow = new CWindow(kDocumentWindowClass, Rect { 100, 100, 300, 400 },
            reinterpret_cast<ConstStr255Param>("\x08Document"), this);
    }
    void ReadDocument() override
    {
        Handle all = GetDataFile()->ReadAll();
        text.assign(*all, size_t(GetHandleSize(all)));
        DisposeHandle(all);
    }
    void WriteDocument() override
    {
        GetDataFile()->WriteSome(text.data(), long(text.size() / 2));
        if (failWrite)
            Failure(kWriteFailure, 0);
        GetDataFile()->WriteSome(text.data() + text.size() / 2, long(text.size() - text.size() / 2));
    }
    void DoCommand(long command) override { commands.push_back(command); }

    std::string text;
    bool failWrite = false;
    std::vector<long> commands;
};

class BetterDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        folder = quorvex_test::TestHome().MakeFolder("better-document-" + std::to_string(++sCount));
    }
    void TearDown() override { toolbox::DisposeAllWindows(); }

    MFileSpec Spec(const std::string& name) const
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
        return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
    }
    std::string Contents(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The resource fork of the file, current while the scope lasts.
    struct Fork {
        explicit Fork(const MFileSpec& spec)
            : previous(CurResFile())
        {
            FSRef ref = MFileSpec(spec).GetResolvedFSRef(false);
            ref_ = FSOpenResFile(&ref, 1);
            UseResFile(ref_);
        }
        ~Fork()
        {
            if (ref_ > 0)
                CloseResFile(ref_);
            UseResFile(previous);
        }
        ResFileRefNum previous;
        ResFileRefNum ref_;
    };

    static inline int sCount = 0;
    std::string folder;
};

TEST_F(BetterDocumentTest, SavingKeepsPrintSettingsPageFormatAndWindowPlaceInTheFileAndOpeningRestoresThem)
{
    TextDocument document;
    document.text = "first contents";
    document.GetWindow()->Move(140, 90);
    document.SetChanged(true);
    MFileSpec spec = Spec("notes.txt");
    ASSERT_TRUE(document.DoSaveAs(spec, 0));
    EXPECT_FALSE(document.GetChanged());
    EXPECT_EQ(Contents("notes.txt"), "first contents");
    unsigned long creator = 0;
    unsigned long type = 0;
    MFileSpec(spec).GetCreatorType(creator, type);
    EXPECT_EQ(creator, static_cast<unsigned long>(gSignature));
    EXPECT_EQ(type, 0x3F3F3F3Fu); // '????'
    Str255 title;
    document.GetWindow()->GetTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "notes");

    // Saving again replaces the resources rather than adding second copies.
    document.text = "second contents";
    ASSERT_TRUE(document.DoSave());
    EXPECT_EQ(Contents("notes.txt"), "second contents");
    {
        Fork fork(spec);
        ASSERT_GT(fork.ref_, 0);
        EXPECT_EQ(Count1Resources('PREC'), 2);
        EXPECT_EQ(Count1Resources('wPoz'), 1);
        struct Expected {
            ResType type;
            ResID id;
            const char* name;
        };
        for (const Expected& e : { Expected { 'PREC', 129, "Print Settings" }, Expected { 'PREC', 130, "Page Format" },
                 Expected { 'wPoz', 128, "" } }) {
            Handle resource = Get1Resource(e.type, e.id);
            ASSERT_NE(resource, nullptr) << e.id;
            ResID id = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(resource, &id, &type, name);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), e.name);
        }
    }

    // Another document opening the file reads the contents and takes the saved window place.
    TextDocument opened;
    opened.OpenFile(spec);
    EXPECT_EQ(opened.text, "second contents");
    Rect saved;
    Rect restored;
    document.GetWindow()->GetBounds(&saved);
    opened.GetWindow()->GetBounds(&restored);
    EXPECT_EQ(restored.top, saved.top);
    EXPECT_EQ(restored.left, saved.left);
    EXPECT_FALSE(opened.GetFile()->IsOpen());
}

TEST_F(BetterDocumentTest, AFailingWriteKeepsTheOldFileReportsTheFailureAndLeavesTheDocumentChanged)
{
    TextDocument document;
    document.text = "kept contents";
    MFileSpec spec = Spec("kept.txt");
    ASSERT_TRUE(document.DoSaveAs(spec, 0));
    std::vector<std::string> before = Listing();

    document.text = "new contents that never arrive";
    document.SetChanged(true);
    document.failWrite = true;
    struct Case {
        const char* what;
        std::function<Boolean()> save;
    };
    const Case cases[] = {
        { "save into the same file", [&] { return document.DoSave(); } },
        { "save as onto the same file", [&] { return document.DoSaveAs(spec, 0); } },
        { "save as onto a new file", [&] { return document.DoSaveAs(Spec("new.txt"), 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        long error = 0;
        try {
            c.save();
        } catch (const CException& e) {
            error = e.error;
        }
        EXPECT_EQ(error, kWriteFailure);
        EXPECT_TRUE(document.GetChanged());
        EXPECT_EQ(Contents("kept.txt"), "kept contents");
        EXPECT_EQ(Listing(), before); // no temporary or half-made file left
        ASSERT_NE(document.GetFile(), nullptr);
        EXPECT_TRUE(document.GetFile()->GetFileSpec() == spec);
    }

    // Once the write works, the same document saves.
    document.failWrite = false;
    ASSERT_TRUE(document.DoSave());
    EXPECT_EQ(Contents("kept.txt"), "new contents that never arrive");
    EXPECT_FALSE(document.GetChanged());
}

TEST_F(BetterDocumentTest, SaveAsReplacesAnotherFileRevertReadsTheFileAgainAndBackspaceClears)
{
    std::ofstream(folder + "/other.txt") << "someone else's";
    TextDocument document;
    document.text = "mine";
    ASSERT_TRUE(document.DoSaveAs(Spec("other.txt"), 0));
    EXPECT_EQ(Contents("other.txt"), "mine");
    EXPECT_EQ(Listing(), (std::vector<std::string> { "._other.txt", "other.txt" })); // the file and its resources

    document.text = "changed in memory";
    document.DoRevert();
    EXPECT_EQ(document.text, "mine");

    // Without a file nothing is read, yet the window comes to the front.
    TextDocument untitled;
    untitled.text = "unsaved";
    document.GetWindow()->Select();
    untitled.DoRevert();
    EXPECT_EQ(untitled.text, "unsaved");
    EXPECT_EQ(FrontWindow(), untitled.GetWindow()->GetMacWindow());

    untitled.DoKeyDown(8, 0x33, nullptr);
    EXPECT_EQ(untitled.commands, std::vector<long> { 21 });
    EXPECT_EQ(untitled.GetSaveFileTitle(0), -1);
    EXPECT_EQ(untitled.GetSaveFileTitle(1), -1);
}

} // namespace
