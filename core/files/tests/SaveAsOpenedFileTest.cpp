// Save As of a document whose layers wait in the file it was opened from: the layers read only to be written
// are let go once written and read again from the new file, those the user looked at or changed stay loaded,
// and a Save As that fails part-way leaves every layer readable from the old file, which stays as it was.

#include "FileFilterTestSupport.h"
#include "LiffDocumentTestSupport.h"
#include "support/FileSizeLimit.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

using files_test::ReadBytes;
using files_test::RecordingManager;
using files_test::SpecOf;

// A LIFF file whose next indexing (after the first ones it is told to let through) meets a read error after the
// given number of reads, as a failing disk gives.
class FailingIndexFile : public CLiffImageDataFile {
public:
    using CLiffImageDataFile::CLiffImageDataFile;
    void IndexFile() override
    {
        if (indexingsFirst > 0) {
            --indexingsFirst;
            CLiffImageDataFile::IndexFile();
            return;
        }
        readsLeft = failAfterReads;
        failAfterReads = -1;
        ScopeGuard stop([this] { readsLeft = -1; });
        CLiffImageDataFile::IndexFile();
    }
    void ReadSome(char* buffer, long long count) override
    {
        if (readsLeft == 0)
            Failure(ioErr, 0);
        if (readsLeft > 0)
            --readsLeft;
        CLiffImageDataFile::ReadSome(buffer, count);
    }
    // Opening meets an error, as a process out of descriptors does.
    short Open(signed char permission) override
    {
        if (opensToFail > 0) {
            --opensToFail;
            Failure(ioErr, 0);
        }
        return CLiffImageDataFile::Open(permission);
    }

    int failAfterReads = -1;
    int indexingsFirst = 0;
    int opensToFail = 0;

private:
    int readsLeft = -1;
};

std::string NameOf(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

class SaveAsOpenedFileTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sResources
            = files_test::OpenFrameworkResources("save-as-resources", { "Files.r", "Alerts.r", "Application.r" });
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    void SetUp() override
    {
        UseResFile(sResources);
        folder = files_test::TestFolder();
        manager = std::make_unique<RecordingManager>();
        // Every kind of layer, and a deep 16-bit one as a camera gives, in a LIFF file of the program's own.
        liff_test::Document original;
        int seed = 1;
        for (const liff_test::LayerSpec& kind : liff_test::EveryKind())
            original.AddLayer(kind.depth, kind.name, seed++);
        for (const char* name : { "plane 1", "plane 2", "plane 3" })
            original.AddLayer(16 | kGreyDepthFlag, name, seed++);
        for (long n = 1; n <= original.Manager()->CountLayers(); ++n) {
            CLayer* layer = original.Manager()->GetNthLayer(n);
            expected[NameOf(layer)] = liff_test::StoredPixels(layer);
        }
        liff_test::Save(original, SpecOf(folder, "cells.liff"));
    }

    void TearDown() override
    {
        for (auto& document : manager->made)
            manager->DetachFile(document.get());
        manager->made.clear();
        manager.reset();
    }

    CBenchMainDocument* OpenCells()
    {
        EXPECT_TRUE(manager->DoOpen(SpecOf(folder, "cells.liff")));
        return manager->made.empty() ? nullptr : manager->made.back().get();
    }

    // The layers by name whose images are not in memory.
    static std::set<std::string> Unread(CBenchMainDocument* document)
    {
        std::set<std::string> unread;
        CLayerManager* layers = document->GetLayerManager();
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer))
            if (!layer->GetImage())
                unread.insert(NameOf(layer));
        return unread;
    }

    // Every layer read (from wherever the document reads it) holds the pixels expected of it.
    void ExpectEveryLayerAsExpected(CBenchMainDocument* document)
    {
        CLayerManager* layers = document->GetLayerManager();
        ASSERT_EQ(size_t(layers->CountLayers()), expected.size());
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer))
            EXPECT_EQ(liff_test::StoredPixels(layer), expected[NameOf(layer)]) << NameOf(layer);
    }

    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Looks at one layer (reads it as the window would), changes another and deletes a third, whose images after
    // it go to other places in a file written now; answers the layers still waiting in the file.
    std::set<std::string> ShowChangeAndDelete(CBenchMainDocument* document)
    {
        CLayerManager* layers = document->GetLayerManager();
        std::map<std::string, CLayer*> byName;
        for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer))
            byName[NameOf(layer)] = layer;
        liff_test::ShownPixels(byName["indexed"]);
        liff_test::FillLayer(byName["plane 2"], 77);
        expected["plane 2"] = liff_test::StoredPixels(byName["plane 2"]);
        expected.erase("thousands");
        layers->DeleteLayer(byName["thousands"]);
        std::set<std::string> waiting;
        for (auto& [name, pixels] : expected)
            if (name != "indexed" && name != "plane 2")
                waiting.insert(name);
        EXPECT_EQ(Unread(document), waiting);
        return waiting;
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
    std::unique_ptr<RecordingManager> manager;
    std::map<std::string, std::vector<UInt8>> expected;
};

