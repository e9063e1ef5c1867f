/*
 * Checks numeric read-outs and a clock by setting a value, redrawing the window and reading the
 * pixels back. GlyphAt turns a place in the pane into a digit code by measuring the ink found
 * there, and FourDigits applies it across a whole display. Number conversions, stored text and
 * pending updates are compared without pixels. The resource file has to be open before the first
 * display is made, because the displays share one graphic that takes its image from it.
 */
#include "TableFixture.h"
#include "WidgetResources.h"
#include "controls/CBetterDigitalDisplay.h"
#include "controls/CDigitGraphic.h"
#include "controls/CDigitalClock.h"
#include "controls/CDigitalDisplay.h"

#include <gtest/gtest.h>

namespace {

using namespace widgettest;

constexpr short kLeft = 20;
constexpr short kTop = 20;
// A new display starts with these two colours, and OnlyANewColourAsksForARedraw relies on that
// when it sets 0x6666, 0xFFFF, 0xCCCC and expects no update.
constexpr UInt32 kDigitColour = 0x66FFCC;
constexpr UInt32 kBackground = 0x000000;

class DigitalDisplayTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        resources = OpenWidgetResources();
    }
    void TearDown() override
    {
        TableFixture::TearDown();
        CloseResFile(resources);
    }

    CDigitalDisplay* Make(short digits)
    {
        return new CDigitalDisplay(window, window, 100, 22, kLeft, kTop, sizFIXEDSTICKY, sizFIXEDSTICKY, digits);
    }

    // The glyph drawn with its top left at (h, v) of the pane, in colour ink: its code, or -1 for a blank place.
    int GlyphAt(short h, short v, UInt32 ink = kDigitColour)
    {
        short x = short(kLeft + h), y = short(kTop + v);
        if (Pixel(x, short(y + 8)) != ink)
            return -1;
        int run = 0;
        // The top row of the glyph for code n is n + 1 pixels long: a 4 gives a run of 5 and
        // returns 4. The limit of 12 ends the count on solid ink.
        while (run < 12 && Pixel(short(x + run), y) == ink)
            ++run;
        return run - 1;
    }
    // The glyphs of a 4-digit display without colons, leftmost first (-1: blank).
    std::vector<int> FourDigits()
    {
        std::vector<int> shown;
        for (short left : { 4, 20, 36, 52 })
            shown.push_back(GlyphAt(left, 3));
        return shown;
    }

    ResFileRefNum resources = kResFileNotOpened;
};

TEST_F(DigitalDisplayTest, NumbersCodeAsBinaryCodedDecimal)
{
    CDigitalDisplay* display = Make(4);
    struct Case {
        long value;
        unsigned long bcd;
    };
    // The result has eight nibbles, one for each digit, so 123456789 loses its leading 1.
    for (Case c : std::vector<Case> { { 123, 0x123 }, { 0, 0 }, { -5, 0 }, { 123456789, 0x23456789 } })
        EXPECT_EQ(display->LongToBCD(c.value), c.bcd) << c.value;
    EXPECT_EQ(display->BCDToLong(0x123), 123);
    EXPECT_EQ(display->BCDToLong(0x1A), 20) << "a nibble above 9 counts as it is";
    display->SetLZB(true, 0xFFFFFFFF);
    // The mask fills the nibbles above the first non-zero digit, so 0x42 keeps two nibbles and
    // takes F in the other six. The inner zeros of 0x4002 stay, and a plain 0 is left whole.
    EXPECT_EQ(display->StripOutLZB(0x42), 0xFFFFFF42u);
    EXPECT_EQ(display->StripOutLZB(0x4002), 0xFFFF4002u);
    EXPECT_EQ(display->StripOutLZB(0), 0u);
}

