#pragma once

#include "views/CIntegerText.h"

// A typed edit field. Its field type says which characters typing lets in: the numeric types 1, 2, 4 and 5 take
// digits, signs, a decimal point and an exponent letter and are checked against their range when range checking
// is on; type 6 takes every character and is not range-checked. It broadcasts 'VTxC' when typing changes its text.
class CValidatedText : public CIntegerText {
public:
    enum : short { kAnyText = 6 };

    CValidatedText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, bool hScroll, bool required, long maxLength,
        double minimum, double maximum, double value, bool rangeChecked, short decimals, short fieldType);

    void TypeChar(char theChar, short modifiers, EventRecord* event) override;
    Boolean Validate() override;

    short GetFieldType() const { return fieldType; }
    double GetMinimumValue() const { return minValue; }
    double GetMaximumValue() const { return maxValue; }

protected:
    Boolean IsNumeric() const;
    // Whether typing lets the character in.
    Boolean Allows(char theChar) const;

    double minValue;
    double maxValue;
    double initialValue;
    Boolean rangeChecked;
    short decimals;
    short fieldType;
};
