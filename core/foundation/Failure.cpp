#include "foundation/Failure.h"

#include "toolbox/base/Debugging.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>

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

namespace {

// Own texts are referenced as entries of a list no resource has.
constexpr short kOwnTextList = -1;

struct OwnTexts {
    std::mutex lock;
    std::array<std::string, 8> texts;
    std::array<UInt32, 8> serials {};
    UInt32 made = 0;
};

OwnTexts& Own()
{
    static OwnTexts own;
    return own;
}

} // namespace

// The index carries the slot (low 3 bits) and the text's serial above it, so that a reference whose slot was taken
// by a later text finds nothing rather than that text.
SInt32 SpecifyOwnText(const char* text)
{
    OwnTexts& own = Own();
    std::lock_guard<std::mutex> hold(own.lock);
    const UInt32 serial = ++own.made & 0x7FF;
    const size_t slot = own.made % own.texts.size();
    own.texts[slot] = text ? text : "";
    own.serials[slot] = serial;
    return SpecifyMsg(kOwnTextList, short(((serial << 3) | slot) + 1));
}

bool GetOwnText(SInt32 message, Str255 text)
{
    const MessageLocation location = DecodeMessageReference(message);
    if (location.listId != kOwnTextList || location.index <= 0)
        return false;
    const UInt32 reference = UInt32(location.index - 1);
    OwnTexts& own = Own();
    std::lock_guard<std::mutex> hold(own.lock);
    const size_t slot = reference & 7;
    if (own.serials[slot] != (reference >> 3))
        return false;
    DebugCStrToPascal(own.texts[slot].c_str(), text);
    return true;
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
