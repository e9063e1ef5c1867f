// A LIFF file read into a document that is open already (a drop) reads its layers' pixels in batches; a file
// whose later layers are damaged fails the read, and the layers it brought leave the document again: none stays
// with zeros for pixels, and the document's own layers, changed mark and what the file's own blocks set on it
// (calibration, the blocks kept for plug-ins not installed, the time-base layer) are as they were.

#include "FileFilterTestSupport.h"
#include "LiffDocumentTestSupport.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/ScopeGuard.h"
#include "image/CKeptFileBlocks.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInHost.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using files_test::ErrorOf;
using files_test::ReadBytes;
using files_test::RecordingManager;
using files_test::SpecOf;
using liff_test::PixelsOfImage;

using Bytes = std::vector<UInt8>;

constexpr UInt16 kPlugInTag = 0x4D51;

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
        // The document's own blocks: a calibration, and one of a plug-in not installed here.
        many.calibration->SetUnits(5);
        many.calibration->SetCalibration(0.125, 0.25);
        many.Manager()->KeptFileBlocks().Keep(kPlugInTag, 2, 'Many', "many", 4);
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

std::vector<UInt16> KeptTags(CBenchMainDocument* document)
{
    std::vector<UInt16> tags;
    for (const KeptFileBlock& block : document->GetLayerManager()->KeptFileBlocks().Blocks())
        tags.push_back(block.tag);
    return tags;
}

TEST_F(LiffOpenIntoDocumentTest, AFileDamagedInALaterBatchLeavesTheDocumentAsItWas)
{
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "base.liff")));
    CBenchMainDocument* document = manager->made.back().get();
    CFile* own = document->GetFile();
    const std::vector<CLayer*> had = LayersOf(document);
    CLayerManager* layers = document->GetLayerManager();
    // The document's own settings, which the damaged file's blocks would change: a calibration of its window, a
    // block kept for a plug-in, a time-base layer other than the one it takes by itself.
    CCalibration calibration(document->GetPanorama());
    document->GetPanorama()->SetCalibration(&calibration);
    ScopeGuard unhook([&] { document->GetPanorama()->SetCalibration(nullptr); });
    layers->KeptFileBlocks().Keep(0x4241, 1, 'Base', "base", 4);
    CLayer* timeBase = layers->GetTimeBaseLayer() == had.front() ? had.back() : had.front();
    layers->SetTimeBaseLayer(timeBase);
    const long nextID = layers->GetNextLayerID();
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
                // Uncalibrated or calibrated, with another origin and pixel shape than the file's.
                if (changed) {
                    calibration.SetUnits(2);
                    calibration.SetSquarePixels(false);
                    calibration.SetOrigin(3, 4);
                    calibration.SetCalibration(0.75, 1.5);
                } else {
                    calibration.SetUncalibrated();
                }
                const CCalibration::Values calibrated = calibration.GetValues();
                document->SetChanged(changed);
                Workers using_(workers);
                EXPECT_EQ(ErrorOf([&] { Drop("damaged.liff", document); }), kErrLiffBadImageData);
                EXPECT_EQ(LayersOf(document), had) << "the layers the failed read added leave the document";
                EXPECT_EQ(bool(document->GetChanged()), changed);
                EXPECT_EQ(document->GetFile(), own);
                EXPECT_TRUE(calibration.GetValues() == calibrated) << "the file's calibration is not taken";
                EXPECT_EQ(KeptTags(document), std::vector<UInt16> { 0x4241 });
                EXPECT_EQ(layers->GetTimeBaseLayer(), timeBase);
                EXPECT_EQ(layers->GetNextLayerID(), nextID);
            }
        }
    }
    for (size_t n = 0; n < had.size(); ++n)
        EXPECT_EQ(liff_test::StoredPixels(had[n]), pixels[n]) << n;

    // The document takes the whole file afterwards, its blocks as well (the plug-in's block kept, as the alert
    // that no installed plug-in took it says).
    toolbox::AnswerNextAlert(1);
    Drop("many.liff", document);
    toolbox::AnswerNextAlert(0);
    EXPECT_EQ(LayersOf(document).size(), had.size() + 15);
    EXPECT_TRUE(calibration.IsCalibrated());
    EXPECT_EQ(calibration.GetUnits(), 5);
    EXPECT_EQ(KeptTags(document), (std::vector<UInt16> { 0x4241, kPlugInTag }));
}

