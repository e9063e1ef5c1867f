#pragma once

#include "toolbox/base/MacTypes.h"

// The application's signature: the owner of its own automation tasks, and what every plug-in compares with its
// host's.
enum : OSType { kApplicationSignature = 'QX30' };
