#pragma once

// The serial server plug-in's globals: its module (the queues read its switches and find its texts through it)
// and its resource base, the id of its string list and preference records.

#include "foundation/CBetterString.h"

#include <string>

class CSerialServer;

extern CSerialServer* gSerialServer;
extern short gRB;

// Entries of the module's string list (STR# at the resource base).
enum : short {
    kQueueStateText = 1,
    kQueueErrorStateText = 2,
    kUnknownErrorText = 3,
    kTaskPortNameText = 4,
    kCommsErrorText = 5,
    kSentTextStatus = 6,
    kReadLineStatus = 7,
    kCommandLogText = 8,
    kSentBytesStatus = 9,
    kReadByteStatus = 10,
    kQueueWithoutPortText = 11,
    kPortTakenText = 12,
    kDamagedPrefsText = 13,
    kSilentText = 14,
    kHeardAgainText = 15,
    kPortNotOpenedText = 16
};

// An entry of the module's string list, its resources current while it is read; empty when there is none.
CBetterString SerialServerText(short index);
// The words for a failure, the module's own texts first (see SerialErrorText); empty when nothing names it.
std::string SerialServerErrorText(long error);

// Whether every executed command goes to the session log.
bool SerialCommandLogging();
