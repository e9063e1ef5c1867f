#pragma once

// What the probe plug-in of the host's tests answers besides the host's own messages.
enum : short {
    kProbeThrow = 700, // data: the long error to fail with
    kProbeCurrentResFile = 701, // and -701, data: a long set to the current resource file
    kProbeCallCount = 702, // data: a long set to the number of calls so far, this one included
    kProbeCallback = 703 // data: {selector, count, result address, parameter slots...}, passed to the host's callback
};
// Every other message with data sets a long there to the message number.

// 16 December 2026, in days since 1 January 1904.
enum : long { kProbeBuildDate = 44910 };
