#pragma once

// The Filters plug-in's numbers: its resources, commands and module errors count from its resource base gRB.

#include "toolbox/base/MacTypes.h"

// The module's resource base, read once when the module is made.
extern short gRB;

enum : short {
    kKernelDialogOffset = 0, // the kernel dialog; 'STR#' b: the progress title
    kMedianDialogOffset = 1, // the median dialog; 'MENU' b + 1 the submenu; 'STR#' b + 1 the dialogs' texts
    kKernelCommandOffset = 2,
    kMedianCommandOffset = 3,
    kAddRowsOffset = 10,
    kRemoveRowsOffset = 11,
    kAddColumnsOffset = 20,
    kRemoveColumnsOffset = 21,
    kNormaliseOffset = 30
};

// Module errors, each with its 'Estr' text at gRB + n.
enum : short {
    kErrNoCurrentLayer = 0,
    kErrEmptySelection = 1,
    kErrNoSuchKernel = 2,
    kErrMedianWidth = 3,
    kErrMedianHeight = 4,
    kErrDamagedKernel = 5
};
