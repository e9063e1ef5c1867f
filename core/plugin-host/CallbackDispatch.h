#pragma once

// The host's one callback for plug-ins: a selector picks one of 30 services (menus, windows, progress displays,
// file types, the host's objects, undo, preference resources, messages to other plug-ins, log and splash texts).
// Any selector outside 0-29 answers paramErr and touches nothing.

#include "toolbox/base/MacTypes.h"

short CallbackDispatch(short selector, short count, long* params, long* result);

// The extra file types plug-ins add to the open dialog, at most kMaxExtendedFileTypes.
enum : short { kMaxExtendedFileTypes = 32 };
extern OSType* gExtendedFileTypeList;
extern short gNumFileTypes;
