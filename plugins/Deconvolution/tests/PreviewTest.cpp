// The background preview: its pass run synchronously as the thread runs it, the recalculation levels, the crops,
// the display modes, and stops of the copying and the engine that always leave the pane ready for the next pass.

#include "CDeconvolver.h"
#include "CKRVPreview.h"
#include "HazeTestSupport.h"

#include "ImageOpsTestSupport.h"
#include "controls/tests/TableFixture.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr short kPaneWidth = 60, kPaneHeight = 40;
constexpr short kLayerWidth = 160, kLayerHeight = 120;

// Counts the engine's steps.
class CountingEngine : public CDeconvolver {
public:
    int filters = 0, hazes = 0, removals = 0;
    // Fails as an abort does at that many point-spread samples.
    int failAfter = -1, psfCalls = 0;
    double PSF(double r, double z) override
    {
        if (failAfter >= 0 && ++psfCalls > failAfter)
            Failure(haze_test::ModuleError(kAborted), 0);
        return CDeconvolver::PSF(r, z);
    }
    void MakeFilters() override
    {
        ++filters;
        CDeconvolver::MakeFilters();
    }
    void CalculateHaze(long channel) override
    {
        ++hazes;
        CDeconvolver::CalculateHaze(channel);
    }
    void RemoveHaze(CGWorld* destination, long channel) override
    {
        ++removals;
        CDeconvolver::RemoveHaze(destination, channel);
    }
};

// A preview whose copying is stopped after a number of planes, as a stop from the main thread would.
class StoppablePreview : public CKRVPreview {
public:
    using CKRVPreview::CKRVPreview;
    int stopAfter = -1;
    void DoYield() override
    {
        if (stopAfter >= 0 && stopAfter-- == 0)
            Failure(kCopyingStopped, 0);
    }
};

class PreviewTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        gRB = haze_test::kBase;
        document = std::make_unique<layer_test::Document>(nullptr, kLayerWidth, kLayerHeight);
        for (int z = 0; z < 5; ++z) {
            auto* layer = new CLayer(document->Manager(), kImageLayer, short(128 + 12));
            document->Manager()->AddLayer(layer);
            std::vector<UInt16> values;
            for (int y = 0; y < kLayerHeight; ++y)
                for (int x = 0; x < kLayerWidth; ++x)
                    values.push_back(UInt16(300 + 2000 * std::exp(-((x - 80) * (x - 80) + (y - 60) * (y - 60)) / (50.0 + 40 * z))));
            imageops_test::SetValues(*layer->GetImage(), values);
        }
        CDeconvolver maker;
        stack.reset(maker.MakeLayerList(document->Manager(), nullptr));
        preview = new StoppablePreview(window, director, kPaneWidth, kPaneHeight, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        preview->AddDependent(&recorder);
        engine = new CountingEngine;
        engine->SetRStep(1e-7);
        engine->SetAutoContrast(false);
        preview->SetDeconvolver(engine);
        preview->SetSourceLayers(stack.get());
        preview->SetFocusLayer(3);
    }
    void TearDown() override
    {
        preview->RemoveDependent(&recorder);
        TableFixture::TearDown();
        document.reset();
    }

    std::unique_ptr<layer_test::Document> document;
    std::unique_ptr<CPtrArray<CLayer>> stack;
    StoppablePreview* preview = nullptr;
    CountingEngine* engine = nullptr;
    tabletest::ChangeRecorder recorder;
};

TEST_F(PreviewTest, EachLevelRedoesOnlyItsShareOfTheWork)
{
    ASSERT_EQ(preview->GetMode(), CGWorldPreviewPane::kActualSize);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kRecalcEverything);
    preview->Do();
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kUpToDate);
    EXPECT_EQ(engine->filters, 1);
    EXPECT_EQ(engine->removals, 1);
    EXPECT_EQ(recorder.Count(kHazePreviewDrawn), 1);
    ASSERT_NE(preview->GetResultImage(), nullptr);
    EXPECT_EQ(preview->GetStagedProcess()->GetStageProgress(1), 100);

    // A gain change redoes the removal only.
    engine->SetGain(2.0f);
    preview->SetRecalcStage(CKRVPreview::kRecalcRemoval);
    preview->Do();
    EXPECT_EQ(engine->filters, 1);
    EXPECT_EQ(engine->hazes, 1);
    EXPECT_EQ(engine->removals, 2);
    EXPECT_EQ(recorder.Count(kHazePreviewDrawn), 2);

    // Nothing pending: nothing done.
    preview->Do();
    EXPECT_EQ(engine->removals, 2);

    // New optics rebuild the kernels; a lower level asked meanwhile does not lower what is pending.
    preview->ForceFilterRecalc();
    preview->SetRecalcStage(CKRVPreview::kRecalcRemoval);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kRecalcFilters);
    preview->Do();
    EXPECT_EQ(engine->filters, 2);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kUpToDate);
}

