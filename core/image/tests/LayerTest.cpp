/*
 * Exercises CLayer through its public calls: the type, depth and image a new layer gets, the codes
 * its changes broadcast, the refusals of a locked layer, depth conversion, nested pixel access and
 * visibility. Most tests build a Document, hand it a new CLayer through doc.Add, act on the layer
 * and compare its getters. Where broadcasts matter, a CodeRecorder is attached with DependUpon; it
 * gathers codes until Clear, so a check covers everything since the last Clear, in order. Pixels
 * are touched inside a locker's scope, and closing that scope is itself part of what is tested.
 * The new-window preference is global state, which one test sets and puts back to null.
 */
#include "LayerTestSupport.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CDensityCalibration.h"
#include "image/CLayerLocker.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace layer_test;

namespace {

using Codes = std::vector<std::string>;

// A layer without an image gives false, because dynamic_cast of a null pointer yields null; the
// layer itself must exist.
bool IsDeep(const CLayer* layer)
{
    return dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()) != nullptr;
}

// Compares the extents and not the corners, so a frame that does not start at 0, 0 passes as well.
// The layer must already have an image.
void ExpectFrameSized(const CLayer* layer, short width, short height)
{
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, width);
    EXPECT_EQ(bounds.bottom - bounds.top, height);
}

