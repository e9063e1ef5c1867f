#include "MNikonTE2000StatusChecker.h"

#include "CNikonHardware.h"
#include "MNikonTE2000Command.h"
#include "NikonLine.h"
#include "shared/serial/SerialErrors.h"

namespace {

enum : short { kModelList = 1, kUnknownModel = 1, kTE2000Model = 4 };

} // namespace

MNikonTE2000StatusChecker::MNikonTE2000StatusChecker()
    : CNikonStatusChecker(NoRegistration {})
{
}

void MNikonTE2000StatusChecker::InitialiseSerialComms()
{
    nikon::Quietly([&] { nikon::RegisterDevice(*this, nikon::kTE2000Signature); });
    Idle();
}

void MNikonTE2000StatusChecker::Idle()
{
    if (!PollDue())
        return;
    auto* poll = new MNikonTE2000Command;
    poll->SetCommandString("rVER\r");
    PostPoll(poll, kPollID);
}

void MNikonTE2000StatusChecker::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (auto* command = MNikonTE2000Command::OutcomeOf(provider, reason)) {
        if (command->GetID() != kPollID)
            return;
        if (reason == kSerialCommandExecuted && command->GetReplyType() == "a")
            CommandOK();
        else
            CommandFailed();
        return;
    }
    CNikonStatusChecker::ProviderChanged(provider, reason, info);
}

long MNikonTE2000StatusChecker::GetMicType()
{
    MNikonTE2000Command query;
    query.SetCommandString("rVTR\r");
    nikon::Ask(*this, query);
    return 3;
}

void MNikonTE2000StatusChecker::ReportVersionInfo()
{
    LogVersions([this](CBetterString& model, CBetterString& version) {
        const bool te2000 = GetMicType() == 3;
        model = nikon::Text(short(gRB + kModelList), te2000 ? kTE2000Model : kUnknownModel);
        if (te2000)
            model += "E";
        MNikonTE2000Command query;
        query.SetCommandString("rVER\r");
        query.SetType(CSerialCommand::kSynchronous);
        query.SetID(kPollID);
        SendCommand(&query);
        version = query.GetReplyString();
    });
}