TEST_F(SaveAsOpenedFileTest, LayersReadOnlyToBeWrittenAreLetGoAndReadBackFromTheNewFile)
{
    CBenchMainDocument* document = OpenCells();
    ASSERT_NE(document, nullptr);
    std::set<std::string> waiting = ShowChangeAndDelete(document);

    manager->SelectAFileType(nullptr);
    ASSERT_TRUE(manager->DoSaveAs(document, SpecOf(folder, "copy.liff")));
    ASSERT_NE(document->GetFile(), nullptr);
    EXPECT_EQ(document->GetFile()->GetName().View(), "copy.liff");
    // The file's preview draws the top layer, which the window shows.
    waiting.erase(NameOf(document->GetLayerManager()->GetTopLayer()));
    EXPECT_EQ(Unread(document), waiting) << "the layers shown or changed stay loaded, the others are let go";

    // The old name now holds another document altogether: nothing may be read from there any more.
    std::filesystem::remove(folder + "/cells.liff");
    liff_test::Document other;
    for (const auto& [name, pixels] : expected)
        other.AddLayer(8, name.c_str(), 500);
    liff_test::Save(other, SpecOf(folder, "cells.liff"));
    ExpectEveryLayerAsExpected(document);

    // Saved again as a third file, with every layer loaded now, and opened from there.
    ASSERT_TRUE(manager->DoSaveAs(document, SpecOf(folder, "third.liff")));
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "third.liff")));
    ExpectEveryLayerAsExpected(manager->made.back().get());
}

// A Save into the file the document was opened from reads the layers it lets go from the file as written.
TEST_F(SaveAsOpenedFileTest, ASaveIntoTheOpenedFileLetsLayersGoAndReadsThemFromItAsWritten)
{
    CBenchMainDocument* document = OpenCells();
    ASSERT_NE(document, nullptr);
    CFile* file = document->GetFile();
    std::set<std::string> waiting = ShowChangeAndDelete(document);
    ASSERT_TRUE(manager->DoSave(document, MFileSpec()));
    EXPECT_EQ(document->GetFile(), file);
    waiting.erase(NameOf(document->GetLayerManager()->GetTopLayer()));
    EXPECT_EQ(Unread(document), waiting);
    ExpectEveryLayerAsExpected(document);
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "cells.liff")));
    ExpectEveryLayerAsExpected(manager->made.back().get());
}

