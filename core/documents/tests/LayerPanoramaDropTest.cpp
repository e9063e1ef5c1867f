// Drops on the layer panorama: regions, layer records with their pictures, layer moves between documents and
// what a drop from another program may carry.

#include "PanoramaFixture.h"

#include "documents/CLMDragReceiver.h"
#include "documents/LayerDragRecords.h"
#include "foundation/CRegion.h"
#include "image/CImageSelection.h"
#include "support/FailureOf.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Drag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using panorama_test::PanoramaFixture;

// Flattens a rectangular region into the bytes a 'CRGN' flavour carries. They are copied out
// before the handle that holds them is disposed of.
std::vector<char> FlatRegion(const Rect& r)
{
    CRegion region(r);
    Handle flat = NewHandle(0);
    EXPECT_EQ(RgnToHandle(region, flat), noErr);
    std::vector<char> bytes(*flat, *flat + GetHandleSize(flat));
    DisposeHandle(flat);
    return bytes;
}

// Builds a record that the panorama accepts, which the refusal test then spoils one byte at a
// time. Bytes not set here stay zero, and that matters: a non-zero byte in some of those places
// gets the record refused.
std::vector<char> LayerRecord(short type, short depth, short opacity, const char* name)
{
    using namespace layer_record;
    std::vector<char> record(kSize, 0);
    SInt32 id = 7;
    // Fields are copied bytewise in the machine's own byte order, which also avoids writing
    // through a pointer that may be misaligned.
    std::memcpy(&record[kLayerID], &id, 4);
    std::memcpy(&record[kLayerType], &type, 2);
    std::memcpy(&record[kDepth], &depth, 2);
    std::memcpy(&record[kOpacity], &opacity, 2);
    record[kOne] = 1;
    record[kTransparent] = 1;
    UInt16 marker[3] = { 0xFFFF, 0, 0x8000 };
    std::memcpy(&record[kMarkerColour], marker, 6);
    // A Pascal string, length byte first: "Dropped" is stored as 7 and then its seven characters.
    // The length is not checked against the room in the record, so names must stay short.
    record[kName] = char(std::strlen(name));
    std::memcpy(&record[kName + 1], name, std::strlen(name));
    return record;
}

// Makes picture data holding actual pixels, by painting an offscreen world and then copying it
// onto itself while a picture is being recorded.
std::vector<char> Picture(short width, short height)
{
    Rect frame { 0, 0, height, width };
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // Pixels of millions of colours: a picture of drawing commands alone would make a one-bit layer.
    RGBColor orange { 0xFFFF, 0x8000, 0x2000 };
    RGBForeColor(&orange);
    PaintRect(&frame);
    // CopyBits tints what it copies with the foreground colour, so black has to be back before the
    // copy or the orange would be altered. The painting itself comes before OpenPicture and is not
    // recorded.
    ForeColor(blackColor);
    PicHandle picture = OpenPicture(&frame);
    const BitMap* bits = GetPortBitMapForCopyBits(world);
    CopyBits(bits, bits, &frame, &frame, srcCopy, nullptr);
    ClosePicture();
    // The earlier port is made current again before the world is disposed of, so the current port
    // never refers to freed memory.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    std::vector<char> bytes(reinterpret_cast<char*>(*picture),
        reinterpret_cast<char*>(*picture) + GetHandleSize(reinterpret_cast<Handle>(picture)));
    KillPicture(picture);
    return bytes;
}

