/*
 * Checks the conversions between binary numbers, decimal records and text in both directions.
 * Numbers go through num2dec and dec2str to become text, and text goes through str2dec and then
 * dec2num or dec2f to become numbers. The cases turn on rounding, on the limits of a record's
 * digits, on malformed records and on where the scanner stops. Infinities and NaN codes have to
 * come through as well.
 */
#include "toolbox/base/DecimalConversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

// Goes through the decimal record on the way to text, so a case covers num2dec and dec2str
// together. digits counts significant digits in the floating style and digits after the point in
// the fixed style.
std::string Format(double value, char style, short digits)
{
    decform form = { style, 0, digits };
    decimal number;
    num2dec(&form, value, &number);
    char text[DECSTROUTLEN];
    dec2str(&form, &number, text);
    return text;
}

// The digits are counted by length, not ended by a NUL.
std::string Sig(const decimal& d)
{
    return std::string(reinterpret_cast<const char*>(d.sig.text), d.sig.length);
}

// A number that is not negative gets a space where the minus would stand; the fixed style has no
// such space unless it falls back to this one.
TEST(DecimalConversion, FloatingStyle)
{
    struct Case {
        double value;
        short digits;
        const char* text;
    } cases[] = {
        { 1500, 3, " 1.50e+3" },
        { -0.000123456, 2, "-1.2e-4" },
        { 1, 1, " 1e+0" },
        { 2.5, 1, " 2e+0" }, // ties go to even
        { 3.5, 1, " 4e+0" },
        { 0.125, 2, " 1.2e-1" },
        { 0.375, 2, " 3.8e-1" },
        { 9.99, 2, " 1.0e+1" }, // the carry moves the exponent
        { 1e300, 5, " 1.0000e+300" },
        { 0, 3, " 0.00e+0" },
        { -0.0, 1, "-0e+0" },
        { DBL_MAX, 17, " 1.7976931348623157e+308" },
        { 5e-324, 3, " 4.94e-324" },
        { 1.5, 0, " 2e+0" }, // at least one digit
        { 1.0 / 3, 40, " 3.33333333333333314829616256247390993e-1" }, // at most SIGDIGLEN
        { INFINITY, 4, " INF" },
        { -INFINITY, 4, "-INF" },
        { NAN, 4, " NAN(000)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, FLOATDECIMAL, c.digits), c.text) << c.value << " " << c.digits;
}

TEST(DecimalConversion, FixedStyle)
{
    // A negative digit count rounds to the left of the point: -2 turns 12345 into 12300. For 1e40
    // the places after the 36th significant digit are filled with zeros.
    struct Case {
        double value;
        short digits;
        const char* text;
    } cases[] = {
        { 3.14159, 2, "3.14" },
        { 2.675, 2, "2.67" }, // 2.675 is 2.67499999... in binary
        { 0.5, 0, "0" },
        { 1.5, 0, "2" },
        { 0.25, 5, "0.25000" },
        { -0.004, 2, "-0.00" },
        { 0.006, 2, "0.01" },
        { 9.996, 2, "10.00" },
        { 12345, -2, "12300" },
        { 1e20, 2, "100000000000000000000.00" },
        { 1e40, 2, "10000000000000000303786028427003666900000.00" }, // 36 significant digits kept
        { 1e100, 2, " 1.00000000000000001590289110975991805e+100" }, // too long: floating style
        { 0, 3, "0.000" },
        { -7, 1, "-7.0" },
        { INFINITY, 2, "INF" },
        { -NAN, 2, "-NAN(000)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, FIXEDDECIMAL, c.digits), c.text) << c.value << " " << c.digits;
}

TEST(DecimalConversion, DecimalRecords)
{
    decform fixed = { FIXEDDECIMAL, 0, 2 };
    decimal d;
    num2dec(&fixed, -12.345, &d);
    // The sign is kept apart from the digits, and the value is the digits times ten to exp: 1235
    // and -2 make 12.35.
    EXPECT_EQ(d.sgn, 1);
    EXPECT_EQ(Sig(d), "1235"); // -12.345 is -12.34500000000000063... in binary
    EXPECT_EQ(d.exp, -2);

    decform floating = { FLOATDECIMAL, 0, 4 };
    num2dec(&floating, 0.001, &d);
    EXPECT_EQ(Sig(d), "1000");
    // Four digits are asked for, so 0.001 is held as 1000 times 10^-6, trailing zeros included.
    EXPECT_EQ(d.exp, -6);
    EXPECT_EQ(dec2num(&d), 0.001);

    decimal bad = {};
    bad.sig.length = 200; // longer than the record: only SIGDIGLEN characters are read
    for (unsigned char& c : bad.sig.text)
        c = '9';
    char text[DECSTROUTLEN];
    dec2str(&fixed, &bad, text);
    // Strictly smaller, as the terminating NUL needs a place in the buffer too.
    EXPECT_LT(std::string(text).size(), size_t(DECSTROUTLEN));
    bad.sig.length = 2;
    bad.sig.text[0] = 'x';
    // A digit text that starts with something other than a digit is no number.
    EXPECT_TRUE(std::isnan(dec2num(&bad)));
}

TEST(DecimalConversion, ScannerFindsTheLongestNumber)
{
    // start is where scanning begins and end where the index must be left, just after the number,
    // or unmoved if there is none. validPrefix tells whether the whole text could still grow into
    // a number: "1.5e" could, though only "1.5" is taken, while "1.5e+x" could not.
    struct Case {
        const char* text;
        short start;
        short end;
        bool validPrefix;
        double value; // NAN for none
    } cases[] = {
        { "12.5e3", 0, 6, true, 12500 },
        { "  -0.0012x", 0, 9, false, -0.0012 },
        { "1.5e", 0, 3, true, 1.5 }, // the exponent may still follow
        { "1.5e+x", 0, 3, false, 1.5 },
        { "ab12", 2, 4, true, 12 },
        { ".5", 0, 2, true, 0.5 },
        { "7.", 0, 2, true, 7 },
        { "000", 0, 3, true, 0 },
        { "1e400", 0, 5, true, INFINITY },
        { "1e-400", 0, 6, true, 0 },
        { "-inf", 0, 4, true, -INFINITY },
        { "abc", 0, 0, false, NAN },
        { "-", 0, 0, true, NAN },
        { "", 0, 0, true, NAN },
        { "12", 10, 10, false, NAN }, // start past the end
        { "123456789012345678901234567890123456789012", 0, 42, true, 123456789012345678901234567890123456789012.0 },
    };
    for (const Case& c : cases) {
        short ix = c.start;
        // Not zero, so that the cases expecting false notice a flag that was never written.
        short vp = -1;
        decimal d;
        str2dec(c.text, &ix, &d, &vp);
        EXPECT_EQ(ix, c.end) << c.text;
        EXPECT_EQ(bool(vp), c.validPrefix) << c.text;
        // A NaN is unequal even to itself, so EXPECT_EQ could not match it.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(dec2num(&d))) << c.text;
        else
            EXPECT_EQ(dec2num(&d), c.value) << c.text;
    }
}

TEST(DecimalConversion, SinglePrecisionRoundsOnce)
{
    short ix = 0;
    short vp = 0;
    decimal d;
    str2dec("0.1", &ix, &d, &vp);
    EXPECT_EQ(dec2f(&d), 0.1f);
    // Halfway between two floats, but not as a double rounded first.
    str2dec("1.00000005960464477539062500001", &(ix = 0), &d, &vp);
    // The text lies just above 1 + 2^-24, the middle between 1 and the next float. Rounded to a
    // double first it would fall on the middle itself, and the tie would then go to 1; rounded
    // once, it goes up to 1 + 2^-23.
    EXPECT_EQ(dec2f(&d), 1.00000011920928955078125f);
}

TEST(DecimalConversion, NotANumberCodesSurvive)
{
    short ix = 0;
    short vp = 0;
    decimal d;
    str2dec("NAN(17)", &ix, &d, &vp);
    // All seven characters belong to the number, the code in parentheses included.
    EXPECT_EQ(ix, 7);
    decform form = { FIXEDDECIMAL, 0, 0 };
    char text[DECSTROUTLEN];
    dec2str(&form, &d, text);
    // The code is written with three digits, so 17 becomes 017.
    EXPECT_STREQ(text, "NAN(017)");
    decimal again;
    // Here the code passes through a double as well, so the NaN itself has to carry it.
    num2dec(&form, dec2num(&d), &again);
    dec2str(&form, &again, text);
    EXPECT_STREQ(text, "NAN(017)");
}

} // namespace
