/*
 * Checks three separate parts of the image code: the video layer, overlays on a panorama, and the
 * colour separation procs. The video layer tests cover its fixed state, its locking, its change
 * codes and its thumbnail picture. The overlay tests drive a recording subclass through the
 * panorama's broadcasts and watch the panorama's double-buffer count. The separation test runs a
 * table of colours through the procs and compares the returned index and the changed colour.
 */
#include "LayerTestSupport.h"
#include "OverlayTestSupport.h"

#include "image/CLayerLocker.h"
#include "image/COverlay.h"
#include "image/CVideoLayer.h"
#include "image/SeparationProcs.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

using namespace layer_test;

namespace {

using Codes = std::vector<std::string>;

TEST(VideoLayer, IsLockedSeeThroughAndNeverDrawn)
{
    Document doc;
    CVideoLayer* video = doc.Add(new CVideoLayer(doc.Manager()));
    EXPECT_EQ(video->GetLayerType(), kVideoLayer);
    EXPECT_TRUE(video->IsLocked());
    EXPECT_TRUE(video->IsTransparent());
    EXPECT_EQ(video->GetLayerOpacity(), 0);
    EXPECT_EQ(video->GetTransferMode(), 0);
    EXPECT_FALSE(video->IsOpaque());
    EXPECT_EQ(video->GetMemUsage(), 0);
    EXPECT_FALSE(video->IsPrepared());
    // Both values of the locker's flag must be refused. The error comes from the constructor, so
    // no locker exists afterwards that would have to unlock.
    EXPECT_EQ(ErrorOf([&] { CLayerLocker locker(video, false); }), kErrLayerNotAvailable);
    EXPECT_EQ(ErrorOf([&] { CLayerLocker locker(video, true); }), kErrLayerNotAvailable);
    Rect area = { 0, 0, 6, 8 };
    video->Render(&area, &area); // draws nothing, and does not fail

    // The layer copy that takes a const source still refuses: the layer is locked.
    Document other;
    CLayer* plain = other.Add(new CLayer(other.Manager(), kImageLayer, 8));
    // The cast selects the overload: as a const pointer the layer goes to the copy that checks the
    // lock, while the plain pointer below selects the video layer's own.
    EXPECT_EQ(ErrorOf([&] { video->CopyFrom(static_cast<const CLayer*>(plain)); }), kErrLayerLocked);
    video->CopyFrom(plain); // the video layer's own overload does nothing
}

TEST(VideoLayer, TakesANewNameWhileLocked)
{
    Document doc;
    CVideoLayer* video = doc.Add(new CVideoLayer(doc.Manager()));
    CodeRecorder recorder;
    recorder.DependUpon(video);
    video->SetLayerName(CBetterString("Live"));
    EXPECT_EQ(recorder.codes, (Codes { "La)(", "LayN", "La()" }));
    recorder.Clear();
    video->SetLayerName(CBetterString("Live"));
    // Setting the same name again drops "LayN" but still sends the codes on either side of it, so
    // listeners get a matched pair in both cases.
    EXPECT_EQ(recorder.codes, (Codes { "La)(", "La()" }));
    EXPECT_TRUE(video->IsLocked());
}

TEST(VideoLayer, ThumbnailIsAFixedSymbolAndPicturesCopyIt)
{
    Document doc;
    CVideoLayer* video = doc.Add(new CVideoLayer(doc.Manager()));
    // Starts as a non-null dummy, so the null found below proves that MakePicture wrote to it.
    // Until the thumbnail has been asked for, there is nothing to copy.
    PicHandle picture = reinterpret_cast<PicHandle>(1);
    video->MakePicture(&picture);
    EXPECT_EQ(picture, nullptr);
    PicHandle thumbnail = video->GetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_FALSE(video->IsThumbnailStale());
    EXPECT_EQ(video->GetThumbnail(), thumbnail);
    video->MakePicture(&picture);
    ASSERT_NE(picture, nullptr);
    // The copy has the same size but a handle of its own, so killing it leaves the layer's
    // thumbnail intact.
    EXPECT_NE(picture, thumbnail);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(picture)), GetHandleSize(reinterpret_cast<Handle>(thumbnail)));
    KillPicture(picture);
}

TEST(VideoLayer, ThumbnailIsTheFrameworksVideoPicture)
{
    ResFileRefNum resources = overlay_test::OpenFrameworkResources("VideoLayer", { "LayerPalette.r" });
    ASSERT_NE(resources, kResFileNotOpened);
    PicHandle stored = GetPicture(kVideoSymbolPicture);
    ASSERT_NE(stored, nullptr);
    Rect frame;
    QDGetPictureBounds(stored, &frame);
    EXPECT_EQ(frame.right - frame.left, 32);
    EXPECT_EQ(frame.bottom - frame.top, 32);
    // The size must be taken before the resource is released, as the handle is no longer valid
    // after that. It is all that is kept for comparison with the layer's thumbnail.
    const Size size = GetHandleSize(reinterpret_cast<Handle>(stored));
    ReleaseResource(reinterpret_cast<Handle>(stored));
    {
        // The inner block makes the document and its layer go away before the resource file is
        // closed.
        Document doc;
        CVideoLayer* video = doc.Add(new CVideoLayer(doc.Manager()));
        PicHandle thumbnail = video->GetThumbnail();
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(thumbnail)), size);
    }
    CloseResFile(resources);
}