// Standard depths map to small codes, with grey and colour kept apart: 4 bits is 3 when grey and 4
// when not. Depths such as 9 and 14, and 16 when grey, come back as the depth itself. Direct 15
// and 16 bits share code 7, and a depth that fits nothing, such as 3, -8 or 33, gives 0.
TEST(LayerTypeCodes, FollowDepthAndGreyness)
{
    struct Case {
        short depth;
        bool grey;
        unsigned long code;
    } cases[] = { { 1, false, 1 }, { 2, true, 2 }, { 4, true, 3 }, { 4, false, 4 }, { 8, true, 5 }, { 8, false, 6 },
        { 9, false, 9 }, { 14, true, 14 }, { 15, false, 7 }, { 16, false, 7 }, { 16, true, 16 }, { 32, false, 8 },
        { 0, false, 0 }, { 3, false, 0 }, { -8, true, 0 }, { 33, false, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(GetQuorvexType(c.depth, c.grey), c.code) << c.depth << (c.grey ? " grey" : "");
}

TEST(LayerConstruction, BlankLayersGetTheDepthAndImageTheirTypeAsksFor)
{
    // The grey request travels inside the depth argument as a flag bit. Image depth and layer
    // depth part ways for deep grey: asking for 12 gives a layer depth of 12 while the image
    // reports 8, and grey 16 gives 16 over 8.
    struct Case {
        short type;
        short depth;
        short imageDepth; // of the display image
        short layerDepth;
        short typeAfter;
        unsigned long code;
        bool deep;
    } cases[] = {
        { kMarkerLayer, 8, 1, 1, kMarkerLayer, 1, false }, // a marker layer is always 1 bit
        { kImageLayer, 8 | kGreyDepthFlag, 8, 8, kImageLayer, 5, false },
        { kImageLayer, 8, 8, 8, kImageLayer, 6, false },
        { kImageLayer, 1, 1, 1, kImageLayer, 1, false }, // a blank image is not yet looked at
        { kImageLayer, 12, 8, 12, kImageLayer, 12, true },
        { kOneBitLayer, 0, 1, 1, kOneBitLayer, 1, false },
        { 5, 0, 8, 8, 5, 6, false }, // other types default to 8 bits, not grey
        { kImageLayer, 32, 32, 32, kImageLayer, 8, false },
        // 16 bits: direct colour unless grey is asked for.
        { kImageLayer, 16, 16, 16, kImageLayer, 7, false },
        { kImageLayer, 16 | kGreyDepthFlag, 8, 16, kImageLayer, 16, true },
    };
    for (const Case& c : cases) {
        // A new document for each row keeps the rows independent; the layer ID of 1 checked below
        // holds because the layer is the first in its document.
        Document doc;
        CLayer* layer = doc.Add(new CLayer(doc.Manager(), c.type, c.depth));
        SCOPED_TRACE(testing::Message() << "type " << c.type << " depth " << c.depth);
        // Must be an ASSERT: the checks after it dereference the image.
        ASSERT_NE(layer->GetImage(), nullptr);
        EXPECT_EQ(IsDeep(layer), c.deep);
        EXPECT_EQ(layer->GetImage()->GetDepth(), c.imageDepth);
        EXPECT_EQ(layer->GetLayerDepth(), c.layerDepth);
        EXPECT_EQ(layer->GetImageTypeCode(), c.code);
        EXPECT_EQ(layer->IsDeepGreyscaleLayer(), c.deep);
        EXPECT_EQ(layer->GetLayerType(), c.typeAfter);
        ExpectFrameSized(layer, 8, 6);
        EXPECT_EQ(layer->GetLayerOpacity(), 100);
        EXPECT_EQ(layer->GetTransferMode(), 0);
        EXPECT_EQ(layer->GetDeferredIndex(), -1);
        EXPECT_EQ(layer->GetLayerID(), 1);
    }
}

TEST(LayerConstruction, RefusesMissingSourcesAndImpossibleFrames)
{
    Document doc;
    // The casts choose the constructor, since a bare nullptr would fit both the bitmap and the
    // picture overload.
    EXPECT_EQ(ErrorOf([&] { CLayer layer(doc.Manager(), kImageLayer, static_cast<BitMap*>(nullptr)); }), -108);
    EXPECT_EQ(ErrorOf([&] { CLayer layer(doc.Manager(), kImageLayer, static_cast<PicHandle>(nullptr)); }), -108);
    // The frame of a blank layer comes from its document, so the bad size is given there: a width
    // of 0 is reported as empty, a width of 5000 as out of range.
    Document empty(nullptr, 0, 6);
    EXPECT_EQ(ErrorOf([&] { CLayer layer(empty.Manager(), kImageLayer, 8); }), kErrImageBoundsEmpty);
    Document huge(nullptr, 5000, 6);
    EXPECT_EQ(ErrorOf([&] { CLayer layer(huge.Manager(), kImageLayer, 8); }), kErrImageBoundsRange);
}

TEST(LayerConstruction, BitmapSourceIsCopiedAndOneBitMakesAMarkerLayer)
{
    Document doc;
    // The leftmost pixel is the high bit of a byte. 0x80 in byte 0 therefore sets pixel (0, 0),
    // and 0x01 in byte 4, the first byte of the second row, sets pixel (7, 1).
    unsigned char bits[4 * 2] = { 0x80, 0, 0, 0, 0x01, 0, 0, 0 }; // 2 rows of 4 bytes
    BitMap map;
    map.baseAddr = reinterpret_cast<Ptr>(bits);
    map.rowBytes = 4;
    map.bounds = { 10, 20, 12, 28 }; // 8 wide, 2 high, not at the origin
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, &map));
    // An image layer was asked for, but a one-bit source turns it into a marker layer. A blank
    // one-bit image layer keeps its type, as the construction table above shows.
    EXPECT_EQ(layer->GetLayerType(), kMarkerLayer);
    EXPECT_EQ(layer->GetLayerDepth(), 1);
    CGWLocker locker(layer->GetImage(), false);
    // Pixels are addressed from 0, 0 in the layer's image, although the source bounds start at
    // left 20, top 10.
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(0, 0), 1);
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(1, 0), 0);
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(7, 1), 1);
}

// Gives each test one document and one recorder. The recorder is declared last, so it is destroyed
// before the document.
class LayerSettings : public ::testing::Test {
protected:
    // Attaches the recorder and then clears it, so codes sent while the layer was being set up do
    // not count. A second call adds the new layer to the same recorder without detaching the
    // earlier one, so codes from both land in one list.
    CLayer* Make(short type, short depth = 8)
    {
        CLayer* layer = doc.Add(new CLayer(doc.Manager(), type, depth));
        recorder.DependUpon(layer);
        recorder.Clear();
        return layer;
    }
    Document doc;
    CodeRecorder recorder;
};

