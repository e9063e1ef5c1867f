/*
 * Checks the scrap calls by putting typed flavours into the current scrap and reading them back by
 * size, data, flags and list, along with the error code for each misuse tried here. The scrap is
 * shared state that outlives a test, so all four tests begin with FreshScrap, which clears it and
 * then fetches a reference. That order matters: clearing retires references fetched before it.
 */
#include "toolbox/ui/Scrap.h"

#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ScrapRef FreshScrap()
{
    EXPECT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = nullptr;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    return scrap;
}

// Asks for the size first, offers a buffer of that size, and trims the string to the size the
// second call hands back. A flavour stored with no bytes takes the same path and gives an empty
// string.
std::string Flavor(ScrapRef scrap, ScrapFlavorType type)
{
    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSize(scrap, type, &size), noErr);
    std::string data(size_t(size), '\0');
    EXPECT_EQ(GetScrapFlavorData(scrap, type, &size, data.data()), noErr);
    data.resize(size_t(size));
    return data;
}

TEST(Scrap, FlavoursOfAnyTypeComeBackAsPutInOrder)
{
    ScrapRef scrap = FreshScrap();
    const std::string text = "Hello";
    const std::string pict(10, '\x11');
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(text.size()), text.data()), noErr);
    EXPECT_EQ(
        PutScrapFlavor(scrap, kScrapFlavorTypePicture, kScrapFlavorMaskSenderOnly, Size(pict.size()), pict.data()),
        noErr);
    EXPECT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("zzzz"), kScrapFlavorMaskNone, 0, nullptr), noErr);

    EXPECT_EQ(Flavor(scrap, kScrapFlavorTypeText), text);
    EXPECT_EQ(Flavor(scrap, kScrapFlavorTypePicture), pict);
    EXPECT_EQ(Flavor(scrap, FOUR_CHAR_CODE("zzzz")), "");
    ScrapFlavorFlags flags = 0;
    EXPECT_EQ(GetScrapFlavorFlags(scrap, kScrapFlavorTypePicture, &flags), noErr);
    EXPECT_EQ(flags, kScrapFlavorMaskSenderOnly);

    UInt32 count = 0;
    EXPECT_EQ(GetScrapFlavorCount(scrap, &count), noErr);
    ASSERT_EQ(count, 3u);
    ScrapFlavorInfo info[3] = {};
    // The count goes in as the room in the list and comes out as the entries written: 2 of the 3
    // flavours are filled, and info[2] keeps its zeros.
    count = 2;
    EXPECT_EQ(GetScrapFlavorInfoList(scrap, &count, info), noErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(info[0].flavorType, kScrapFlavorTypeText);
    EXPECT_EQ(info[1].flavorType, kScrapFlavorTypePicture);
    EXPECT_EQ(info[2].flavorType, 0u);
}

TEST(Scrap, ASmallBufferGetsThePartThatFits)
{
    ScrapRef scrap = FreshScrap();
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 6, "abcdef"), noErr);
    // Six bytes are stored but size offers only 3, so the call writes "abc" and succeeds; the
    // fourth 'x' shows that nothing is written past the offered size.
    char buffer[4] = { 'x', 'x', 'x', 'x' };
    Size size = 3;
    EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer), noErr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(buffer, 4), "abcx");
}

TEST(Scrap, ErrorsLeaveTheScrapAsItWas)
{
    ScrapRef scrap = FreshScrap();
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 3, "one"), noErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 3, "two"), duplicateScrapFlavorErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeTextStyle, 0, -1, "x"), paramErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeTextStyle, 0, 4, nullptr), paramErr);
    EXPECT_EQ(Flavor(scrap, kScrapFlavorTypeText), "one");

    // Starts at 99 so that the 0 below can only come from the failing call, which resets the size.
    Size size = 99;
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size), scrapFlavorNotFoundErr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetCurrentScrap(nullptr), paramErr);
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, nullptr), paramErr);
}

TEST(Scrap, ClearingRetiresTheOldReference)
{
    ScrapRef old = FreshScrap();
    ASSERT_EQ(PutScrapFlavor(old, kScrapFlavorTypeText, 0, 3, "old"), noErr);
    ScrapRef scrap = FreshScrap();
    EXPECT_NE(scrap, old);

    Size size = 0;
    UInt32 count = 7;
    EXPECT_EQ(GetScrapFlavorSize(old, kScrapFlavorTypeText, &size), badScrapRefErr);
    EXPECT_EQ(PutScrapFlavor(old, kScrapFlavorTypeText, 0, 3, "new"), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorCount(scrap, &count), noErr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetScrapFlavorSize(nullptr, kScrapFlavorTypeText, &size), badScrapRefErr);
    EXPECT_EQ(LoadScrap(), noErr);
    EXPECT_EQ(UnloadScrap(), noErr);
}

} // namespace
