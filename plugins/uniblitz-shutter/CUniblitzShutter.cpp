#include "CUniblitzShutter.h"

#include "CUniblitzModule.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSendByteSerialCommand.h"
#include "shared/serial/CSerialPortConfig.h"

namespace {

enum : UInt32 { kSignature = 'UniB' };

CBetterString Name(short item)
{
    return CBetterString(ModuleText(gModule, gRB, item).c_str());
}

} // namespace

CUniblitzShutter::CUniblitzShutter(UInt8 openByte, UInt8 closeByte, long shutter)
    : CFilterwheel(kShutterDevice)
    , itsOpenByte(openByte)
    , itsCloseByte(closeByte)
{
    SetID(UInt32('UniA') + UInt32(shutter));
    Str255 name;
    Name(short(shutter)).GetPStr(name);
    SetName(name);
}

void CUniblitzShutter::InitialiseSerialComms()
{
    // The line's defaults: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    RegisterWithServer(kSignature, Name(1), 0, CSerialPortConfig());
    SetShutterState(kShutterClosed, 0);
}

// The caller always waits: the byte is on the line when this returns.
void CUniblitzShutter::SetShutterState(ShutterState state, long)
{
    CSendByteSerialCommand command;
    command.itsByte = state == kShutterOpen ? itsOpenByte : itsCloseByte;
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(kTimeout);
    command.SetAutoDelete(false);
    SendCommand(&command);
    itsState = state;
    BroadcastChange(state == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

ShutterState CUniblitzShutter::GetShutterState()
{
    return itsState;
}
