/*
 * Turns the outcome of serial commands into one online flag and lets that flag decide when devices
 * are made. Idle posts a poll while the flag is down, ProviderChanged raises or drops it as
 * commands execute or fail, and the next Idle sees the change and runs the discovery there,
 * outside the notification. DiscoverUnits walks a fixed table against the unit list and makes,
 * sets up and registers one device for each matching row. The request for filter devices may come
 * before or after the controller answers, since it is remembered until they are deleted.
 */
#include "COlympusBXController.h"

#include "COlympusBXCommand.h"
#include "COlympusBXFDrive.h"
#include "COlympusBXMicroscope.h"
#include "COlympusBXShutter.h"
#include "COlympusBXTurret.h"
#include "OlympusBXLine.h"
#include "OlympusLine.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <string>

namespace {

enum class Fitted { kFound, kIX2, kNotIX2 };

// A unit the unit list can name, and the device made for it.
struct UnitRow {
    const char* code;
    Fitted when;
    bool turret;
    const char* prefix;
    short positions; // 0: the count in the list
    // Added to the turret's or shutter's four-letter base to give the device ID, so it must differ
    // between rows of the same kind.
    SInt32 index;
    short nameItem;
};

// Rows marked kFound are looked up by their code. The IX2 rows go by the ix2 flag alone, so an IX2
// gets two shutters and another controller one. UCD has two rows because it yields both an
// eight-position turret and a shutter.
constexpr UnitRow kUnits[] = {
    { "MU", Fitted::kFound, true, "1MU", 0, 1, 3 },
    { "CB", Fitted::kFound, true, "1CUBE", 0, 2, 3 },
    { "FW", Fitted::kFound, true, "1FW", 0, 3, 4 },
    { "FW1", Fitted::kFound, true, "1FW1", 0, 4, 5 },
    { "FW2", Fitted::kFound, true, "1FW2", 0, 5, 6 },
    { "FW3", Fitted::kFound, true, "1FW3", 0, 6, 7 },
    { "CD", Fitted::kFound, true, "1CD", 0, 7, 8 },
    { "IX2", Fitted::kIX2, false, "1SHUT1", 0, 9, 10 },
    { "IX2", Fitted::kIX2, false, "1SHUT2", 0, 10, 10 },
    { "IX2", Fitted::kNotIX2, false, "1SHUTTER", 0, 8, 9 },
    { "UCD", Fitted::kFound, true, "1TURRET", 8, 11, 12 },
    { "UCD", Fitted::kFound, false, "1CDTOP", 0, 12, 13 },
};

} // namespace

COlympusBXController::COlympusBXController()
{
    InitialiseSerialComms();
}

COlympusBXController::~COlympusBXController()
{
    DeleteFilterDevices();
    DeleteFocusDevices();
    DeleteScopeDevices();
    FinishSerialComms();
}

void COlympusBXController::MakeScopeDevices()
{
    if (!itsStand)
        itsStand = std::make_unique<COlympusBXMicroscope>();
    if (!olympus::Quietly([&] { itsStand->InitialiseSerialComms(); }))
        olympus::LogSetUpFailure();
    itsStand->RegisterMicroscope();
}

void COlympusBXController::DeleteScopeDevices()
{
    if (itsStand)
        olympus::Quietly([&] { itsStand->FinishSerialComms(); });
    itsStand.reset();
}

void COlympusBXController::MakeFocusDevices()
{
    if (!itsFocusDrive)
        itsFocusDrive = std::make_unique<COlympusBXFDrive>();
    if (!olympus::Quietly([&] { itsFocusDrive->InitialiseSerialComms(); }))
        olympus::LogSetUpFailure();
    itsFocusDrive->RegisterFocusDrive();
}

void COlympusBXController::DeleteFocusDevices()
{
    if (itsFocusDrive)
        olympus::Quietly([&] { itsFocusDrive->FinishSerialComms(); });
    itsFocusDrive.reset();
}

void COlympusBXController::InitialiseSerialComms()
{
    olympus::RegisterBXDevice(*this);
}

