#include "CSutterShutter.h"

#include "CSutterCommand.h"
#include "SutterLine.h"
#include "toolbox/events/Threads.h"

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
    itsState = kShutterClosed;
    TrySetting(kShutterOpen, kShutterOpen);
    itsState = kShutterOpen;
    TrySetting(kShutterClosed, kShutterClosed);
}

void CSutterShutter::TrySetting(ShutterState state, ShutterState fallback)
{
    try {
        SetShutterState(state, 0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        itsState = fallback;
    }
}

void CSutterShutter::SetShutterState(ShutterState state, long)
{
    if (state == itsState)
        return;
    const bool open = state == kShutterOpen;
    const UInt8 byte = itsShutter == 'A' ? (open ? kOpenA : kCloseA) : (open ? kOpenB : kCloseB);
    CSutterCommand command(itsPrefixSetting);
    command.AcceptAnswer(UInt8(byte ^ kOppositeBits));
    sutter::Send(*this, command, byte, kTimeout);
    itsState = state;
    BroadcastChange(open ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

ShutterState CSutterShutter::GetShutterState()
{
    return itsState;
}
