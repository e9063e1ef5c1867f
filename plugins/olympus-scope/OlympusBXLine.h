#pragma once

// What the devices of a BX or IX2 controller do alike: register on the controller's line ('OLBX', index 0, 19200
// baud, 8 data bits, even parity, two stop bits, no handshake) and read the unit list the controller answers to
// "1UNIT?".

#include "OlympusLine.h"
#include "foundation/CBetterString.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacTypes.h"

#include <initializer_list>
#include <string_view>

class CCollaborator;
class COlympusBXCommand;
class CSerialDevice;
class CSerialPortConfig;

namespace olympus {

enum : UInt32 { kBXSignature = 'OLBX' };
// The names of the BX devices, numbered from the plug-in's resource base.
enum : short { kBXNamesList = 8 };
enum : short { kBXLineNameItem = 1 };

// The BX controller's line settings.
CSerialPortConfig BXPortConfig();
// Registers the device on the BX controller's line.
void RegisterBXDevice(CSerialDevice& device);

// A BX command's text: the pieces, CR and LF.
CBetterString BXLine(std::initializer_list<std::string_view> pieces);
// Posts a query (or, when it moves a unit, a movement) of that text; errors not logged unless asked.
void PostBX(CSerialDevice& device, const CBetterString& text, bool move, SInt32 type, SInt32 id);

// The BX command whose completion this is, when it executed; null for every other change.
COlympusBXCommand* ExecutedBX(CCollaborator* provider, long reason);
// Runs the poll when at least that many ticks have passed since the last; its failure goes no further.
template <class Poll> void PollEvery(UInt32 ticks, UInt32& lastPoll, Poll poll)
{
    if (TickCount() - lastPoll < ticks)
        return;
    Quietly(poll);
    lastPoll = TickCount();
}

// Whether the unit of that code is in the comma-separated list, and its position count ("MU.8" has 8, "IX2" 0).
// A code found inside a longer one ("FW" in "FW1") is no match, but a later occurrence of the code itself is.
bool FindUnit(std::string_view list, std::string_view code, long& count);

} // namespace olympus
