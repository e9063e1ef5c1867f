/*
 * Drives the intensifier by sending framed keywords over a 4800 baud serial line and waiting for a
 * one-byte acknowledge. Setters build their text with Frame and hand it to Command; GetStatus
 * sends its own request and reads the answer through ParseStatus. Both run inside Exchange, which
 * borrows the port for one queue turn and lends it to nested calls through itsPort. Registration
 * and then remote mode must succeed before other commands are let through.
 */
#include "CImageIntensifier.h"

#include "CIntensifierExchange.h"
#include "CIntensifierModule.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrorText.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

enum : short { kLogLevel = 512, kErrorPrefixItem = 1, kUnknownErrorItem = 2, kDeviceNameItem = 6 };
enum : short { kAnswersAgainItem = 8, kAnswersAgainLevel = 1024 };
// Five digits are enough for 65535 and keep std::stol far from overflow, since it sees 99999 at
// most.
enum : SInt32 { kStatusFields = 4, kMaxFieldDigits = 5 };
// The largest value each status field may hold: the first and the high-voltage state are words, the
// sensitivity code and the bias bytes.
constexpr SInt32 kFieldLimits[kStatusFields] = { 0xFFFF, 255, 0xFFFF, 255 };

CSerialPortConfig LineSettings()
{
    CSerialPortConfig config;
    config.SetBaudRate(CSerialPortConfig::TBaudRate(4800));
    config.SetDataBits(CSerialPortConfig::kEightDataBits);
    config.SetParity(CSerialPortConfig::kNoParity);
    config.SetStopBits(CSerialPortConfig::kOneStopBit);
    config.SetHandshake(CSerialPortConfig::kSoftwareHandshake);
    return config;
}

// The module's failure for a missing acknowledge or an unframed status.
[[noreturn]] void NotAcknowledged()
{
    Failure(gRB + 1, 0);
}

// A device that is switched off or unplugged: no byte in time, or the line gone (a port that failed closes itself
// and reports the C library's error number).
bool LineSilent(SInt32 error)
{
    return error == kErrSerialTimeout || error == kErrSerialNoPort || (error > 0 && error < kErrSerialNoPort);
}

// An item of the module's first string list; empty without the module.
std::string Text(short index)
{
    return gIntensifier ? ModuleText(gIntensifier, gRB, index) : std::string();
}

} // namespace

CImageIntensifier::CImageIntensifier() = default;

CImageIntensifier::~CImageIntensifier()
{
    // Exchange refuses at once when remote mode was never taken, so nothing is written then.
    try {
        SetRemote(kRemoteOff);
    } catch (...) {
        // A device going away cannot do more about a line that does not answer.
    }
}

CBetterString CImageIntensifier::Frame(const char* keyword)
{
    CBetterString text;
    text += char(kSTX);
    text += keyword;
    text += char(kETX);
    return text;
}

CBetterString CImageIntensifier::Frame(const char* keyword, long value)
{
    CBetterString text;
    text += char(kSTX);
    text += keyword;
    text += ":";
    text += value;
    text += char(kETX);
    return text;
}

SInt32 CImageIntensifier::SensitivityToCode(double sensitivity)
{
    if (!std::isfinite(sensitivity))
        Failure(paramErr, 0);
    sensitivity = std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity);
    // Maps 0 to 10 onto codes 1 to 255 and drops the fraction: 5.0 gives 127 + 1 = 128, 0.1 gives
    // 3.54, so 3.
    return SInt32(254.0 * sensitivity / 10.0 + 1.0);
}

double CImageIntensifier::CodeToSensitivity(SInt32 code)
{
    // Rounding to one decimal hides the fraction SensitivityToCode dropped: code 3 gives 0.0787,
    // which becomes 0.1 again. Code 0 also comes out as 0.
    const double value = std::round(double(code - 1) * 10.0 / 254.0 * 10.0) / 10.0;
    return std::clamp(value, kMinSensitivity, kMaxSensitivity);
}

TIntensifierStatus CImageIntensifier::ParseStatus(const std::string& reply)
{
    // Only a whole reply is read: one that the pause or the length limit cut is not.
    if (reply.size() < 2 || UInt8(reply.back()) != kETX)
        Failure(kErrSerialBadReply, 0);
    if (UInt8(reply.front()) != kSTX)
        NotAcknowledged();
    std::vector<SInt32> fields;
    std::string digits;
    for (size_t n = 1; n < reply.size(); ++n) {
        const char c = reply[n];
        // The final ETX closes the last field as a colon closes the others. STX 0:128:0:40 ETX
        // gives 0, 128, 0 and 40, hence a sensitivity of 5.0.
        if (c == ':' || n == reply.size() - 1) {
            // The count is checked before fields.size() serves as an index into kFieldLimits.
            if (digits.empty() || long(fields.size()) >= kStatusFields)
                Failure(kErrSerialBadReply, 0);
            const SInt32 value = SInt32(std::stol(digits));
            if (value > kFieldLimits[fields.size()])
                Failure(kErrSerialBadReply, 0);
            fields.push_back(value);
            digits.clear();
        } else if (c >= '0' && c <= '9' && long(digits.size()) < kMaxFieldDigits) {
            digits += c;
        } else {
            Failure(kErrSerialBadReply, 0);
        }
    }
    if (long(fields.size()) != kStatusFields)
        Failure(kErrSerialBadReply, 0);
    TIntensifierStatus status;
    status.first = fields[0];
    status.sensitivity = CodeToSensitivity(fields[1]);
    status.highVoltage = fields[2];
    status.bias = fields[3];
    return status;
}