// The record carries the manager's bare address, which means something only inside this process.
// The pointer is copied and never followed here, so a test may pass an invented one.
std::vector<char> MoveRecord(const CLayerManager* source)
{
    LayerMoveRecord record { source, 1, 0, 3, 1, 0 };
    std::vector<char> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

class LayerPanoramaDropTest : public PanoramaFixture {
protected:
    // Takes the data by value, so each drop works on its own copy and a record can be dropped
    // again unchanged. It goes to whichever document panorama points at, which tests with two
    // documents set themselves.
    short Drop(Point where, OSType flavour, std::vector<char> data, short index = 1, short count = 1)
    {
        return panorama->Drop(where, flavour, long(data.size()), data.data(), index, count);
    }
    // A second document whose one layer is selected, ready to be moved.
    CLayerPanorama* MakeWithSelectedLayer()
    {
        CLayerPanorama* source = Make(64, 48);
        auto* moved = new CLayer(source->GetLayerManager(), kImageLayer, 8);
        source->GetLayerManager()->AddLayer(moved);
        moved->Select();
        return source;
    }
    // Announces a drop with item index 0 and no data, ahead of the numbered items that the region
    // and layer record tests send.
    void StartDrop() { panorama->Drop(Point { 0, 0 }, 'klir', 0, nullptr, 0, 1); }
    Rect SelectionBounds()
    {
        Rect box;
        panorama->GetSelection()->GetSelectionBounds(&box);
        return box;
    }
};

TEST_F(LayerPanoramaDropTest, ADroppedRegionIsCentredOnTheDropPointAndSelected)
{
    Make(300, 200);
    StartDrop();
    // Point is vertical first, so the drop is at 100 across and 50 down. The region is 40 wide and
    // 20 high, which puts its edges at 100 - 20 = 80 and 100 + 20 = 120 across, and at 50 - 10 =
    // 40 and 50 + 10 = 60 down.
    EXPECT_EQ(Drop(Point { 50, 100 }, 'CRGN', FlatRegion(Rect { 0, 0, 20, 40 })), 0);
    Rect box = SelectionBounds();
    EXPECT_EQ(box.left, 80);
    EXPECT_EQ(box.top, 40);
    EXPECT_EQ(box.right, 120);
    EXPECT_EQ(box.bottom, 60);
    EXPECT_EQ(panorama->GetCursorTool(), CLayerPanorama::kRectangleTool);
}

// Covers data cut short by two bytes, data of the right length with a wrong size field, and plain
// junk. The selection is set beforehand so that a refusal which had already cleared or replaced it
// would show.
TEST_F(LayerPanoramaDropTest, MalformedRegionDataIsRefusedAndTheSelectionKept)
{
    Make(300, 200);
    Rect selected { 5, 5, 10, 10 };
    panorama->GetSelection()->SetSelectionRect(&selected);
    std::vector<char> good = FlatRegion(Rect { 0, 0, 20, 40 });
    std::vector<char> truncated(good.begin(), good.end() - 2);
    std::vector<char> lying = good;
    lying[1] = char(lying[1] + 8); // a size field that is not the data's
    std::vector<char> junk(40, char(0x7F));
    for (const auto& data : { truncated, lying, junk }) {
        // Each case begins a drop of its own, since the one before it ended in a failure.
        StartDrop();
        EXPECT_EQ(quorvex_test::FailureOf([&] { Drop(Point { 50, 100 }, 'CRGN', data); }), paramErr);
        Rect box = SelectionBounds();
        EXPECT_EQ(box.left, 5);
        EXPECT_EQ(box.right, 10);
    }
}

TEST_F(LayerPanoramaDropTest, ALayerRecordAndItsPictureMakeOneNewLayer)
{
    Make(64, 48);
    CLayerManager* manager = panorama->GetLayerManager();
    long before = manager->CountLayers();
    StartDrop();
    // The record and the picture share item index 1, so they describe one layer: the record gives
    // name, opacity and transparency, the picture its pixels. The count must grow by one, not two.
    Drop(Point { 10, 10 }, 'LAYF', LayerRecord(1, 8, 60, "Dropped"), 1, 1);
    Drop(Point { 10, 10 }, 'PICT', Picture(64, 48), 1, 1);
    ASSERT_EQ(manager->CountLayers(), before + 1);
    // The literal is split after the length byte because D is a hexadecimal digit, and \x07D would
    // be read as a single escape.
    CLayer* layer = manager->FindLayerByName(reinterpret_cast<ConstStr255Param>("\x07"
                                                                                "Dropped"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetLayerOpacity(), 60);
    EXPECT_TRUE(layer->IsTransparent());
    EXPECT_EQ(panorama->GetSelection()->GetFloatingPixels(), nullptr) << "the picture went into the layer";
}

TEST_F(LayerPanoramaDropTest, LayerRecordsOfAnotherShapeAreRefusedWithoutAddingALayer)
{
    Make(64, 48);
    CLayerManager* manager = panorama->GetLayerManager();
    long before = manager->CountLayers();
    std::vector<char> shortRecord = LayerRecord(1, 8, 100, "Short");
    // One byte short of the full size, with every remaining byte still valid, so only the length
    // can cause the refusal.
    shortRecord.pop_back();
    // A pointer's high half where the id form has zeros.
    std::vector<char> withPointer = LayerRecord(1, 8, 100, "Pointer");
    withPointer[layer_record::kZeroFrom1 + 1] = 0x55;
    std::vector<char> unmarked = LayerRecord(1, 8, 100, "Unmarked");
    unmarked[layer_record::kOne] = 0;
    std::vector<char> trailing = LayerRecord(1, 8, 100, "Trailing");
    trailing[layer_record::kLastZero] = 'x';
    for (const auto& record : { shortRecord, withPointer, unmarked, trailing }) {
        StartDrop();
        EXPECT_EQ(quorvex_test::FailureOf([&] { Drop(Point { 0, 0 }, 'LAYF', record); }), paramErr);
    }
    // Checked once after all four records, which is enough because a layer added by any of them
    // would still be counted.
    EXPECT_EQ(manager->CountLayers(), before);
}

TEST_F(LayerPanoramaDropTest, LayersMoveBetweenDocumentsButNotOntoTheirOwn)
{
    CLayerPanorama* target = Make(64, 48);
    CLayerPanorama* source = MakeWithSelectedLayer();

    // Drop goes through panorama, so pointing it at the source makes this a move of a layer onto
    // its own document.
    panorama = source;
    EXPECT_EQ(quorvex_test::FailureOf([&] {
        Drop(Point { 0, 0 }, 'LMM+', MoveRecord(source->GetLayerManager()));
    }),
        kErrLayerMoveToSameDoc);

    panorama = target;
    long before = target->GetLayerManager()->CountLayers();
    EXPECT_EQ(quorvex_test::FailureOf([&] {
        // The address belongs to no object, so following it before checking it against the open
        // documents would probably crash the test instead of giving paramErr.
        Drop(Point { 0, 0 }, 'LMM+', MoveRecord(reinterpret_cast<CLayerManager*>(0x1234)));
    }),
        paramErr)
        << "a manager that is no document's is never used";
    EXPECT_EQ(target->GetLayerManager()->CountLayers(), before);
    // The same kind of record with a real manager of another document succeeds, which shows that
    // the refusals above come from the manager named and not from the record's form.
    EXPECT_EQ(Drop(Point { 0, 0 }, 'LMM+', MoveRecord(source->GetLayerManager())), 0);
    EXPECT_EQ(target->GetLayerManager()->CountLayers(), before + 1);
}

// Sends identical bytes in two drags that differ only in where they come from, so the origin alone
// decides whether the layer moves. It enters through the drag receiver because a direct Drop call
// has no drag to tell the origin from.
TEST_F(LayerPanoramaDropTest, ALayerMoveRecordFromAnotherProgramIsNotRead)
{
    CLayerPanorama* target = Make(64, 48);
    CLayerPanorama* source = MakeWithSelectedLayer();
    ASSERT_NE(target->GetDragReceiver(), nullptr);
    long before = target->GetLayerManager()->CountLayers();
    std::vector<char> record = MoveRecord(source->GetLayerManager());
    // The foreign drag goes first and must leave the count at before; the program's own drag then
    // raises it to before + 1. In the other order the layer would already have moved when the
    // foreign drag was tried.
    for (bool foreign : { true, false }) {
        DragRef drag = nullptr;
        ASSERT_EQ(foreign ? toolbox::NewDragFromOtherProgram(&drag) : NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, 1, 'LMM+', record.data(), Size(record.size()), flavorSenderOnly), noErr);
        target->GetDragReceiver()->UnpackDrop(drag);
        DisposeDrag(drag);
        EXPECT_EQ(target->GetLayerManager()->CountLayers(), before + (foreign ? 0 : 1)) << foreign;
    }
}

} // namespace
