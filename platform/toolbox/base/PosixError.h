#pragma once

#include "toolbox/base/MacTypes.h"

namespace toolbox {

// The File Manager's error for a POSIX errno value.
OSErr OSErrFromErrno(int error);

} // namespace toolbox