void CImageIntensifier::InitialiseSerialComms()
{
    itsInitialised = false;
    RegisterWithServer(kDeviceSignature, CBetterString(Text(kDeviceNameItem).c_str()), 0, LineSettings());
    TakeRemoteMode();
}

void CImageIntensifier::TakeRemoteMode()
{
    if (!GetQueue())
        Failure(kErrNoSerialServer, 0);
    // Set before the device has agreed, because SetRemote passes through RequireReady, which would
    // otherwise refuse the very command that makes the device ready.
    itsInitialised = true;
    try {
        SetRemote(kRemoteOn);
    } catch (...) {
        itsInitialised = false;
        // Kept for RequireReady, which raises it for later commands until a retry succeeds.
        itsNotReadyError = gLastError ? gLastError : kErrSerialNoPort;
        throw;
    }
    // The start-up settings; a device that refuses one is still in remote mode.
    const std::pair<void (CImageIntensifier::*)(UInt8), UInt8> startSettings[] = { { &CImageIntensifier::SetGate, 0 },
        { &CImageIntensifier::SetIllumination, 0 }, { &CImageIntensifier::SetBiasMode, 1 } };
    // Each setting has its own try, so one refusal does not stop the next. A refused setter leaves
    // its remembered value as it was.
    for (const auto& [setter, value] : startSettings) {
        try {
            (this->*setter)(value);
        } catch (const CException&) {
        }
    }
}

bool CImageIntensifier::IsInitialised()
{
    return itsInitialised;
}

void CImageIntensifier::RequireReady()
{
    if (!itsQueue)
        Failure(kErrNoSerialServer, 0);
    if (!itsInitialised)
        Failure(itsNotReadyError, 0);
}

CSerialPort& CImageIntensifier::Port()
{
    if (!itsPort)
        Failure(kErrSerialNoPort, 0);
    return *itsPort;
}

// Only the outermost call queues a turn. A call made from running steps finds itsPort set and runs
// at once, which keeps a command and its acknowledge in one turn.
void CImageIntensifier::Exchange(const std::function<void()>& steps)
{
    RequireReady();
    if (itsPort) {
        steps();
        return;
    }
    CIntensifierExchange turn([&](CSerialPort& port) {
        itsPort = &port;
        // Cleared even when a step throws; a pointer left behind would make the next Exchange skip
        // the queue.
        ScopeGuard release([&] { itsPort = nullptr; });
        steps();
    });
    try {
        CSerialDevice::SendCommand(&turn);
    } catch (const toolbox::ThreadDisposal&) {
        // Thread disposal is no line failure: it is not logged and leaves itsAnswers alone.
        throw;
    } catch (...) {
        TurnFailed();
        throw;
    }
    if (!itsAnswers) {
        itsAnswers = true;
        const std::string text = Text(kAnswersAgainItem);
        if (gSessionLog)
            gSessionLog->AddMessage(text.data(), long(text.size()), kAnswersAgainLevel);
    }
}

void CImageIntensifier::TurnFailed()
{
    // Nothing was asked of a device the user has given no port: the palette says it has none.
    if (HasNoPort())
        return;
    // Failures other than silence are logged each time, whereas three timeouts in a row write one
    // line.
    if (!LineSilent(gLastError)) {
        LogIntensifierError();
        return;
    }
    if (itsAnswers)
        LogIntensifierError();
    itsAnswers = false;
}

void CImageIntensifier::SendCommand(CBetterString& text)
{
    Exchange([&] {
        // Bytes left from an earlier, late answer would otherwise be taken for this command's
        // acknowledge.
        Port().FlushInputBuffer();
        const std::string_view bytes = text.View();
        Port().WriteData(bytes.data(), UInt32(bytes.size()));
    });
}

void CImageIntensifier::GetAck()
{
    Exchange([&] {
        Port().WaitForData(kAckTimeout);
        UInt8 byte = 0;
        Port().ReadData(&byte, 1);
        if (byte != kAcknowledge)
            NotAcknowledged();
    });
}

