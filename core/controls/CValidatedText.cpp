#include "controls/CValidatedText.h"

#include "toolbox/base/TextUtils.h"
#include "toolbox/ui/Dialogs.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr long kValidatedTextChanged = 'VTxC';
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 127;

} // namespace

CValidatedText::CValidatedText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short lineWidth, bool, bool required, long maxLength,
    double minimum, double maximum, double value, bool checkRange, short places, short type)
    : minValue(minimum)
    , maxValue(maximum)
    , initialValue(value)
    , rangeChecked(checkRange)
    , decimals(places)
    , fieldType(type)
{
    // The integer field's supervisor must be a view; this one may be any bureaucrat.
    IIntegerText(enclosure, nullptr, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, lineWidth);
    IBureaucrat(supervisor);
    SetConstraints(required, maxLength);
}

Boolean CValidatedText::IsNumeric() const
{
    return fieldType == 1 || fieldType == 2 || fieldType == 4 || fieldType == 5;
}

Boolean CValidatedText::Allows(char theChar) const
{
    auto c = static_cast<unsigned char>(theChar);
    if (!IsNumeric() || c < kFirstPrintable || c == kDelete)
        return true;
    return std::isdigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

void CValidatedText::TypeChar(char theChar, short modifiers, EventRecord* event)
{
    if (!Allows(theChar))
        return;
    CIntegerText::TypeChar(theChar, modifiers, event);
    SInt32 id = SInt32(GetID());
    BroadcastChange(kValidatedTextChanged, &id);
}

Boolean CValidatedText::Validate()
{
    if (!CDialogText::Validate())
        return false;
    if (!IsNumeric() || !rangeChecked)
        return true;
    Str255 text;
    GetTextString(text);
    std::string number(reinterpret_cast<const char*>(text + 1), text[0]);
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (!number.empty() && end && *end == 0 && value >= minValue && value <= maxValue)
        return true;
    Str255 low, high;
    NumToString(long(minValue), low);
    NumToString(long(maxValue), high);
    ParamText(nullptr, low, high, nullptr);
    ReportInvalidText(kOutOfRangeMessage);
    return false;
}
