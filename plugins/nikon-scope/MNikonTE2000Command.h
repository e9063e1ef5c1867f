#pragma once

// One exchange with a Nikon TE2000 stand: a four-letter command ending in CR, and a reply ending in LF that starts
// with its type ("a" answered, "n" refused) and three more letters, then the value. The command keeps the type
// and leaves the value as the reply. A refusal fails the command with the module's error for the stand's number;
// a reply of another type, or one whose value has not the form the command asks for, fails it with 12504.

#include "NikonLine.h"
#include "shared/serial/CSerialCommand.h"

class CSerialDevice;

class MNikonTE2000Command : public CSerialCommand {
public:
    enum TReplyForm { kAnyValue, kIntegerValue, kRealValue };

    MNikonTE2000Command();

    void Receive(CSerialPort& port, CBetterString& reply) override;

    const CBetterString& GetReplyType() const { return itsReplyType; }
    void SetReplyForm(TReplyForm form) { itsReplyForm = form; }

    // The value as a whole number, blanks removed; 12504 when it holds none.
    long GetResult() const;
    // The value as a real number; 12504 when it holds none.
    double GetRealResult() const;

    // The command whose outcome (completed or failed) a device was told; null for anything else.
    static MNikonTE2000Command* OutcomeOf(CCollaborator* provider, long reason);
    // Whether the part answers its mounted read (those letters) with 1; an unanswered read is not mounted.
    static bool AskMounted(CSerialDevice& device, const CBetterString& letters, SInt32 priority = kDefaultPriority);
    // The mounted read, and whether its answer says mounted (12504 for an answer without a number).
    static CSerialCommand* NewMountedRead(const CBetterString& letters, SInt32 priority = kDefaultPriority);
    static bool SaysMounted(const CSerialCommand& answered);
    // Posts a new command of that text, which the queue deletes once done.
    static void Post(
        CSerialDevice& device, const CBetterString& text, const nikon::Sending& how, TReplyForm form = kAnyValue);

private:
    CBetterString itsReplyType;
    TReplyForm itsReplyForm = kAnyValue;
};
