#include "foundation/CBureaucrat.h"

#include "foundation/CStream.h"

TCL_DEFINE_CLASS_INFO(CBureaucrat)

CBureaucrat* gGopher = nullptr;
SInt32 gSleepTime = 0;

CBureaucrat::CBureaucrat(CBureaucrat* supervisor)
    : itsSupervisor(supervisor)
{
}

CBureaucrat::~CBureaucrat()
{
    if (hasBeenGopher && itsSupervisor)
        itsSupervisor->SubordinateGone(this);
    if (gGopher == this && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
    // A gopher that could not hand the role on must not be left behind as a dangling pointer.
    if (gGopher == this)
        gGopher = nullptr;
}

void CBureaucrat::Notify(CTask* task)
{
    itsSupervisor->Notify(task);
}

void CBureaucrat::NotifyClean(CTask* task)
{
    itsSupervisor->NotifyClean(task);
}

Boolean CBureaucrat::IsTaskWindowInFront()
{
    return itsSupervisor ? itsSupervisor->IsTaskWindowInFront() : false;
}

void CBureaucrat::SetChanged(Boolean changed)
{
    if (itsSupervisor)
        itsSupervisor->SetChanged(changed);
}

Boolean CBureaucrat::GetChanged()
{
    return itsSupervisor ? itsSupervisor->GetChanged() : false;
}

void CBureaucrat::ToggleChanged()
{
    if (itsSupervisor)
        itsSupervisor->ToggleChanged();
}

void CBureaucrat::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (itsSupervisor)
        itsSupervisor->DoKeyDown(theChar, keyCode, event);
}

void CBureaucrat::DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (itsSupervisor)
        itsSupervisor->DoAutoKey(theChar, keyCode, event);
}

void CBureaucrat::DoKeyUp(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (itsSupervisor)
        itsSupervisor->DoKeyUp(theChar, keyCode, event);
}

void CBureaucrat::DoCommand(long command)
{
    if (itsSupervisor)
        itsSupervisor->DoCommand(command);
}

void CBureaucrat::DoCommand1(long command, long argument)
{
    if (itsSupervisor)
        itsSupervisor->DoCommand1(command, argument);
}

void CBureaucrat::Dawdle(SInt32*)
{
}

void CBureaucrat::UpdateMenus()
{
    if (itsSupervisor)
        itsSupervisor->UpdateMenus();
}

Boolean CBureaucrat::BecomeGopher(Boolean become)
{
    gSleepTime = 0;
    if (!become) {
        BroadcastChange(kResignedGopher, nullptr);
        return true;
    }
    if (gGopher == this)
        return true;
    CBureaucrat* oldGopher = gGopher;
    gGopher = this;
    hasBeenGopher = true;
    if (oldGopher && !oldGopher->BecomeGopher(false)) {
        gGopher = oldGopher;
        return false;
    }
    BroadcastChange(kBecameGopher, nullptr);
    return true;
}

void CBureaucrat::SubordinateGone(CBureaucrat* gone)
{
    if (itsSupervisor)
        itsSupervisor->SubordinateGone(gone);
}

bool CBureaucrat::SupervisorListens() const
{
    return itsSupervisor && itsSupervisor->itsIgnoreCount == 0 && itsMuteCount == 0;
}

void CBureaucrat::BroadcastChange(long reason, void* info)
{
    if (SupervisorListens())
        itsSupervisor->ProviderChanged(this, reason, info);
    CCollaborator::BroadcastChange(reason, info);
}

void CBureaucrat::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (SupervisorListens())
        itsSupervisor->ProviderChanged(provider, reason, info);
}

void CBureaucrat::PutTo(CStream& stream)
{
    stream.PutObjectReference(StreamIdentity(itsSupervisor));
    CCollaborator::PutTo(stream);
}

void CBureaucrat::GetFrom(CStream& stream)
{
    CBureaucrat* supervisor;
    GetObjectReference(stream, supervisor);
    itsSupervisor = supervisor ? supervisor : gIOSupervisor;
    CCollaborator::GetFrom(stream);
}
