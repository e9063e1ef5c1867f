// The formula text pane: the pieces its text is cut into at operator characters, and exponents drawn raised.

#include "shared/widgets/CFunctionTextPane.h"
#include "support/FailureOf.h"
#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using quorvex_test::FailureOf;

namespace {

// Its frame is set directly to 200 by 30, so the pane works without a window. Pieces() puts every
// element in brackets, which makes empty pieces and kept spaces visible in the expected strings.
class Formula : public CFunctionTextPane {
public:
    Formula()
    {
        const LongRect b { 0, 0, 30, 200 };
        frame = b;
    }
    std::string Pieces(const char* text)
    {
        SetText(CBetterString(text), kNoTruncation, false);
        std::string all;
        for (const CBetterString& element : GetElements())
            all += "[" + std::string(element.View()) + "]";
        return all;
    }
};

TEST(FunctionText, CutsAtEverySeparator)
{
    Formula pane;
    // A cut falls before each separator, which then heads the next piece: "x^2" gives [x][^2].
    // Here the space, the parentheses, ^ and + cut, while = and the decimal point do not.
    EXPECT_EQ(pane.Pieces("f(x) = 2.5x^2 + 3"), "[f][(x][)][ =][ 2.5x][^2][ ][+][ 3]");
    EXPECT_EQ(pane.Pieces("x^(a+b)"), "[x][^][(a][+b][)]");
    // A separator at the very start leaves an empty piece in front of it.
    EXPECT_EQ(pane.Pieces("(x)"), "[][(x][)]");
    EXPECT_EQ(pane.Pieces("abc"), "[abc]");
    EXPECT_EQ(pane.Pieces(""), "[]");
}

TEST(FunctionText, PartsOfAString)
{
    const CBetterString s("abcdef");
    // The numbers are the first and last index, both included: 1 to 3 gives three characters. A
    // last index past the end stops at the end, and one before the first gives nothing.
    EXPECT_EQ(std::string(CFunctionTextPane::GetSomeOfTheString(s, 1, 3).View()), "bcd");
    EXPECT_EQ(std::string(CFunctionTextPane::GetSomeOfTheString(s, 4, 40).View()), "ef");
    EXPECT_EQ(std::string(CFunctionTextPane::GetSomeOfTheString(s, 3, 2).View()), "");
}

// The highest row the drawing of the text blackens.
int TopInk(const char* text)
{
    Formula pane;
    pane.SetText(CBetterString(text), kNoTruncation, false);
    const Rect bounds { 0, 0, 30, 200 };
    qdtest::World world(32, bounds);
    EraseRect(&bounds);
    TextSize(10);
    EXPECT_EQ(FailureOf([&] { pane.Draw(&bounds); }), 0);
    // Rows are scanned from the top, so the first black pixel found gives the highest row; -1
    // means none.
    for (short v = 0; v < 30; ++v)
        for (short h = 0; h < 200; ++h)
            if ((world.Pixel(h, v) & 0xFFFFFF) == 0)
                return v;
    return -1;
}

TEST(FunctionText, ExponentsAreRaised)
{
    const int plain = TopInk("x 2");
    const int raised = TopInk("x^2");
    ASSERT_GE(plain, 0);
    EXPECT_LT(raised, plain);
}

} // namespace
