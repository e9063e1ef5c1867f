#pragma once

// The colour table of a palette file chosen by name, as tasks name tables: the files of the palette folders are
// searched from the last to the first for one whose name, in lower case, equals the name given.

#include "toolbox/quickdraw/QuickDraw.h"

#include <string>

// A new table that the caller owns, or null when no palette file has that name. lowerName is in lower case.
CTabHandle PaletteFileTable(const std::string& lowerName);
// The table a task names: "grayscale" or "greyscale" the system's grey table, "system" the system's colour table,
// any other name a palette file's; null when there is none. The caller owns the table.
CTabHandle TaskColourTable(const std::string& lowerName);
// The text in lower case.
std::string LowerCase(std::string text);
