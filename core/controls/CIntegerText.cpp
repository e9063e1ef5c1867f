/*
 * Turns the text of a dialog field into a 32-bit integer and back, and checks it against a range.
 * The text is the only store of the value: ConvertToInteger parses it anew for GetIntValue and for
 * Validate. Validate adds the range test and reports a bad text. SetIntValue shows the number
 * first and then relies on Validate to accept it.
 */
#include "controls/CIntegerText.h"

#include "foundation/CStream.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/ui/Dialogs.h"

#include <climits>

TCL_DEFINE_CLASS_INFO(CIntegerText)

namespace {

// Pane template: after the dialog text's part.
enum { kTemplateMinimum = 54, kTemplateMaximum = 58, kTemplateDefault = 62, kTemplateRangeSpecified = 66 };
// A value at or above this takes no further digit without passing the 32-bit range.
constexpr UInt32 kLastTimesTen = 214748365;

} // namespace

CIntegerText::CIntegerText()
    : minimum(INT32_MIN)
    , maximum(INT32_MAX)
    , defaultValue(0)
    , rangeSpecified(false)
{
}

CIntegerText::CIntegerText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean hScroll, Boolean required, long maxLength,
    long aMinimum, long aMaximum, long aDefault, Boolean isRangeSpecified)
    : CDialogText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth, hScroll, required,
        maxLength, true)
    , minimum(SInt32(aMinimum))
    , maximum(SInt32(aMaximum))
    , defaultValue(SInt32(aDefault))
    , rangeSpecified(isRangeSpecified)
{
}

void CIntegerText::IIntegerText(CView* enclosure, CView* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing, short lineWidth)
{
    IDialogText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth);
    minimum = INT32_MIN;
    maximum = INT32_MAX;
    defaultValue = 0;
    rangeSpecified = false;
}

void CIntegerText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CDialogText::IViewTemp(enclosure, supervisor, viewTemplate);
    minimum = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateMinimum));
    maximum = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateMaximum));
    if (minimum == maximum) {
        minimum = INT32_MIN;
        maximum = INT32_MAX;
    }
    defaultValue = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateDefault));
    rangeSpecified = toolbox::LoadSignedBE16(viewTemplate + kTemplateRangeSpecified) != 0;
}

void CIntegerText::SpecifyRange(long aMinimum, long aMaximum)
{
    minimum = SInt32(aMinimum);
    maximum = SInt32(aMaximum);
    // Asking for the full 32-bit range counts as no range, so Validate then reports a bad text as
    // not a number.
    rangeSpecified = minimum != INT32_MIN || maximum != INT32_MAX;
}

void CIntegerText::SpecifyDefaultValue(long value)
{
    defaultValue = SInt32(value);
    flags &= ~kRequired;
}

void CIntegerText::SetIntValue(long value)
{
    // Keeping the old text rather than its number lets an empty field come back empty.
    Str255 before;
    GetTextString(before);
    Str255 text;
    NumToString(value, text);
    SetTextString(text);
    if (!Validate())
        SetTextString(before);
}

long CIntegerText::GetIntValue()
{
    long value = 0;
    Boolean valid = false;
    // A malformed or overflowing text gives 0 and an empty one the default, required or not; a
    // caller that must tell these apart needs ConvertToInteger.
    ConvertToInteger(&value, &valid);
    return value;
}

void CIntegerText::ConvertToInteger(long* value, Boolean* valid)
{
    Str255 text;
    GetTextString(text);
    *value = 0;
    *valid = false;
    if (text[0] == 0) {
        *value = defaultValue;
        *valid = !IsRequired();
        return;
    }
    int at = 1;
    bool negative = text[1] == '-';
    if (text[1] == '-' || text[1] == '+')
        ++at;
    if (at > text[0])
        return;
    UInt32 number = 0;
    for (int first = at; at <= text[0]; ++at) {
        UInt8 ch = text[at];
        // From 214748365 on, another digit would give at least 2147483650, past even the negative
        // limit. Below it the largest result, 214748364 * 10 + 9 = 2147483649, still fits a UInt32
        // and is left to the test after the loop.
        if (ch < '0' || ch > '9' || (at > first && number >= kLastTimesTen))
            return;
        number = number * 10 + UInt32(ch - '0');
    }
    // The negative side reaches one further: 2147483648 passes only with a minus sign.
    if (number > UInt32(INT32_MAX) && !(negative && number == UInt32(INT32_MAX) + 1))
        return;
    *value = negative ? -long(number) : long(number);
    *valid = true;
}

Boolean CIntegerText::Validate()
{
    if (!CDialogText::Validate())
        return false;
    long value = 0;
    Boolean valid = false;
    ConvertToInteger(&value, &valid);
    if (valid && value >= minimum && value <= maximum)
        return true;
    // A number outside the bounds is refused here too: rangeSpecified picks the message, not
    // whether the bounds apply.
    if (!rangeSpecified) {
        ReportInvalidText(kNotANumberMessage);
        return false;
    }
    Str255 low, high;
    NumToString(minimum, low);
    NumToString(maximum, high);
    // ParamText sets ^1 and ^2 for an alert's text, so it has to come before the report.
    ParamText(nullptr, low, high, nullptr);
    ReportInvalidText(kOutOfRangeMessage);
    return false;
}

void CIntegerText::PutTo(CStream& stream)
{
    // GetFrom reads in this same order, the zero byte included; a change to one needs the other.
    stream << minimum << maximum << defaultValue << rangeSpecified << UInt8(0);
    CDialogText::PutTo(stream);
}

void CIntegerText::GetFrom(CStream& stream)
{
    UInt8 pad = 0;
    stream >> minimum >> maximum >> defaultValue >> rangeSpecified >> pad;
    CDialogText::GetFrom(stream);
}