void COlympusBXController::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kSerialCommandExecuted && dynamic_cast<COlympusBXCommand*>(provider)) {
        // Set only on the step from offline to online, so later answers do not start another
        // discovery.
        if (!itsOnline)
            itsCameOnline = true;
        itsOnline = true;
        return;
    }
    if (reason == kSerialCommandFailed && dynamic_cast<COlympusBXCommand*>(provider)) {
        itsOnline = false;
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void COlympusBXController::Idle()
{
    // The online test comes first so that the flag is not used up while the controller is silent.
    // The exchange clears it, so the block runs once for each return.
    if (itsOnline && itsCameOnline.exchange(false)) {
        if (itsFilterDevicesAskedFor)
            olympus::Quietly([&] { MakeFilterDevices(); });
        if (itsStand)
            olympus::Quietly([&] { itsStand->UpdateCapabilities(); });
    }
    if (TickCount() <= itsNextPoll)
        return;
    // Set before the checks below, so the interval runs whether or not a poll goes out. At tick
    // 1000 it becomes 1300, and the next pass comes at 1301 or later.
    itsNextPoll = TickCount() + kPollTicks;
    CSerialQueue* queue = GetQueue();
    if (itsOnline || !queue || !queue->IsAttached())
        return;
    auto* poll = new COlympusBXCommand;
    poll->SetCommandString("1LOG?\r\n");
    olympus::Sending how;
    how.logErrors = false;
    how.timeout = 30;
    how.priority = 100;
    if (!olympus::Quietly([&] { olympus::Post(*this, poll, how); }))
        itsOnline = false;
}

void COlympusBXController::MakeFilterDevices()
{
    // Noted before the online test, since Idle reads it to make the devices once the controller
    // answers.
    itsFilterDevicesAskedFor = true;
    if (itsFilterDevicesMade || !itsOnline)
        return;
    DiscoverUnits();
    // Reached only when DiscoverUnits returns normally; after a failure the flag stays down and
    // the next return tries again.
    itsFilterDevicesMade = true;
}

void COlympusBXController::DiscoverUnits()
{
    COlympusBXCommand query;
    query.SetCommandString("1UNIT?\r\n");
    olympus::Sending how;
    // The reply is read right after the post, so the post has to wait for it, and a command on the
    // stack must not be deleted by the queue.
    how.type = CSerialCommand::kSynchronous;
    how.autoDelete = false;
    olympus::Post(*this, &query, how);
    const CBetterString list = query.GetResultString();
    long unused = 0;
    const bool ix2 = olympus::FindUnit(list.View(), "IX2", unused);
    for (const UnitRow& row : kUnits) {
        long count = 0;
        // For a kIX2 row on an IX2 this compares true with true, for a kNotIX2 row on another
        // controller false with false; both count as fitted.
        const bool fitted = row.when == Fitted::kFound ? olympus::FindUnit(list.View(), row.code, count)
                                                       : (row.when == Fitted::kIX2) == ix2;
        if (!fitted)
            continue;
        const CBetterString name = olympus::Text(olympus::kBXNamesList, row.nameItem);
        std::unique_ptr<CFilterwheel> device;
        // A fixed number of positions in the row wins over the count in the list: UCD is made with
        // 8 whatever count the list gives.
        if (row.turret) {
            device = std::make_unique<COlympusBXTurret>(
                row.prefix, row.positions ? row.positions : short(count), row.index, name);
        } else {
            device = std::make_unique<COlympusBXShutter>(row.prefix, row.index, name);
        }
        if (!olympus::Quietly([&] { device->InitialiseSerialComms(); }))
            olympus::LogSetUpFailure();
        // Registered even when the set-up above failed. Moving the pointer into the vector leaves
        // the device at the same address.
        device->RegisterFilterWheel();
        itsFilterDevices.push_back(std::move(device));
    }
}

void COlympusBXController::DeleteFilterDevices()
{
    for (auto& device : itsFilterDevices)
        olympus::Quietly([&] { device->FinishSerialComms(); });
    itsFilterDevices.clear();
    itsFilterDevicesMade = false;
    // With the request forgotten too, a controller that comes back online makes no filter devices
    // until they are asked for again.
    itsFilterDevicesAskedFor = false;
}

void COlympusBXController::FinishSerialDevices()
{
    // Each device is finished under its own guard, so one failure does not keep the rest from
    // finishing. The controller itself goes last.
    for (auto& device : itsFilterDevices)
        olympus::Quietly([&] { device->FinishSerialComms(); });
    if (itsFocusDrive)
        olympus::Quietly([&] { itsFocusDrive->FinishSerialComms(); });
    if (itsStand)
        olympus::Quietly([&] { itsStand->FinishSerialComms(); });
    olympus::Quietly([&] { FinishSerialComms(); });
}
