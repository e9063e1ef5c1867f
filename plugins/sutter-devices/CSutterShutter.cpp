/*
 * Maps a requested state to the shutter's byte and sends it, accepting the pair's other byte as an
 * answer as well; set-up posts commands the queue deletes, while later changes wait on one owned
 * here.
 */
#include "CSutterShutter.h"

#include "CSutterCommand.h"
#include "SutterLine.h"

#include <memory>

namespace {

enum : short { kShutterNames = 2 };
// The open and close bytes; the pairs differ in the bits 0x06 alone.
enum : UInt8 { kOpenA = 0xAA, kCloseA = 0xAC, kOpenB = 0xBA, kCloseB = 0xBC, kOppositeBits = 0x06 };

} // namespace

CSutterShutter::CSutterShutter(short index)
    : CFilterwheel(kShutterDevice)
    , itsShutter(index == 0 ? 'A' : 'B')
{
    SetID(UInt32('STRr') + (index == 0 ? 0 : 1));
    sutter::SetName(*this, kShutterNames, index == 0 ? 1 : 2);
}

void CSutterShutter::InitialiseSerialComms()
{
    sutter::RegisterDevice(*this, sutter::kLambdaSignature, sutter::kLambdaLine);
    for (ShutterState state : { kShutterOpen, kShutterClosed }) {
        const UInt8 byte = StateByte(state);
        sutter::PostQuietly(*this, Command(byte), byte, 0, kTimeout);
    }
    // Assumed rather than confirmed: the two posted commands may still be queued or fail.
    itsState = kShutterClosed;
}

UInt8 CSutterShutter::StateByte(ShutterState state) const
{
    const bool open = state == kShutterOpen;
    return itsShutter == 'A' ? (open ? kOpenA : kCloseA) : (open ? kOpenB : kCloseB);
}

CSutterCommand* CSutterShutter::Command(UInt8 byte) const
{
    auto* command = new CSutterCommand(itsPrefixSetting);
    // Flipping 0x06 gives the pair's other byte: 0xAA becomes 0xAC, and 0xBC becomes 0xBA.
    command->AcceptAnswer(UInt8(byte ^ kOppositeBits));
    return command;
}

void CSutterShutter::SetShutterState(ShutterState state, long)
{
    if (state == itsState)
        return;
    const UInt8 byte = StateByte(state);
    // Send turns auto-delete off, so this pointer frees the command, also when Send raises.
    std::unique_ptr<CSutterCommand> command(Command(byte));
    sutter::Send(*this, *command, byte, kTimeout);
    // Reached only if Send did not raise; a failure keeps the old state and broadcasts nothing.
    itsState = state;
    BroadcastChange(state == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

ShutterState CSutterShutter::GetShutterState()
{
    return itsState;
}
