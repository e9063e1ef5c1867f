#pragma once

#include "foundation/CPtrArray.h"
#include "views/CSwitchboard.h"

class MEventHook;

// The system's switchboard: every fetched event, null events included, is shown to the registered event hooks
// before it is dispatched, and any hook may swallow it.
class CDoranthSwitchboard : public CSwitchboard {
public:
    CDoranthSwitchboard();
    ~CDoranthSwitchboard() override;

    Boolean GetAnEvent(EventRecord* event) override;

    virtual void AddEventHook(MEventHook* aHook);
    virtual void RemoveEventHook(MEventHook* aHook);
    // True only when every hook lets the event pass. A hook that throws is skipped; a call made while the hooks
    // are already running asks nobody.
    virtual Boolean ExecuteEventHooks(EventRecord* event);

private:
    CPtrArray<MEventHook>* itsHooks;
    Boolean executingHooks;
};