class TestOverlay : public COverlay {
public:
    using COverlay::COverlay;
    // Keeps a copy of the rectangle, not the pointer, so the test can look at it after the
    // broadcast is over.
    void Draw(Rect* area) override { drawn.push_back(*area); }
    void Animate() override { ++animations; }
    std::vector<Rect> drawn;
    int animations = 0;
};

// An overlay holds at most one double-buffer request. Construction takes it, a second Show adds
// none, and a second Hide must not take the count from 0 to -1. Destroying a shown overlay gives
// the request back.
TEST(Overlay, ShowingAndHidingCountDoubleBufferRequestsOnce)
{
    Document doc;
    CLayerPanorama* panorama = doc.Panorama();
    auto overlay = std::make_unique<TestOverlay>(panorama);
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_EQ(panorama->GetDoubleBufferCount(), 1);
    overlay->Show();
    EXPECT_EQ(panorama->GetDoubleBufferCount(), 1);
    overlay->Hide();
    overlay->Hide();
    EXPECT_EQ(panorama->GetDoubleBufferCount(), 0);
    overlay->Show();
    overlay.reset(); // a shown overlay hides itself as it goes
    EXPECT_EQ(panorama->GetDoubleBufferCount(), 0);
}

TEST(Overlay, DrawsAndAnimatesOnlyWhileShown)
{
    Document doc;
    CLayerPanorama* panorama = doc.Panorama();
    TestOverlay overlay(panorama);
    Rect area = { 1, 2, 3, 4 };
    panorama->BroadcastChange(kPanoramaDrewLayers, &area);
    panorama->BroadcastChange(kPanoramaAnimate, nullptr);
    // A code the overlay does not know must neither draw nor animate, so the counts below stay at
    // one each.
    panorama->BroadcastChange('what', &area);
    ASSERT_EQ(overlay.drawn.size(), 1u);
    // Rect fields run top, left, bottom, right, so the 4 in the area above is its right edge.
    EXPECT_EQ(overlay.drawn[0].right, 4);
    EXPECT_EQ(overlay.animations, 1);
    overlay.Hide();
    panorama->BroadcastChange(kPanoramaDrewLayers, &area);
    panorama->BroadcastChange(kPanoramaAnimate, nullptr);
    EXPECT_EQ(overlay.drawn.size(), 1u);
    EXPECT_EQ(overlay.animations, 1);
}

// The overlay outlives its panorama here. It must drop its pointer when the panorama goes, since
// ForceUpdate, Hide and its own destructor still run afterwards.
TEST(Overlay, ForgetsAPanoramaThatGoesAway)
{
    auto doc = std::make_unique<Document>();
    TestOverlay overlay(doc->Panorama());
    doc.reset();
    EXPECT_EQ(overlay.GetOwner(), nullptr);
    overlay.ForceUpdate(); // nothing to redraw
    overlay.Hide();
    EXPECT_FALSE(overlay.IsShown());
}

// The handled rows give an index of 255 minus the high byte of the component kept: red 0x8000
// gives 255 - 128 = 127, and yellow 0x0200 gives 255 - 2 = 253. The two black rows differ only in
// green, 1 against 2, yet come out white and black. For luma, full green gives 0.587 of 65535,
// which is 38469 in all three components.
TEST(SeparationProcs, PickIndexesOrChangeTheColour)
{
    struct Case {
        const char* name;
        ColorSearchUPP proc;
        RGBColor in;
        RGBColor out;
        bool handled;
        long index;
    } cases[] = {
        { "red", gRedSeparationProc, { 0x8000, 0x1234, 0xFFFF }, { 0x8000, 0, 0 }, true, 127 },
        { "green", gGreenSeparationProc, { 0x8000, 0x1234, 0xFFFF }, { 0, 0x1234, 0 }, true, 255 - 0x12 },
        { "blue", gBlueSeparationProc, { 0x8000, 0x1234, 0xFFFF }, { 0, 0, 0xFFFF }, true, 0 },
        { "cyan", gCyanSeparationProc, { 0x4000, 0xFFFF, 0xFFFF }, { 0, 0xFFFF, 0xFFFF }, true, 0 },
        { "magenta", gMagentaSeparationProc, { 0x8000, 0x1234, 0x8000 }, { 0x8000, 0, 0x8000 }, true, 127 },
        { "yellow", gYellowSeparationProc, { 0x0200, 0x0200, 0x7777 }, { 0x0200, 0x0200, 0 }, true, 253 },
        { "black, odd", gBlackSeparationProc, { 0x1000, 0x0001, 0x2000 }, { 0xFFFF, 0xFFFF, 0xFFFF }, false, -1 },
        { "black, even", gBlackSeparationProc, { 0x1000, 0x0002, 0x2000 }, { 0, 0, 0 }, false, -1 },
        { "luma", gLumaSeparationProc, { 0, 0xFFFF, 0 }, { 38469, 38469, 38469 }, false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RGBColor colour = c.in;
        // Starts at -1, so the rows that are not handled also show that the proc left the index
        // alone.
        long index = -1;
        EXPECT_EQ(c.proc(&colour, &index) != 0, c.handled);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(colour.red, c.out.red);
        EXPECT_EQ(colour.green, c.out.green);
        EXPECT_EQ(colour.blue, c.out.blue);
    }
}

} // namespace