TEST_F(LayerSettings, OpacityTransparencyAndModeWithTheirBroadcasts)
{
    const Codes changed = { "La00", "LayX" };
    struct Step {
        const char* what;
        short type;
        int opacity; // -1: set transparency instead
        bool transparent;
        short mode;
        bool opaque;
        Codes codes;
    };
    // Each row acts on the layer left by the row before, starting from a fresh layer of the row's type when
    // the type changes.
    Step steps[] = {
        { "transparent", kImageLayer, -1, true, 36, false, changed },
        { "transparent again still broadcasts", kImageLayer, -1, true, 36, false, changed },
        { "opacity ends transparency", kImageLayer, 50, false, 32, false, changed },
        { "opacity above 100 is 100", kImageLayer, 150, false, 0, true, changed },
        { "negative opacity is 0", kImageLayer, -5, false, 32, false, changed },
        { "marker layers ignore opacity", kMarkerLayer, 50, false, 0, true, {} },
        { "transparent marker layer draws with or", kMarkerLayer, -1, true, 1, false, changed },
    };
    CLayer* layer = nullptr;
    // Starts at 0 so that the first row makes a layer; no row may use type 0, or the pointer would
    // still be null.
    short type = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.type != type)
            layer = Make(type = s.type);
        // Needed for rows that reuse the layer, since Make clears the recorder just for a new one.
        recorder.Clear();
        if (s.opacity == -1)
            layer->SetLayerTransparency(s.transparent);
        else
            layer->SetLayerOpacity(short(s.opacity));
        EXPECT_EQ(layer->IsTransparent(), s.transparent);
        EXPECT_EQ(layer->GetTransferMode(), s.mode);
        EXPECT_EQ(layer->IsOpaque(), s.opaque);
        EXPECT_EQ(recorder.codes, s.codes);
    }
    // The layer is still the marker layer of the last two rows, so the 50 it was given has left no
    // trace.
    EXPECT_EQ(layer->GetLayerOpacity(), 100);
}

TEST_F(LayerSettings, TypeChangesAndTheirRefusals)
{
    CLayer* layer = Make(kImageLayer, 8);
    // Setting the type a layer already has broadcasts nothing.
    layer->SetLayerType(kImageLayer);
    EXPECT_TRUE(recorder.codes.empty());

    // An opacity other than 100 is set first, so that the later check proves the change to a
    // marker layer resets it.
    layer->SetLayerOpacity(40);
    recorder.Clear();
    layer->SetLayerType(kMarkerLayer);
    EXPECT_EQ(layer->GetLayerType(), kMarkerLayer);
    EXPECT_EQ(layer->GetLayerOpacity(), 100);
    EXPECT_EQ(layer->GetLayerDepth(), 1);
    EXPECT_EQ(layer->GetImage()->GetDepth(), 1);
    // Guards the call of back(), which is undefined on an empty vector.
    ASSERT_FALSE(recorder.codes.empty());
    // The type code is the last one sent; the image code LayB has to be in the list too, at
    // whatever place before it.
    EXPECT_EQ(recorder.codes.back(), "lyrt");
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), "LayB"), recorder.codes.end());

    RGBColor red = { 0xFFFF, 0, 0 };
    recorder.Clear();
    layer->SetMarkerColour(&red);
    EXPECT_EQ(recorder.codes, Codes { "lyrm" });
    EXPECT_EQ(layer->GetMarkerColour().red, 0xFFFF);

    // A 32-bit image makes the marker layer an image layer again.
    Rect frame = { 0, 0, 6, 8 };
    // The old image is kept and put back later, so this relies on SetLayerImage neither deleting
    // the image it replaces nor taking over the one it is given.
    CGWorld* old = layer->GetImage();
    std::unique_ptr<CGWorld> image(new CGWorld(&frame, 32, nullptr, 0));
    recorder.Clear();
    layer->SetLayerImage(image.get());
    EXPECT_EQ(layer->GetLayerType(), kImageLayer);
    EXPECT_EQ(layer->GetImageTypeCode(), 8u);
    EXPECT_EQ(recorder.codes.back(), "LayB");
    // Must come before the reset, or the layer would be left pointing at a destroyed image.
    layer->SetLayerImage(old);
    image.reset();

    CLayer* image8 = Make(kImageLayer, 8);
    image8->SetMarkerColour(&red); // only marker layers take a colour
    EXPECT_TRUE(recorder.codes.empty());
    image8->Lock();
    EXPECT_EQ(ErrorOf([&] { image8->SetLayerType(5); }), kErrLayerLocked);
    EXPECT_EQ(ErrorOf([&] { image8->SetLayerDepth(4, nullptr, true, false); }), kErrLayerLocked);
    EXPECT_EQ(ErrorOf([&] { image8->SetLayerDepthFromQuorvexType(12, nullptr, true, false); }), kErrLayerLocked);
    // The refusals come before any change: the depth is still 8 after three failed calls.
    EXPECT_EQ(image8->GetLayerDepth(), 8);

    // This layer is not locked; the refusal comes from its deep grey image. Types 14 and
    // kMarkerLayer are turned down and leave the type as it was, while 16 is accepted.
    CLayer* deep = Make(kImageLayer, 12);
    EXPECT_EQ(ErrorOf([&] { deep->SetLayerType(14); }), kErrLayerTypeChange);
    EXPECT_EQ(ErrorOf([&] { deep->SetLayerType(kMarkerLayer); }), kErrLayerTypeChange);
    EXPECT_EQ(deep->GetLayerType(), kImageLayer);
    deep->SetLayerType(16);
    EXPECT_EQ(deep->GetLayerType(), 16);
}

