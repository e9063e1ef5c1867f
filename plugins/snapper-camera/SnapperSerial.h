#pragma once

// The serial line (UART) of a Snapper board, through which command-driven cameras are programmed: a command is a
// line of text ended by a carriage return, an answer a line ended by one (at most 99 bytes) or a fixed number of
// bytes. Each call runs in a critical section of the cooperative threads.

#include "cameras/SnapperBoard.h"

class CBetterString;

// The time-out of SerialGetLine: the board library's time-out error.
enum : short { kSerialTimedOut = short(kASLErrTimeout) };

// The time SerialGetLine waits at most: milliseconds within 1..30000, else 30000.
long SerialLineTimeout(long milliseconds);

void SerialSendBytes(ASLHandle base, const void* bytes, std::uint32_t count);
// line + CR.
void SerialSendLine(ASLHandle base, const CBetterString& line);
// One answer line without its CR; a time-out outside 1..30000 ms is 30000. No line in time fails with
// kSerialTimedOut and leaves the bytes read so far in line.
void SerialGetLine(ASLHandle base, CBetterString& line, long milliseconds);
// What the library delivers within the time-out, up to count bytes; count becomes the number read.
void SerialGetBytes(ASLHandle base, void* buffer, std::uint32_t& count, long milliseconds);
// Drops the bytes waiting.
void SerialFlush(ASLHandle base);
