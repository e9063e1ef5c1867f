/*
 * Checks the small helpers that the dialog leans on: text cutting, rectangle and byte routines,
 * the layer lists, the sort menus and the mapping of thresholds to slider positions. The helpers
 * and the slider arithmetic are called directly with fixed numbers. The list and menu tests use
 * the fixture's real dialog, adding their layers before Open and then reading the panes back.
 */
#include "CLayerListBox.h"
#include "CViewMenuPane.h"
#include "RatioFixture.h"
#include "shared/entry/PlugInUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ratio_test;

namespace {

// The ellipsis counts towards the maximum. Cutting ten letters to 6 in the middle leaves 5 for
// text, and the odd one goes to the front: "abc", ellipsis, "ij". A text exactly as long as the
// maximum stays whole.
TEST(PlugInUtilitiesTest, TextsAreCutAroundTheEllipsis)
{
    const std::string ellipsis(1, char(kEllipsisChar));
    struct Case {
        const char* text;
        short maximum;
        bool middle;
        std::string expected;
    } cases[] = {
        { "abcdefghij", 5, true, "ab" + ellipsis + "ij" },
        { "abcdefghij", 5, false, "abcd" + ellipsis },
        { "abcdefghij", 6, true, "abc" + ellipsis + "ij" },
        { "abc", 5, true, "abc" },
        { "abcde", 5, false, "abcde" },
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        TruncateCStr(text, c.maximum, c.middle);
        EXPECT_EQ(std::string(text), c.expected) << c.text << " to " << c.maximum;
        Str255 pascal;
        // A Pascal string keeps its length in byte 0 and has no terminator, which is why the
        // result is read back with an explicit length.
        pascal[0] = UInt8(std::strlen(c.text));
        std::memcpy(pascal + 1, c.text, pascal[0]);
        TruncatePStr(pascal, c.maximum, c.middle);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), c.expected) << c.text;
    }
}

TEST(PlugInUtilitiesTest, CentreRectAndByteHelpers)
{
    const Rect outer { 0, 0, 100, 100 };
    Rect inner { 0, 0, 10, 20 };
    // The size is kept and the spare room halved: (100 - 10) / 2 = 45 for the top, (100 - 20) / 2
    // = 40 for the left.
    CentreRect(&outer, &inner);
    EXPECT_EQ(inner.top, 45);
    EXPECT_EQ(inner.left, 40);
    EXPECT_EQ(inner.bottom, 55);
    EXPECT_EQ(inner.right, 60);

    UInt8 bytes[6] = { 1, 2, 3, 4, 5, 6 };
    // The source comes first, unlike memcpy. The areas overlap, and copying upwards one byte at a
    // time spreads the 1 over the next four bytes.
    memcopy(bytes, bytes + 1, 4);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 6), (std::vector<UInt8> { 1, 1, 1, 1, 1, 6 })) << "first byte first";
    // Counts of zero or less must write nothing; the count comes before the value.
    setmem(bytes, 0, 9);
    setmem(bytes, -3, 9);
    EXPECT_EQ(bytes[0], 1);
    setmem(bytes, 2, 9);
    EXPECT_EQ(bytes[1], 9);
}

class LayerListTest : public RatioFixture {
protected:
    // Walks the rows through the list's last selected cell, so that cell ends up on the last row.
    std::vector<std::string> Names(CLayerListBox& list)
    {
        std::vector<std::string> names;
        for (short row = 0; row < list.CountListed(); ++row) {
            list.SetLastSelectedCell(Point { row, 0 });
            CBetterString name;
            list.GetLastSelectedLayer()->GetLayerName(name);
            names.emplace_back(name.View());
        }
        return names;
    }
};

TEST_F(LayerListTest, SortsByNameBothWaysAndLeavesVideoOut)
{
    const std::vector<UInt8> blank(size_t(width) * height);
    for (const char* name : { "b", "B", "c", "a" })
        AddLayer(name, 8, blank);
    auto* video = new CLayer(Manager(), kVideoLayer, 8);
    Manager()->AddLayer(video);
    Open();
    CLayerListBox& list = *dialog->GetLayerList(1);
    EXPECT_EQ(list.CountListed(), 4) << "the video layer is not listed";
    list.SortLayers(kSortByName, false);
    std::vector<std::string> ascending = Names(list);
    EXPECT_EQ(ascending.back(), "c");
    list.SortLayers(kSortByName, true);
    std::vector<std::string> descending = Names(list);
    // If b and B compared as equal, a sort could leave them in the same order both ways, and the
    // reversed list would differ.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending) << "case counts: b and B are never equal";
    list.SetLastSelectedCell(Point { 9, 0 });
    EXPECT_EQ(list.GetLastSelectedLayer(), nullptr) << "below the last row";
}

} // namespace

namespace {

TEST(RatioSlidersTest, ThresholdPositionsMapBothWays)
{
    // Positions count from the minimum: (105 - 10) * 190 / (200 - 10) = 95.
    EXPECT_EQ(CRatioDlgDirector::ThresholdPosition(105, 10, 200, 190), 95);
    EXPECT_EQ(CRatioDlgDirector::ThresholdAt(95, 10, 200, 190), 105);
    EXPECT_EQ(CRatioDlgDirector::ThresholdPosition(255, 0, 255, 100), 100);
    EXPECT_EQ(CRatioDlgDirector::ThresholdAt(0, 0, 255, 100), 0);
}

TEST_F(LayerListTest, TheSortMenusToggleItemKeepsTheChoice)
{
    Open();
    auto* sort = dynamic_cast<CViewMenuPane*>(dialog->FindViewByID(kNumeratorSortItem));
    ASSERT_NE(sort, nullptr);
    ASSERT_GE(sort->GetItemCount(), CViewMenuPane::kToggleItem);
    // The toggle item shares the menu with the choices but has its own state, so selecting it must
    // not displace item 4.
    sort->SetSelectedItem(4, false);
    EXPECT_EQ(sort->GetSelectedItem(), 4);
    EXPECT_FALSE(sort->IsToggled());
    sort->SetSelectedItem(CViewMenuPane::kToggleItem, false);
    EXPECT_TRUE(sort->IsToggled());
    EXPECT_EQ(sort->GetSelectedItem(), 4) << "the toggle is no choice";
}

} // namespace
