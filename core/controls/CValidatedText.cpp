/*
 * Filters keystrokes through a table of 256 allowed character codes and checks the finished text
 * against a pair of double limits. SetFieldType rebuilds the table, TypeChar consults it, and
 * Validate reads the text as a number and then accepts, repairs or reports it. The current number
 * is not stored: the text holds it, written through FormatValue and parsed back by GetFPValue. The
 * base class keeps integer copies of the limits, which SetFPRange updates together with the double
 * ones.
 */
#include "controls/CValidatedText.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

TCL_DEFINE_CLASS_INFO(CValidatedText)

namespace {

enum : long { kCutCmd = 18, kPasteCmd = 20, kClearCmd = 21 };
// Template offsets after the integer text's part.
enum { kTemplateFieldType = 68, kTemplateDecimals = 70, kTemplateMinimum = 72, kTemplateMaximum = 80 };
enum { kTemplateValue = 88 };
constexpr UInt8 kLastControlChar = 31;
constexpr long kSelectEverything = 32767;
constexpr short kDefaultFieldType = 2;

double LoadBEDouble(const char* at)
{
    return std::bit_cast<double>(toolbox::LoadBE64(at));
}

// The integer limits of the base follow the double ones, cut toward zero into the 32-bit range.
SInt32 TruncatedLimit(double value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(value))
        return 0;
    // The clamp has to come before the conversion, which is undefined outside the 32-bit range:
    // 1e12 gives 2147483647, and -2.7 gives -2.
    return SInt32(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

struct CharacterClass {
    bool letters;
    bool digits;
    // Null means that every character is allowed; SetFieldType tests for it before it looks at the
    // two flags.
    const char* others;
};

CharacterClass ClassOfType(short type)
{
    switch (type) {
    case 0:
        return { true, true, ".-+" };
    case 1:
        return { false, true, "" };
    case 2:
        return { false, true, ".-+eE" };
    case 3:
        return { true, false, "" };
    case 4:
        return { false, true, "-+" };
    case 5:
        return { false, true, ".eE" };
    default:
        return { false, false, nullptr };
    }
}

} // namespace

CValidatedText::CValidatedText()
    : fpMinimum(0)
    , fpMaximum(0)
    , fieldType(kDefaultFieldType)
    , decimals(kGeneralForm)
{
    allowed.fill(1);
}

CValidatedText::CValidatedText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short lineWidth, bool, bool required, long maxLength,
    double minimum, double maximum, double value, bool, short places, short type)
    : fpMinimum(minimum)
    , fpMaximum(maximum)
    , fieldType(type)
    , decimals(places)
{
    allowed.fill(1);
    // The integer field's supervisor must be a view; this one may be any bureaucrat.
    IIntegerText(enclosure, nullptr, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, lineWidth);
    IBureaucrat(supervisor);
    SetConstraints(required, maxLength);
    SetFPRange(minimum, maximum);
    SetFieldType(type);
    // Comes last because it needs the text set up by IIntegerText and formats with decimals.
    SetFPValue(value);
}

void CValidatedText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CIntegerText::IViewTemp(enclosure, supervisor, viewTemplate);
    SetFieldType(toolbox::LoadSignedBE16(viewTemplate + kTemplateFieldType));
    // Has to be set before SetFPValue below, which formats the value with it.
    decimals = toolbox::LoadSignedBE16(viewTemplate + kTemplateDecimals);
    SetFPRange(LoadBEDouble(viewTemplate + kTemplateMinimum), LoadBEDouble(viewTemplate + kTemplateMaximum));
    double value = LoadBEDouble(viewTemplate + kTemplateValue);
    // The base's default is an integer, so an initial value of 2.75 leaves 2 here, while the text
    // is made from the double.
    defaultValue = TruncatedLimit(value);
    SetFPValue(value);
}

void CValidatedText::SetFieldType(short type)
{
    fieldType = type;
    CharacterClass chars = ClassOfType(type);
    if (!chars.others) {
        AllowRange(0, 255);
        return;
    }
    // Starting from an empty table keeps the characters of the previous type from staying allowed.
    DisallowRange(0, 255);
    if (chars.letters) {
        AllowRange('a', 'z');
        AllowRange('A', 'Z');
    }
    if (chars.digits)
        AllowRange('0', '9');
    for (const char* c = chars.others; *c; ++c)
        AllowChar(UInt8(*c));
    // Emptying the table also shut out codes 0-31; without this step Backspace would only beep.
    AllowEditKeys();
}

void CValidatedText::AllowChar(UInt16 code)
{
    if (code < allowed.size())
        allowed[code] = 1;
}

