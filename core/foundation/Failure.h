#pragma once

// The one way the system raises an error: `Failure` records the error number and message reference in
// `gLastError` and `gLastMessage`, then throws a `CException` holding the same two values.
//
// A message reference holds, in its high 16 bits, the 'STR#' list id minus 1024 (0 = the default list 131)
// and, in its low 16 bits, the 1-based index of the text in that list (0 or negative = no indexed text).

#include "foundation/CException.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacTypes.h"

enum {
    kSilentFailure = 1,
    kObjectStreamFailure = 134,
    kAssertionFailure = 1037,
    kDefaultMessageList = 131,
    kUnregisteredClassMessage = 3
};

extern SInt32 gLastError;
extern SInt32 gLastMessage;

[[noreturn]] void Failure(long error, long message);

// Builds the message reference of entry index of 'STR#' listId (0 = the default list).
SInt32 SpecifyMsg(short listId, short index);

// Where a message reference points: the 'STR#' id and the 1-based index (index <= 0: no indexed text).
struct MessageLocation {
    short listId;
    short index;
};
MessageLocation DecodeMessageReference(SInt32 message);

// A message reference to a text made where the failure is raised, for what no fixed text can tell (a device's
// path and the system's reason); the last few such texts are kept. GetErrorMsgText finds it like a listed text.
SInt32 SpecifyOwnText(const char* text);
// The text a reference of SpecifyOwnText names, cut to 255 characters; false, and text left alone, for any other
// reference or one whose text has since been replaced.
bool GetOwnText(SInt32 message, Str255 text);

// Records a failure without throwing. The error replaces `gLastError`; `gLastMessage` keeps an earlier
// nonzero reference and otherwise takes message. Answers the resulting `gLastMessage`.
long SetFailInfo(short error, long message);

// Hands a zero-terminated text to the debugger, cut to 255 characters.
void __TCL_DebugCStr(const char* text);
// The length-prefixed form that `__TCL_DebugCStr` hands on.
void DebugCStrToPascal(const char* text, Str255 out);

// The checking forms used at call sites.
inline void FailIfNull(const void* allocated)
{
    if (!allocated)
        Failure(memFullErr, 0);
}

inline void FailIfOSErr(long result)
{
    if (SInt16(result) != 0)
        Failure(SInt16(result), 0);
}

// A missing resource (null handle): fails with the Resource Manager's error, or with resNotFound when it
// reported none.
void FailIfNoResource(const void* resource);
