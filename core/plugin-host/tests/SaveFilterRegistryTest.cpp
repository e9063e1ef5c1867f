/*
 * Exercises the list of save filters kept in the global gFSFilterList. Until GatherFilterInfo has
 * made the list, registering a filter or building the menu gives kErrNoSaveFilterRegistry, and a
 * search by type gives -1. After that, RegisterFilter adds filters in order under indexes that
 * start at 1, and MakeFilterMenu turns their names into menu items. Both tests begin by checking
 * the state without a list, so the fixture has to dispose of it after each one.
 */
#include "plugin-host/SaveFilterRegistry.h"

#include <gtest/gtest.h>

namespace {

class SaveFilterRegistryTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (gFSFilterList)
            DisposeHandle(gFSFilterList);
        gFSFilterList = nullptr;
    }
    // Builds a Pascal string in the caller's buffer: "TIFF" becomes the byte 4 and four letters,
    // with no terminator. The text may have at most 255 characters, since the length is one byte.
    static unsigned char* P(const char* text, Str255 out)
    {
        out[0] = static_cast<unsigned char>(std::strlen(text));
        std::memcpy(out + 1, text, out[0]);
        return out;
    }
};

TEST_F(SaveFilterRegistryTest, RecordsFiltersInOrderAndFindsThemByType)
{
    Str255 name;
    EXPECT_EQ(RegisterFilter('TIFF', nullptr, P("TIFF", name), 0), kErrNoSaveFilterRegistry);
    EXPECT_EQ(MatchFSIndex('TIFF'), -1);
    ASSERT_EQ(GatherFilterInfo(), noErr);
    // No object lives at this address; the test only checks that the same pointer comes back.
    auto* plugIn = reinterpret_cast<CPlugIn*>(0x1234);
    EXPECT_EQ(RegisterFilter('Liff', nullptr, P("LIFF document", name), 0), noErr);
    EXPECT_EQ(RegisterFilter('TIFF', plugIn, P("A name much longer than thirty-one characters", name), 5), noErr);
    EXPECT_EQ(RegisterFilter('TIFF', nullptr, P("Second TIFF", name), 0), noErr);
    // Two filters have this type, at 2 and 3, and the earlier one wins.
    EXPECT_EQ(MatchFSIndex('TIFF'), 2);
    EXPECT_EQ(MatchFSIndex('PICT'), -1);
    EXPECT_EQ(GetFSTypeIndex(1), 'Liff');
    EXPECT_EQ(GetFSObjectIndex(2), plugIn);
    EXPECT_EQ(GetFSFlags(2), 5);
    EXPECT_EQ(GetFSTypeIndex(0), 0u);
    EXPECT_EQ(GetFSTypeIndex(4), 0u);
    FSFilterRecord record;
    ASSERT_TRUE(GetFSFilterRecord(2, &record));
    // The name given has 45 characters; the record keeps the first 31.
    EXPECT_EQ(record.name[0], 31);
    EXPECT_EQ(record.option, 0);
}

TEST_F(SaveFilterRegistryTest, TheFilterMenuShowsNamesLiterally)
{
    MenuRef menu = NewMenu(300, reinterpret_cast<const unsigned char*>("\x04Save"));
    Str255 name;
    // AppendMenu takes the semicolon as a separator, so this adds two items. MakeFilterMenu must
    // remove them, or the count below would be 4.
    AppendMenu(menu, P("Old;Items", name));
    EXPECT_EQ(MakeFilterMenu(menu), kErrNoSaveFilterRegistry);
    ASSERT_EQ(GatherFilterInfo(), noErr);
    EXPECT_EQ(MakeFilterMenu(nullptr), paramErr);
    RegisterFilter('TIFF', nullptr, P("TIFF; (LZW)", name), 0);
    RegisterFilter('PICT', nullptr, P("PICT", name), 0);
    ASSERT_EQ(MakeFilterMenu(menu), noErr);
    ASSERT_EQ(CountMenuItems(menu), 2);
    Str255 text;
    GetMenuItemText(menu, 1, text);
    // AppendMenu would give both the semicolon and the parenthesis a meaning of their own, so the
    // name must reach the menu as plain text.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "TIFF; (LZW)");
    DisposeMenu(menu);
}

} // namespace
