#pragma once

#include "foundation/CBetterString.h"
#include "views/CPane.h"

// A read-out whose value is a short text (digits, a sign, an exponent letter, colons and points) drawn in a fixed
// bitmap font from two picture strips ('PICT' 137 for digits, 'E', '-' and '+', 'PICT' 151 for ':' and '.'),
// right-aligned 2 pixels inside the right edge and centred vertically. '|' is a narrow gap; characters without a
// glyph take a digit's place and draw nothing.
class CBetterDigitalDisplay : public CPane {
public:
    CBetterDigitalDisplay();
    CBetterDigitalDisplay(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CBetterDigitalDisplay() override;

    void Draw(const Rect* area) override;
    void SetupThemeState() override;

    // Stored in upper case.
    virtual void SetValue(const CBetterString& value);
    virtual void GetValue(CBetterString& value);
    // Swaps the colours of the digits and the background and redraws at once.
    virtual void InvertDisplay();

protected:
    void LoadStrips();

    GWorldPtr digitStrip;
    GWorldPtr punctuationStrip;
    CBetterString value;
    UInt16 glyphLeft[256];
    Boolean inverted;
};

TCL_DECLARE_CLASS_INFO(CBetterDigitalDisplay)
