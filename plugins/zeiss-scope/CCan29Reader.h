#pragma once

// Reads the stand's CAN29 frames a byte at a time, as they arrive. Bytes before a frame's DLE STX are ignored; the
// two address bytes are dropped; every later byte is unstuffed. A finished frame is an entry: its length byte, its
// class byte, then the command, the 0x99, the sub-command, the device byte and the data, so that a whole frame holds
// length + 3 bytes. A frame that cannot be one (a wrong length, a class the stand does not send, a DLE before
// anything but DLE, CR or ETX, a new DLE STX inside it) is bad, and reading starts again at the next DLE STX, or at
// once when the bad frame ended in one. Nothing is allocated per byte.

#include "toolbox/base/MacTypes.h"

#include <vector>

class CCan29Reader {
public:
    enum TResult { kMore, kAnswer, kEvent, kBadFrame };
    // The class of the frames the stand sends unasked when one of its parts moves.
    enum : UInt8 { kEventClass = 7 };
    enum : size_t { kEntryRoom = 1024 };

    CCan29Reader();

    // One byte of the line: whether it ended a frame, and of what kind.
    TResult Put(UInt8 byte);
    // The entry of the last frame put together, whole once an answer or an event has ended it.
    const std::vector<UInt8>& Entry() const { return itsEntry; }
    // Within a frame that has not ended.
    bool InFrame() const { return itsState != kHunt && itsState != kHuntEscape; }
    void Reset();

    static bool IsKnownClass(UInt8 messageClass);

private:
    enum TState { kHunt, kHuntEscape, kAddress, kPeer, kBody, kBodyEscape };
    TResult Byte(UInt8 byte);
    TResult End();
    TResult Bad(TState next);
    void Start();

    TState itsState = kHunt;
    std::vector<UInt8> itsEntry;
};
