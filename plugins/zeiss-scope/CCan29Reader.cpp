/*
 * Turns the line's bytes into entries with a small state machine. Put moves through hunting, the
 * two addresses and the body; Byte stores an unstuffed byte, End judges the finished frame and Bad
 * gives up one that went wrong. The caller must use Entry before the next frame's start clears it.
 */
#include "CCan29Reader.h"

#include "CCan29Frame.h"

namespace {

// The length byte and the class byte ahead of the bytes the length counts.
constexpr size_t kLeadBytes = 3;

} // namespace

CCan29Reader::CCan29Reader()
{
    // A whole entry has at most 255 + 3 bytes, and clear keeps the room, so storing does not
    // allocate.
    itsEntry.reserve(kEntryRoom);
}

void CCan29Reader::Reset()
{
    itsState = kHunt;
    itsEntry.clear();
}

bool CCan29Reader::IsKnownClass(UInt8 messageClass)
{
    switch (messageClass) {
    case kEventClass:
    case 0x08:
    case 0x09:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
        return true;
    default:
        return false;
    }
}

void CCan29Reader::Start()
{
    itsEntry.clear();
    itsState = kAddress;
}

CCan29Reader::TResult CCan29Reader::Put(UInt8 byte)
{
    switch (itsState) {
    case kHunt:
        if (byte == CCan29Frame::kDLE)
            itsState = kHuntEscape;
        return kMore;
    case kHuntEscape:
        // DLE DLE STX still starts a frame, as the second DLE may be the real start.
        if (byte == CCan29Frame::kSTX)
            Start();
        else
            itsState = byte == CCan29Frame::kDLE ? kHuntEscape : kHunt;
        return kMore;
    case kAddress:
        itsState = kPeer;
        return kMore;
    case kPeer:
        itsState = kBody;
        return kMore;
    case kBody:
        if (byte == CCan29Frame::kDLE) {
            itsState = kBodyEscape;
            return kMore;
        }
        return Byte(byte);
    case kBodyEscape:
        if (byte == CCan29Frame::kETX)
            return End();
        if (byte == CCan29Frame::kSTX)
            return Bad(kAddress);
        if (!CCan29Frame::NeedsStuffing(byte))
            return Bad(kHunt);
        itsState = kBody;
        return Byte(byte);
    }
    return kMore;
}

CCan29Reader::TResult CCan29Reader::Byte(UInt8 byte)
{
    if (itsEntry.size() == 1 && !IsKnownClass(byte))
        return Bad(kHunt);
    // Length, class and command are not counted: with length 5 the entry may hold 8 bytes, and a
    // ninth is bad.
    if (!itsEntry.empty() && itsEntry.size() >= size_t(itsEntry[0]) + kLeadBytes)
        return Bad(kHunt);
    itsEntry.push_back(byte);
    return kMore;
}

CCan29Reader::TResult CCan29Reader::End()
{
    itsState = kHunt;
    // The shortest frame has length 2, five bytes in all.
    if (itsEntry.size() < kLeadBytes + 2 || itsEntry.size() != size_t(itsEntry[0]) + kLeadBytes)
        return kBadFrame;
    return itsEntry[1] == kEventClass ? kEvent : kAnswer;
}

CCan29Reader::TResult CCan29Reader::Bad(TState next)
{
    // The STX that spoiled this frame has already opened the next.
    if (next == kAddress)
        Start();
    else
        itsState = next;
    return kBadFrame;
}
