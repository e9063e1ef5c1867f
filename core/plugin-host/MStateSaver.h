#pragma once

// A named set of saved states: filled by asking strategies for a state each, restored as a whole, described in
// one sentence and stored as a stream in a handle. The saver owns its states. A read that fails part way leaves
// the states read so far and makes the saver invalid for good: adding, removing, restoring and saving then fail
// silently (error 1).

#include "foundation/CBetterString.h"
#include "foundation/TCL_CClassInfo.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CStream;
class MState;
class MStateStrategy;

class MStateSaver {
public:
    MStateSaver();
    MStateSaver(const CBetterString& name, char flag);
    virtual ~MStateSaver();
    MStateSaver(const MStateSaver&) = delete;
    MStateSaver& operator=(const MStateSaver&) = delete;

    // Asks the strategy for a new state, which takes its value now.
    virtual void AddState(MStateStrategy& strategy, CBenchMainDocument* document);
    // Takes out every state of that exact name.
    virtual void RemoveState(const CBetterString& name);
    virtual bool HasState(const CBetterString& name) const;
    // Puts every state back in order under a progress display; the user's stop fails silently (states already
    // restored stay restored). A state that fails to go back does not stop the others: each failure is noted
    // (GetRestoreFailures), and once all were tried the first one's failure is raised.
    virtual void RestoreStates(bool flag, CBenchMainDocument* document);
    struct RestoreFailure {
        CBetterString name;
        SInt32 error;
        SInt32 message;
    };
    // The states the last restore could not put back, in order.
    const std::vector<RestoreFailure>& GetRestoreFailures() const { return restoreFailures; }
    // One line per failed state: its name, a colon and why ("Sutter A: the wheel does not answer.").
    CBetterString DescribeRestoreFailures() const;
    // "Filter 2, shutter open and exposure 20 ms."; empty without described states.
    virtual CBetterString GetDescription() const;
    // A new handle holding the stream; the caller owns it.
    virtual Handle SaveToHandle();
    // Replaces the states by those the handle holds; the handle stays the caller's.
    virtual void RestoreFromHandle(Handle handle);
    virtual MStateSaver* Clone();
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);

    const CBetterString& GetName() const { return name; }
    void SetName(const CBetterString& newName) { name = newName; }
    long CountStates() const { return long(states.size()); }
    MState* GetState(long index) const { return states.at(size_t(index - 1)).get(); }
    bool IsValid() const { return valid; }
    char GetFlag() const { return flag; }
    char GetSecondFlag() const { return secondFlag; }
    void SetFlag(char newFlag) { flag = newFlag; }
    void SetSecondFlag(char newFlag) { secondFlag = newFlag; }

private:
    void FailIfInvalid() const;

    std::vector<std::unique_ptr<MState>> states;
    std::vector<RestoreFailure> restoreFailures;
    CBetterString name;
    char flag = 0;
    char secondFlag = 0;
    bool valid = true;
};

TCL_DECLARE_CLASS_INFO(MStateSaver)
