#pragma once

#include "views/CPane.h"

class CDigitGraphic;

// A read-out of up to 8 digit glyphs copied from the shared digit strip, with optional colons between digits
// (drawn while the colon phase is on), a decimal point, blanking of leading zeros, and its own digit and background
// colours. The value is held as eight 4-bit glyph codes, the lowest nibble the rightmost digit (binary-coded
// decimal for numbers); code 15 is the blank put in place of leading zeros.
class CDigitalDisplay : public CPane {
public:
    // digits: at most 8. Takes the shared digit graphic, making it from 'DIGX' 128 when there is none.
    CDigitalDisplay(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short digits);
    ~CDigitalDisplay() override;

    virtual void SetDigits(short digits);
    // Negative numbers show as 0; digits beyond eight are lost.
    virtual void SetValue(long value);
    virtual void SetDisplay(unsigned long raw);
    // The point follows digit position (counted from the right from 0); 0 for none.
    virtual void SetDecimalPoint(short position);
    // Bit i: a colon to the right of digit i.
    virtual void SetColon(unsigned char mask);
    virtual void SetLZB(bool blank, unsigned long mask);
    virtual void InvertColonPhase();
    virtual void SetDigitColour(const RGBColor& colour);
    virtual void SetBackgroundColour(const RGBColor& colour);
    virtual void InvertDisplay();
    virtual void Increment();
    virtual void Decrement();
    virtual void DrawDisplay(const Rect* area);
    virtual void DrawColons();
    virtual long BCDToLong(unsigned long bcd);
    virtual unsigned long StripOutLZB(unsigned long bcd);
    virtual unsigned long LongToBCD(long value);

    void SetupThemeState() override;
    void Draw(const Rect* area) override;

    unsigned long GetDisplay() const { return display; }
    short GetDigits() const { return digits; }

protected:
    // The rectangle of digit i (0 = rightmost) in QuickDraw coordinates.
    Rect DigitRect(short i);
    Boolean HasColon(short i) const { return (colons >> i) & 1; }
    void UseDisplayColours();
    void ChangeColour(RGBColor& stored, const RGBColor& colour);

    CDigitGraphic* glyphs;
    unsigned long display;
    unsigned long blankMask;
    RGBColor digitColour;
    RGBColor backgroundColour;
    short digits;
    short decimalPoint;
    short leftMargin;
    unsigned char colons;
    Boolean blankLeadingZeros;
    Boolean colonPhase;
};