// A disk that fills part-way through a save (the file size limit stands for it), as another file or into the
// document's own: the save fails, no new file or temporary is left, the old file is as it was, and every layer,
// the ones let go before the failure too, is read from it as before.
TEST_F(SaveAsOpenedFileTest, ASaveThatFailsPartWayLeavesEveryLayerReadableFromTheOldFile)
{
    for (bool asCopy : { true, false }) {
        SCOPED_TRACE(asCopy ? "Save As" : "Save");
        CBenchMainDocument* document = OpenCells();
        ASSERT_NE(document, nullptr);
        CFile* old = document->GetFile();
        const auto before = ReadBytes(folder + "/cells.liff");
        const std::set<std::string> namesBefore = FolderNames();
        const size_t unreadBefore = Unread(document).size();

        manager->SelectAFileType(nullptr);
        long error = 0;
        {
            quorvex_test::FileSizeLimit full(before.size() / 2);
            error = files_test::ErrorOf([&] {
                if (asCopy)
                    manager->DoSaveAs(document, SpecOf(folder, "copy.liff"));
                else
                    manager->DoSave(document, MFileSpec());
            });
        }
        EXPECT_NE(error, 0);
        EXPECT_EQ(document->GetFile(), old);
        EXPECT_EQ(FolderNames(), namesBefore);
        EXPECT_EQ(ReadBytes(folder + "/cells.liff"), before);
        EXPECT_GT(Unread(document).size(), 0u) << "some layers were let go before the failure";
        EXPECT_LT(Unread(document).size(), unreadBefore) << "the failure came part-way";
        ExpectEveryLayerAsExpected(document);

        // The next save, with room on the disk, succeeds.
        if (asCopy)
            ASSERT_TRUE(manager->DoSaveAs(document, SpecOf(folder, "copy.liff")));
        else
            ASSERT_TRUE(manager->DoSave(document, MFileSpec()));
        ExpectEveryLayerAsExpected(document);
        manager->DetachFile(document);
        std::filesystem::remove(folder + "/copy.liff");
        std::filesystem::remove(folder + "/._copy.liff");
    }
}

