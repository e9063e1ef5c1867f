#include "LayerTestSupport.h"

#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayerLocker.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace layer_test;

namespace {

// The two parameters and the index go to the image file unchanged when the image is read. An index
// of -1 means there is nothing to read, and a blank image is made instead.
CLayer* AddDeferred(Document& doc, long index, unsigned long param1 = 7, unsigned long param2 = 0xABCD)
{
    return doc.Add(new CLayer(doc.Manager(), kImageLayer, param1, param2, index));
}

TEST(DeferredLayer, LoadsOnceThroughTheDocumentsImageFile)
{
    Document doc(new StandInImageFile(8));
    CLayer* layer = AddDeferred(doc, 3);
    // These three getters report the state without loading, so they must come before
    // GetLayerDepth, which triggers the read.
    EXPECT_EQ(layer->GetImage(), nullptr);
    EXPECT_EQ(layer->GetStoredDepth(), kDepthNotRead);
    EXPECT_EQ(layer->GetImageTypeCode(), 0u);

    EXPECT_EQ(layer->GetLayerDepth(), 8);
    EXPECT_EQ(doc.itsFile->reads, 1);
    EXPECT_EQ(doc.itsFile->lastParam1, 7u);
    EXPECT_EQ(doc.itsFile->lastParam2, 0xABCDu);
    EXPECT_EQ(doc.itsFile->lastIndex, 3);
    EXPECT_EQ(layer->GetImageTypeCode(), 6u);
    EXPECT_EQ(layer->GetLayerDepth(), 8);
    EXPECT_FALSE(layer->IsDeepGreyscaleLayer());
    EXPECT_EQ(doc.itsFile->reads, 1);

    CLayerLocker locker(layer, false);
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(0, 0), 7);
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(3, 2), (3 + 20 + 7));
    EXPECT_EQ(doc.itsFile->reads, 1);
}

// The diskette cursor steps on while a deferred image is read, and not when the image is already there.
TEST(DeferredLayer, IsReadUnderTheDisketteCursor)
{
    // Acur has room for one frame handle; the extra Handle makes space for the second.
    Handle spinner = NewHandleClear(Size(sizeof(Acur) + sizeof(Handle)));
    auto* cursor = reinterpret_cast<Acur*>(*spinner);
    cursor->frameCount = 2;
    // std::ref makes the loop assign to the cursor's own slots; a plain list would hold copies of
    // the handles.
    for (Handle& frame : { std::ref(cursor->frames[0]), std::ref(cursor->frames[1]) })
        frame = NewHandleClear(Size(sizeof(Cursor)));
    Handle kept = std::exchange(gDiskSpinner, spinner);
    const dllFlags flags = gImportFlags;
    gImportFlags.onMacOSX = 0;
    // Declared before the document, so it runs after the document is gone, and also if the test
    // stops early. The animation has to end before the frames it shows are disposed of.
    ScopeGuard restore([&] {
        StopCursorAnimation();
        gImportFlags = flags;
        gDiskSpinner = kept;
        DisposeHandle(cursor->frames[0]);
        DisposeHandle(cursor->frames[1]);
        DisposeHandle(spinner);
    });
    Document doc(new StandInImageFile(8));
    CLayer* layer = AddDeferred(doc, 3);
    EXPECT_EQ(layer->GetLayerDepth(), 8);
    // The cleared handle started at frame 0, so one read has moved the cursor one step.
    EXPECT_EQ(cursor->currentFrame, 1);
    EXPECT_TRUE(CursorAnimating());
    layer->GetDeferredImage();
    EXPECT_EQ(cursor->currentFrame, 1) << "nothing more to read";
}

TEST(DeferredLayer, DeepGreyImagesAreRefreshedForDisplay)
{
    Document doc(new StandInImageFile(12, true));
    CLayer* layer = AddDeferred(doc, 0);
    // The layer has no image yet, so this question has to load it before it can be answered.
    EXPECT_TRUE(layer->IsDeepGreyscaleLayer());
    EXPECT_EQ(layer->GetImageTypeCode(), 12u);
    EXPECT_EQ(layer->GetLayerDepth(), 12);
    EXPECT_NE(dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()), nullptr);
}

TEST(DeferredLayer, WithoutAnImageFileNothingLoadsAndPassesFail)
{
    Document doc; // no file
    CLayer* layer = AddDeferred(doc, 2);
    // Asking for the depth reports a missing image as -1, whereas opening a pass or setting the
    // depth raises an error.
    EXPECT_EQ(layer->GetLayerDepth(), -1);
    EXPECT_EQ(layer->GetImage(), nullptr);

    CGrafPtr portBefore;
    GDHandle deviceBefore;
    // A pass that fails to open must leave the current port and device as they were; they are
    // compared after both attempts.
    GetGWorld(&portBefore, &deviceBefore);
    EXPECT_EQ(ErrorOf([&] { CLayerLocker locker(layer, true); }), kErrLayerNotAvailable);
    EXPECT_EQ(ErrorOf([&] { CLayerLocker locker(layer, false); }), kErrLayerNotAvailable);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, portBefore);
    EXPECT_EQ(device, deviceBefore);
    EXPECT_EQ(layer->GetDrawCount(), 0);
    EXPECT_EQ(ErrorOf([&] { layer->SetLayerDepth(8, nullptr, false, false); }), kAssertionFailure);
    // The failures leave the layer in its unread state and do not record a depth.
    EXPECT_EQ(layer->GetStoredDepth(), kDepthNotRead);

    // A layer outside any document has no panorama to take its frame from.
    CLayer loose(nullptr, kImageLayer, 0, 0, 1);
    EXPECT_EQ(ErrorOf([&] { loose.GetLayerDepth(); }), kErrNoPanorama);
}

