// The dialog's preview thread on a small stack: the angles and numbers of the frames it shows, a frame abandoned
// when a setting changes under it, the depth steps of its qualities, its grey and colour buffers, and the thread
// itself stopping and starting again.

#include "C3DPreviewMaker.h"
#include "CSimple3DProjector.h"
#include "ProjectionSetup.h"
#include "ProjectorModuleFixture.h"

#include "image/CGWorld.h"
#include "image/ImageKinds.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

using projector_test::ProjectorModuleFixture;

namespace {

using Angles = std::array<long, 3>;

// A renderer that paints the whole frame in one colour and records the angles it was asked for; what is to
// happen while a frame renders runs inside it, as the main thread runs while the preview yields.
class PaintingProjector : public C3DProjector {
public:
    short ProjectOne(CGWorld* frame, long, long, long, long ax, long ay, long az, double, double, double, CProgress*,
        long, long) override
    {
        return Paint(frame, ax, ay, az);
    }
    short ProjectOneWireframe(
        CGWorld* frame, long, long, long, long ax, long ay, long az, double, double, double) override
    {
        return Paint(frame, ax, ay, az);
    }

    std::vector<Angles> asked;
    UInt32 colour = 0x00FFFFFF;
    std::function<void()> during;

private:
    short Paint(CGWorld* frame, long ax, long ay, long az)
    {
        ClearAbort();
        asked.push_back({ ax, ay, az });
        Rect bounds;
        frame->GetSize(&bounds);
        const size_t count = size_t(bounds.right - bounds.left) * size_t(bounds.bottom - bounds.top);
        if (frame->GetDepth() == 32)
            imageops_test::SetValues(*frame, std::vector<UInt32>(count, colour));
        else
            imageops_test::SetValues(*frame, std::vector<UInt8>(count, UInt8(colour)));
        if (during)
            std::exchange(during, nullptr)();
        return AbortRequested() ? -128 : 0;
    }
};

// What the dependants hear with each frame shown: its angles and number.
class FrameListener : public CCollaborator {
public:
    explicit FrameListener(C3DPreviewMaker& maker)
        : preview(maker)
    {
        DependUpon(&preview);
    }
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason != kPreviewFrameChanged)
            return;
        Angles a {};
        preview.GetPosition(&a[0], &a[1], &a[2]);
        angles.push_back(a);
        frames.push_back(preview.GetFrame());
    }
    C3DPreviewMaker& preview;
    std::vector<Angles> angles;
    std::vector<long> frames;
};

class PreviewMakerTest : public ProjectorModuleFixture {
protected:
    // A preview of the document's selected layers in a frame of their size; the projector is the preview's.
    std::unique_ptr<C3DPreviewMaker> MakePreview(C3DProjector* projector)
    {
        const Rect frame = { 0, 0, height, width };
        return std::make_unique<C3DPreviewMaker>(nullptr, projection::SelectedLayers(Manager()), frame, projector);
    }
    static UInt32 DisplayPixel(const C3DPreviewMaker& preview)
    {
        return imageops_test::ValuesOf<UInt32>(*preview.GetDisplayImage()).front() & 0xFFFFFF;
    }
};

TEST_F(PreviewMakerTest, FramesTurnByTheIncrementsAndStartOverAfterTheCount)
{
    struct Case {
        Angles start, increment;
        long count;
        std::vector<long> x; // the x angle of the frames shown
        std::vector<long> frames;
    };
    const Case cases[] = {
        { { 0, 0, 0 }, { 90, 0, 0 }, 4, { 90, 180, 270, 0, 90 }, { 1, 2, 3, 4, 1 } },
        // 5 - 10 = -5, and 359 is added.
        { { 5, 0, 0 }, { -10, 0, 0 }, 3, { 354, 344, 334, 354 }, { 1, 2, 3, 1 } },
        { { 30, 0, 0 }, { 0, 0, 0 }, 1, { 30, 30, 30 }, { 1, 1, 1 } },
    };
    for (int k = 0; k < 4; ++k)
        AddLayer(8, 100);
    for (const Case& c : cases) {
        auto* projector = new PaintingProjector;
        auto preview = MakePreview(projector);
        FrameListener heard(*preview);
        preview->SetStart(c.start[0], c.start[1], c.start[2]);
        preview->SetIncrement(c.increment[0], c.increment[1], c.increment[2]);
        preview->SetFrameCount(c.count);
        for (size_t n = 0; n < c.x.size(); ++n)
            preview->Do();
        std::vector<long> x;
        for (const Angles& a : heard.angles)
            x.push_back(a[0]);
        EXPECT_EQ(x, c.x) << c.start[0] << " + " << c.increment[0];
        EXPECT_EQ(heard.frames, c.frames) << c.start[0] << " + " << c.increment[0];
        ASSERT_EQ(projector->asked.size(), c.x.size());
        EXPECT_EQ(projector->asked.back()[0], c.x.back());
    }
}

