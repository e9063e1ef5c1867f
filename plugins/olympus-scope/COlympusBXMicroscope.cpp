/*
 * Keeps a cached picture of the stand that changes only through replies. Ask tags each query with
 * an ID, ProviderChanged hands the executed command to TakeReply, and that compares the value with
 * the cached one and broadcasts only a difference. The setters just post their command, so the
 * cache follows when a later query is answered. The unit list, fetched with a waiting query,
 * decides whether there are light paths and how many objectives are reported.
 */
#include "COlympusBXMicroscope.h"

#include "COlympusBXCommand.h"
#include "COlympusHardware.h"
#include "OlympusBXLine.h"
#include "OlympusLine.h"
#include "foundation/CStringTable.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

enum : short { kBXStandNameItem = 1, kBXLightPathList = 9 };
constexpr double kPhotoVolts = 9.6;

SInt32 Type(unsigned char wait)
{
    return wait ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous;
}

} // namespace

COlympusBXMicroscope::COlympusBXMicroscope()
{
    itsID = 'OMBX';
    itsName = olympus::Text(olympus::kBXNamesList, kBXStandNameItem);
    itsCapabilities = kBaseCapabilities;
    // The same count that GetObjCount falls back to.
    itsObjCount = 6;
    itsLampVolts = 0.0;
}

void COlympusBXMicroscope::InitialiseSerialComms()
{
    // Comes first because UpdateCapabilities sends a query at once.
    olympus::RegisterBXDevice(*this);
    UpdateCapabilities();
}

// Sends a status query whose errors stay out of the log, as it is repeated for as long as the
// stand is polled. The ID is what TakeReply later uses to tell the replies apart.
void COlympusBXMicroscope::Ask(const char* text, long type, SInt32 id)
{
    auto* command = new COlympusBXCommand;
    command->SetCommandString(text);
    olympus::Sending how;
    how.type = SInt32(type);
    how.id = id;
    how.priority = 100;
    how.timeout = 30;
    how.logErrors = false;
    olympus::Post(*this, command, how);
}

// The query lives on the stack, so it has to be synchronous and must not be deleted by the queue.
// Callers read an empty result as no IX2 and no known nosepiece.
CBetterString COlympusBXMicroscope::UnitList()
{
    COlympusBXCommand query;
    query.SetCommandString("1UNIT?\r\n");
    olympus::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.priority = 100;
    how.timeout = 30;
    how.logErrors = false;
    how.autoDelete = false;
    if (!olympus::Quietly([&] { olympus::Post(*this, &query, how); }))
        return CBetterString();
    return query.GetResultString();
}

void COlympusBXMicroscope::UpdateCapabilities()
{
    // Starts again from the base set so that a light path bit from an earlier list does not
    // survive. The controller calls this again when it comes online, which makes up for a query
    // that failed at set-up.
    itsCapabilities = kBaseCapabilities;
    const CBetterString units = UnitList();
    if (units.View().find("IX2") != std::string_view::npos)
        itsCapabilities |= kMicroscopeHasLightPaths;
    BroadcastChange(kCapabilitiesChanged, nullptr);
}

void COlympusBXMicroscope::UpdateStatus()
{
    if (itsCapabilities & kMicroscopeHasNosepiece)
        UpdateObjective(CSerialCommand::kAsynchronous);
    if (itsCapabilities & kMicroscopeHasLamp)
        UpdateLamp(CSerialCommand::kAsynchronous);
    if (itsCapabilities & kMicroscopeHasLightPaths)
        UpdateLightpath(CSerialCommand::kAsynchronous);
}

void COlympusBXMicroscope::UpdateObjective(long type)
{
    Ask("1OB?\r\n", type, kObjectiveID);
}

void COlympusBXMicroscope::UpdateLamp(long type)
{
    // The switch is asked before the level because TakeReply uses the lamp state to interpret the
    // level.
    Ask("1LMPSW?\r\n", type, kLampSwitchID);
    Ask("1LMP?\r\n", type, kLampID);
}

