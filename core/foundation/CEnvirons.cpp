#include "foundation/CEnvirons.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"

TCL_DEFINE_CLASS_INFO(CEnvirons)

CEnvirons::CEnvirons() = default;

CEnvirons::CEnvirons(const CEnvirons& other)
    : fNext(other.fNext ? other.fNext->Copy() : nullptr)
{
}

CEnvirons::~CEnvirons()
{
    delete fNext;
}

CEnvirons* CEnvirons::Copy()
{
    return new CEnvirons(*this);
}

void CEnvirons::Restore()
{
}

void CEnvirons::PutBack()
{
}

void CEnvirons::DrawBefore(CPane*, Rect*)
{
}

void CEnvirons::DrawAfter(CPane*, Rect*)
{
}

void CEnvirons::Setup()
{
    Restore();
    if (fNext)
        fNext->Setup();
}

void CEnvirons::Teardown()
{
    if (fNext)
        fNext->Teardown();
    PutBack();
}

void CEnvirons::Background(CPane* pane, Rect* area)
{
    DrawBefore(pane, area);
    if (fNext)
        fNext->Background(pane, area);
}

void CEnvirons::Foreground(CPane* pane, Rect* area)
{
    if (fNext)
        fNext->Foreground(pane, area);
    DrawAfter(pane, area);
}

bool CEnvirons::ChainHolds(const CEnvirons* env) const
{
    for (const CEnvirons* member = this; member; member = member->fNext) {
        if (member == env)
            return true;
    }
    return false;
}

void CEnvirons::Append(CEnvirons* env)
{
    for (const CEnvirons* member = env; member; member = member->fNext) {
        if (ChainHolds(member))
            Failure(paramErr, 0);
    }
    CEnvirons* last = this;
    while (last->fNext)
        last = last->fNext;
    last->fNext = env;
}

void CEnvirons::PutTo(CStream& stream)
{
    PutObject(stream, fNext);
}

void CEnvirons::GetFrom(CStream& stream)
{
    CEnvirons* next;
    GetObject(stream, next);
    delete fNext;
    fNext = next;
}
