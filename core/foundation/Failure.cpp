#include "foundation/Failure.h"

#include "toolbox/base/Debugging.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

SInt32 gLastError = 0;
SInt32 gLastMessage = 0;

void Failure(long error, long message)
{
    gLastError = SInt32(error);
    gLastMessage = SInt32(message);
    throw CException { gLastError, gLastMessage };
}

SInt32 SpecifyMsg(short listId, short index)
{
    UInt32 high = listId ? UInt16(listId - 1024) : 0;
    // The index is sign-extended before it is combined, so only non-negative indexes give a usable reference.
    return SInt32((high << 16) | UInt32(SInt32(index)));
}

MessageLocation DecodeMessageReference(SInt32 message)
{
    UInt16 high = UInt16(UInt32(message) >> 16);
    short index = SInt16(UInt16(message));
    short listId = high ? SInt16(UInt16(high + 1024)) : short(kDefaultMessageList);
    return { listId, index };
}

long SetFailInfo(short error, long message)
{
    gLastError = error;
    if (!gLastMessage)
        gLastMessage = SInt32(message);
    return gLastMessage;
}

void FailIfNoResource(const void* resource)
{
    if (resource)
        return;
    OSErr err = ResError();
    Failure(err != noErr ? long(err) : long(resNotFound), 0);
}

void DebugCStrToPascal(const char* text, Str255 out)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > 255)
        length = 255;
    out[0] = UInt8(length);
    if (length)
        std::memcpy(out + 1, text, length);
}

void __TCL_DebugCStr(const char* text)
{
    Str255 message;
    DebugCStrToPascal(text, message);
    DebugStr(message);
}