TEST_F(LayerSettings, NamesAreCutAndLockedLayersKeepThem)
{
    CLayer* layer = Make(kImageLayer);
    std::string longName(200, 'n');
    layer->SetLayerName(CBetterString(longName.c_str()));
    CBetterString name;
    layer->GetLayerName(name);
    // A name of 200 characters is cut to 127, and the cut name is what gets stored and broadcast
    // once.
    EXPECT_EQ(std::string(name.View()), std::string(127, 'n'));
    EXPECT_EQ(recorder.codes, Codes { "LayN" });

    // The new name is cut and compared with the stored one before the lock is looked at. Both
    // calls below amount to the same 127 characters, so they neither broadcast nor fail; a name
    // that really differs is refused.
    layer->Lock();
    recorder.Clear();
    layer->SetLayerName(CBetterString(longName.c_str())); // the same name after cutting
    layer->SetLayerName(CBetterString(std::string(127, 'n').c_str()));
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_EQ(ErrorOf([&] { layer->SetLayerName(CBetterString("Other")); }), kErrLayerLocked);
    layer->Unlock();
    recorder.Clear();
    layer->SetLayerName(CBetterString("other")); // case counts
    layer->SetLayerName(CBetterString("Other"));
    EXPECT_EQ(recorder.codes, (Codes { "LayN", "LayN" }));
}

TEST_F(LayerSettings, FlagsBroadcastTheirCodes)
{
    CLayer* layer = Make(kImageLayer);
    layer->Lock();
    layer->Select();
    EXPECT_TRUE(layer->IsLocked());
    EXPECT_TRUE(layer->IsSelected());
    layer->Unlock();
    layer->Deselect();
    layer->TimestampChanged();
    EXPECT_EQ(layer->GetFlags(), 0);
    // One code per call, in call order: lock, select, unlock, deselect, timestamp. Each carries
    // the layer as its data, which the loop below checks.
    EXPECT_EQ(recorder.codes, (Codes { "La()", "LHi+", "La)(", "LHi-", "lyru" }));
    for (void* data : recorder.data)
        EXPECT_EQ(data, layer);
}

TEST_F(LayerSettings, ManagerHearsLayerCodesAndDestructionComesFirst)
{
    CLayer* layer = Make(kImageLayer);
    // A second recorder listens to the manager alone, which shows that a layer's code is passed on
    // to the manager's own listeners.
    CodeRecorder managerRecorder;
    managerRecorder.DependUpon(doc.Manager());
    layer->Select();
    EXPECT_EQ(managerRecorder.codes, Codes { "LHi+" });
    managerRecorder.Clear();
    recorder.Clear();
    // Deleting the layer directly also takes it out of the manager, which then has no top layer.
    delete layer;
    ASSERT_FALSE(recorder.codes.empty());
    EXPECT_EQ(recorder.codes.front(), "lyrx");
    // Unlike the flag codes, the destruction code carries no layer pointer, so a listener cannot
    // tell from the data which layer is going.
    EXPECT_EQ(recorder.data.front(), nullptr);
    EXPECT_EQ(doc.Manager()->CountLayers(), 0);
    EXPECT_EQ(doc.Manager()->GetTopLayer(), nullptr);
    EXPECT_NE(
        std::find(managerRecorder.codes.begin(), managerRecorder.codes.end(), "Lay-"), managerRecorder.codes.end());
}

