// Saving and loading a document's layers on several threads gives the same file and the same pixels as on one, and
// every save of a document is the same bytes.

#include "LiffDocumentTestSupport.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffColourTable.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace files_test;
using namespace liff_test;

namespace {

// Sets how many threads the loops may use for the length of a scope.
struct Workers {
    explicit Workers(int count) { toolbox::SetParallelWorkers(count); }
    ~Workers() { toolbox::SetParallelWorkers(0); }
};

struct Read {
    std::vector<std::vector<UInt8>> stored;
    std::vector<std::vector<UInt8>> shown;
};

class LiffParallelTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestFolder();
        // More layers than a batch of four workers, of every kind, with a layer of type 15 among them.
        for (int round = 0; round < 3; ++round)
            for (const LayerSpec& kind : EveryKind())
                document.AddLayer(kind.depth, kind.name, round * 10 + kind.depth);
        auto* video = new CLayer(document.Manager(), kVideoLayer, 32);
        document.Manager()->AddLayer(video);
    }

    std::vector<UInt8> SaveWith(int workers, const char* name)
    {
        Workers using_(workers);
        Save(document, SpecOf(folder, name));
        return ReadBytes(folder + "/" + name);
    }

    // Opens the file with every layer read now; the first failure's error, 0 when all read.
    long LoadNowWith(int workers, const char* name, Read* read)
    {
        Workers using_(workers);
        CLiffImageDataFile file;
        file.OpenDataLoad(SpecOf(folder, name));
        file.ReadFileHeader();
        Document opened(&file);
        long error = ErrorOf([&] {
            file.StartRead(opened.Manager());
            file.ImagesRead(opened.Manager(), true);
            file.EndRead(opened.Manager());
        });
        for (long n = 1; read && error == 0 && n <= opened.Manager()->CountLayers(); ++n) {
            CLayer* layer = opened.Manager()->GetNthLayer(n);
            EXPECT_NE(layer->GetImage(), nullptr) << n;
            read->stored.push_back(StoredPixels(layer));
            // What deep and 8-bit layers show: their displays are 8 bits a pixel.
            if (layer->GetImage()->GetDepth() == 8)
                read->shown.push_back(ShownPixels(layer));
        }
        file.Close();
        return error;
    }

    std::string folder;
    Document document;
};

TEST_F(LiffParallelTest, SavingOnSeveralThreadsWritesTheSameBytesAsOnOne)
{
    std::vector<UInt8> serial = SaveWith(1, "serial.liff");
    std::vector<UInt8> parallel = SaveWith(4, "parallel.liff");
    ASSERT_GT(serial.size(), 20u);
    EXPECT_EQ(toolbox::LoadBE16(&serial[12]), 15) << "image count: the layer of type 15 is not written";
    EXPECT_TRUE(serial == parallel);
}

TEST_F(LiffParallelTest, LoadingNowOnSeveralThreadsReadsThePixelsSaved)
{
    SaveWith(4, "saved.liff");
    Read serial;
    Read parallel;
    ASSERT_EQ(LoadNowWith(1, "saved.liff", &serial), 0);
    ASSERT_EQ(LoadNowWith(4, "saved.liff", &parallel), 0);
    ASSERT_EQ(serial.stored.size(), 15u);
    EXPECT_TRUE(serial.stored == parallel.stored);
    EXPECT_TRUE(serial.shown == parallel.shown);
    // The layers come back as they were saved (the layer manager keeps its own order for both documents).
    // Deep layers show their values as the saved ones did.
    std::vector<std::vector<UInt8>> saved;
    std::vector<std::vector<UInt8>> savedShown;
    for (long n = 1; n <= document.Manager()->CountLayers(); ++n) {
        CLayer* layer = document.Manager()->GetNthLayer(n);
        if (layer->GetLayerType() == kVideoLayer)
            continue;
        saved.push_back(StoredPixels(layer));
        if (layer->GetImage()->GetDepth() == 8)
            savedShown.push_back(ShownPixels(layer));
    }
    std::sort(saved.begin(), saved.end());
    std::sort(savedShown.begin(), savedShown.end());
    std::sort(parallel.stored.begin(), parallel.stored.end());
    std::sort(parallel.shown.begin(), parallel.shown.end());
    EXPECT_TRUE(saved == parallel.stored);
    EXPECT_TRUE(savedShown == parallel.shown);
}

TEST_F(LiffParallelTest, ADamagedLayerInTheMiddleFailsTheLoadWith1014)
{
    std::vector<UInt8> bytes = SaveWith(4, "good.liff");
    // The eighth image block: its raw size made smaller than what its compressed bytes hold.
    size_t at = 20;
    for (int image = 0; at < bytes.size();) {
        LiffBlockHeader block;
        block.Decode(bytes.data() + at, kCurrentLiffVersion);
        if (block.tag == kLiffImageTag && ++image == 8) {
            toolbox::StoreBE32(&bytes[at + 24 + 298 + 8], 10);
            break;
        }
        at = size_t(block.next);
    }
    ASSERT_LT(at, bytes.size());
    WriteBytes(folder + "/damaged.liff", bytes.data(), bytes.size());
    for (int workers : { 1, 4 }) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(LoadNowWith(workers, "damaged.liff", nullptr), kErrLiffBadImageData);
    }
}

} // namespace

namespace {

// A direct pixel map's colour table is a header alone that still names index 0 as its last: the entry the file
// stores for it is zeros, the same on every save, never bytes from beyond the handle.
TEST(LiffColourTableTest, AHeaderOnlyTableStoresAZeroEntry)
{
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(offsetof(ColorTable, ctTable)));
    ASSERT_TRUE(table);
    (**table).ctSeed = 15;
    std::vector<UInt8> bytes = LiffColourTable::Encode(table);
    DisposeHandle(reinterpret_cast<Handle>(table));
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(toolbox::LoadBE32(bytes.data()), 15u);
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + 8, bytes.end()), std::vector<UInt8>(8, 0));
}

} // namespace
