/*
 * Keeps the lamp voltage and nosepiece position, as last requested or as last read from the stand,
 * and broadcasts their changes. Setters and reads post commands whose outcomes come back through
 * ProviderChanged, which tells them apart by ID. InitialiseSerialComms registers on the line
 * first, then posts both reads and asks for the capabilities.
 */
#include "CNikonMicroscope.h"

#include "CNikonCommand.h"
#include "CNikonHardware.h"
#include "NikonLine.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/SerialErrors.h"

#include <memory>

namespace {

constexpr double kMinVolts = 3.0;
constexpr double kMaxVolts = 10.0;

SInt32 PostType(unsigned char noWait)
{
    return noWait ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

} // namespace

CNikonMicroscope::CNikonMicroscope()
{
    itsID = 'NNE1';
    itsObjCount = 6;
    itsLampVolts = 0.0;
    itsCapabilities = 0;
    itsName = nikon::Text(gRB, nikon::kE1000NameItem);
    itsName += " Mircoscope";
}

void CNikonMicroscope::InitialiseSerialComms()
{
    try {
        nikon::RegisterDevice(*this, nikon::kE1000Signature);
        UpdateStatus();
        UpdateCaps(true);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A failure other than the disposal of the thread ends here: the capabilities are cleared
        // and the manager is told.
        UpdateCaps(false);
    }
}

void CNikonMicroscope::UpdateStatus()
{
    UpdateLamp();
    UpdateObjective();
}

void CNikonMicroscope::UpdateLamp()
{
    nikon::Sending how { CSerialCommand::kAsynchronous, kLampID, 100 };
    how.logErrors = false;
    CNikonCommand::Post(*this, "LMR\r", how, 0, CNikonCommand::kHexReply);
}

void CNikonMicroscope::UpdateObjective()
{
    CNikonCommand::Post(
        *this, "RAR\r", { CSerialCommand::kAsynchronous, kObjectiveID, 100 }, 3, CNikonCommand::kDecimalReply);
}

void CNikonMicroscope::SetLampState(bool on)
{
    CNikonCommand::Post(*this, on ? "LS1\r" : "LS0\r", { CSerialCommand::kAsynchronous, 0, 200 });
    // Set at posting, without waiting for the stand. While it is true, HexToVolts gives 0 for
    // whatever code is read.
    itsLampOff = !on;
}

void CNikonMicroscope::SetLampVolts(double volts, unsigned char noWait)
{
    // A positive voltage below 3 is raised to 3, so 1.5 lights the lamp at 3 V, while 0 passes
    // through and switches it off.
    itsLampVolts = volts > 0 && volts < kMinVolts ? kMinVolts : volts;
    if (itsLampVolts < kMinVolts) {
        SetLampState(false);
        BroadcastChange(kLampChanged, &itsLampVolts);
        return;
    }
    CHexidecimal code(VoltsToHex(itsLampVolts));
    CBetterString text("LMC");
    text += code.GetAsString();
    text += "\r";
    // The lamp is not switched on here: that waits in ProviderChanged until this command has
    // executed, so the voltage is set before the lamp lights.
    CNikonCommand::Post(*this, text, { PostType(noWait), kLampSetID });
    BroadcastChange(kLampChanged, &itsLampVolts);
}

long CNikonMicroscope::VoltsToHex(double volts)
{
    // Two straight lines that meet at 7 V, code 180: 3 V gives 26 + 51 = 77 and 10 V gives 250 + 5
    // = 255. The fraction is cut off, and higher voltages stay at 255.
    const long code = volts < 7.0 ? long((volts - 2.0) * 26.0 + 51.0) : long(volts * 25.0 + 5.0);
    return code > 255 ? 255 : (code < 0 ? 0 : code);
}

double CNikonMicroscope::HexToVolts(long code)
{
    if (itsLampOff)
        return 0.0;
    // The inverse of VoltsToHex, split at 180 because that is the code of 7 V: 77 gives 3.0, 179
    // about 6.92 and 180 gives 7.0.
    return code < 180 ? double(code - 51) / 26.0 + 2.0 : double(code - 5) / 25.0;
}

double CNikonMicroscope::GetLampMaxVolts()
{
    return kMaxVolts;
}

void CNikonMicroscope::WriteLampVoltageToEEPROM()
{
    CNikonCommand::Post(*this, "LSM\r", { CSerialCommand::kAsynchronous, kMemoryID });
}

void CNikonMicroscope::SetManualControlsEnable(unsigned char on)
{
    // Writes the same flag as SetRotateAll, so the later of the two calls decides.
    itsRotateAll = !on;
}

void CNikonMicroscope::SetObjPosition(long position, unsigned char noWait)
{
    CBetterString text("RD");
    // With itsRotateAll set, position 3 is sent as RD03, otherwise as RD13.
    text += itsRotateAll ? "0" : "1";
    text += position;
    text += "\r";
    CNikonCommand::Post(*this, text, { PostType(noWait), kMoveID, 150, 300 });
    // Taken as reached without looking at the outcome, since ProviderChanged does nothing for
    // kMoveID. A later UpdateObjective corrects it if the stand reports another place.
    itsObjPosition = SInt32(position);
    BroadcastChange(kObjectiveChanged, &itsObjPosition);
}

void CNikonMicroscope::UpdateCaps(bool query)
{
    bool answering = false;
    if (query) {
        nikon::Quietly([&] {
            std::unique_ptr<CSerialCommand> probe(NewCapsQuery());
            nikon::Ask(*this, *probe);
            // Stays false when Ask throws, so the capabilities are then cleared.
            answering = CapsAnswered(*probe);
        });
    }
    TakeCaps(answering);
}

CSerialCommand* CNikonMicroscope::NewCapsQuery() const
{
    auto* probe = new CNikonCommand;
    probe->SetCommandString("Q0\r", 3);
    probe->SetLogErrors(false);
    return probe;
}

bool CNikonMicroscope::CapsAnswered(CSerialCommand& answered)
{
    return answered.GetReplyString().length() > 0;
}

void CNikonMicroscope::TakeCaps(bool answering)
{
    itsCapabilities = answering ? UInt32(kAnsweringCaps) : 0;
    BroadcastChange(kCapabilitiesChanged, nullptr);
}

void CNikonMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CNikonCommand*>(provider);
    if (command && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)) {
        if (reason != kSerialCommandExecuted)
            return;
        switch (command->GetID()) {
        case kLampID: {
            const double volts = HexToVolts(command->GetHexResult());
            if (volts != itsLampVolts) {
                itsLampVolts = volts;
                BroadcastChange(kLampChanged, &itsLampVolts);
            }
            break;
        }
        case kLampSetID:
            // The voltage is checked again because a request for 0 may have come in after this
            // command was posted; the lamp must then stay off.
            if (itsLampOff && itsLampVolts > 0.0)
                SetLampState(true);
            if (itsLampToMemory)
                WriteLampVoltageToEEPROM();
            break;
        case kObjectiveID: {
            const SInt32 position = SInt32(command->GetResult());
            if (position != itsObjPosition) {
                itsObjPosition = position;
                BroadcastChange(kObjectiveChanged, &itsObjPosition);
            }
            break;
        }
        default:
            break;
        }
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