TEST(LayerDepth, ChangesEmptyTheDensityCalibrationOnlyWhenTheDepthChanges)
{
    Document doc;
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    // One default step is enough, since just the number of steps is checked. Going from 8 to 8
    // bits keeps it; going from 8 to 32 drops it.
    layer->GetDensityCalibration()->emplace_back();
    layer->SetLayerDepth(8, nullptr, true, false);
    EXPECT_EQ(layer->GetDensityCalibration()->GetNumOfSteps(), 1);
    layer->SetLayerDepth(32, nullptr, true, false);
    EXPECT_EQ(layer->GetImage()->GetDepth(), 32);
    EXPECT_EQ(layer->GetImageTypeCode(), 8u);
    EXPECT_EQ(layer->GetDensityCalibration()->GetNumOfSteps(), 0);
}

TEST(LayerDepth, FromTypeCodeSwitchesBetweenStandardAndDeepGrey)
{
    Document doc;
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8 | kGreyDepthFlag));
    {
        CLayerLocker locker(layer, true);
        layer->GetImage()->SetIndexValueOfPixel(2, 3, 200);
    }
    CodeRecorder recorder;
    recorder.DependUpon(layer);

    // The rows run in order on one layer, each starting from the result of the one before: grey 8,
    // then 12, 10, grey 8, direct 16 and deep 16. Reordering them changes which conversion is
    // tested.
    struct Step {
        unsigned long code;
        short imageDepth;
        bool deep;
        short layerDepth;
    } steps[] = {
        { 12, 8, true, 12 }, // standard to deep grey
        { 10, 8, true, 10 }, // deep to deep: new bit count
        { 5, 8, false, 8 }, // deep to standard grey
        { 7, 16, false, 16 }, // 15 asked: a 16-bit direct image
        { 16, 8, true, 16 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        // A step is added every round, so that a count of 0 afterwards proves this conversion
        // emptied the calibration.
        layer->GetDensityCalibration()->emplace_back();
        recorder.Clear();
        layer->SetLayerDepthFromQuorvexType(s.code, nullptr, false, false);
        EXPECT_EQ(IsDeep(layer), s.deep);
        EXPECT_EQ(layer->GetImage()->GetDepth(), s.imageDepth);
        EXPECT_EQ(layer->GetLayerDepth(), s.layerDepth);
        EXPECT_EQ(layer->GetImageTypeCode(), s.code);
        EXPECT_EQ(layer->GetDensityCalibration()->GetNumOfSteps(), 0);
        EXPECT_EQ(recorder.codes.back(), "LayB");
        // The conversion must leave no pass open on the layer and no lock on its new image.
        EXPECT_EQ(layer->GetDrawCount(), 0);
        EXPECT_EQ(layer->GetImage()->GetLockCount(), 0);
    }
    // 0 is the code GetQuorvexType gives for a depth that fits nothing, and 17 lies just above the
    // deepest grey code, 16. Both are refused.
    EXPECT_EQ(ErrorOf([&] { layer->SetLayerDepthFromQuorvexType(0, nullptr, false, false); }), -50);
    EXPECT_EQ(ErrorOf([&] { layer->SetLayerDepthFromQuorvexType(17, nullptr, false, false); }), -50);
}

TEST(LayerDepth, AConvertedImageKeepsItsPixels)
{
    Document doc;
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8 | kGreyDepthFlag));
    {
        CLayerLocker locker(layer, true);
        layer->GetImage()->Clear();
        layer->GetImage()->SetIntensityValueOfPixel(2, 3, 0x80);
    }
    // The grey goes from 8 to 12 bits and back. Rounding may cost one level, so 127 to 129 is
    // accepted for 0x80, which is 128.
    layer->SetLayerDepthFromQuorvexType(12, nullptr, false, false);
    layer->SetLayerDepthFromQuorvexType(5, nullptr, false, false);
    CLayerLocker locker(layer, false);
    EXPECT_NEAR(layer->GetImage()->GetIntensityValueOfPixel(2, 3), 0x80, 1);
    EXPECT_NEAR(layer->GetImage()->GetIntensityValueOfPixel(0, 0), 255, 1); // white
}