void COlympusBXMicroscope::UpdateLightpath(long type)
{
    Ask("1PRISM?\r\n", type, kLightPathID);
}

void COlympusBXMicroscope::SetLampVolts(double volts, unsigned char wait)
{
    // Zero, negative and NaN volts all fall to the branch that switches the lamp off.
    if (volts > 0) {
        // Rounded to tenths, so 9.6 volts go out as "1LMP 96". The level is sent before the lamp
        // is switched on.
        const std::string tenths = std::to_string(std::lround(volts * 10));
        olympus::PostBX(*this, olympus::BXLine({ "1LMP ", tenths }), true, Type(wait), 0);
        olympus::PostBX(*this, "1LMPSW ON\r\n", true, Type(wait), 0);
    } else {
        olympus::PostBX(*this, "1LMPSW OFF\r\n", true, Type(wait), 0);
    }
}

double COlympusBXMicroscope::GetPhotoVolts()
{
    return kPhotoVolts;
}

long COlympusBXMicroscope::GetObjCount()
{
    const CBetterString units = UnitList();
    const std::string_view list = units.View();
    // The first code found in this order decides; without one, or with an empty list, the answer
    // is 6.
    for (const auto& [code, count] : { std::pair { "RV0", 5 }, { "RV1", 6 }, { "RV2", 5 }, { "RV3", 6 } }) {
        if (list.find(code) != std::string_view::npos)
            return count;
    }
    return 6;
}

void COlympusBXMicroscope::SetObjPosition(long position, unsigned char wait)
{
    olympus::PostBX(*this, olympus::BXLine({ "1OB ", std::to_string(position) }), true, Type(wait), 0);
}

void COlympusBXMicroscope::GetLightPathList(CStringTable& paths)
{
    CPlugLoader own(gModule);
    paths.DisposeItems();
    paths.LoadStrings(short(gRB + kBXLightPathList));
}

void COlympusBXMicroscope::SetLightPath(long path)
{
    // There is no wait argument here, so the move is synchronous.
    olympus::PostBX(*this, olympus::BXLine({ "1PRISM ", std::to_string(path) }), true, CSerialCommand::kSynchronous, 0);
}

void COlympusBXMicroscope::TakeReply(SInt32 id, const CBetterString& result)
{
    const std::string text(result.View());
    if (id == kObjectiveID) {
        const SInt32 position = SInt32(std::strtol(text.c_str(), nullptr, 10));
        // The same query is polled repeatedly, so an unchanged position must not be announced
        // again.
        if (position != itsObjPosition) {
            itsObjPosition = position;
            BroadcastChange(kObjectiveChanged, &itsObjPosition);
        }
    } else if (id == kLampSwitchID) {
        itsLampOn = text == "ON";
    } else if (id == kLampID) {
        // With the lamp on, "96" becomes 9.6 volts; with it off the voltage counts as 0 whatever
        // level is set.
        const double volts = itsLampOn ? std::strtod(text.c_str(), nullptr) / 10.0 : 0.0;
        // strtod also accepts "nan" and "inf". NaN differs from every value, itself included, so
        // without this test it would be broadcast at each poll.
        if (std::isfinite(volts) && volts != itsLampVolts) {
            itsLampVolts = volts;
            BroadcastChange(kLampChanged, &itsLampVolts);
        }
    } else if (id == kLightPathID) {
        // Any reply other than exactly "1" is taken as path 2.
        const SInt32 path = text == "1" ? 1 : 2;
        if (path != itsLightPath) {
            itsLightPath = path;
            BroadcastChange(kLightPathChanged, &itsLightPath);
        }
    }
}

void COlympusBXMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (COlympusBXCommand* command = olympus::ExecutedBX(provider, reason)) {
        olympus::Quietly([&] { TakeReply(command->GetID(), command->GetResultString()); });
        return;
    }
    // A BX command that did not execute is dropped here; notices from other providers go to the
    // base class.
    if (!dynamic_cast<COlympusBXCommand*>(provider))
        CMicroscope::ProviderChanged(provider, reason, info);
}
