/*
 * Holds the steps that the devices of the stand controllers share: reading texts, registering on a
 * line, building, posting and parsing commands. A device makes a text with Line, wraps it with
 * NewCommand and hands it to Post with a Sending; after completion, Word picks the reply apart.
 * The functions keep no state between calls, and numbers of resources and errors count from gRB.
 */
#include "OlympusLine.h"

#include "COlympusCommand.h"
#include "COlympusHardware.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/CSerialPortConfig.h"

namespace olympus {

namespace {

enum : short { kOutOfTravelError = 5 };

} // namespace

CBetterString Text(short list, short item)
{
    // Holds the plug-in's resource scope while the string is read.
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + list), item);
    return text;
}

void FailOutOfTravel()
{
    // StandError maps the refusals 1 to 5 to gRB up to gRB + 4, so this error has the next number.
    Failure(short(gRB + kOutOfTravelError), 0);
}

CSerialPortConfig LineConfig(
    CSerialPortConfig::TParity parity, CSerialPortConfig::TStopBits stopBits, CSerialPortConfig::THandshake handshake)
{
    CSerialPortConfig config;
    config.SetBaudRate(19200);
    config.SetParity(parity);
    config.SetStopBits(stopBits);
    config.SetDataBits(CSerialPortConfig::kEightDataBits);
    config.SetHandshake(handshake);
    return config;
}

void RegisterDevice(CSerialDevice& device, UInt32 signature, const CBetterString& name, const CSerialPortConfig& line)
{
    CPlugLoader own(gModule);
    device.RegisterWithServer(signature, name, 0, line);
}

void RegisterOlderDevice(CSerialDevice& device, short nameItem)
{
    RegisterDevice(device, kOlderSignature, Text(kNamesList, nameItem),
        LineConfig(
            CSerialPortConfig::kNoParity, CSerialPortConfig::kOneStopBit, CSerialPortConfig::kSoftwareHandshake));
}

void NameDevice(CFilterwheel& device, const CBetterString& name)
{
    Str255 pascal;
    name.GetPStr(pascal);
    device.SetName(pascal);
}

CBetterString Line(std::initializer_list<std::string_view> pieces)
{
    CBetterString text;
    // A string_view need not end in a null, so each piece is copied into a string before it is
    // appended as C text.
    for (std::string_view piece : pieces)
        text += std::string(piece).c_str();
    text += "\r";
    return text;
}

COlympusCommand* NewCommand(const CBetterString& text)
{
    auto* command = new COlympusCommand;
    command->SetCommandString(text);
    return command;
}

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Separators in a row give no empty words: "SLD ON, DIA" becomes "SLD", "ON" and "DIA".
        if (std::string_view(" ,.?!:;").find(c) != std::string_view::npos) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it when the text ends there.
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::string Word(COlympusCommand& command, size_t n)
{
    CBetterString result;
    command.GetResultString(result);
    const std::vector<std::string> words = Words(result.View());
    // A short reply gives an empty word rather than a failure, so callers can compare it directly.
    return n < words.size() ? words[n] : std::string();
}

void Post(CSerialDevice& device, CSerialCommand* command, const Sending& how)
{
    // Everything is set before sending, and the command is not touched afterwards, since with
    // autoDelete on it may be gone by then.
    command->SetType(how.type);
    command->SetID(how.id);
    command->SetPriority(how.priority);
    command->SetTimeout(how.timeout);
    command->SetLogErrors(how.logErrors);
    command->SetAutoDelete(how.autoDelete);
    device.SendCommand(command);
}

void LogSetUpFailure()
{
    CBetterString prefix = Text(kLogList, kSetUpFailedItem);
    // Must run inside a catch block, as the failure is not passed in but is the one being handled.
    LogFailure(&prefix, nullptr, nullptr);
}

} // namespace olympus