// The draw count goes 1, 2, 1, 0 as the lockers open and close, while the image's lock count stays
// at 1 until the outer one ends. Only that last close releases the image, restores the port and
// sends the code.
TEST(LayerPasses, NestedLockersOpenTheImageOnceAndOneWriteBroadcasts)
{
    Document doc;
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    CodeRecorder recorder;
    recorder.DependUpon(layer);
    // The current port and device are saved for comparison, because an open pass makes the layer's
    // image the current port and must restore both at the end.
    CGrafPtr portBefore;
    GDHandle deviceBefore;
    GetGWorld(&portBefore, &deviceBefore);
    {
        CLayerLocker outer(layer, true);
        EXPECT_EQ(layer->GetImage()->GetLockCount(), 1);
        CGrafPtr port;
        GDHandle device;
        GetGWorld(&port, &device);
        EXPECT_EQ(port, layer->GetImage()->GetGWorldPort());
        {
            CLayerLocker inner(layer, false);
            EXPECT_EQ(layer->GetDrawCount(), 2);
            EXPECT_EQ(layer->GetImage()->GetLockCount(), 1);
            EXPECT_TRUE(layer->IsPrepared());
        }
        EXPECT_EQ(layer->GetDrawCount(), 1);
        EXPECT_EQ(layer->GetImage()->GetLockCount(), 1);
        // Closing the inner locker sends nothing, although the outer pass was opened for writing.
        EXPECT_TRUE(recorder.codes.empty());
    }
    EXPECT_EQ(layer->GetDrawCount(), 0);
    EXPECT_EQ(layer->GetImage()->GetLockCount(), 0);
    EXPECT_FALSE(layer->IsPrepared());
    // One code for the whole nested pass. The inner locker asked for reading, which does not
    // cancel the outer one's write.
    EXPECT_EQ(recorder.codes, Codes { "LayX" });
    EXPECT_EQ(layer->GetImage()->GetStatus(), dirtyNotCached);
    EXPECT_TRUE(layer->IsThumbnailStale());
    CGrafPtr portAfter;
    GDHandle deviceAfter;
    GetGWorld(&portAfter, &deviceAfter);
    EXPECT_EQ(portAfter, portBefore);
    EXPECT_EQ(deviceAfter, deviceBefore);

    recorder.Clear();
    {
        // A pass opened for reading broadcasts nothing when it closes.
        CLayerLocker reading(layer, false);
    }
    EXPECT_TRUE(recorder.codes.empty());
}

TEST(LayerConstruction, PicturesMakeStandardOrDeepGreyLayers)
{
    Document doc;
    Rect frame = { 0, 0, 6, 8 };
    struct Case {
        bool deep;
        short bits;
        unsigned long code;
    } cases[] = { { false, 32, 8 }, { true, 12, 12 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::unique_ptr<CGWorld> image(
            c.deep ? new CDeepGrayGWorld(&frame, c.bits, nullptr, 0) : new CGWorld(&frame, c.bits, nullptr, 0));
        PicHandle picture;
        {
            // The picture is recorded while the image is locked, and the scope ends before the
            // layer is built from it.
            CGWLocker locker(image.get(), false);
            image->Clear();
            picture = image->MakePicture(nullptr);
        }
        ASSERT_NE(picture, nullptr);
        CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, picture));
        // The picture still belongs to the test and is released before the checks, so the layer
        // must not depend on it once built. The 12-bit row shows that a picture of a deep grey
        // image brings its depth back.
        KillPicture(picture);
        EXPECT_EQ(IsDeep(layer), c.deep);
        EXPECT_EQ(layer->GetLayerDepth(), c.bits);
        EXPECT_EQ(layer->GetImageTypeCode(), c.code);
        EXPECT_TRUE(layer->IsThumbnailStale());
    }
}