// Must run inside a turn, since Port fails without one. A timeout after the first byte is the
// normal end of the reply; other failures are raised. An acknowledge alone gives an empty string,
// which ParseStatus refuses.
std::string CImageIntensifier::ReadReply()
{
    CSerialPort& port = Port();
    port.WaitForData(kAckTimeout);
    UInt8 byte = 0;
    port.ReadData(&byte, 1);
    std::string reply;
    while (reply.size() < kMaxReplyLength) {
        try {
            port.WaitForData(kReplyGap);
        } catch (const CException& failure) {
            if (failure.error != kErrSerialTimeout)
                throw;
            break;
        }
        port.ReadData(&byte, 1);
        reply += char(byte);
    }
    return reply;
}

long CImageIntensifier::GetReplyMsg(CBetterString& reply)
{
    std::string bytes;
    Exchange([&] { bytes = ReadReply(); });
    reply.SetFromPtr(bytes.data(), long(bytes.size()));
    return long(bytes.size());
}

void CImageIntensifier::Command(const CBetterString& text)
{
    CBetterString command = text;
    Exchange([&] {
        SendCommand(command);
        GetAck();
    });
}

void CImageIntensifier::LogIntensifierError()
{
    // Copied first, so that nothing done while building the text changes the numbers reported.
    const SInt32 error = gLastError;
    const SInt32 message = gLastMessage;
    if (!gSessionLog)
        return;
    std::string text = Text(kErrorPrefixItem);
    std::string words;
    {
        std::optional<CPlugLoader> own;
        if (gIntensifier)
            own.emplace(gIntensifier);
        words = SerialErrorText(error, message);
    }
    text += words.empty() ? Text(kUnknownErrorItem) : words;
    text += " (" + std::to_string(error) + ")";
    gSessionLog->AddMessage(text.data(), long(text.size()), kLogLevel);
}

void CImageIntensifier::SetRemote(SInt32 mode)
{
    Command(Frame("REMOTE", mode));
}

void CImageIntensifier::SetSensitivity(double sensitivity)
{
    Command(Frame("SENSITIVITY", SensitivityToCode(sensitivity)));
}

void CImageIntensifier::SetHV(bool on)
{
    Command(Frame(on ? "HVON" : "HVOFF"));
    // SetASC sends nothing while the high voltage is off, so the remembered setting goes out here,
    // once HVON is acknowledged.
    if (on)
        SendASCCommand();
}

void CImageIntensifier::SetBias(UInt8 bias)
{
    Command(Frame("Bias", bias));
}

void CImageIntensifier::SetBiasMode(UInt8 mode)
{
    Command(Frame("BIASMODE", mode));
    // Reached only after the acknowledge, so a refused mode is not remembered.
    itsBiasMode = mode;
}

void CImageIntensifier::SetField(UInt8& field, UInt8 value, const std::function<void()>& send)
{
    const UInt8 before = field;
    // Assigned before sending because SendASCCommand reads itsASC instead of taking a value. If
    // gate 0 is to become 1 and the send times out, the guard makes it 0 again.
    field = value;
    ScopeGuard restore([&] { field = before; });
    send();
    restore.Dismiss();
}

void CImageIntensifier::SetGate(UInt8 gate)
{
    SetField(itsGate, gate, [&] { Command(Frame("GATE", gate)); });
}

void CImageIntensifier::SetIllumination(UInt8 illumination)
{
    SetField(itsIllumination, illumination, [&] { Command(Frame("ILLUMINATION", illumination)); });
}

void CImageIntensifier::SendASCCommand()
{
    Command(Frame("ASC", itsASC));
}

void CImageIntensifier::SetASC(UInt8 automatic)
{
    SetField(itsASC, automatic, [&] {
        // This costs a status turn, and its failure also undoes the field. With the voltage off
        // the value waits for SetHV.
        if (IsHVOn())
            SendASCCommand();
    });
}

UInt8 CImageIntensifier::GetGate()
{
    return itsGate;
}

UInt8 CImageIntensifier::GetASC()
{
    return itsASC;
}

UInt8 CImageIntensifier::GetIllumination()
{
    return itsIllumination;
}

UInt8 CImageIntensifier::GetBiasMode()
{
    return itsBiasMode;
}

void CImageIntensifier::GetStatus(SInt32& first, double& sensitivity, SInt32& highVoltage, SInt32& bias)
{
    std::string reply;
    Exchange([&] {
        CBetterString command = Frame("STATUS");
        // No GetAck follows, because ReadReply takes the acknowledge off the line itself.
        SendCommand(command);
        reply = ReadReply();
    });
    // Parsed after the turn, so a malformed reply does not pass through TurnFailed, and the
    // caller's variables change only when the whole reply is valid.
    const TIntensifierStatus status = ParseStatus(reply);
    first = status.first;
    sensitivity = status.sensitivity;
    highVoltage = status.highVoltage;
    bias = status.bias;
}

// Raises a failure instead of answering false when the status cannot be read.
bool CImageIntensifier::IsHVOn()
{
    SInt32 first = 0, highVoltage = 0, bias = 0;
    double sensitivity = 0;
    GetStatus(first, sensitivity, highVoltage, bias);
    return highVoltage == 0;
}
