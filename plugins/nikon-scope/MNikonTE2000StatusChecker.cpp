/*
 * Polls the stand for its version to decide whether it is online, and writes its model and version
 * to the session log. Idle posts the poll and ProviderChanged judges it, calling CommandOK or
 * CommandFailed. The version report comes in two forms: VersionSteps hands out the questions for
 * its caller to run, while ReportVersionInfo sends them and waits itself.
 */
#include "MNikonTE2000StatusChecker.h"

#include "CNikonHardware.h"
#include "MNikonTE2000Command.h"
#include "NikonLine.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <memory>

namespace {

enum : short { kModelList = 1, kUnknownModel = 1, kTE2000Model = 4 };

} // namespace

MNikonTE2000StatusChecker::MNikonTE2000StatusChecker()
    : CNikonStatusChecker(NoRegistration {})
{
}

void MNikonTE2000StatusChecker::InitialiseSerialComms()
{
    // A failed registration is swallowed, and the first poll is tried at once instead of waiting
    // for the next idle pass.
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
        // Outcomes with another id, such as the type query's, do not count towards being online.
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

// The type query first: a stand that does not answer it gets the line without versions, and no version query.
CNikonStandSteps::Steps MNikonTE2000StatusChecker::VersionSteps()
{
    if (!gSessionLog)
        return {};
    struct Answers {
        short typeError = 0;
        short error = 0;
        CBetterString version;
    };
    // The steps outlive this call, so their lambdas share the answers through a shared_ptr; log
    // also holds this, so the checker must live until the steps are done.
    auto answers = std::make_shared<Answers>();
    auto log = [this, answers] {
        LogVersions([&](CBetterString& model, CBetterString& version) {
            if (answers->error != 0)
                Failure(answers->error, 0);
            model = nikon::Text(short(gRB + kModelList), kTE2000Model);
            model += "E";
            version = answers->version;
        });
    };
    CNikonStandSteps::Step type;
    type.ask = [] {
        auto* query = new MNikonTE2000Command;
        query->SetCommandString("rVTR\r");
        query->SetLogErrors(false);
        return query;
    };
    // Both fields take the error, so that log, which looks at error alone, also reports a failed
    // type query.
    type.take = [answers](CSerialCommand*, short error) { answers->typeError = answers->error = error; };
    type.finish = [answers, log] {
        if (answers->typeError != 0)
            log();
    };
    CNikonStandSteps::Step version;
    version.ask = [answers]() -> CSerialCommand* {
        if (answers->typeError != 0)
            return nullptr;
        auto* query = new MNikonTE2000Command;
        query->SetCommandString("rVER\r");
        query->SetID(kPollID);
        return query;
    };
    version.take = [answers](CSerialCommand* answered, short error) {
        answers->error = error;
        if (answered)
            answers->version = answered->GetReplyString();
    };
    version.finish = log;
    return { type, version };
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
        // The command lives on the stack, so it must be synchronous: SendCommand has to be
        // finished with it before the reply is read and query goes out of scope.
        query.SetType(CSerialCommand::kSynchronous);
        query.SetID(kPollID);
        SendCommand(&query);
        version = query.GetReplyString();
    });
}
