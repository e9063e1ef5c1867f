#pragma once

#include "toolbox/base/MacTypes.h"

// A menu item's or a dialog button's title may end in "#" and a command number: cuts that off the title and
// answers the number (0 without one).
long CutItemCommand(Str255 title);