TEST(LayerConstruction, UnspecifiedDepthComesFromTheNewWindowPreference)
{
    // In these rows a table of 32 plus the depth means grey: depth 4 with table 36 gives code 3,
    // and 8 with 40 gives 5, where 8 with table 8 gives the colour code 6. At 32 bits the table
    // makes no difference.
    struct Case {
        short depth;
        short table;
        short expectedDepth;
        unsigned long code;
    } cases[] = { { 4, 36, 4, 3 }, { 8, 40, 8, 5 }, { 8, 8, 8, 6 }, { 32, 40, 32, 8 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // The record as its flipper hands it over: in the processor's order.
        Handle prefs = NewHandleClear(12);
        // The depth sits at byte 6 of the 12-byte record and the table at byte 8, both 16 bits
        // wide; the rest stays zero.
        toolbox::StoreHost16(*prefs + 6, UInt16(c.depth));
        toolbox::StoreHost16(*prefs + 8, UInt16(c.table));
        gNewWinPrefsH = prefs;
        Document doc;
        // A depth of 0 asks for the preference. The cast is needed because a literal 0 could also
        // convert to the bitmap or picture pointer.
        CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, short(0)));
        // Cleared before the handle is disposed, so the global does not point at freed memory or
        // affect later tests.
        gNewWinPrefsH = nullptr;
        DisposeHandle(prefs);
        EXPECT_EQ(layer->GetLayerDepth(), c.expectedDepth);
        EXPECT_EQ(layer->GetImageTypeCode(), c.code);
    }
}

TEST(LayerPlace, VisibleFromTheCurrentLayerDownToTheFirstOpaqueOne)
{
    Document doc;
    CLayer* top = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    CLayer* middle = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    CLayer* bottom = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    // Layers are stacked downwards in the order they are added. The first one starts as both the
    // current and the time base layer, and being opaque it hides those below.
    EXPECT_EQ(middle->GetLayerID(), 2);
    EXPECT_TRUE(top->IsTopLayer());
    EXPECT_TRUE(top->IsTimeBaseLayer());
    EXPECT_TRUE(top->LayerVisible());
    EXPECT_FALSE(middle->LayerVisible());

    doc.Manager()->SelectLayer(middle);
    // With the middle layer current and transparent, the view reaches through to the bottom one.
    middle->SetLayerTransparency(true);
    EXPECT_FALSE(top->LayerVisible()); // above the current layer
    EXPECT_TRUE(middle->LayerVisible());
    EXPECT_TRUE(bottom->LayerVisible());
    // IsTopLayer follows the selection and not the stacking: this layer was added first, yet stops
    // being the top one once another is current. The time base is a separate choice, made by the
    // next call.
    EXPECT_FALSE(top->IsTopLayer());
    doc.Manager()->SetTimeBaseLayer(bottom);
    EXPECT_TRUE(bottom->IsTimeBaseLayer());
    EXPECT_FALSE(top->IsTimeBaseLayer());
}

TEST(LayerPixels, CopyFromCopiesPixelsAndRefusesWhenLocked)
{
    Document doc(new StandInImageFile(8));
    // The source is a deferred layer whose pixels come from the document's image file, so the copy
    // also has to get them from there.
    CLayer* source = doc.Add(new CLayer(doc.Manager(), kImageLayer, 3, 0, 0));
    CLayer* target = doc.Add(new CLayer(doc.Manager(), kImageLayer, 8));
    target->CopyFrom(source);
    {
        CLayerLocker locker(target, false);
        EXPECT_EQ(target->GetImage()->GetIndexValueOfPixel(4, 1), 4 + 10 + 3);
    }
    // Copying from itself or from null is accepted and has no effect. Both are tried before the
    // lock, which would make a real copy fail.
    target->CopyFrom(target); // nothing
    target->CopyFrom(nullptr);
    target->Lock();
    EXPECT_EQ(ErrorOf([&] { target->CopyFrom(source); }), kErrLayerLocked);
    EXPECT_EQ(ErrorOf([&] { target->ClearLayer(); }), kErrLayerLocked);
}

TEST(LayerColourInfo, WithoutAnImageSixteenBitsMeansDirectColour)
{
    Document doc; // no file: deferred layers stay without an image
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, 0, 0, 1));
    // With no image to ask, the answer rests on the stored depth alone: 16 is reported as 15,
    // while 12 is passed through unchanged.
    layer->SetStoredDepth(16);
    EXPECT_EQ(layer->GetColourInfo(), 15);
    layer->SetStoredDepth(12);
    EXPECT_EQ(layer->GetColourInfo(), 12);
}

} // namespace
