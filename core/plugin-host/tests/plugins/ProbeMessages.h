#pragma once

// What the probe plug-in of the host's tests answers besides the host's own messages.
enum : short {
    kProbeThrow = 700, // data: the long error to fail with
    kProbeCurrentResFile = 701, // and -701, data: a long set to the current resource file
    kProbeCallCount = 702, // data: a long set to the number of calls so far, this one included
    kProbeCallback = 703, // data: {selector, count, result address, parameter slots...}, passed to the host's callback
    kProbePrefCalls = 704, // data: a ProbePrefCalls set to the preference calls the module got
    kProbeLastUndo = 705, // data: a pointer set to the task of the last undo message (null before any)
    kProbeSetIdleHook = 706 // data: a ProbeIdleHook the idle message runs besides; not counted as a call
};

// What the probe's idle message runs besides (a test's stand-in for an alert shown meanwhile); null: nothing.
struct ProbeIdleHook {
    void (*hook)(void*);
    void* context;
};

// The preference calls of a module: the message each stands for, its item base and its handle or item.
struct ProbePrefCalls {
    enum { kMost = 8 };
    short count;
    short messages[kMost];
    short itemBases[kMost];
    long values[kMost];
};
// Every other message with data sets a long there to the message number.

// What the module built on the shared entry fails: command kProbeFailingCommand with kProbeCommandError,
// kProbeCancelledCommand with -128, and any item of menu kProbeFailingMenu with kProbeCommandError - item; every
// undo, every click in its windows and the key kProbeFailingKey with kProbeCommandError. Its window is
// kProbeWindowID.
enum : long { kProbeFailingCommand = 4242, kProbeCancelledCommand = 4243 };
enum : short { kProbeFailingMenu = 310, kProbeCommandError = -4242, kProbeWindowID = 4010 };
enum : char { kProbeFailingKey = 'x' };

// 16 December 2026, in days since 1 January 1904.
enum : long { kProbeBuildDate = 44910 };
