/*
 * Builds and posts the commands of the BX line and reads its unit list, on top of the helpers both
 * controller kinds share. PostBX chooses the command class, which brings its own time-out, and
 * ExecutedBX later recognises the completion in a device's ProviderChanged. FindUnit works on the
 * text of the unit list alone and touches no device.
 */
#include "OlympusBXLine.h"

#include "COlympusBXCommand.h"
#include "COlympusBXMoveCommand.h"
#include "OlympusLine.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialPortConfig.h"
#include "shared/serial/SerialErrors.h"

#include <charconv>

namespace olympus {

namespace {

constexpr std::string_view kWordEnds = " ,.?!:;";

// Reads the number up to the next separator or the list's end; with no digits there, from_chars
// leaves the count at 0.
long CountAfter(std::string_view list, size_t from)
{
    const size_t end = std::min(list.find_first_of(kWordEnds, from), list.size());
    long count = 0;
    std::from_chars(list.data() + from, list.data() + end, count);
    return count;
}

} // namespace

CSerialPortConfig BXPortConfig()
{
    return LineConfig(CSerialPortConfig::kEvenParity, CSerialPortConfig::kTwoStopBits, CSerialPortConfig::kNoHandshake);
}

void RegisterBXDevice(CSerialDevice& device)
{
    RegisterDevice(device, kBXSignature, Text(kBXNamesList, kBXLineNameItem), BXPortConfig());
}

CBetterString BXLine(std::initializer_list<std::string_view> pieces)
{
    // Line already ends the text with CR, so only LF is missing.
    CBetterString text = Line(pieces);
    text += "\n";
    return text;
}

void PostBX(CSerialDevice& device, const CBetterString& text, bool move, SInt32 type, SInt32 id)
{
    COlympusBXCommand* command = move ? new COlympusBXMoveCommand : new COlympusBXCommand;
    command->SetCommandString(text);
    Sending how;
    how.type = type;
    how.id = id;
    how.logErrors = false;
    how.timeout = command->GetTimeout();
    // The controller answers every query: one nobody waits for (the devices' polls) that hears nothing tells the
    // line is silent, and what waits on the line then fails at once.
    command->SetProbe(!move && type == CSerialCommand::kAsynchronous);
    Post(device, command, how);
}

COlympusBXCommand* ExecutedBX(CCollaborator* provider, long reason)
{
    return reason == kSerialCommandExecuted ? dynamic_cast<COlympusBXCommand*>(provider) : nullptr;
}

// When the unit is absent, count keeps the caller's value.
bool FindUnit(std::string_view list, std::string_view code, long& count)
{
    if (code.empty())
        return false;
    // Looking for "FW" in "FW1.6,FW.8", the hit at 0 is followed by '1' and passed over; the one
    // at 6 follows a comma and precedes a full stop, so the count is 8.
    for (size_t p = list.find(code); p != std::string_view::npos; p = list.find(code, p + 1)) {
        if (p > 0 && list[p - 1] != ',' && list[p - 1] != ' ')
            continue;
        const size_t e = p + code.size();
        if (e >= list.size() || list[e] == ',') {
            count = 0;
            return true;
        }
        if (list[e] == '.') {
            count = CountAfter(list, e + 1);
            return true;
        }
    }
    return false;
}

} // namespace olympus
