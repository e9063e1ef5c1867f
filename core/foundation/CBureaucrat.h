#pragma once

#include "foundation/CCollaborator.h"
#include "foundation/TCL_CClassInfo.h"

class CTask;
struct EventRecord;

enum : long { kBecameGopher = 'BUR0', kResignedGopher = 'BUR1' };

// A collaborator with a supervisor: one link of the chain of command. Keys, commands, menu updates and undo
// notifications climb from supervisor to supervisor until a class handles them. One bureaucrat at a time, the
// gopher, receives keys and commands first.
class CBureaucrat : public CCollaborator {
public:
    explicit CBureaucrat(CBureaucrat* supervisor = nullptr);
    ~CBureaucrat() override;

    void IBureaucrat(CBureaucrat* supervisor) { itsSupervisor = supervisor; }
    CBureaucrat* GetSupervisor() const { return itsSupervisor; }

    // Passed up unchanged, without a null test: every chain ends in an object that handles them.
    virtual void Notify(CTask* task);
    virtual void NotifyClean(CTask* task);
    virtual Boolean IsTaskWindowInFront();
    virtual void SetChanged(Boolean changed);
    virtual Boolean GetChanged();
    virtual void ToggleChanged();
    virtual void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event);
    virtual void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event);
    virtual void DoKeyUp(char theChar, UInt8 keyCode, EventRecord* event);
    virtual void DoCommand(long command);
    virtual void DoCommand1(long command, long argument);
    // Idle hook; an override may lower maxSleep (ticks).
    virtual void Dawdle(SInt32* maxSleep);
    virtual void UpdateMenus();
    // Asks this object to become the gopher (or, with false, to resign); answers whether it agreed.
    virtual Boolean BecomeGopher(Boolean become);
    // Told, up the chain, that gone (which has been the gopher) is being deleted: whoever keeps it drops it.
    virtual void SubordinateGone(CBureaucrat* gone);

    // The supervisor hears of this object's changes first, without being one of its dependents.
    void BroadcastChange(long reason, void* info) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    CBureaucrat* itsSupervisor;

private:
    bool SupervisorListens() const;

    bool hasBeenGopher = false;
};

// The nearest bureaucrat of the given kind up the bureaucrat's supervisor chain, itself left out; null when none.
template <typename Kind> Kind* FindSupervisor(const CBureaucrat* bureaucrat)
{
    for (CBureaucrat* boss = bureaucrat->GetSupervisor(); boss; boss = boss->GetSupervisor()) {
        if (auto* found = dynamic_cast<Kind*>(boss))
            return found;
    }
    return nullptr;
}

TCL_DECLARE_CLASS_INFO(CBureaucrat)

extern CBureaucrat* gGopher;
// The longest the next event fetch may sleep, in ticks.
extern SInt32 gSleepTime;
