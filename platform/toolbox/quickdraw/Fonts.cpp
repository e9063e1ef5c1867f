/*
 * Answers questions about font names, numbers and sizes from one fixed table. Names pass in and
 * out as Pascal strings, with the length in the first byte, while the table holds C strings, so
 * the lookups convert between the two. The font menu's order is a sorted list of pointers into the
 * same table.
 */
#include "toolbox/quickdraw/Fonts.h"

#include "toolbox/quickdraw/FontStrike.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

struct FontName {
    short number;
    const char* name;
};

constexpr FontName kFonts[] = {
    { systemFont, "System Font" },
    { applFont, "Application Font" },
    { kFontIDNewYork, "New York" },
    { kFontIDGeneva, "Geneva" },
    { kFontIDMonaco, "Monaco" },
    { kFontIDTimes, "Times" },
    { kFontIDHelvetica, "Helvetica" },
    { kFontIDCourier, "Courier" },
    { kFontIDSymbol, "Symbol" },
};

const FontName* FindFont(short number)
{
    for (const FontName& font : kFonts) {
        if (font.number == number)
            return &font;
    }
    return nullptr;
}

constexpr short kDefaultFontSize = 12;

// The real fonts, by name.
std::vector<const FontName*> MenuFonts()
{
    std::vector<const FontName*> fonts;
    for (const FontName& font : kFonts) {
        if (font.number != systemFont && font.number != applFont)
            fonts.push_back(&font);
    }
    std::sort(fonts.begin(), fonts.end(),
        [](const FontName* a, const FontName* b) { return strcasecmp(a->name, b->name) < 0; });
    return fonts;
}

} // namespace

void GetFNum(ConstStr255Param name, short* familyID)
{
    if (!familyID)
        return;
    *familyID = 0;
    if (!name)
        return;
    for (const FontName& font : kFonts) {
        size_t length = std::strlen(font.name);
        // The lengths are compared first because the Pascal string has no terminator and a mere
        // beginning must not match: "Gen" does not find Geneva.
        if (length == name[0] && strncasecmp(font.name, reinterpret_cast<const char*>(name + 1), length) == 0) {
            *familyID = font.number;
            return;
        }
    }
}

void GetFontName(short familyID, Str255 name)
{
    if (!name)
        return;
    const FontName* font = FindFont(familyID);
    size_t length = font ? std::strlen(font->name) : 0;
    // An unknown number leaves the length at 0, which is already the empty string.
    name[0] = UInt8(length);
    if (length)
        std::memcpy(name + 1, font->name, length);
}

void GetIndFontName(short index, Str255 name)
{
    if (!name)
        return;
    name[0] = 0;
    // Sorted once, on the first call; the pointers stay good because the table is constant. Index
    // 1 gives Courier, 2 Geneva and 7 Times.
    static const std::vector<const FontName*> fonts = MenuFonts();
    if (index >= 1 && size_t(index) <= fonts.size())
        GetFontName(fonts[size_t(index - 1)]->number, name);
}

Boolean RealFont(short fontNum, short size)
{
    // Size 0 is refused here, although FontStrike draws it at the default size.
    return FindFont(fontNum) && size >= 1 && size <= toolbox::FontStrike::kLargestSize;
}

short GetDefFontSize()
{
    return kDefaultFontSize;
}

short GetSysFont()
{
    return systemFont;
}

short GetAppFont()
{
    return kFontIDGeneva;
}
