/*
 * Turns a length-prefixed menu string into item records. Parse cuts it at semicolons and returns,
 * and ParseItem reads each piece, taking out the marker characters with their one-character
 * arguments and keeping the rest as text. "Save/S" gives the text Save and the command S.
 */
#include "toolbox/ui/MenuItemParser.h"

#include "toolbox/quickdraw/Fonts.h"

namespace toolbox {

std::vector<MenuItemRecord> MenuItemParser::Parse(ConstStr255Param data)
{
    std::vector<MenuItemRecord> items;
    if (!data)
        return items;
    const UInt8* text = data + 1;
    size_t length = data[0];
    size_t start = 0;
    for (size_t at = 0; at <= length; ++at) {
        // The pass with at == length closes the last item, so an empty string still gives one
        // empty item. Testing it first avoids reading past the end.
        if (at == length || text[at] == ';' || text[at] == '\r') {
            items.push_back(ParseItem(text + start, at - start));
            start = at + 1;
        }
    }
    return items;
}

Style MenuItemParser::StyleOfLetter(UInt8 letter)
{
    switch (letter) {
    case 'B':
        return bold;
    case 'I':
        return italic;
    case 'U':
        return underline;
    case 'O':
        return outline;
    case 'S':
        return shadow;
    case 'C':
        return condense;
    case 'E':
        return extend;
    default:
        return 0;
    }
}

MenuItemRecord MenuItemParser::ParseItem(const UInt8* text, size_t length)
{
    MenuItemRecord item;
    for (size_t at = 0; at < length; ++at) {
        UInt8 c = text[at];
        // A marker that needs an argument but ends the item is dropped.
        bool hasArgument = at + 1 < length;
        switch (c) {
        case '(':
            item.enabled = false;
            continue;
        case '^':
            if (hasArgument)
                item.icon = UInt8(text[++at] - '0');
            continue;
        case '!':
            if (hasArgument)
                item.mark = text[++at];
            continue;
        case '<':
            if (hasArgument)
                item.style |= StyleOfLetter(text[++at]);
            continue;
        case '/':
            if (hasArgument)
                item.command = text[++at];
            continue;
        default:
            item.text += char(c);
        }
    }
    // Done after the loop, since the markers may come in any order.
    if (item.HasSubmenu())
        item.submenu = item.mark;
    // Any text starting with a dash becomes a separator, so "-Tools" loses its word.
    if (!item.text.empty() && item.text[0] == '-') {
        item.separator = true;
        item.text = "-";
        item.enabled = false;
    }
    return item;
}

} // namespace toolbox
