// The stored stamp list against Python's struct, damaged records, the pane's stepping, removing and reordering,
// and the stamp region's white threshold.

#include "CStampToolPane.h"
#include "StampRecord.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "support/ExternalTools.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Checks the stamp list from its stored bytes up to the pane that edits it. Stamps built here are
// encoded, read by an independent Python script, decoded again whole and damaged, and loaded into
// panes whose commands and edits are then compared by name. Picture byte i is i * 7 plus the
// picture's length, cut to 8 bits, so a reader can recompute the bytes from the length alone; the
// script relies on the same formula. The last test draws real pictures instead, to find which
// colours the stamp region leaves out.
stamp_record::Stamp Named(const char* name, size_t pictureBytes)
{
    stamp_record::Stamp stamp;
    stamp.name[0] = (unsigned char)std::strlen(name);
    std::memcpy(stamp.name + 1, name, stamp.name[0]);
    for (size_t i = 0; i < pictureBytes; ++i)
        stamp.picture.push_back(char(i * 7 + pictureBytes));
    return stamp;
}

// The loop variable is unsigned so that a byte such as 0xF0 prints as f0 and is not sign-extended
// to eight digits. The width is set again for each byte because a stream drops it after one
// output.
std::string Hex(const std::string& bytes)
{
    std::ostringstream out;
    for (unsigned char c : bytes)
        out << std::hex << std::setw(2) << std::setfill('0') << int(c);
    return out.str();
}

TEST(StampRecord, TwoStampsLayOutAsPythonReadsThem)
{
    const std::string record = stamp_record::Encode(2, { Named("Scale bar", 100), Named("Arrow", 50) });
    // 4 bytes of header, two entries of 44, then the pictures of 100 and 50 bytes: 4 + 88 + 150 =
    // 242.
    ASSERT_EQ(record.size(), 242u);
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    // The format strings state the layout: a big-endian header with the current stamp and the
    // count, then per entry three 32-bit words and a 32-byte Pascal name. The second word is the
    // picture's size and the third its offset from the start of the record, so the first picture
    // begins at 4 + 88 = 92 and the second at 192.
    EXPECT_EQ(
        quorvex_test::CommandOutput("python3 -c 'import struct,sys\n"
                                    "b=bytes.fromhex(sys.argv[1])\n"
                                    "cur,n=struct.unpack_from(\">hh\",b,0)\n"
                                    "print(len(b),cur,n)\n"
                                    "for i in range(n):\n"
                                    "  p,s,o,name=struct.unpack_from(\">III32p\",b,4+44*i)\n"
                                    "  print(4+44*i,s,o,name.decode(),b[o:o+s]==bytes((k*7+s)%256 for k in range(s)))' "
            + Hex(record)),
        "242 2 2\n4 100 92 Scale bar True\n48 50 192 Arrow True\n");
}

TEST(StampRecord, ARecordReadsBackAndDamageKeepsTheGoodStampsBeforeIt)
{
    const std::string record = stamp_record::Encode(1, { Named("One", 10), Named("Two", 0), Named("Three", 5) });
    stamp_record::List list = stamp_record::Decode(record.data(), record.size());
    EXPECT_TRUE(list.intact);
    EXPECT_EQ(list.current, 1);
    ASSERT_EQ(list.stamps.size(), 3u);
    EXPECT_EQ(list.stamps[0].picture, Named("One", 10).picture);
    EXPECT_TRUE(list.stamps[1].picture.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.stamps[2].name + 1), list.stamps[2].name[0]), "Three");

    struct Damage {
        const char* what;
        std::string bytes;
        size_t stamps;
    };
    // The header still promises three stamps, but the bytes end after the second entry, at 92.
    std::string tooMany = record.substr(0, 4 + 44 * 2);
    std::string longName = record;
    // Byte 60 is the length of the second name: header, one entry, then the three words before the
    // name. The 32-byte field has room for 31 characters.
    longName[4 + 44 + 12] = char(40);
    std::string pictureBeyond = record;
    // Byte 15 is the low byte of the first picture's offset. It turns 136 (0x88) into 240, past
    // the record's end at 151.
    pictureBeyond[4 + 8 + 3] = char(0xF0);
    const Damage damages[] = {
        { "entries beyond the record", tooMany, 2 },
        { "a name longer than 31", longName, 2 },
        { "a picture beyond the record", pictureBeyond, 3 },
        { "no header", record.substr(0, 3), 0 },
    };
    for (const Damage& damage : damages) {
        list = stamp_record::Decode(damage.bytes.data(), damage.bytes.size());
        EXPECT_FALSE(list.intact) << damage.what;
        EXPECT_EQ(list.stamps.size(), damage.stamps) << damage.what;
    }
    // A bad picture offset costs that stamp its picture only; the entries and pictures after it
    // still load.
    list = stamp_record::Decode(pictureBeyond.data(), pictureBeyond.size());
    EXPECT_TRUE(list.stamps[0].picture.empty());
    EXPECT_EQ(list.stamps[2].picture, Named("Three", 5).picture);
}

