#pragma once

#include "toolbox/base/MacTypes.h"

// The plug-in callback's selectors for the progress dialog.
enum : short {
    kProgressOpenSelector = 7, // {maximum, title, flags} → the reference in *result
    kProgressMessageSelector = 8, // {reference, text}
    kProgressUpdateSelector = 9, // {reference, value} → userCanceledErr when the user stopped
    kProgressCloseSelector = 10, // {reference}
    kProgressDelaySelector = 16 // {reference, ticks}
};

// The host side of the plug-in callback for progress: params are the call's parameter slots. Any other
// selector answers paramErr. No failure leaves it: a failure inside answers its error code. A dialog opened
// here belongs to the current module call (CPlugInProgressTie).
OSErr ProgressDispatch(short selector, long* params, long* result);
