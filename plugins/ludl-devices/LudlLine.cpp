/*
 * Gives device code three ways to send a text command, which differ in who owns the command and
 * where a failure goes. Post allocates one that deletes itself and lets a failure reach the
 * caller, Query wraps Post and drops the failure, and Ask fills a command the caller owns. Port
 * names and log lines start from Text, and the log templates have their placeholders filled before
 * AddLine. Nothing is stored here, but gModule, gRB and gSessionLog are read on each use.
 */
#include "LudlLine.h"

#include "CLudl.h"
#include "CLudlCommand.h"
#include "app/CSessionLog.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CSerialDevice.h"
#include "toolbox/events/Threads.h"

namespace ludl {

CSerialPortConfig PortConfig()
{
    CSerialPortConfig line;
    line.SetBaudRate(9600);
    line.SetDataBits(CSerialPortConfig::kEightDataBits);
    line.SetParity(CSerialPortConfig::kOddParity);
    line.SetStopBits(CSerialPortConfig::kOneStopBit);
    line.SetHandshake(CSerialPortConfig::kNoHandshake);
    return line;
}

CBetterString Text(short list, short item)
{
    // Declared before the load so that it stays in scope until the string has been read.
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(list, item);
    return text;
}

CBetterString PortName(long controller)
{
    CBetterString name = Text(gRB, 1);
    // Without a module, or with a single device, the base name stands alone; with two, controller
    // 0 gets the suffix " 1".
    if (gModule && gModule->GetDeviceCount() > 1) {
        name += " ";
        name += long(controller + 1);
    }
    return name;
}

void RegisterDevice(CSerialDevice& device, long controller)
{
    device.RegisterWithServer(kSignature, PortName(controller), SInt32(controller), PortConfig());
}

CBetterString CardStatusText(long card)
{
    CBetterString text("RDSTAT S");
    text += card;
    text += "\r";
    return text;
}

void Post(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    // The command deletes itself, so nothing here may touch it after SendCommand.
    auto* command = new CLudlCommand;
    command->SetCommandString(text);
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetTimeout(how.timeout);
    command->SetPriority(how.priority);
    command->SetLogErrors(how.logErrors);
    command->SetAutoDelete(true);
    device.SendCommand(command);
}

void Query(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    try {
        Post(device, text, how);
    } catch (const toolbox::ThreadDisposal&) {
        // Rethrown ahead of the catch-all, which would otherwise swallow the thread's disposal.
        throw;
    } catch (...) {
        // The device keeps what it last read; its next query tries again.
    }
}

void Ask(CSerialDevice& device, CLudlCommand& command, const CBetterString& text, SInt32 timeout)
{
    command.SetCommandString(text);
    // Auto-delete is left unset because the command belongs to the caller, who reads the reply
    // from it afterwards.
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(timeout);
    command.SetLogErrors(false);
    device.SendCommand(&command);
}

namespace {

void AddLine(const CBetterString& line)
{
    if (gSessionLog)
        gSessionLog->AddMessage(line, kLogInfo);
}

CBetterString NoVersionLine(const CBetterString& part, long controller)
{
    CBetterString line = Text(short(gRB + 3), kNoVersionLine);
    line.Replace("%1", part);
    // The controller's number is %2 in this template but %3 in the version line.
    line.Replace("%2", CBetterString(long(controller + 1)));
    return line;
}

} // namespace

void LogVersionText(const CBetterString& part, const CBetterString& version, long controller)
{
    if (!gSessionLog)
        return;
    CBetterString line = Text(short(gRB + 3), kVersionLine);
    line.Replace("%1", part);
    line.Replace("%2", version);
    line.Replace("%3", CBetterString(long(controller + 1)));
    AddLine(line);
}

void LogVersion(const CSerialDevice& device, const CBetterString& part, double version, long controller)
{
    if (!gSessionLog || device.HasNoPort())
        return;
    // Exactly 0 stands for no version; 4.2, for example, is logged as "4.200".
    if (version == 0) {
        AddLine(NoVersionLine(part, controller));
        return;
    }
    LogVersionText(part, CBetterString(version, CBetterString::kFixedFormat, 3), controller);
}

} // namespace ludl
