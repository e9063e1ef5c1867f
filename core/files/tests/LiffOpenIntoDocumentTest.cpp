// A LIFF file read into a document that is open already (a drop) reads its layers' pixels in batches; a file
// whose later layers are damaged fails the read, and the layers it brought leave the document again: none stays
// with zeros for pixels, and the document's own layers and changed mark are as they were.

#include "FileFilterTestSupport.h"
#include "LiffDocumentTestSupport.h"
#include "files/LiffBlockHeader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using files_test::ErrorOf;
using files_test::ReadBytes;
using files_test::RecordingManager;
using files_test::SpecOf;

using Bytes = std::vector<UInt8>;

struct Workers {
    explicit Workers(int count) { toolbox::SetParallelWorkers(count); }
    ~Workers() { toolbox::SetParallelWorkers(0); }
};

std::vector<CLayer*> LayersOf(CBenchMainDocument* document)
{
    std::vector<CLayer*> layers;
    CLayerManager* manager = document->GetLayerManager();
    for (CLayer* layer = manager->GetFirstLayer(); layer; layer = manager->GetNextLayer(layer))
        layers.push_back(layer);
    return layers;
}

// Where the pixel data of the file's nth image block (1-based) starts.
size_t PixelsOfImage(const Bytes& bytes, int nth)
{
    size_t at = 20;
    for (int image = 0; at < bytes.size();) {
        LiffBlockHeader block;
        block.Decode(bytes.data() + at, kCurrentLiffVersion);
        if (block.tag == kLiffImageTag && ++image == nth)
            return at + 24 + 298;
        at = size_t(block.next);
    }
    throw std::runtime_error("no such image");
}

class LiffOpenIntoDocumentTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sResources
            = files_test::OpenFrameworkResources("open-into-resources", { "Files.r", "Alerts.r", "Application.r" });
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    void SetUp() override
    {
        UseResFile(sResources);
        folder = files_test::TestFolder();
        manager = std::make_unique<RecordingManager>();
        liff_test::Document base;
        base.AddLayer(8, "base", 1);
        base.AddLayer(16 | kGreyDepthFlag, "base deep", 2);
        liff_test::Save(base, SpecOf(folder, "base.liff"));
        // More layers than a batch of four workers reads at once, of every kind.
        liff_test::Document many;
        for (int round = 0; round < 3; ++round)
            for (const liff_test::LayerSpec& kind : liff_test::EveryKind())
                many.AddLayer(kind.depth, kind.name, round * 10 + kind.depth);
        liff_test::Save(many, SpecOf(folder, "many.liff"));
        good = ReadBytes(folder + "/many.liff");
    }

    void TearDown() override
    {
        for (auto& document : manager->made)
            manager->DetachFile(document.get());
        manager->made.clear();
        manager.reset();
    }

    // Drops the file on the document, as the window does in front.
    void Drop(const std::string& name, CBenchMainDocument* document)
    {
        MFileSpec spec = SpecOf(folder, name);
        manager->DoOpen(spec, spec.GetType(), 1, 1, false, document);
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
    std::unique_ptr<RecordingManager> manager;
    Bytes good;
};

TEST_F(LiffOpenIntoDocumentTest, AFileDamagedInALaterBatchLeavesTheDocumentAsItWas)
{
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "base.liff")));
    CBenchMainDocument* document = manager->made.back().get();
    CFile* own = document->GetFile();
    const std::vector<CLayer*> had = LayersOf(document);
    std::vector<Bytes> pixels;
    for (CLayer* layer : had)
        pixels.push_back(liff_test::StoredPixels(layer));

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        // The eleventh image, in the third batch of four: its raw size smaller than its compressed bytes give.
        { "pixels that decode to the wrong size",
            [](Bytes& b) { toolbox::StoreBE32(&b[PixelsOfImage(b, 11) + 8], 10); } },
        // The ninth, first of the third batch: its compressed bytes said to run past the end of its block.
        { "compressed bytes past the block",
            [](Bytes& b) { toolbox::StoreBE32(&b[PixelsOfImage(b, 9) + 12], 0xFFFFFFF0); } },
    };
    for (const Case& c : cases) {
        for (int workers : { 1, 4 }) {
            for (bool changed : { false, true }) {
                SCOPED_TRACE(std::string(c.what) + ", workers " + std::to_string(workers)
                    + (changed ? ", changed" : ", unchanged"));
                Bytes bytes = good;
                c.damage(bytes);
                files_test::WriteBytes(folder + "/damaged.liff", bytes.data(), bytes.size());
                document->SetChanged(changed);
                Workers using_(workers);
                EXPECT_EQ(ErrorOf([&] { Drop("damaged.liff", document); }), kErrLiffBadImageData);
                EXPECT_EQ(LayersOf(document), had) << "the layers the failed read added leave the document";
                EXPECT_EQ(bool(document->GetChanged()), changed);
                EXPECT_EQ(document->GetFile(), own);
            }
        }
    }
    for (size_t n = 0; n < had.size(); ++n)
        EXPECT_EQ(liff_test::StoredPixels(had[n]), pixels[n]) << n;

    // The document takes the whole file afterwards.
    Drop("many.liff", document);
    EXPECT_EQ(LayersOf(document).size(), had.size() + 15);
}

} // namespace
