#pragma once

// The image intensifier on its serial line: high voltage, sensitivity (automatic or by value), bias and bias mode,
// gate and illumination. Each command is STX, a keyword, ":" and a decimal value where it has one, and ETX; the
// device acknowledges with one byte 6, and answers "STATUS" with the acknowledge and a framed list of four numbers.
// The device talks to its line itself, one turn at a time through its queue (CIntensifierExchange). While it is
// not ready (not registered, no port, or it never took remote mode) every command fails at once without touching
// the line: 12506 without a queue, otherwise the failure that kept it from starting (12500 without a port).

#include "shared/devices/CSerialDevice.h"

#include <functional>
#include <string>

class CSerialPort;

// The four numbers of a status reply.
struct TIntensifierStatus {
    SInt32 first = 0;
    double sensitivity = 0;
    // 0: high voltage on; otherwise off, and the fault bits tell why.
    SInt32 highVoltage = 0;
    SInt32 bias = 0;
};

class CImageIntensifier : public CSerialDevice {
public:
    enum : UInt32 { kDeviceSignature = 'HHMI' };
    enum : UInt8 { kSTX = 2, kETX = 3, kAcknowledge = 6 };
    enum : UInt32 { kAckTimeout = 30, kReplyGap = 3 };
    // The longest status reply taken from the line; a device that never pauses cannot grow it further.
    enum : size_t { kMaxReplyLength = 64 };
    enum : SInt32 { kFaultBits = 0x118 };
    enum : SInt32 { kRemoteOn = 2, kRemoteOff = 0 };
    static constexpr double kMinSensitivity = 0.0;
    static constexpr double kMaxSensitivity = 10.0;

    CImageIntensifier();
    // Takes the device out of remote mode; any failure is dropped.
    ~CImageIntensifier() override;

    // Registers, then takes remote mode.
    void InitialiseSerialComms() override;
    // Puts the registered device into remote mode (failure: not initialised, raised) and sets gate, illumination
    // and bias mode to their start-up values (failures dropped). A device that did not answer at start-up is
    // asked again through this; without a queue it fails with 12506.
    void TakeRemoteMode();

    virtual bool IsInitialised();
    virtual void SetRemote(SInt32 mode);
    // 0 to 10; a value outside is taken to the nearer end, one that is not a number is refused (-50).
    virtual void SetSensitivity(double sensitivity);
    // Switching on also sends the automatic-sensitivity setting.
    virtual void SetHV(bool on);
    virtual void SetBias(UInt8 bias);
    virtual void SetBiasMode(UInt8 mode);
    virtual void SetGate(UInt8 gate);
    virtual void SetASC(UInt8 automatic);
    virtual void SetIllumination(UInt8 illumination);
    virtual UInt8 GetGate();
    virtual UInt8 GetASC();
    virtual UInt8 GetIllumination();
    virtual UInt8 GetBiasMode();
    // A reply that is cut off, or whose fields are missing or out of range, is refused whole (12504); one that
    // does not start with STX fails with the module's code (resource base + 1).
    virtual void GetStatus(SInt32& first, double& sensitivity, SInt32& highVoltage, SInt32& bias);
    virtual bool IsHVOn();
    using CSerialDevice::SendCommand;
    // Drops what the device sent unasked, then writes the text.
    virtual void SendCommand(CBetterString& text);
    // One byte within 30 ticks; anything but 6 fails with the module's code (resource base + 1).
    virtual void GetAck();
    // The acknowledge (dropped), then the bytes that follow until a pause of 3 ticks or kMaxReplyLength bytes.
    // Answers the number of bytes in the reply.
    virtual long GetReplyMsg(CBetterString& reply);
    // The session log's line for the failure being handled.
    virtual void LogIntensifierError();
    virtual void SendASCCommand();

    // False from a turn on the line that the device left unanswered (or whose line went away) until the next
    // turn it answers; the loss and the recovery each write one line to the session log.
    bool Answers() const { return itsAnswers; }
    // Why a registered device is not initialised: 12500 while its line has no open port (asking again touches
    // nothing then), otherwise the failure of its last try.
    SInt32 NotReadyError() const { return itsNotReadyError; }

    // The device's sensitivity code of a value, and the value of a code (to the nearest 0.1).
    static SInt32 SensitivityToCode(double sensitivity);
    static double CodeToSensitivity(SInt32 code);
    // A framed status reply (STX ... ETX) read as its four numbers; see GetStatus for its failures.
    static TIntensifierStatus ParseStatus(const std::string& reply);
    // STX, keyword, ":" and value when there is one, ETX.
    static CBetterString Frame(const char* keyword);
    static CBetterString Frame(const char* keyword, long value);

private:
    // Fails at once when the device may not talk to its line.
    void RequireReady();
    // Runs the steps as one turn on the line (or inside the turn already running); a failure of the turn is
    // logged and raised again.
    void Exchange(const std::function<void()>& steps);
    // A command and its acknowledge, in one turn.
    void Command(const CBetterString& text);
    std::string ReadReply();
    CSerialPort& Port();
    // Logs the failure of a turn: a silence only when it starts.
    void TurnFailed();
    // Sets a field, sends, and puts the field back when the device did not take it.
    void SetField(UInt8& field, UInt8 value, const std::function<void()>& send);

    UInt8 itsASC = 0;
    UInt8 itsGate = 0;
    UInt8 itsIllumination = 0;
    UInt8 itsBiasMode = 1;
    bool itsInitialised = false;
    bool itsAnswers = true;
    // Why a device with a queue is not initialised.
    SInt32 itsNotReadyError = 12500;
    CSerialPort* itsPort = nullptr;
};
