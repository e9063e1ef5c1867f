/*
 * Adapts the shared shutter code to one of several numbered shutters, with command codes derived
 * from the index and no idle poll.
 */
#include "MNikonTE2000UniblitzShutter.h"

#include "CNikonHardware.h"

#include <cstdlib>

namespace {

enum : short { kUniblitzNameItem = 8 };

} // namespace

MNikonTE2000UniblitzShutter::MNikonTE2000UniblitzShutter(short index)
    : MNikonTE2000Shutter(UInt32('NTu0') + UInt32(index), kUniblitzNameItem)
    , itsIndex(index)
{
    // This replaces the unnumbered name given by the base constructor; for index 2 it ends in 2,
    // as does the id 'NTu2'.
    CBetterString name = nikon::Text(short(gRB + 5), kUniblitzNameItem);
    name += " ";
    name += long(index);
    nikon::NameDevice(*this, name);
}

void MNikonTE2000UniblitzShutter::Idle()
{
}

CBetterString MNikonTE2000UniblitzShutter::GetGetShutterPositionString()
{
    CBetterString text("rDSR");
    text += long(itsIndex);
    return text;
}

void MNikonTE2000UniblitzShutter::SetShutterState(ShutterState state, long mode)
{
    // Index 2 gives 3, so open sends cDSC3 and close cDSC4; StateSentBy relies on the open code
    // being odd.
    const long first = itsIndex >= 1 && itsIndex <= 3 ? 2 * itsIndex - 1 : 7;
    CBetterString text("cDSC");
    text += state == kShutterOpen ? first : first + 1;
    text += "\r";
    PostSet(text, mode, CSerialCommand::kDefaultTimeout);
}

ShutterState MNikonTE2000UniblitzShutter::StateSentBy(const CBetterString& text)
{
    // Odd codes open.
    return std::atol(static_cast<const char*>(text) + 4) % 2 == 1 ? kShutterOpen : kShutterClosed;
}
