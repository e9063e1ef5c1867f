// The paint tools' preference record against Python's struct, short records, and the panes' settings handed
// over and back.

#include "CAirbrushPickerPane.h"
#include "CArrowHeadsPane.h"
#include "CBrushPickerPane.h"
#include "CFillSelectorPane.h"
#include "CLineSelectorPane.h"
#include "PaintPanePrefs.h"
#include "PaintPrefRecord.h"

#include "support/ExternalTools.h"
#include "views/CPane.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

namespace {

// Neighbouring fields hold different values, so two swapped fields change the record. Values above
// 32767 and below zero show whether each field is stored unsigned or signed as it should be.
PaintPrefs Custom()
{
    PaintPrefs p;
    p.tool = 2604;
    p.fore = { 1, 2, 65535 };
    p.back = { 40000, 3, 4 };
    p.line = { 5, 60000, 6 };
    p.penWidth = 8;
    p.penHeight = 3;
    p.penRow = 6;
    p.brushWidth = 9;
    p.brushHeight = 5;
    p.brushType = 2;
    p.airRadius = 25;
    p.airFlow = 70;
    p.airMode = 4;
    p.textFont = 21;
    p.textStyle = 3;
    p.textSize = 36;
    p.shadowH = -3;
    p.shadowV = 3;
    p.textJust = 2;
    p.textFill = 4;
    p.ovalWidth = 20;
    p.ovalHeight = 10;
    p.polySides = 5;
    p.fillType = 4;
    p.patternIndex = 12;
    p.colourPatternID = 2610;
    p.gradient = { 3, -45, 4, { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 65535, 0, 32768 }, { 10, 11, 12 } },
        { 1, 2, 3, 4, -1 } };
    p.arrows = { ArrowHeadSize::kBothHeads, 12, 6 };
    return p;
}

// Each byte is widened to unsigned because a stream would print a byte type as a character. The
// width lasts for one output only and is set again for each byte; without it 5 would print as one
// digit and shift everything after it.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream out;
    for (unsigned c : bytes)
        out << std::hex << std::setw(2) << std::setfill('0') << c;
    return out.str();
}

// Records are compared by their encoded bytes, so this covers exactly what the stored record
// holds, and a failure prints both in hex.
void ExpectSame(const PaintPrefs& a, const PaintPrefs& b)
{
    EXPECT_EQ(Hex(EncodePaintPrefs(a)), Hex(EncodePaintPrefs(b)));
}

TEST(PaintPrefRecord, TheStoredRecordIsWhatPythonReads)
{
    const std::vector<std::uint8_t> record = EncodePaintPrefs(Custom());
    ASSERT_EQ(record.size(), 234u);
    // The size has been checked by now, so a machine without Python still tests that much.
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    // Everything is big-endian. The tool and nine unsigned colour values fill bytes 4 to 23,
    // nineteen shorts 24 to 61, three fill settings 64 to 69, the gradient 70 to 115 and the
    // arrows 122 to 127. The set in the first line gathers all the bytes between and after them,
    // and {0} means each is zero.
    EXPECT_EQ(
        quorvex_test::CommandOutput(
            "python3 -c 'import struct,sys\n"
            "b=bytes.fromhex(sys.argv[1])\n"
            "print(len(b), set(b[0:4]+b[62:64]+b[116:122]+b[128:234]))\n"
            "print(*struct.unpack_from(\">h9H\",b,4))\n"
            "print(*struct.unpack_from(\">19h\",b,24))\n"
            "print(*struct.unpack_from(\">3h\",b,64))\n"
            "print(b[70:116]==struct.pack(\">3h15H5h\",3,-45,4,1,2,3,4,5,6,7,8,9,65535,0,32768,10,11,12,1,2,3,4,-1))\n"
            "print(*struct.unpack_from(\">3h\",b,122))' "
            + Hex(record)),
        "234 {0}\n"
        "2604 1 2 65535 40000 3 4 5 60000 6\n"
        "8 3 6 9 5 2 25 70 4 21 3 36 -3 3 2 4 20 10 5\n"
        "4 12 2610\n"
        "True\n"
        "3 12 6\n");
}

