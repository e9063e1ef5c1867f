#pragma once

#include "foundation/CBetterString.h"

// The short version text of the application's 'vers' 1 resource (from the application's resource file when there
// is an application object); empty without one.
CBetterString ApplicationVersion();