TEST_F(PreviewTest, CopiesCoverOnlyTheRangeAroundTheFocus)
{
    preview->SetLayerRange(3, 1);
    preview->SetFocusLayer(2);
    preview->Do();
    ASSERT_NE(preview->GetCopies(), nullptr);
    // Planes 1 to 3: the range above is cut at the top of the stack.
    EXPECT_EQ(preview->GetCopies()->GetNumItems(), 3);
    EXPECT_EQ(preview->GetFocusInCopies(), 2);
    Rect size;
    preview->GetCopies()->FirstItem()->GetSize(&size);
    EXPECT_EQ(size.right - size.left, kPaneWidth + 40);
    EXPECT_EQ(size.bottom - size.top, kPaneHeight + 40);
    EXPECT_EQ(engine->GetLayerCount(), 3);

    // A pane larger than the layer: the crop is the layer.
    auto* big = new CKRVPreview(window, director, 300, 200, 10, 60, sizFIXEDLEFT, sizFIXEDTOP);
    big->SetSourceLayers(stack.get());
    const Rect crop = big->GetCropRect();
    EXPECT_EQ(crop.right, kLayerWidth);
    EXPECT_EQ(crop.bottom, kLayerHeight);
}

TEST_F(PreviewTest, OtherDisplayModesComputeNothing)
{
    preview->SetMode(CGWorldPreviewPane::kDoubleSize);
    preview->Do();
    EXPECT_EQ(engine->filters, 0);
    EXPECT_EQ(recorder.Count(kHazePreviewDrawn), 0);
    preview->SetMode(CGWorldPreviewPane::kActualSize);
    preview->Do();
    EXPECT_EQ(engine->filters, 1);
}

// A stop while copying hands no incomplete list to the engine; the next pass copies again and finishes.
TEST_F(PreviewTest, AStoppedCopyingIsMadeAgain)
{
    preview->stopAfter = 1;
    preview->Do();
    EXPECT_EQ(preview->GetCopies(), nullptr);
    EXPECT_EQ(engine->GetLayerCount(), 0);
    EXPECT_FALSE(preview->IsCopying());
    EXPECT_EQ(engine->filters, 0);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kRecalcEverything);
    preview->Do();
    EXPECT_EQ(preview->GetCopies()->GetNumItems(), 3);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kUpToDate);
}

// The engine stopped part way (its abort failure) ends the pass, clears busy and leaves the level pending.
TEST_F(PreviewTest, AnAbortedEngineEndsThePassIdle)
{
    preview->Do();
    engine->psfCalls = 0;
    preview->ForceFilterRecalc();
    engine->failAfter = 5;
    preview->Do();
    EXPECT_FALSE(engine->IsBusy());
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kRecalcFilters);
    engine->failAfter = -1;
    preview->Do();
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kUpToDate);
}

// On the pane's own thread: each change stops the running work and waits until the engine is idle.
TEST_F(PreviewTest, TheThreadFollowsChangesAndStopsIdle)
{
    preview->Start();
    for (int turn = 0; turn < 2000 && preview->GetRecalcStage() != CKRVPreview::kUpToDate; ++turn)
        CThread::Yield(0);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kUpToDate);
    preview->ForceFilterRecalc();
    for (int turn = 0; turn < 3; ++turn)
        CThread::Yield(0);
    preview->SetRecalcStage(CKRVPreview::kRecalcRemoval);
    EXPECT_FALSE(engine->IsBusy());
    EXPECT_FALSE(preview->IsCopying());
    for (int turn = 0; turn < 2000 && preview->GetRecalcStage() != CKRVPreview::kUpToDate; ++turn)
        CThread::Yield(0);
    EXPECT_EQ(preview->GetRecalcStage(), CKRVPreview::kUpToDate);
    preview->Stop();
    EXPECT_FALSE(engine->IsBusy());
}

} // namespace
