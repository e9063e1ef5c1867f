/*
 * Carries the serial dialogue of this variant by replacing the base class's senders, start and
 * stop, cooling switch and reset. Settings go through SendSerialCmd, which puts a stop and a
 * restart around each one while grabbing is set. The start, stop and reset lines are written
 * straight to the port instead, as they must not be wrapped that way. tempSet doubles as the
 * cooling switch: any value above 0 means off.
 */
#include "C4880_0xCamera.h"

#include "SnapperPanel.h"

#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperSerial.h"

#include "foundation/CThread.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <chrono>

namespace {

// The two pauses are in ticks of 1/60 s; kLongestStop is in milliseconds.
enum : long { kSendPause = 10, kResetPause = 15, kStopWait = 100, kMostStopLines = 64, kLongestStop = 2000 };
enum : long { kLongestInMilliseconds = 9999 };
enum : short { kLabels = 4, kCoolingOff = 8 };

} // namespace

C4880_0xCamera::C4880_0xCamera(CSnapperDIG16FrameGrabber* grabber, long id)
    : C4880_9xCamera(grabber, id)
{
    tempSet = 1;
}

// 9999 gives "aet 9999MS"; 12500 gives "aet 12S", the division dropping the half second.
CBetterString C4880_0xCamera::ExposureCommand(unsigned long milliseconds) const
{
    CBetterString line("aet ");
    if (milliseconds <= kLongestInMilliseconds) {
        line += long(milliseconds);
        line += "MS";
    } else {
        line += long(milliseconds / 1000);
        line += "S";
    }
    return line;
}

// While grabbing, "aet 20MS" leaves as "CAN\rAET 20MS\rMON". The wait and retry arguments are
// ignored and no reply is read.
void C4880_0xCamera::SendSerialCmd(const CBetterString& command, unsigned long, long)
{
    SetWatchCursor();
    UseErrorLog();
    CBetterString sent;
    if (grabbing) {
        sent = "can\r";
        sent += command;
        sent += "\rmon";
    } else
        sent = command;
    sent.Upper();
    const ASLHandle base = grabber->GetBaseBoard();
    SerialFlush(base);
    SerialSendLine(base, sent);
    CThread::SleepTicks(kSendPause);
}

// From 0 the warmer arrow asks for 5, which switches off and stores 1. The colder arrow then asks
// for -4, which the base class rounds to 0 with the cooling on again.
void C4880_0xCamera::SetTempSet(short celsius)
{
    if (celsius > 0) {
        SendSerialCmd(CBetterString("csw f"));
        tempSet = 1;
        return;
    }
    SendSerialCmd(CBetterString("csw o"));
    C4880_9xCamera::SetTempSet(celsius);
}

void C4880_0xCamera::SetShading(unsigned char on)
{
    shading = on;
    SendSerialCmd(CBetterString(on ? "shc o" : "shc f"));
}

// Sent directly: through SendSerialCmd it would become CAN, MON, MON.
void C4880_0xCamera::SendStartCommand()
{
    if (!grabbing)
        return;
    SerialSendLine(grabber->GetBaseBoard(), CBetterString("MON"));
    CThread::SleepTicks(kSendPause);
}

void C4880_0xCamera::SendStopCommand()
{
    if (!grabbing)
        return;
    DontUseErrorLog();
    const ASLHandle base = grabber->GetBaseBoard();
    try {
        SerialSendLine(base, CBetterString("CAN"));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestStop);
        // The clock is tested only between reads, so a read already begun may run past the limit.
        for (long n = 0; n < kMostStopLines && std::chrono::steady_clock::now() < until; ++n) {
            CBetterString line;
            SerialGetLine(base, line, kStopWait);
            line.Upper();
            if (line == "END")
                break;
        }
    } catch (...) {
    }
    UseErrorLog();
}

// Unlike the base class, this does not send the settings again after the stop.
void C4880_0xCamera::StopGrabbing()
{
    if (grabbing)
        StopOutput();
}

void C4880_0xCamera::Finish()
{
    if (initialised) {
        SendStopCommand();
        // A failure here is dropped so that initialised is cleared in any case.
        try {
            SendSerialCmd(CBetterString("csw f"));
        } catch (...) {
        }
    }
    initialised = false;
}

void C4880_0xCamera::ResetCamera()
{
    const bool wasGrabbing = grabbing;
    if (wasGrabbing)
        StopGrabbing();
    const ASLHandle base = grabber->GetBaseBoard();
    for (const char* line : { "\r", "stp\r", "\r" })
        SerialSendLine(base, CBetterString(line));
    CThread::SleepTicks(kResetPause);
    SendSerialCmd(CBetterString("ini"));
    CThread::SleepTicks(kResetPause);
    SendSerialCmd(CBetterString("res n"));
    SetScanMode(1);
    SetScanSpeed(scanSpeed);
    SendSettings();
    CalcCamWidths();
    // The binnings come last because each call also picks the scan mode, replacing the 1 set
    // above.
    SetHBin(short(hBin));
    SetVBin(short(vBin));
    if (wasGrabbing)
        StartGrabbing();
}

CBetterString C4880_0xCamera::SetPointText() const
{
    return tempSet > 0 ? SnapperString(kLabels, kCoolingOff) : C4880_9xCamera::SetPointText();
}