void CValidatedText::DisallowChar(UInt16 code)
{
    if (code < allowed.size())
        allowed[code] = 0;
}

void CValidatedText::AllowRange(UInt16 first, UInt16 last)
{
    // The counter is wider than the bounds: with last at 65535 a 16-bit one would wrap to 0 and
    // the loop would not end.
    for (UInt32 code = first; code <= last; ++code)
        AllowChar(UInt16(code));
}

void CValidatedText::DisallowRange(UInt16 first, UInt16 last)
{
    for (UInt32 code = first; code <= last; ++code)
        DisallowChar(UInt16(code));
}

void CValidatedText::AllowEditKeys()
{
    AllowRange(0, kLastControlChar);
}

void CValidatedText::SetFPRange(double minimum, double maximum)
{
    fpMinimum = minimum;
    fpMaximum = maximum;
    CIntegerText::minimum = TruncatedLimit(minimum);
    CIntegerText::maximum = TruncatedLimit(maximum);
}

CBetterString CValidatedText::FormatValue(double value) const
{
    CBetterString text;
    if (decimals == kGeneralForm)
        text.SetFromDouble(value, CBetterString::kGeneralFormat, 0);
    else
        text.SetFromDouble(value, CBetterString::kFixedFormat, decimals);
    return text;
}

void CValidatedText::SetFPValue(double value)
{
    CBetterString text = FormatValue(value);
    Str255 shown;
    GetTextString(shown);
    // Texts are compared, not numbers: with two decimals a field showing 1.5 is rewritten as 1.50,
    // and one already showing 1.50 is left untouched.
    if (CBetterString(shown) == text)
        return;
    SetTextPtr(text, text.length());
}

double CValidatedText::GetFPValue()
{
    Str255 text;
    GetTextString(text);
    // A Pascal string has its length in byte 0 and no terminating zero, which strtod needs, hence
    // the copy.
    std::string number(reinterpret_cast<const char*>(text + 1), text[0]);
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    // strtod stops at the first character that does not fit, so 12abc reads as 12; if nothing was
    // converted, end is still at the start.
    return end == number.c_str() ? NAN : value;
}

void CValidatedText::TypeChar(char theChar, short modifiers, EventRecord* event)
{
    // Made unsigned first, because a plain char above 127 may be negative and would index in front
    // of the table.
    auto c = UInt8(theChar);
    if (!allowed[c]) {
        SysBeep(0);
        return;
    }
    long selStart = 0;
    long selEnd = 0;
    GetSelection(&selStart, &selEnd);
    // The length limit holds only for a printable character at an insertion point: with a
    // selection the typed character replaces text, and control characters must still work in a
    // full field. A maxLength of 0 means no limit.
    if (c > kLastControlChar && maxLength > 0 && selStart == selEnd && GetLength() >= maxLength) {
        SysBeep(0);
        return;
    }
    CIntegerText::TypeChar(theChar, modifiers, event);
    BroadcastChange(kValidatedTextChanged, nullptr);
}

void CValidatedText::DoCommand(long command)
{
    CIntegerText::DoCommand(command);
    if (command == kCutCmd || command == kPasteCmd || command == kClearCmd)
        BroadcastChange(kValidatedTextChanged, nullptr);
}

Boolean CValidatedText::IsRangeChecked() const
{
    return fieldType == 1 || fieldType == 2 || fieldType == 4 || fieldType == 5;
}

Boolean CValidatedText::Validate()
{
    if (!GetEnabled())
        return true;
    double value = GetFPValue();
    if (!IsRangeChecked())
        return true;
    // Equal limits switch the range off, but NaN still fails, so a numeric field must hold a
    // number.
    if (!std::isnan(value) && (fpMinimum == fpMaximum || (fpMinimum <= value && value <= fpMaximum)))
        return true;
    if (!rangeSpecified) {
        // Comparisons with NaN are false, so text without a number gets the minimum. With limits 0
        // to 10, 12 becomes 10, while -3 or an empty field becomes 0.
        SetFPValue(value > fpMaximum ? fpMaximum : fpMinimum);
        SetSelection(0, kSelectEverything, true);
        SysBeep(0);
        return false;
    }
    Str255 low;
    Str255 high;
    FormatValue(fpMinimum).GetPStr(low);
    FormatValue(fpMaximum).GetPStr(high);
    // The limits replace ^1 and ^2 in the alert's text, so they have to be set before the alert is
    // reported.
    ParamText(nullptr, low, high, nullptr);
    ReportInvalidText(kOutOfRangeMessage);
    return false;
}