// Several files read into one document: the one damaged in a late image leaves nothing of its own in it, neither
// layers nor blocks, and the others are read whole.
TEST_F(LiffOpenIntoDocumentTest, AFileOfSeveralThatFailsLeavesNothingInTheirDocument)
{
    Bytes bytes = good;
    toolbox::StoreBE32(&bytes[PixelsOfImage(bytes, 11) + 8], 10);
    files_test::WriteBytes(folder + "/damaged.liff", bytes.data(), bytes.size());

    EXPECT_EQ(ErrorOf([&] {
        manager->DoOpenMultiple(
            { SpecOf(folder, "damaged.liff"), SpecOf(folder, "base.liff") }, liff_test::kWidth, liff_test::kHeight);
    }),
        kErrOpenDocumentFailed);
    ASSERT_EQ(manager->made.size(), 1u);
    CBenchMainDocument* document = manager->made.back().get();
    EXPECT_EQ(LayersOf(document).size(), 2u) << "the base file's layers alone";
    EXPECT_EQ(KeptTags(document), std::vector<UInt16> {}) << "the damaged file's plug-in block is not kept";
}

// A plug-in that takes the blocks of its tag offered while a file is read, and keeps their bytes.
class BlockTakingPlugIn : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    short CallPlugIn(short message, void* data) override
    {
        auto* record = static_cast<LiffBlockRecord*>(data);
        if (message != kLiffMsgReadBlock || UInt16(record->block.tag) != kPlugInTag)
            return paramErr;
        const auto* bytes = reinterpret_cast<const UInt8*>(*record->block.data);
        taken.emplace_back(bytes, bytes + GetHandleSize(record->block.data));
        return noErr;
    }
    std::vector<Bytes> taken;
};

// An application hosting that plug-in.
class PlugInHostApplication : public CApplication, public CPlugInHost {
public:
    PlugInHostApplication()
        : CApplication(0, 1000, 500, 200)
        , manager(new CPlugInManager(this))
        , plugIn(new BlockTakingPlugIn(manager, 1))
    {
        manager->IDirector(this);
        manager->AddDirector(plugIn);
    }
    CPlugInManager* GetPlugInManager() const override { return manager; }
    CDocker* GetDocker() const override { return nullptr; }
    CWindowsMenu* GetWindowsMenu() const override { return nullptr; }
    void SplashMessage(unsigned char*) override { }
    void UpdateSplash() override { }
    CBetterString LoggedInUserFolderName() const override { return CBetterString(); }

    CPlugInManager* manager;
    BlockTakingPlugIn* plugIn;
};

class LiffOpenIntoDocumentWithPlugInsTest : public LiffOpenIntoDocumentTest {
protected:
    void SetUp() override
    {
        application = std::make_unique<PlugInHostApplication>();
        LiffOpenIntoDocumentTest::SetUp();
    }
    void TearDown() override
    {
        LiffOpenIntoDocumentTest::TearDown();
        application.reset();
    }
    std::unique_ptr<PlugInHostApplication> application;
};

// The blocks of a file whose read fails are handed to no plug-in: a plug-in takes those of a file read whole.
TEST_F(LiffOpenIntoDocumentWithPlugInsTest, AFileThatFailsToReadHandsItsPlugInsNothing)
{
    ASSERT_TRUE(manager->DoOpen(SpecOf(folder, "base.liff")));
    CBenchMainDocument* document = manager->made.back().get();
    Bytes bytes = good;
    toolbox::StoreBE32(&bytes[PixelsOfImage(bytes, 11) + 8], 10);
    files_test::WriteBytes(folder + "/damaged.liff", bytes.data(), bytes.size());
    EXPECT_EQ(ErrorOf([&] { Drop("damaged.liff", document); }), kErrLiffBadImageData);
    EXPECT_TRUE(application->plugIn->taken.empty());
    EXPECT_EQ(KeptTags(document), std::vector<UInt16> {});

    Drop("many.liff", document);
    EXPECT_EQ(application->plugIn->taken, std::vector<Bytes> { Bytes({ 'm', 'a', 'n', 'y' }) });
    EXPECT_EQ(KeptTags(document), std::vector<UInt16> {}) << "the block a plug-in takes is not kept besides";
}

} // namespace
