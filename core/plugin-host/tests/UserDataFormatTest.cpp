/*
 * Checks that the format strategies turn a value's text into the expected display text. Each
 * strategy is built from a name, a text set before the value, a text set after it and a number.
 * The first test runs them through base class pointers, so each format's own conversion is reached
 * by dynamic dispatch.
 */
#include "plugin-host/CUserDataFormatDigGainStrategy.h"
#include "plugin-host/CUserDataFormatExposureStrategy.h"
#include "plugin-host/CUserDataFormatFloatStrategy.h"
#include "plugin-host/CUserDataFormatGainStrategy.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const CBetterString kNone;

// Takes the strategy by non-const reference because showing a value can change it: the gain
// strategy answers the same word differently once it has seen a number.
std::string Shown(CUserDataFormatStrategy& strategy, const char* value)
{
    return std::string(strategy.GetDisplayString(CBetterString(value)).View());
}

TEST(UserDataFormatTest, EachFormatTurnsItsValueIntoText)
{
    CUserDataFormatStrategy plain(CBetterString("Binning"), CBetterString("x "), kNone, 10945);
    // Values are milliseconds: 3723004 is 1 h, 2 min, 3 s and 4 ms. 1e12 is held to 2147483647 ms,
    // which reads 596:31:23.647.
    CUserDataFormatExposureStrategy exposure(CBetterString("Exposure"), kNone, kNone, 10925);
    // The value is a power of two, held to 31 either way: 3 gives 8, -2 gives 1/4 and 40 gives 2
    // to the 31st.
    CUserDataFormatDigGainStrategy digital(CBetterString("Digital gain"), CBetterString("x "), kNone, 10926);
    // The last argument is the number of decimals: 12.6 rounds to 13 with none, 3.14159 to 3.14
    // with two.
    CUserDataFormatFloatStrategy offset(CBetterString("Offset"), kNone, CBetterString(" %"), 10927, 0);
    CUserDataFormatFloatStrategy precise(CBetterString("Zoom"), CBetterString("<"), CBetterString(">"), 1, 2);
    const struct {
        CUserDataFormatStrategy* strategy;
        const char* value;
        const char* text;
    } cases[] = {
        { &plain, "2", "x 2" },
        { &plain, "any text", "x any text" },
        { &exposure, "250", "250 ms" },
        { &exposure, "999.9", "999 ms" },
        { &exposure, "1000", "1.000 s" },
        { &exposure, "1500", "1.500 s" },
        { &exposure, "60000", "000:01:00.000" },
        { &exposure, "3723004", "001:02:03.004" },
        { &exposure, "Auto", "Auto" },
        { &exposure, "1e12", "596:31:23.647" },
        { &digital, "3", "x 8" },
        { &digital, "-2", "x 1/4" },
        { &digital, "0", "x 1" },
        { &digital, "40", "x 2147483648" },
        { &digital, "-40", "x 1/2147483648" },
        { &digital, "Off", "x Off" },
        { &offset, "12.6", "13 %" },
        { &precise, "3.14159", "<3.14>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(*c.strategy, c.value), c.text) << c.value;
}

TEST(UserDataFormatTest, GainWordsTakeThePercentSignOnlyAfterTheFirstNumber)
{
    CUserDataFormatGainStrategy gain(CBetterString("Gain"), kNone, CBetterString(" dB"), 10926);
    // The order of these three calls matters, since the number in the second changes the suffix
    // that the third sees.
    EXPECT_EQ(Shown(gain, "Auto"), "Auto dB");
    EXPECT_EQ(Shown(gain, "42.4"), "42 %");
    EXPECT_EQ(Shown(gain, "Auto"), "Auto %");
}

TEST(UserDataFormatTest, StrategiesStartUnregisteredInGroupEight)
{
    CUserDataFormatStrategy strategy(CBetterString("Gain"), kNone, kNone, 10926);
    EXPECT_FALSE(strategy.IsRegistered());
    EXPECT_EQ(strategy.GetGroup(), 8);
    strategy.SetRegistered();
    strategy.SetGroup(6);
    EXPECT_TRUE(strategy.IsRegistered());
    EXPECT_EQ(strategy.GetGroup(), 6);
    EXPECT_EQ(strategy.GetVariableName(), "Gain");
}

} // namespace
