/*
 * Drives the focus by posting POS lines and taking the position from the replies. Queries carry
 * kPositionID, and ProviderChanged turns their replies into itsZPosition, which the getters only
 * read. A caller who needs a fresh value must therefore make a waiting UpdateZPosition first.
 */
#include "COlympusFDrive.h"

#include "COlympusCommand.h"
#include "COlympusHardware.h"
#include "OlympusLine.h"
#include "foundation/Failure.h"
#include "shared/devices/FocusOffsetRecord.h"
#include "shared/serial/SerialErrors.h"

#include <cmath>
#include <cstdlib>
#include <string>

COlympusFDrive::COlympusFDrive()
{
    itsID = 'OLYM';
    itsName = olympus::Text(olympus::kNamesList, olympus::kFocusNameItem);
}

COlympusFDrive::~COlympusFDrive()
{
    olympus::Quietly([&] { StoreFocusOffset(kOffsetRecord, gRB, itsOffset); });
}

void COlympusFDrive::InitialiseSerialComms()
{
    olympus::RegisterOlderDevice(*this, olympus::kFocusNameItem);
    if (const std::optional<SInt32> stored = StoredFocusOffset(kOffsetRecord, gRB))
        itsOffset = *stored;
}

void COlympusFDrive::Idle()
{
    if (itsInitialised)
        return;
    // The first reading is asked for again at each idle until a query goes out without failing.
    itsInitialised = olympus::Quietly([&] { UpdateZPosition(true); });
}

long COlympusFDrive::GetZPosition()
{
    return long(itsZPosition) - itsOffset;
}

long COlympusFDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void COlympusFDrive::UpdateZPosition(unsigned char async)
{
    olympus::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.id = kPositionID;
    olympus::Post(*this, olympus::NewCommand("POS?\r"), how);
}

void COlympusFDrive::MoveToZPos(long position, unsigned char async)
{
    // With an offset of 50000, a position of 1000 becomes raw 51000, which is sent as 5.100
    // millimetres.
    const long raw = long(itsOffset) + position;
    // A target beyond the travel is refused rather than clamped: the position the caller keeps would otherwise
    // differ from where the drive stands.
    if (raw < 0 || raw > kMaxRaw)
        olympus::FailOutOfTravel();
    // Three decimals make the smallest step that can be sent 10 units.
    CBetterString millimetres;
    millimetres.SetFromDouble(double(raw) / double(kUnitsPerMillimetre), CBetterString::kFixedFormat, 3);
    olympus::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.timeout = kMoveTimeout;
    olympus::Post(*this, olympus::NewCommand(olympus::Line({ "POS ", millimetres.View() })), how);
    if (!async)
        WaitUntilMotorStopped();
    UpdateZPosition(async);
}

void COlympusFDrive::MoveByZPos(long distance, unsigned char async)
{
    // The distance counts from where the drive stands now, so the reading has to be waited for.
    UpdateZPosition(false);
    MoveToZPos(GetZPosition() + distance, async);
}

void COlympusFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    // With the offset equal to the raw position, GetZPosition gives 0 from here on.
    itsOffset = itsZPosition;
    TellPosition();
}

void COlympusFDrive::UpdateMotionStatus()
{
}

void COlympusFDrive::TellPosition()
{
    SInt32 position = SInt32(GetZPosition());
    BroadcastChange(kZPositionChanged, &position);
}

void COlympusFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = reason == kSerialCommandExecuted ? dynamic_cast<COlympusCommand*>(provider) : nullptr;
    if (command && command->GetID() == kPositionID) {
        std::string text(command->GetReplyString().View());
        // Drops the first four characters and the last two; a reply of six or fewer leaves
        // nothing, and the position stays as it was.
        text = text.size() > 6 ? text.substr(4, text.size() - 6) : std::string();
        char* end = nullptr;
        const double millimetres = std::strtod(text.c_str(), &end);
        // The limit keeps the product below within an SInt32: 100000 millimetres would be
        // 1000000000 units.
        if (!text.empty() && end != text.c_str() && std::isfinite(millimetres) && std::fabs(millimetres) < 1e5) {
            itsZPosition = SInt32(std::trunc(millimetres * double(kUnitsPerMillimetre)));
            TellPosition();
        }
        return;
    }
    // Replies to the drive's other commands, such as moves, end here and are not handed to the
    // base class.
    if (command)
        return;
    CFocusDrive::ProviderChanged(provider, reason, info);
}
