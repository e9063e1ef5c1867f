#pragma once

#include "controls/CIntegerText.h"
#include "foundation/CBetterString.h"

#include <array>

// Broadcast (with null data) when the user changes a validated field's text by typing, Cut, Paste or Clear.
enum : long { kValidatedTextChanged = 'VTxC' };

// A typed edit field. Its field type says which characters typing lets in and whether its value is held to the
// minimum and maximum; its value is read and written as a double with a set number of decimals.
//   type 0: letters, digits, '.', '-', '+'      type 3: letters
//   type 1: digits                              type 4: digits, '-', '+'
//   type 2: digits, '.', '-', '+', 'e', 'E'     type 5: digits, '.', 'e', 'E'
//   any other type: every character. Every type takes the control characters 0-31 (the editing keys).
// Types 1, 2, 4 and 5 are held to the limits (none when minimum and maximum are equal). An invalid value is pulled
// to the nearer limit with a beep, or reported in the invalid-text alert when the range alert is on.
class CValidatedText : public CIntegerText {
public:
    enum : short { kAnyText = 6, kGeneralForm = -1 };

    // Field type 2, every character allowed until SetFieldType, no limits, general form.
    CValidatedText();
    // The range alert is off; the unused flag is kept for the callers that pass it.
    CValidatedText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, bool hScroll, bool required, long maxLength,
        double minimum, double maximum, double value, bool unused, short decimals, short fieldType);

    // After the integer text's bytes 0-67: 68 field type, 70 decimals, 72 minimum, 80 maximum, 88 initial value
    // (big-endian IEEE doubles).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoCommand(long command) override;
    void TypeChar(char theChar, short modifiers, EventRecord* event) override;
    Boolean Validate() override;

    // Keeps the range alert as it was.
    virtual void SetFPRange(double minimum, double maximum);
    // Replaces the text only when the formatted value differs from it; no broadcast.
    virtual void SetFPValue(double value);
    // NaN when the text holds no number.
    virtual double GetFPValue();
    virtual void AllowEditKeys();
    // Codes above 255 are ignored.
    virtual void AllowChar(UInt16 code);
    virtual void AllowRange(UInt16 first, UInt16 last);
    virtual void DisallowChar(UInt16 code);
    virtual void DisallowRange(UInt16 first, UInt16 last);
    virtual void SetFieldType(short type);

    short GetFieldType() const { return fieldType; }
    short GetDecimals() const { return decimals; }
    double GetMinimumValue() const { return fpMinimum; }
    double GetMaximumValue() const { return fpMaximum; }
    Boolean IsAllowed(UInt8 code) const { return allowed[code] != 0; }

protected:
    Boolean IsRangeChecked() const;
    CBetterString FormatValue(double value) const;

    double fpMinimum;
    double fpMaximum;
    short fieldType;
    short decimals;
    std::array<UInt8, 256> allowed;
};

TCL_DECLARE_CLASS_INFO(CValidatedText)
