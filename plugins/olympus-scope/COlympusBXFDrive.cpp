/*
 * Holds the raw position in whole focus units and an offset beside it, and sends moves as step
 * distances. A move's own reply carries no position, so each move is followed by a position query,
 * whose reply ProviderChanged converts, stores and announces.
 */
#include "COlympusBXFDrive.h"

#include "COlympusBXCommand.h"
#include "COlympusHardware.h"
#include "OlympusBXLine.h"
#include "OlympusLine.h"
#include "shared/devices/FocusOffsetRecord.h"
#include "shared/serial/SerialErrors.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

enum : short { kBXFocusNameItem = 2 };

SInt32 Type(unsigned char async)
{
    // Nonzero means not waiting, the reverse of the flag that the stand's helper of the same name
    // takes.
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

} // namespace

COlympusBXFDrive::COlympusBXFDrive()
{
    itsID = 'OLBX';
    itsName = olympus::Text(olympus::kBXNamesList, kBXFocusNameItem);
}

COlympusBXFDrive::~COlympusBXFDrive()
{
    // An exception leaving a destructor would end the program, so a failed store is caught here.
    olympus::Quietly([&] { StoreFocusOffset(kOffsetRecord, gRB, itsOffset); });
}

void COlympusBXFDrive::InitialiseSerialComms()
{
    olympus::RegisterBXDevice(*this);
    if (const std::optional<SInt32> stored = StoredFocusOffset(kOffsetRecord, gRB))
        itsOffset = *stored;
}

long COlympusBXFDrive::GetZPosition()
{
    return long(itsZPosition) - itsOffset;
}

long COlympusBXFDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void COlympusBXFDrive::UpdateZPosition(unsigned char async)
{
    olympus::PostBX(*this, "2POS?\r\n", false, Type(async), kPositionID);
}

void COlympusBXFDrive::MoveBySteps(long steps, unsigned char async)
{
    // A zero distance sends no move but still refreshes the position. The direction is a letter,
    // so the size goes out unsigned: -40 becomes "2MOV F,40".
    if (steps != 0) {
        const std::string size = std::to_string(std::labs(steps));
        olympus::PostBX(*this, olympus::BXLine({ "2MOV ", steps < 0 ? "F," : "N,", size }), true, Type(async), 0);
    }
    UpdateZPosition(async);
}

void COlympusBXFDrive::MoveToZPos(long position, unsigned char async)
{
    // Waits for a fresh position, because the distance is worked out from it. With raw 120 and
    // offset 100, a move to 25 is (25 - 20) * 10 = 50 steps.
    UpdateZPosition(false);
    MoveBySteps((position - GetZPosition()) * kStepsPerUnit, async);
}

void COlympusBXFDrive::MoveByZPos(long distance, unsigned char async)
{
    MoveBySteps(distance * kStepsPerUnit, async);
}

void COlympusBXFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    itsOffset = itsZPosition;
    TellPosition();
}

void COlympusBXFDrive::UpdateMotionStatus()
{
}

void COlympusBXFDrive::TellPosition()
{
    // Listeners get a pointer to a local, good only while the broadcast runs.
    SInt32 position = SInt32(GetZPosition());
    BroadcastChange(kZPositionChanged, &position);
}

void COlympusBXFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    COlympusBXCommand* command = olympus::ExecutedBX(provider, reason);
    if (!command) {
        if (!dynamic_cast<COlympusBXCommand*>(provider))
            CFocusDrive::ProviderChanged(provider, reason, info);
        return;
    }
    if (command->GetID() != kPositionID)
        return;
    const CBetterString result = command->GetResultString();
    long steps = 0;
    const auto [end, error] = std::from_chars(result.View().data(), result.View().data() + result.length(), steps);
    // A reply that does not start with a number, or is too large, leaves the position as it was.
    // One that passes is rounded: 1235 gives 124 and -1235 gives -124.
    if (error != std::errc() || std::labs(steps) > 0x7fffffffL)
        return;
    // Tenths of a unit, halves rounded away from zero.
    itsZPosition = SInt32((steps + (steps < 0 ? -kStepsPerUnit / 2 : kStepsPerUnit / 2)) / kStepsPerUnit);
    TellPosition();
}