TEST(PaintPrefRecord, ReadsBackAndAShortRecordTakesTheDefaults)
{
    std::vector<std::uint8_t> record = EncodePaintPrefs(Custom());
    std::optional<PaintPrefs> back = DecodePaintPrefs(record.data(), record.size());
    ASSERT_TRUE(back);
    ExpectSame(*back, Custom());
    // The last field starts at 122 and takes six bytes, so 128 bytes hold every setting and the
    // zero tail may be absent. At 127 the last arrow value is cut, and the result is empty rather
    // than partly filled.
    back = DecodePaintPrefs(record.data(), 128);
    ASSERT_TRUE(back);
    ExpectSame(*back, Custom());
    EXPECT_FALSE(DecodePaintPrefs(record.data(), 127));
    EXPECT_FALSE(DecodePaintPrefs(record.data(), 0));
    // A null pointer gives no record even with a full length beside it.
    EXPECT_FALSE(DecodePaintPrefs(nullptr, 234));
}

// Builds the five panes that hold paint settings inside one container. SetPanePrefs and
// GetPanePrefs are given only that container, so the panes must be inside it under their
// four-character IDs.
class PanePrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Add(new CLineSelectorPane(&container, nullptr, 70, 80, 0, 0), 'LPIK');
        Add(new CBrushPickerPane(&container, nullptr, 110, 70, 0, 0), 'BRSH');
        Add(new CAirbrushPickerPane(&container, nullptr, 110, 70, 0, 0), 'AIRB');
        Add(new CFillSelectorPane(&container, nullptr, 70, 40, 0, 0), 'FILL');
        Add(new CArrowHeadsPane(&container, nullptr, 50, 77, 0, 0), 'ARRO');
    }
    static void Add(CPane* pane, OSType id) { pane->SetID(long(id)); }

    // As a member the container exists before SetUp gives it to the panes as their parent, and it
    // lasts for the whole test.
    CPane container { nullptr, nullptr, 300, 300, 0, 0 };
};

TEST_F(PanePrefsTest, EveryPaneTakesItsSettingsAndGivesThemBack)
{
    const PaintPrefs written = Custom();
    SetPanePrefs(&container, written);
    PaintPrefs read;
    // The tool and the three colours are copied by hand because none of these five panes holds
    // them.
    read.tool = written.tool;
    read.fore = written.fore;
    read.back = written.back;
    read.line = written.line;
    // The text, corner and polygon settings pass through the record.
    PaintPrefs passed = written;
    // This record starts out equal to what was written, so it shows that GetPanePrefs disturbs
    // nothing. It would pass even if nothing were read, which is why the next call fills a record
    // that starts from the defaults.
    GetPanePrefs(&container, &passed);
    ExpectSame(passed, written);
    GetPanePrefs(&container, &read);
    EXPECT_EQ(read.penRow, 6);
    EXPECT_EQ(read.penWidth, 8);
    EXPECT_EQ(read.penHeight, 3);
    EXPECT_EQ(read.brushWidth, 9);
    EXPECT_EQ(read.brushHeight, 5);
    EXPECT_EQ(read.airMode, 4);
    EXPECT_EQ(read.fillType, 4);
    EXPECT_EQ(read.colourPatternID, 2610);
    EXPECT_EQ(read.arrows.length, 12);
}

TEST_F(PanePrefsTest, UnusableSettingsLeaveThePanesAlone)
{
    PaintPrefs bad = Custom();
    // Each value is out of range for its pane; the line pane's rows, for one, end at 6.
    bad.fillType = 9;
    bad.gradient.numColours = 40;
    bad.penRow = 12;
    bad.brushType = 7;
    SetPanePrefs(&container, bad);
    // The record starts with the bad values, so the defaults expected below can only have come
    // from the panes.
    PaintPrefs read = bad;
    GetPanePrefs(&container, &read);
    const PaintPrefs defaults;
    EXPECT_EQ(read.fillType, defaults.fillType);
    EXPECT_EQ(read.gradient.numColours, defaults.gradient.numColours);
    EXPECT_EQ(read.penRow, defaults.penRow);
    EXPECT_EQ(read.brushType, defaults.brushType);
}

} // namespace
