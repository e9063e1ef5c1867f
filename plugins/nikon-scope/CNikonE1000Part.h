#pragma once

// What the filter-type devices of a Nikon E1000 stand share: registration on the E1000's line, the presence probe
// (the part's read command: the stand has the part when it answers with the command's letters and a value in the
// part's form, and not when it answers with an empty line), the idle poll at jittered intervals, and the posting of the
// stand's commands. A shutter-like part stores and broadcasts a new state only once the stand has taken its
// command: a set that fails keeps the state the stand last confirmed (a waiting one raises 12503).

#include "CNikonCommand.h"
#include "NikonLine.h"
#include "shared/devices/CFilterwheel.h"

class CNikonE1000Part : public CFilterwheel {
public:
    // Kind, id, name (the item of a string list), element count, the read command with its reply's prefix and
    // the form of the value after it.
    struct Description {
        FWDeviceType kind;
        UInt32 id;
        short nameList;
        short nameItem;
        SInt16 elements;
        const char* probe;
        short prefix;
        CNikonCommand::TReplyForm form = CNikonCommand::kDecimalReply;
    };

    explicit CNikonE1000Part(const Description& description);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    // The probe's question (the part's read command) and whether the stand answered it as the part; any other
    // reply but an empty line is logged.
    CSerialCommand* NewProbe() const;
    bool ProbeAnswered(CSerialCommand& probe);
    void Idle() override;
    bool GetDeviceBusy() override;

    // Reads the part's state from the stand: 0 posts, 1 waits.
    virtual void UpdateState(long type) = 0;

protected:
    // Whether registration reads the state once.
    virtual bool PollsAtStart() { return true; }

    // Posts a command of the part, which the queue deletes once done.
    void Post(const CBetterString& text, const nikon::Sending& how, short prefix = 0,
        CNikonCommand::TReplyForm form = CNikonCommand::kAnyReply);
    // Posts a set command; a waiting one that fails raises 12503.
    void PostSet(const CBetterString& text, const nikon::Sending& how);
    // The command whose outcome the device was told, when it is the E1000's and of that id.
    static CNikonCommand* Completed(CCollaborator* provider, long reason, SInt32 id);
    // Stores a state and broadcasts it when it changed (or always when told).
    void TakeShutterState(ShutterState state, bool always = false);
    void TakePosition(SInt16& stored, SInt16 position);

    ShutterState itsShutterState = kShutterClosed;

private:
    // Whether the reply is the read command's letters and a value of the part's form.
    bool IsPartsReply(const CBetterString& reply) const;

    const char* itsProbe;
    short itsPrefix;
    CNikonCommand::TReplyForm itsForm;
    UInt32 itsNextPoll = 0;
};
