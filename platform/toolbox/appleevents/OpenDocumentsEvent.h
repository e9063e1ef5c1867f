#pragma once

// The open-documents Apple event a file manager sends a program: the files named on the command line and the files
// dropped on the program's window reach it this way.

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

namespace toolbox {

// Posts to this process one 'odoc' event listing the aliases of the files at the paths (relative paths from the
// working folder). Paths that lead to no file (a folder, nothing) are left out and added to leftOut; when none is
// left no event is posted. Answers the Apple Event Manager's error, or noErr.
OSErr PostOpenDocumentsToSelf(const std::vector<std::string>& paths, std::vector<std::string>* leftOut);

} // namespace toolbox