TEST_F(PreviewMakerTest, ASettingChangedWhileAFrameRendersAbandonsTheFrame)
{
    for (int k = 0; k < 3; ++k)
        AddLayer(32, 0x00406080);
    auto* projector = new PaintingProjector;
    auto preview = MakePreview(projector);
    FrameListener heard(*preview);
    preview->SetIncrement(10, 0, 0);
    preview->SetFrameCount(5);
    EXPECT_EQ(DisplayPixel(*preview), 0u); // black until a frame is shown
    projector->colour = 0x00112233;
    preview->Do();
    EXPECT_EQ(DisplayPixel(*preview), 0x00112233u);
    ASSERT_EQ(heard.frames.size(), 1u);

    // The spacing changes under the second frame: nothing of it reaches the pane, and no one is told.
    projector->colour = 0x00445566;
    projector->during = [&] { preview->SetSliceSpacing(2.0); };
    preview->Do();
    EXPECT_EQ(DisplayPixel(*preview), 0x00112233u);
    EXPECT_EQ(heard.frames.size(), 1u);
    preview->Do();
    EXPECT_EQ(DisplayPixel(*preview), 0x00445566u);

    // New start angles under a frame start the cycle again: the next frame shown is the cycle's first.
    projector->during = [&] { preview->SetStart(100, 0, 0); };
    preview->Do();
    preview->Do();
    ASSERT_EQ(heard.frames.size(), 3u);
    EXPECT_EQ(heard.frames.back(), 1);
    EXPECT_EQ(heard.angles.back(), (Angles { 110, 0, 0 }));
}

TEST_F(PreviewMakerTest, QualitySpacingAndFillGapsSetTheSamplingSteps)
{
    struct Case {
        long quality;
        double spacing;
        bool fillGaps;
        long across, depth;
    };
    const Case cases[] = {
        { 2, 3.0, false, 2, 6 },
        { 2, 3.0, true, 2, 2 },
        { 2, 0.5, false, 2, 2 },
        { 1, 3.0, false, 1, 3 },
        { 1, 2.5, true, 1, 1 },
        { 1, 0.5, false, 1, 1 },
    };
    AddLayer(8, 0);
    for (const Case& c : cases) {
        auto* projector = new CSimple3DProjector;
        auto preview = MakePreview(projector);
        preview->SetSliceSpacing(c.spacing);
        preview->SetInterpolation(c.fillGaps);
        preview->SetQuality(c.quality);
        long x = 0, y = 0, z = 0;
        projector->GetSubsample(&x, &y, &z);
        EXPECT_EQ(x, c.across) << c.quality << " " << c.spacing << " " << c.fillGaps;
        EXPECT_EQ(y, c.across);
        EXPECT_EQ(z, c.depth) << c.quality << " " << c.spacing << " " << c.fillGaps;
    }
}

TEST_F(PreviewMakerTest, AGreyStackRendersIntoAGreyBufferUnlessInStereo)
{
    for (int k = 0; k < 3; ++k)
        AddLayer(8, 40);
    {
        auto preview = MakePreview(new CSimple3DProjector);
        preview->SetQuality(C3DPreviewMaker::kFullQuality);
        preview->Do();
        ASSERT_NE(preview->GetReducedImages(), nullptr);
        EXPECT_EQ(preview->GetReducedImages()->GetNumItems(), 3);
        EXPECT_TRUE(preview->IsAllGrey());
        ASSERT_NE(preview->GetBuffer(), nullptr);
        EXPECT_TRUE(Is8BitGrayGW(preview->GetBuffer()));
        preview->SetStereo(1);
        EXPECT_EQ(preview->GetBuffer()->GetDepth(), 32);
        preview->SetStereo(0);
        EXPECT_TRUE(Is8BitGrayGW(preview->GetBuffer()));
        // The grey frame shows in the colour display: the stack's intensity 215 where it lands.
        preview->Do();
        const std::vector<UInt32> shown = imageops_test::ValuesOf<UInt32>(*preview->GetDisplayImage());
        EXPECT_NE(std::find(shown.begin(), shown.end(), 0x00D7D7D7u), shown.end());
    }
    AddLayer(32, 0x00FF0000);
    auto preview = MakePreview(new CSimple3DProjector);
    preview->Do();
    EXPECT_FALSE(preview->IsAllGrey());
    EXPECT_EQ(preview->GetBuffer()->GetDepth(), 32);
}

TEST_F(PreviewMakerTest, TheThreadShowsFramesStopsAndStartsAgain)
{
    for (int k = 0; k < 6; ++k)
        AddLayer(8, UInt32(20 * k));
    auto preview = MakePreview(new CSimple3DProjector);
    FrameListener heard(*preview);
    preview->SetQuality(C3DPreviewMaker::kFullQuality);
    preview->SetIncrement(0, 15, 0);
    preview->SetFrameCount(24);
    auto waitForFrames = [&](size_t n) {
        for (int i = 0; i < 500 && heard.frames.size() < n; ++i)
            CThread::SleepMS(10);
        return heard.frames.size() >= n;
    };
    preview->Start();
    EXPECT_TRUE(preview->IsRunning());
    ASSERT_TRUE(waitForFrames(3));
    preview->Stop();
    EXPECT_FALSE(preview->IsRunning());
    const size_t shown = heard.frames.size();
    CThread::SleepMS(200);
    EXPECT_EQ(heard.frames.size(), shown);
    preview->Start();
    ASSERT_TRUE(waitForFrames(shown + 2));
    // Gone while it runs: the destructor ends the thread first.
    preview.reset();
}

} // namespace