TEST(DeferredLayer, WithoutAnIndexABlankImageOfTheFrameIsMade)
{
    Document doc(new StandInImageFile(8));
    CLayer* layer = AddDeferred(doc, -1);
    EXPECT_GT(layer->GetLayerDepth(), 0);
    EXPECT_EQ(doc.itsFile->reads, 0);
    ASSERT_NE(layer->GetImage(), nullptr);
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    // The blank image takes the size of the document's frame, 8 by 6, which makes (7, 5) the last
    // pixel below.
    EXPECT_EQ(bounds.right, 8);
    EXPECT_EQ(bounds.bottom, 6);
    CLayerLocker locker(layer, false);
    RGBColor corner = layer->GetImage()->GetColourValueOfPixel(7, 5);
    // Cleared to white (the pixel access gives 8-bit components).
    EXPECT_EQ(corner.red, 255);
    EXPECT_EQ(corner.green, 255);
    EXPECT_EQ(corner.blue, 255);
}

// A 16-bit layer is direct colour or deep grey; the type code it carries decides which blank image it gets back.
TEST(DeferredLayer, ABlankRemakeKeepsSixteenBitColourApartFromDeepGrey)
{
    struct Case {
        unsigned long code;
        bool deep;
    } cases[] = { { 7, false }, { 16, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Document doc(new StandInImageFile(8));
        CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
        // Codes 7 and 16 both give a depth of 16, so the depth alone could not tell the two kinds
        // apart.
        layer->SetLayerDepthFromQuorvexType(c.code, nullptr, false, false);
        EXPECT_EQ(layer->GetLayerDepth(), 16);
        // Takes over the image before the layer's pointer is cleared, so the old image is deleted
        // at the end of the turn and the layer has to make a new one.
        std::unique_ptr<CGWorld> taken(layer->GetImage());
        layer->SetLayerImage(nullptr);
        layer->GetDeferredImage();
        ASSERT_NE(layer->GetImage(), nullptr);
        EXPECT_EQ(dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()) != nullptr, c.deep);
        EXPECT_EQ(layer->GetImageTypeCode(), c.code);
        if (!c.deep) {
            EXPECT_EQ(layer->GetImage()->GetDepth(), 16);
        }
    }
}

TEST(LayerCrop, AFailedCropLeavesTheLayerLocked)
{
    Document doc; // no file: the deferred layer's pass cannot open
    CLayer* layer = AddDeferred(doc, 1);
    // The lock is set first because a crop must put it back even when it ends in an error.
    layer->Lock();
    Rect area = { 0, 0, 2, 2 };
    EXPECT_EQ(ErrorOf([&] { layer->CropToRect(&area); }), kErrLayerNotAvailable);
    EXPECT_TRUE(layer->IsLocked());
    Rect empty = { 0, 0, 0, 2 };
    // This rectangle has no height. The layer's image cannot be loaded either, yet the result is
    // -50, a parameter error, so the rectangle is checked before the image is opened.
    EXPECT_EQ(ErrorOf([&] { layer->CropToRect(&empty); }), -50);
    EXPECT_EQ(ErrorOf([&] { layer->CropToRect(nullptr); }), -50);
    EXPECT_TRUE(layer->IsLocked());
}

TEST(LayerCrop, CropsTheImageAndRelocks)
{
    Document doc(new StandInImageFile(8));
    CLayer* layer = AddDeferred(doc, 0, 0);
    layer->Lock();
    Rect area = { 1, 2, 4, 5 }; // top 1, left 2, 3 by 3
    layer->CropToRect(&area);
    EXPECT_TRUE(layer->IsLocked());
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 3);
    EXPECT_EQ(bounds.bottom - bounds.top, 3);
    CGWLocker locker(layer->GetImage(), false);
    // The new corner was at x = 2, y = 1. With param1 at 0 its value is 2 + 10 = 12; swapped
    // coordinates would give 21.
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(0, 0), 2 + 10);
}

TEST(LayerCopy, CopiesNameTypeAndImageButNotSettings)
{
    Document doc(new StandInImageFile(8));
    CLayer* source = AddDeferred(doc, 0, 5);
    source->SetLayerName(CBetterString("Source"));
    source->SetLayerOpacity(30);
    source->Lock();
    // This document has no image file, so the copy's pixels can come from nowhere but the source
    // layer.
    Document other(nullptr, 8, 6);
    CLayer* copy = other.Add(new CLayer(other.Manager(), source, kCropScale));
    Str255 name;
    copy->GetLayerName(name);
    // name is a Pascal string: its first byte is the length and the text follows.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Source");
    EXPECT_EQ(copy->GetLayerOpacity(), 100);
    EXPECT_FALSE(copy->IsLocked());
    EXPECT_EQ(copy->GetLayerDepth(), 8);
    // The copy has to load and read the source; a count of 0 shows that no drawing pass was left
    // open on it.
    EXPECT_EQ(source->GetDrawCount(), 0);
    CGWLocker locker(copy->GetImage(), false);
    EXPECT_EQ(copy->GetImage()->GetIndexValueOfPixel(1, 1), 1 + 10 + 5);
}

} // namespace
