#pragma once

#include "toolbox/base/MacTypes.h"

// The day the framework was built, as plug-ins ask for it.
class MBuildDateTime {
public:
    // Days since 1 January 1904 of the build date the compiler supplied.
    static long GetBuildDate();
    // The same of a date text in the compiler's form, "Mmm dd yyyy" (words split at " ,.?!:;"); an unknown month is
    // a failed assertion.
    static long DaysOfDateText(const char* text);
};
