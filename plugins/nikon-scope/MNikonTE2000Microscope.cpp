/*
 * Drives the TE2000 stand's lamp, nosepiece and light path by posting text commands and taking
 * their outcomes later in ProviderChanged. A command's id picks its case there; a read's value is
 * stored through Take, while the value of a nosepiece move or a light path is parsed back out of
 * the text that was sent. The texts built here and the offsets used in ProviderChanged must
 * therefore change together. The device has to be registered on its line before anything is
 * posted, and its capabilities stay 0 until the stand has answered.
 */
#include "MNikonTE2000Microscope.h"

#include "CNikonHardware.h"
#include "MNikonTE2000Command.h"
#include "NikonLine.h"
#include "foundation/CStringTable.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr double kMinVolts = 3.0;
constexpr double kMaxVolts = 12.0;
enum : short { kLightPathList = 4 };

SInt32 PostType(unsigned char noWait)
{
    return noWait ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

} // namespace

MNikonTE2000Microscope::MNikonTE2000Microscope()
{
    itsID = 'NNE2';
    itsObjCount = 6;
    itsCapabilities = 0;
    itsManualControls = false;
    itsName = nikon::Text(gRB, nikon::kTE2000NameItem);
    itsName += " Microscope";
}

// Registration comes first because the reads and the capability query go over the registered line.
// A failure ends here: the stand is left without capabilities and the caller gets no error.
void MNikonTE2000Microscope::InitialiseSerialComms()
{
    try {
        nikon::RegisterDevice(*this, nikon::kTE2000Signature);
        UpdateStatus();
        UpdateCaps(true);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        UpdateCaps(false);
    }
}

void MNikonTE2000Microscope::UpdateStatus()
{
    UpdateLamp();
    UpdateObjective();
    UpdateLightPath();
}

// The answer arrives in ProviderChanged under kLampID as a real number; a failed read is not
// logged.
void MNikonTE2000Microscope::UpdateLamp()
{
    nikon::Sending how { CSerialCommand::kAsynchronous, kLampID, 100 };
    how.logErrors = false;
    MNikonTE2000Command::Post(*this, "rLVR\r", how, MNikonTE2000Command::kRealValue);
}

void MNikonTE2000Microscope::UpdateObjective()
{
    MNikonTE2000Command::Post(
        *this, "rRAR\r", { CSerialCommand::kAsynchronous, kObjectiveID, 100 }, MNikonTE2000Command::kIntegerValue);
}

void MNikonTE2000Microscope::UpdateLightPath()
{
    MNikonTE2000Command::Post(
        *this, "rPAR\r", { CSerialCommand::kAsynchronous, kPathID, 100 }, MNikonTE2000Command::kIntegerValue);
}

void MNikonTE2000Microscope::SetLampState(bool on)
{
    // Id 0 matches no case in ProviderChanged, so the outcome of the switch changes nothing there;
    // itsLampOn follows the command posted, not its confirmation.
    MNikonTE2000Command::Post(*this, on ? "cLMS1\r" : "cLMS0\r", { CSerialCommand::kAsynchronous, 0, 200 });
    itsLampOn = on;
}

void MNikonTE2000Microscope::SetLampVolts(double volts, unsigned char noWait)
{
    // A positive voltage below 3 is raised to 3, so 1.5 becomes 3.0; 0 or less stays as it is and
    // takes the switch-off branch below.
    itsLampVolts = volts > 0 && volts < kMinVolts ? kMinVolts : volts;
    if (itsLampVolts < kMinVolts) {
        SetLampState(false);
        BroadcastChange(kLampChanged, &itsLampVolts);
        return;
    }
    // One decimal is sent, so 7 V goes out as cLMC7.0 and CR.
    CBetterString text("cLMC");
    text += CBetterString(itsLampVolts, CBetterString::kFixedFormat, 1);
    text += "\r";
    MNikonTE2000Command::Post(*this, text, { PostType(noWait), kLampSetID });
    BroadcastChange(kLampChanged, &itsLampVolts);
}

