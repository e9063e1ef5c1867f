/*
 * Sends and reads bytes over a board's serial line and turns the library's error statuses into
 * failures. SerialSendLine adds the carriage return and passes the text to SerialSendBytes;
 * SerialGetLine collects an answer byte by byte, polling BytesWaiting between reads. Lines in both
 * directions are logged without their carriage return.
 */
#include "SnapperSerial.h"

#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "foundation/CBetterString.h"
#include "foundation/CCriticalSection.h"
#include "foundation/Failure.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

enum : long { kLongestLine = 99, kLongestWait = 30000, kSendMilliseconds = 200, kWaitingBytes = 10 };

CBetterString Quoted(const char* pattern, const CBetterString& text)
{
    CBetterString line(pattern);
    line.Replace(CBetterString("%1"), text);
    return line;
}

std::uint32_t BytesWaiting(ASLHandle base)
{
    // The status is checked before it is masked, since an error would otherwise pass for a byte
    // count.
    const ASLStatus status = BASE_serial_get_parameter(base, kWaitingBytes);
    FailASLError(status);
    return status & 0xFFFF;
}

} // namespace

long SerialLineTimeout(long milliseconds)
{
    // Zero and negative times give the longest wait, not none: 0 and 40000 both become 30000, 500
    // stays.
    return milliseconds < 1 || milliseconds > kLongestWait ? kLongestWait : milliseconds;
}

void SerialSendBytes(ASLHandle base, const void* bytes, std::uint32_t count)
{
    CCriticalSection section;
    FailASLError(BASE_serial_transmit_buffer(base, static_cast<const std::uint8_t*>(bytes), &count, kSendMilliseconds));
}

void SerialSendLine(ASLHandle base, const CBetterString& line)
{
    // SerialSendBytes opens a section of its own inside this one, so critical sections must nest.
    CCriticalSection section;
    std::string text(line.View());
    text += '\r';
    SnapperDebugLine(Quoted("Snapper serial write: Snapper said \"%1\"", line), kSnapperSerialLevel);
    SerialSendBytes(base, text.data(), std::uint32_t(text.size()));
}

void SerialGetLine(ASLHandle base, CBetterString& line, long milliseconds)
{
    line = CBetterString("");
    milliseconds = SerialLineTimeout(milliseconds);
    std::string bytes;
    try {
        CCriticalSection section;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // Stops at a carriage return or at 99 bytes. The deadline is tested only when nothing is
        // waiting, so bytes already received are still read after it.
        while ((bytes.empty() || bytes.back() != '\r') && long(bytes.size()) < kLongestLine) {
            if (BytesWaiting(base)) {
                std::uint8_t byte = 0;
                std::uint32_t count = 1;
                FailASLError(BASE_serial_receive_buffer(base, &byte, &count, std::uint32_t(milliseconds)));
                if (count == 1)
                    bytes += char(byte);
            } else if (std::chrono::steady_clock::now() >= until) {
                Failure(kSerialTimedOut, 0);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    } catch (...) {
        // Hands over the partial answer before the failure goes on to the caller.
        line.SetFromPtr(bytes.data(), long(bytes.size()));
        SnapperDebugLine(CBetterString("Snapper serial read: Read timed out"), kSnapperSerialLevel);
        throw;
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line.SetFromPtr(bytes.data(), long(bytes.size()));
    SnapperDebugLine(Quoted("Snapper serial read: Camera said \"%1\"", line), kSnapperSerialLevel);
}

void SerialGetBytes(ASLHandle base, void* buffer, std::uint32_t& count, long milliseconds)
{
    CCriticalSection section;
    FailASLError(
        BASE_serial_receive_buffer(base, static_cast<std::uint8_t*>(buffer), &count, std::uint32_t(milliseconds)));
}

void SerialFlush(ASLHandle base)
{
    CCriticalSection section;
    // The count is taken once: with 3 bytes waiting it reads 3, and bytes arriving meanwhile stay
    // for the next read.
    for (std::uint32_t n = BytesWaiting(base); n > 0; --n) {
        std::uint8_t byte = 0;
        std::uint32_t count = 1;
        FailASLError(BASE_serial_receive_buffer(base, &byte, &count, 1));
    }
}
