#pragma once

// The file types that name extensions stand for, for files that carry no type of their own (made by other
// programs, or copied without their "._" companion). The choosers and the open paths look an untyped item up
// here; the catalog keeps answering the stored type (0 for none), so nothing stored changes.
//
// Extensions are compared without regard to ASCII case and given without the dot. The mapping starts with the
// common image and text formats; file filters add theirs as they register. The first mapping of an extension
// holds.

#include "toolbox/base/MacTypes.h"

#include <string_view>

namespace toolbox {

// Maps the extension to the type unless it is mapped already; false for that, an empty extension or type 0.
bool MapExtensionToFileType(std::string_view extension, OSType type);
// The type the extension maps to; 0 when none.
OSType FileTypeForExtension(std::string_view extension);
// The extension of a file name: what follows its last '.', empty when there is none or the name only starts
// with the dot.
std::string_view FileNameExtension(std::string_view name);
// The type an item counts as: its stored type, or for an untyped one the type of its name's extension.
OSType FileTypeOfItem(OSType stored, std::string_view name);
// Back to the common formats alone (for tests that map extensions of their own).
void ResetFileTypeMapping();

} // namespace toolbox
