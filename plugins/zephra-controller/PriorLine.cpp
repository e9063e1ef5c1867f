/*
 * Gives the devices of a controller their common port settings, command posting, reply parsing and
 * text loading. Post makes its own command and passes it through Query, which copies the sending
 * options onto it before the device queues it; AskStatus builds its status command itself.
 */
#include "PriorLine.h"

#include "CPriorCommand.h"
#include "CPriorStatusCommand.h"
#include "CZephraHardware.h"
#include "app/CSessionLog.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CSerialDevice.h"
#include "toolbox/events/Threads.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace prior {

CSerialPortConfig PortConfig(long baud)
{
    CSerialPortConfig line;
    line.SetBaudRate(baud);
    line.SetDataBits(CSerialPortConfig::kEightDataBits);
    line.SetParity(CSerialPortConfig::kNoParity);
    line.SetStopBits(CSerialPortConfig::kOneStopBit);
    line.SetHandshake(CSerialPortConfig::kNoHandshake);
    return line;
}

CBetterString Text(short list, short item)
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(list, item);
    return text;
}

void Log(const CBetterString& line)
{
    if (gSessionLog)
        gSessionLog->AddMessage(line, kLogInfo);
}

CBetterString PortName(long controller)
{
    CBetterString name = Text(gRB, 1);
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

std::optional<double> NumberOf(const CBetterString& text)
{
    // strtod needs a terminated string, and end points into this copy.
    const std::string copy(text.View());
    const char* start = copy.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod accepts "nan" as a number, so it is refused separately from text without digits.
    // Infinity passes here and is caught by the range check in IntegerOf.
    if (end == start || std::isnan(value))
        return std::nullopt;
    return value;
}

std::optional<long> IntegerOf(const CBetterString& text)
{
    const std::optional<double> value = NumberOf(text);
    if (!value)
        return std::nullopt;
    // Truncating first lets 2147483647.9 through as 2147483647. The range check must precede the
    // cast, which is undefined for a value that does not fit.
    const double whole = std::trunc(*value);
    if (whole < double(std::numeric_limits<SInt32>::min()) || whole > double(std::numeric_limits<SInt32>::max()))
        return std::nullopt;
    return long(whole);
}

void Post(CSerialDevice& device, const CBetterString& text, const Sending& how)
{
    auto* command = new CPriorCommand;
    // Query takes any serial command and does not apply waitForIdle, so it is set here.
    command->SetWaitForIdle(how.waitForIdle);
    command->SetAutoDelete(true);
    Query(device, command, text, how);
}

void Query(CSerialDevice& device, CSerialCommand* command, const CBetterString& text, const Sending& how)
{
    command->SetCommandString(text);
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetTimeout(how.timeout);
    command->SetPriority(how.priority);
    command->SetLogErrors(how.logErrors);
    // An auto-delete command may be gone after this call, so nothing touches it afterwards.
    device.SendCommand(command);
}

bool AskStatus(CSerialDevice& device)
{
    return Quietly([&] {
        auto* status = new CPriorStatusCommand;
        status->SetType(CSerialCommand::kSynchronous);
        status->SetAutoDelete(true);
        device.SendCommand(status);
    });
}

CBetterString Line(const char* head, std::initializer_list<long> numbers)
{
    CBetterString text(head);
    bool first = true;
    for (long n : numbers) {
        // Line("VS,", { 0, 0 }) gives "VS,0,0" and CR; the head brings its own comma.
        if (!first)
            text += ",";
        text += n;
        first = false;
    }
    text += "\r";
    return text;
}

} // namespace prior
