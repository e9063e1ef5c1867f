#pragma once

// What the Zeiss wheels, apertures and shutters share: the name from one of the plug-in's lists, the id from a
// four-character code plus a number, and the synchronous presence query of their component, which a fitted and
// motorised component answers with 2.

#include "shared/devices/CFilterwheel.h"

namespace zeiss {

void NameDevice(CFilterwheel& device, UInt32 idBase, long number, short nameList, short nameItem);
// Asks the presence question; false on any failure.
bool ComponentPresent(CSerialDevice& device, const CBetterString& question);
// The question of a component: word, component number, then ",<field>\r".
CBetterString ComponentQuestion(const char* word, long component, int field);
// Posts a poll of a number, unless one is pending: pending is set while it is queued, and cleared again when
// it cannot be posted (the failure goes on).
void PostPoll(CSerialDevice& device, const CBetterString& question, SInt32 id, SInt32 timeout, Boolean& pending);

} // namespace zeiss