// Indexing the file just written meets a read error, at once or part-way (a few layers indexed), in a Save into
// the document's own file or a Save As, to a new name or over another file: the save fails telling why, the
// document keeps its file, its name and its changed mark, no file is left under the new name and the files on
// disk are as they were, and every layer, the ones let go while writing too, is read from the old file as before.
// The same when the error, or one opening the file, comes only once the file has its name: the file it replaced
// has the name again, with its companion.
TEST_F(SaveAsOpenedFileTest, AWrittenFileThatFailsToIndexLeavesEveryLayerReadableFromTheOldFile)
{
    // Save As writes through a format whose files fail so; the document's own file is one such too.
    int writerFailsAfter = -1;
    int writerIndexingsFirst = 0;
    int writerOpensToFail = 0;
    auto* filter = new files_test::TestFilter("Failing LIFF", 'QXfl', { "liff" });
    filter->defer = true;
    filter->typeOnly = true;
    filter->make = [filter, &writerFailsAfter, &writerIndexingsFirst, &writerOpensToFail](
                       CSFFileInfo* info, bool writing) -> CImageDataFile* {
        auto* file = new FailingIndexFile(filter);
        file->failAfterReads = writerFailsAfter;
        file->indexingsFirst = writerIndexingsFirst;
        if (writing)
            file->OpenDataSave(info->spec, 'Liff');
        else
            file->OpenDataLoad(info->spec);
        file->opensToFail = writerOpensToFail;
        return file;
    };
    filter->RegisterFileFilter();
    CFileFilter* liff = manager->SelectAFileType(nullptr)->GetFilter();

    {
        // The second failure indexes some images before the error.
        FailingIndexFile partly(liff);
        partly.failAfterReads = 4;
        partly.OpenDataLoad(SpecOf(folder, "cells.liff"));
        partly.ReadFileHeader();
        EXPECT_GT(partly.GetImageCount(), 0);
        EXPECT_LT(size_t(partly.GetImageCount()), expected.size());
    }
    enum class Into { kOwnFile, kNewName, kOtherFile };
    const struct Case {
        const char* what;
        Into into;
        int reads;
        int indexingsFirst; // of the file written
        int opensToFail = 0; // of the file written, once it has the name
    } cases[] = {
        { "Save", Into::kOwnFile, 0, 0 },
        { "Save", Into::kOwnFile, 4, 0 },
        { "Save, failing to open once named", Into::kOwnFile, -1, 0, 1 },
        { "Save As", Into::kNewName, 0, 0 },
        { "Save As", Into::kNewName, 4, 0 },
        { "Save As over another file", Into::kOtherFile, 0, 0 },
        { "Save As over another file", Into::kOtherFile, 4, 0 },
        { "Save As, failing once named", Into::kNewName, 4, 1 },
        { "Save As, failing to open once named", Into::kNewName, -1, 0, 1 },
        { "Save As over another file, failing once named", Into::kOtherFile, 4, 1 },
        { "Save As over another file, failing to open once named", Into::kOtherFile, -1, 0, 1 },
    };
    const std::string other = "an older copy, which the user chose to replace";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", reads " + std::to_string(c.reads));
        auto* file = new FailingIndexFile(liff);
        file->OpenDataLoad(SpecOf(folder, "cells.liff"));
        file->ReadFileHeader();
        ASSERT_TRUE(file->ValidFile());
        ASSERT_TRUE(manager->DoOpen(file, false, nullptr));
        CBenchMainDocument* document = manager->made.back().get();
        ASSERT_EQ(document->GetFile(), file);
        if (c.into == Into::kOtherFile) {
            files_test::WriteBytes(folder + "/copy.liff", other.data(), other.size());
            SpecOf(folder, "copy.liff").ChangeCreatorType('ttxt', 'TEXT');
        }
        document->SetChanged(true);
        const std::string nameBefore(document->GetName().View());
        const auto before = ReadBytes(folder + "/cells.liff");
        const std::set<std::string> namesBefore = FolderNames();
        const size_t unreadBefore = Unread(document).size();

        (c.into == Into::kOwnFile ? file->failAfterReads : writerFailsAfter) = c.reads;
        writerIndexingsFirst = c.indexingsFirst;
        if (c.into == Into::kOwnFile)
            file->opensToFail = c.opensToFail;
        else
            writerOpensToFail = c.opensToFail;
        long error = files_test::ErrorOf([&] {
            if (c.into == Into::kOwnFile) {
                manager->SelectAFileType(nullptr);
                manager->DoSave(document, MFileSpec());
            } else {
                manager->SelectAFileType(filter->GetFileType());
                manager->DoSaveAs(document, SpecOf(folder, "copy.liff"));
            }
        });
        writerFailsAfter = -1;
        writerIndexingsFirst = 0;
        writerOpensToFail = 0;
        EXPECT_EQ(error, c.opensToFail > 0 ? long(ioErr) : long(kErrAttachFileFailed));
        EXPECT_EQ(document->GetFile(), file);
        EXPECT_EQ(document->GetName().View(), nameBefore);
        EXPECT_TRUE(document->GetChanged());
        EXPECT_EQ(ReadBytes(folder + "/cells.liff"), before);
        EXPECT_EQ(FolderNames(), namesBefore) << "no new file, no temporary is left";
        if (c.into == Into::kOtherFile) {
            EXPECT_EQ(ReadBytes(folder + "/copy.liff"), std::vector<UInt8>(other.begin(), other.end()));
            MFileSpec replaced = SpecOf(folder, "copy.liff");
            EXPECT_EQ(replaced.GetType(), OSType('TEXT')) << "its companion is the one it had";
            EXPECT_EQ(replaced.GetCreator(), OSType('ttxt'));
        }
        EXPECT_GT(Unread(document).size(), 0u) << "layers were let go while writing";
        EXPECT_LE(Unread(document).size(), unreadBefore);
        ExpectEveryLayerAsExpected(document);

        // The next save, reading back, succeeds.
        manager->SelectAFileType(nullptr);
        ASSERT_TRUE(manager->DoSave(document, MFileSpec()));
        ExpectEveryLayerAsExpected(document);
        manager->DetachFile(document);
        std::filesystem::remove(folder + "/copy.liff");
        std::filesystem::remove(folder + "/._copy.liff");
    }
}

} // namespace