TEST_F(DigitalDisplayTest, LeadingZerosBlankUnlessTheValueIsZero)
{
    CDigitalDisplay* display = Make(4);
    // Without a call to SetLZB before it, this also shows that blanking is on from the start.
    display->SetValue(42);
    Redraw();
    EXPECT_EQ(FourDigits(), (std::vector<int> { -1, -1, 4, 2 }));
    display->SetLZB(false, 0);
    Redraw();
    EXPECT_EQ(FourDigits(), (std::vector<int> { 0, 0, 4, 2 }));
    display->SetLZB(true, 0xFFFFFFFF);
    display->SetValue(0);
    Redraw();
    EXPECT_EQ(FourDigits(), (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_EQ(Pixel(kLeft + 1, kTop + 1), kBackground);
}

TEST_F(DigitalDisplayTest, DecimalPointAndOverflowOnFourDigits)
{
    CDigitalDisplay* display = Make(4);
    display->SetDisplay(0x1234);
    display->SetDecimalPoint(2);
    Redraw();
    EXPECT_EQ(FourDigits(), (std::vector<int> { 1, 2, 3, 4 }));
    // "12.34": the point follows the second digit (left 20, right 30), at its bottom.
    EXPECT_EQ(Pixel(kLeft + 31, kTop + 19 - 1), kDigitColour);
    // A point one digit too far would be here: 36 + 11 = 47, just as 20 + 11 = 31 for the right
    // one.
    EXPECT_EQ(Pixel(kLeft + 47, kTop + 18), kBackground);

    display->SetDecimalPoint(0);
    display->SetValue(9999);
    display->Increment();
    // The value keeps a fifth digit that four places can't show. Because of it the four zeros are
    // not leading ones, so they are drawn.
    EXPECT_EQ(display->GetDisplay(), 0x10000u);
    Redraw();
    EXPECT_EQ(FourDigits(), (std::vector<int> { 0, 0, 0, 0 }));
    display->SetValue(0);
    display->Decrement();
    EXPECT_EQ(display->GetDisplay(), 0u) << "negative numbers show as 0";
}

TEST_F(DigitalDisplayTest, ColonsAppearOnlyInTheirPhase)
{
    CDigitalDisplay* display = Make(4);
    display->SetLZB(false, 0);
    display->SetValue(1234);
    // 0x04 is bit 2 and opens a gap of 4 pixels, which moves the last two digits from 36 and 52 to
    // 40 and 56.
    display->SetColon(0x04);
    Redraw();
    // The colon's gap lies right of the third digit from the right: digits at 4, 20 | 40, 56.
    EXPECT_EQ(GlyphAt(4, 3), 1);
    EXPECT_EQ(GlyphAt(20, 3), 2);
    EXPECT_EQ(GlyphAt(40, 3), 3);
    EXPECT_EQ(GlyphAt(56, 3), 4);
    EXPECT_EQ(Pixel(kLeft + 33, kTop + 7), kBackground);
    // No Redraw follows, so the call itself has to paint the dots, and the next one has to clear
    // them.
    display->InvertColonPhase();
    EXPECT_EQ(Pixel(kLeft + 33, kTop + 7), kDigitColour);
    EXPECT_EQ(Pixel(kLeft + 33, kTop + 13), kDigitColour);
    display->InvertColonPhase();
    EXPECT_EQ(Pixel(kLeft + 33, kTop + 7), kBackground);
}

TEST_F(DigitalDisplayTest, DigitsAreAtMostEightAndColoursSwap)
{
    CDigitalDisplay* display = Make(12);
    // Twelve is cut to eight, as many digits as the nibbles of the value can hold.
    EXPECT_EQ(display->GetDigits(), 8);
    display->SetDigits(3);
    display->SetLZB(false, 0);
    display->SetValue(7);
    Redraw();
    // Three digits: 4, 20, 36.
    EXPECT_EQ(GlyphAt(36, 3), 7);
    display->InvertDisplay();
    EXPECT_EQ(GlyphAt(36, 3, kBackground), 7);
    EXPECT_EQ(Pixel(kLeft + 1, kTop + 1), kDigitColour);
}

TEST_F(DigitalDisplayTest, OnlyANewColourAsksForARedraw)
{
    CDigitalDisplay* display = Make(4);
    window->Show();
    Redraw();
    auto needsUpdate = [this] {
        RgnHandle update = NewRgn();
        GetWindowRegion(window->GetMacWindow(), kWindowUpdateRgn, update);
        const bool dirty = !EmptyRgn(update);
        DisposeRgn(update);
        return dirty;
    };
    ASSERT_FALSE(needsUpdate());
    display->SetDigitColour(RGBColor { 0x6666, 0xFFFF, 0xCCCC });
    display->SetBackgroundColour(RGBColor { 0, 0, 0 });
    EXPECT_FALSE(needsUpdate()) << "the colours it already has";
    display->SetDigitColour(RGBColor { 0xFFFF, 0, 0 });
    EXPECT_TRUE(needsUpdate());
    // Clears the update left by the digit colour, so that the next check depends on the background
    // alone.
    Redraw();
    display->SetBackgroundColour(RGBColor { 0x9999, 0xBBBB, 0x9999 });
    EXPECT_TRUE(needsUpdate());
}

TEST_F(DigitalDisplayTest, DisplaysShareOneDigitGraphic)
{
    CDigitalDisplay* first = Make(4);
    CDigitGraphic* shared = CDigitGraphic::GetGlobal();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->HasImage());
    auto* second = new CDigitalDisplay(window, window, 100, 22, 20, 60, sizFIXEDSTICKY, sizFIXEDSTICKY, 4);
    EXPECT_EQ(CDigitGraphic::GetGlobal(), shared);
    EXPECT_EQ(shared->CountUsers(), 2);
    delete first;
    delete second;
    // The graphic goes with its last user.
    EXPECT_EQ(CDigitGraphic::GetGlobal(), nullptr);
}

TEST_F(DigitalDisplayTest, MissingStripDrawsOnlyTheBackground)
{
    CloseResFile(resources);
    resources = kResFileNotOpened;
    CDigitalDisplay* display = Make(4);
    EXPECT_FALSE(CDigitGraphic::GetGlobal()->HasImage());
    display->SetLZB(false, 0);
    display->SetValue(1234);
    Redraw();
    EXPECT_EQ(FourDigits(), (std::vector<int> { -1, -1, -1, -1 }));
    // TearDown closes this reference whatever the test did, so an open file is left for it.
    resources = OpenWidgetResources();
}

TEST_F(DigitalDisplayTest, TextReadOutPlacesGlyphsFromTheRight)
{
    auto* readOut = new CBetterDigitalDisplay(window, window, 100, 20, kLeft, kTop, sizFIXEDSTICKY, sizFIXEDSTICKY);
    readOut->SetValue(CBetterString("12:34"));
    readOut->Refresh();
    Redraw();
    // Digits 10 wide at a 12-pixel step, the colon 4 wide at 6, from 2 inside the right edge; rows 2 to 18.
    const UInt32 ink = Pixel(kLeft + 88, kTop + 10);
    // GlyphAt probes this same pixel first (2 + 8 rows down), so the glyph checks mean something
    // only if the ink differs from the background.
    EXPECT_NE(ink, Pixel(kLeft + 1, kTop + 10));
    EXPECT_EQ(GlyphAt(88, 2, ink), 4);
    EXPECT_EQ(GlyphAt(76, 2, ink), 3);
    EXPECT_EQ(Pixel(kLeft + 70, kTop + 10), ink);
    EXPECT_NE(Pixel(kLeft + 71, kTop + 10), ink);
    EXPECT_EQ(GlyphAt(58, 2, ink), 2);
    EXPECT_EQ(GlyphAt(46, 2, ink), 1);

    readOut->SetValue(CBetterString("1|2e"));
    CBetterString stored;
    readOut->GetValue(stored);
    EXPECT_EQ(stored, "1|2E");
    readOut->Refresh();
    Redraw();
    EXPECT_EQ(GlyphAt(88, 2, ink), 9) << "the exponent letter";
    EXPECT_EQ(GlyphAt(76, 2, ink), 2);
    // The bar takes a step of 6 like the colon, so this digit starts at 76 - 6 - 12 = 58 and ends
    // at 68.
    EXPECT_EQ(GlyphAt(58, 2, ink), 1) << "the bar leaves 8 pixels between the digits";
}

TEST_F(DigitalDisplayTest, ClockShowsAGivenTimeAndItsMode)
{
    auto* clock = new CDigitalClock(window, window, 120, 20, kLeft, kTop, sizFIXEDSTICKY, sizFIXEDSTICKY);
    EXPECT_EQ(clock->GetMode(), CDigitalClock::kTimeOfDayWithMark);
    clock->SetMode(CDigitalClock::kElapsedTime);
    // 5415250000 microseconds are 5415.25 seconds, or 1 hour, 30 minutes and 15.25 seconds, a
    // count too large for 32 bits. Only the minutes and seconds are looked for, so the way the
    // hour is written stays open.
    clock->SetMicroSecsTime(5415250000LL);
    CBetterString text;
    clock->GetValue(text);
    EXPECT_NE(std::string(static_cast<const char*>(text)).find("30:15"), std::string::npos) << text;
}

} // namespace
