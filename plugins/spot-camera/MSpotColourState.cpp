/*
 * Ties a named video state to control 23, the colour mode, and describes it by filling a text
 * template with the name and a colour word.
 */
#include "MSpotColourState.h"

#include "foundation/FailureReporting.h"

namespace {

enum : long { kColourModeControl = 23 };
enum : short { kStateTexts = 165, kDescription = 2 };

// Takes the control's item, not the grabber's mode number: red is item 4 here but mode 2 there.
// Item 3 has no word.
const char* ColourWord(double value)
{
    switch (long(value)) {
    case 1:
        return "Monochrome";
    case 2:
        return "Color";
    case 4:
        return "Red";
    case 5:
        return "Green";
    case 6:
        return "Blue";
    default:
        QX_ASSERT(0);
        return "";
    }
}

} // namespace

MSpotColourState::MSpotColourState(const CBetterString& stateName)
    : MVideoState(kColourModeControl, stateName, CBetterString(""))
{
}

CBetterString MSpotColourState::GetStateDescription() const
{
    CBetterString text;
    text.LoadIndString(kStateTexts, kDescription);
    text.Replace(CBetterString("%1"), name);
    text.Replace(CBetterString("%2"), CBetterString(ColourWord(GetValue())));
    return text;
}

TCL_DEFINE_CLASS_INFO(MSpotColourState)
