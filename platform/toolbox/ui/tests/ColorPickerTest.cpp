#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/ColorPicker.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Same(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

constexpr RGBColor kStart = { 1000, 2000, 3000 };
constexpr RGBColor kUntouched = { 7, 7, 7 };
const UInt8 kPrompt[] = { 11, 'P', 'i', 'c', 'k', ' ', 'a', ' ', 'h', 'u', 'e', '.' };

class ColorPickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    void TearDown() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Runs the picker on kStart after the user's typing; a closing Escape makes sure it ends.
    Boolean Pick(const std::string& typed, Point where = { 0, 0 })
    {
        toolbox::ResetEvents();
        EXPECT_TRUE(toolbox::PostText(typed));
        toolbox::PostKey(kVKEscape);
        out = kUntouched;
        return GetColor(where, kPrompt, &kStart, &out);
    }

    RGBColor out = kUntouched;
};

TEST_F(ColorPickerTest, AcceptingGivesTheFieldsColour)
{
    EXPECT_TRUE(Pick("100\t200\t65535\r"));
    EXPECT_TRUE(Same(out, { 100, 200, 65535 }));

    // Untouched fields give the colour back as it came; only the green field typed over.
    EXPECT_TRUE(Pick("\t0\r"));
    EXPECT_TRUE(Same(out, { 1000, 0, 3000 }));
}

TEST_F(ColorPickerTest, CancellingLeavesTheColourAlone)
{
    EXPECT_FALSE(Pick("5\t6\t7"));
    EXPECT_TRUE(Same(out, kUntouched));
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(ColorPickerTest, ABadFieldKeepsThePickerOpenWithTheFieldSelected)
{
    struct Case {
        const char* typed;
        RGBColor colour;
    };
    // Each bad entry is refused, its field selected, and the next typing replaces it.
    const Case cases[] = {
        { "65536\r9\r", { 9, 2000, 3000 } },
        { "12a\r9\r", { 9, 2000, 3000 } },
        { "-1\r9\r", { 9, 2000, 3000 } },
        { "\t \r9\r", { 1000, 9, 3000 } }, // a blank green field
        { "1\t2\t999999\r3\r", { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(Pick(c.typed));
        EXPECT_TRUE(Same(out, c.colour));
    }
}

TEST_F(ColorPickerTest, OpensWhereAskedAndAnswersClicks)
{
    toolbox::PostText("4\t5\t6");
    // OK lies at the bottom right of the 300 by 144 dialog whose top left is given.
    toolbox::PostClick(Point { SInt16(200 + 120), SInt16(150 + 250) });
    toolbox::PostKey(kVKEscape);
    EXPECT_TRUE(GetColor(Point { 200, 150 }, nullptr, &kStart, &out));
    EXPECT_TRUE(Same(out, { 4, 5, 6 }));
}

} // namespace
