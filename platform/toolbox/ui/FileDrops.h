#pragma once

// Files another program drops on the program's window, as the Drag Manager gives them to the window under the
// drop: one item a file, each with a file-system flavour ('hfs ': type, creator, Finder flags, then the file's
// FSSpec).

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

namespace toolbox {

enum : OSType { kFileSystemFlavor = 'hfs ' };

// True when a receive handler of the window under where took the files. Paths that lead to no file are left out;
// false when none is left.
bool DropFilesFromOtherProgram(const std::vector<std::string>& paths, Point where);

} // namespace toolbox
