#pragma once

// The texts of dialog items made by class name (what follows the at sign of a static or edit text item).

#include "toolbox/base/MacTypes.h"

#include <string>

struct TemplatePaneText {
    std::string className;
    ResType type = 0;
    short id = 0;
};

// "$" class "$" four-character type "$" decimal id, the id ending at a space or the end. False when the class
// name or the id is empty or the type is not four characters.
bool ParseTemplatePaneText(const std::string& text, TemplatePaneText& parsed);
// "#" minimum ["#" maximum]: an empty or absent part gives the smallest or largest 32-bit value.
void ParseIntegerRangeText(const std::string& text, long& minimum, long& maximum);
// "!" length or "!!" length (required): an empty length gives the largest 32-bit value.
void ParseTextLimitText(const std::string& text, bool& required, long& maxLength);
// The whole text is "RadioGroupPane", in any case.
bool IsRadioGroupPaneText(const std::string& text);
