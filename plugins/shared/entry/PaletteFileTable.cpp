/*
 * Resolves a table name to a colour table: fixed names give system tables, and other names are
 * looked up among the palette files.
 */
#include "shared/entry/PaletteFileTable.h"

#include "image/CPalEditHandler.h"

#include <algorithm>
#include <cctype>

CTabHandle PaletteFileTable(const std::string& lowerName)
{
    CPalEditHandler palettes;
    // Files count from 1. When two share a name, the later one wins.
    for (short n = palettes.GetFileCount(); n >= 1; --n) {
        FSSpec file;
        short seed = 0;
        // Items follow the base ones: with 5 base items, file 2 is item 7.
        palettes.GetPEFile(&file, short(palettes.GetBaseItemCount() + n), &seed);
        const std::string fileName(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
        if (LowerCase(fileName) == lowerName)
            return CPalEditHandler::GetPECTableFromFile(&file, seed);
    }
    return nullptr;
}

CTabHandle TaskColourTable(const std::string& lowerName)
{
    constexpr short kGreyTableID = 40;
    constexpr short kSystemTableID = 8;
    // These names are tested first, so they hide palette files called the same.
    if (lowerName == "grayscale" || lowerName == "greyscale")
        return GetCTable(kGreyTableID);
    if (lowerName == "system")
        return GetCTable(kSystemTableID);
    return PaletteFileTable(lowerName);
}

std::string LowerCase(std::string text)
{
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