double MNikonTE2000Microscope::GetLampMaxVolts()
{
    return kMaxVolts;
}

void MNikonTE2000Microscope::SetObjPosition(long position, unsigned char noWait)
{
    // The digit after the letters is 1 unless manual controls are enabled: place 4 then gives
    // cRDM14, and ProviderChanged skips five characters to find the 4.
    CBetterString text("cRDM");
    text += itsManualControls ? "0" : "1";
    text += position;
    text += "\r";
    MNikonTE2000Command::Post(*this, text, { PostType(noWait), kMoveID, 150, 300 });
}

void MNikonTE2000Microscope::SetManualControlsEnable(unsigned char on)
{
    itsManualControls = on != 0;
}

void MNikonTE2000Microscope::SetLightPath(long path)
{
    QX_ASSERT(path > 0);
    QX_ASSERT(path <= 5);
    CBetterString text("cPDM");
    text += path;
    text += "\r";
    MNikonTE2000Command::Post(*this, text, { CSerialCommand::kAsynchronous, kPathSetID, 150 });
}

void MNikonTE2000Microscope::GetLightPathList(CStringTable& paths)
{
    CPlugLoader own(gModule);
    paths.DisposeItems();
    paths.LoadStrings(short(gRB + kLightPathList));
}

void MNikonTE2000Microscope::UpdateCaps(bool query)
{
    // Ask raises on failure and Quietly swallows it, so answering stays false and the capabilities
    // drop to 0.
    bool answering = false;
    if (query) {
        nikon::Quietly([&] {
            std::unique_ptr<CSerialCommand> probe(NewCapsQuery());
            nikon::Ask(*this, *probe);
            answering = CapsAnswered(*probe);
        });
    }
    TakeCaps(answering);
}

CSerialCommand* MNikonTE2000Microscope::NewCapsQuery() const
{
    auto* probe = new MNikonTE2000Command;
    probe->SetCommandString("rVER\r");
    probe->SetLogErrors(false);
    return probe;
}

bool MNikonTE2000Microscope::CapsAnswered(CSerialCommand& answered)
{
    return answered.GetReplyString().length() > 0;
}

void MNikonTE2000Microscope::TakeCaps(bool answering)
{
    itsCapabilities = answering ? UInt32(kAnsweringCaps) : 0;
    BroadcastChange(kCapabilitiesChanged, nullptr);
}

template <class Value> void MNikonTE2000Microscope::Take(Value& stored, Value value, long change)
{
    // An unchanged reading is not broadcast, so repeated reads do not stir the dependents.
    if (value == stored)
        return;
    stored = value;
    BroadcastChange(change, &stored);
}

void MNikonTE2000Microscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = MNikonTE2000Command::OutcomeOf(provider, reason);
    if (!command) {
        CSerialDevice::ProviderChanged(provider, reason, info);
        return;
    }
    if (reason != kSerialCommandExecuted)
        return;
    // A set's value: what follows its letters (and the nosepiece's rotate digit) in the text sent.
    const char* sent = command->GetCommandString();
    switch (command->GetID()) {
    case kLampID:
        Take(itsLampVolts, command->GetRealResult(), kLampChanged);
        break;
    case kLampSetID:
        // A voltage the stand took after a switch-off turns the lamp on again; the test of
        // itsLampVolts keeps it off when 0 was set in the meantime.
        if (!itsLampOn && itsLampVolts > 0.0)
            SetLampState(true);
        break;
    case kObjectiveID:
        Take(itsObjPosition, SInt32(command->GetResult()), kObjectiveChanged);
        break;
    case kMoveID:
        itsObjPosition = SInt32(std::atol(sent + 5));
        BroadcastChange(kObjectiveChanged, &itsObjPosition);
        break;
    case kPathID:
        Take(itsLightPath, SInt32(command->GetResult()), kLightPathChanged);
        break;
    case kPathSetID:
        itsLightPath = SInt32(std::atol(sent + 4));
        BroadcastChange(kLightPathChanged, &itsLightPath);
        break;
    default:
        break;
    }
}