// Fills the pane through its own decoder, with stamp 1 current and no pictures, so the pane tests
// need neither a dialog nor drawing.
std::unique_ptr<CStampToolPane> PaneWith(std::initializer_list<const char*> names)
{
    auto pane = std::make_unique<CStampToolPane>(nullptr, nullptr, 150, 60, 0, 0);
    std::vector<stamp_record::Stamp> stamps;
    for (const char* name : names)
        stamps.push_back(Named(name, 0));
    const std::string record = stamp_record::Encode(1, stamps);
    pane->DecodeList(record.data(), record.size());
    return pane;
}

std::string NameOf(const CStampToolPane& pane, short n)
{
    Str31 name;
    pane.GetName(n, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

TEST(StampPane, StepsStopAtTheEndsAndTheListRemovesAndReorders)
{
    auto pane = PaneWith({ "A", "B", "C" });
    pane->DoCommand(CStampToolPane::kPreviousStamp);
    EXPECT_EQ(pane->GetCurrentStamp(), 1);
    pane->SetStamp(3);
    pane->DoCommand(CStampToolPane::kNextStamp);
    EXPECT_EQ(pane->GetCurrentStamp(), 3);
    pane->SetStamp(9);
    EXPECT_EQ(pane->GetCurrentStamp(), 3);

    // A move takes the stamp out and inserts it at the new place, shifting those between. Swapping
    // the ends would give CBA instead of CAB.
    pane->MoveStamp(3, 1);
    EXPECT_EQ(NameOf(*pane, 1) + NameOf(*pane, 2) + NameOf(*pane, 3), "CAB");
    pane->MoveStamp(1, 3);
    EXPECT_EQ(NameOf(*pane, 1) + NameOf(*pane, 2) + NameOf(*pane, 3), "ABC");
    // Stamps are numbered from 1, so 0 and 4 lie just outside a list of three and must remove
    // nothing.
    pane->RemoveStamp(0);
    pane->RemoveStamp(4);
    EXPECT_EQ(pane->GetNumStamps(), 3);
    pane->RemoveStamp(2);
    EXPECT_EQ(NameOf(*pane, 1) + NameOf(*pane, 2), "AC");
    pane->AddNewStamp(false);
    EXPECT_EQ(NameOf(*pane, 3), "New Stamp");
    EXPECT_EQ(pane->GetPicture(3), nullptr);

    const std::string record = pane->EncodeList();
    // None of the three stamps has a picture, so the record is just the header and the entries,
    // 136 bytes.
    ASSERT_EQ(record.size(), 4u + 44 * 3);
}

// Records two 20 by 20 squares side by side in a frame that deliberately does not start at 0, 0.
// The caller owns the picture and must release it with KillPicture.
PicHandle TwoSquares(RGBColor first, RGBColor second)
{
    const Rect frame { 10, 20, 30, 60 };
    CGWorld port(&frame, 32, nullptr, 0);
    // QuickDraw records into a picture what is drawn in the current port, so the port is locked
    // for drawing before OpenPicture and stays so past ClosePicture.
    CGWLocker drawing(port, true);
    PicHandle picture = OpenPicture(&frame);
    const Rect left { 10, 20, 30, 40 };
    const Rect right { 10, 40, 30, 60 };
    RGBForeColor(&first);
    PaintRect(&left);
    RGBForeColor(&second);
    PaintRect(&right);
    ClosePicture();
    return picture;
}

TEST(StampPane, TheStampRegionTakes65280AsWhite)
{
    // 65280 is 0xFF00 and 65279 is 0xFEFF. One component below the limit is enough to make the
    // right square count as drawn.
    PicHandle picture = TwoSquares({ 65280, 65280, 65280 }, { 65279, 65535, 65535 });
    ASSERT_NE(picture, nullptr);
    toolbox::OwnedRegion region;
    CStampToolPane::PictureRegion(picture, region.get());
    Rect box;
    GetRegionBounds(region.get(), &box);
    // The region is measured from the frame's corner: the right square spans 40 to 60 across and
    // the frame starts at 20, which gives 20 to 40.
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.right, 40);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_TRUE(IsRegionRectangular(region.get()));
    KillPicture(picture);

    picture = TwoSquares({ 65535, 65535, 65535 }, { 65280, 65535, 65280 });
    CStampToolPane::PictureRegion(picture, region.get());
    // The region still held the square from the first picture, so an empty result also shows that
    // PictureRegion replaces what it is given.
    EXPECT_TRUE(EmptyRgn(region.get()));
    KillPicture(picture);
}

} // namespace
