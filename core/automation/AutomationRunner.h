#pragma once

// What the system sends to the automation runner (the module 'AUTO', or 'AUrt' when no 'AUTO' is installed) and
// what it relies on from it. The runner itself is not part of the system.

#include "toolbox/base/MacTypes.h"

enum : OSType { kAutomationRunner = 'AUTO', kAutomationRunnerFallback = 'AUrt' };

enum : short {
    kAutoMsgRegisterTasks = 9500, // runner → modules: register your task objects now
    kAutoMsgRegisterTask = 9501, // module → runner, data: the task object
    kAutoMsgPrepare = 10000,
    kAutoMsgDoFunction = 10001,
    kAutoMsgCleanUp = 10002,
    kAutoMsgSetupDefaultState = 10003,
    kAutoMsgDisplayCustomSetup = 10004,
    kAutoMsgEnterSetupPanel = 10005,
    kAutoMsgClickSetupPanel = 10006,
    kAutoMsgIdleSetupPanel = 10007,
    kAutoMsgAcceptSetupPanel = 10008,
    kAutoMsgExitSetupPanel = 10009,
    kAutoMsgTaskDescription = -10000,
    kAutoMsgDoFunctionDirect = -10001
};

// Selectors of the task-data callback (task reference, selector, parameter) → short.
enum : short {
    kTaskCallbackMessage = 0, // a zero-terminated line for the trace
    kTaskCallbackShowText = 1, // a zero-terminated text to show to the user (a warning)
    kTaskCallbackErrorText = 2, // a zero-terminated error line that does not stop the task
    kTaskCallbackTraceResult = 3, // trace lines, each a length-prefixed text
    kTaskCallbackTraceWarning = 4,
    kTaskCallbackTraceError = 5,
    kTaskCallbackTargetWindow = 6, // the image window (CWindow*) that becomes the runner's target
    kTaskCallbackTarget = 7, // the address of a pointer set to the runner's target record
    kTaskCallbackPollStop = 8, // out: one byte, nonzero when the sequence was stopped
    kTaskCallbackGetDialogRect = 10, // out: the Rect a task's dialog zooms from
    kTaskCallbackGetAutoTime = 11, // out: the runner's clock, a double in seconds
    kTaskCallbackResetAutoTime = 12, // restarts the runner's clock
    kTaskCallbackRunnerSelector13 = 13, // no data: passed on by a task for the runner's own use
    kTaskCallbackRunnerSelector14 = 14, // no data: the same
    kTaskCallbackRunSubroutine = 17, // the FSSpec of a sequence file to run; its result is the task's
    kTaskCallbackUserCancelled = 19, // the user cancelled a dialog of the task
    kTaskCallbackTraceView = 20 // the address of a pointer set to the runner's trace view
};

// The set-up dialog command that asks the runner to create a new variable.
enum : long { kAutoCmdNewVariable = 9600 };

// The runner's object for one use of a task: the task data's task reference points at it (or is 0). A set-up
// dialog asks it for a new variable of the sequence (command kAutoCmdNewVariable) and then rebuilds its menus.
class MAutomatorRunnerTask {
public:
    virtual ~MAutomatorRunnerTask() = default;
    virtual void NewVariable() = 0;
};
// Severities of a problem reported to the trace view.
enum : short { kTraceSeverityError = 1, kTraceSeverityWarning = 2 };

typedef short (*TaskDataCallback)(long taskReference, short selector, void* parameter);

// The target record the runner hands out: its sixth word is the target object.
struct AutoTargetRecord {
    long words[5];
    void* target;
};

// The runner's records of one use of a task that a module serves; modules read and write only the fields named
// here and pass them on.
class CBetterString;
class CParamList;
struct OpaqueDialogPtr;

struct taskExecuteRec {
    TaskDataCallback callback; // with callbackReference, a selector and a result address
    long callbackReference;
    long taskNumber;
    Handle settings; // the task's settings, in the module's own format
    CParamList* params;
    long counter; // set to 0 in prepare; the module counts with it (automatic layer numbers)
};

struct taskSetupRec {
    long header[4]; // header[0]: the task number; the rest is the runner's
    // The task's settings; AutoSetupDefaultState clears it by default.
    Handle settings;
    OpaqueDialogPtr* dialog;
    CParamList* params;
    SInt16 itemHit; // the panel item that was clicked
    SInt16 firstItem; // the panel's items are firstItem + 1, firstItem + 2 ...
    CBetterString* description; // written by AutoTaskDescription
};
