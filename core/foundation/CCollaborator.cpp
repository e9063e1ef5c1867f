#include "foundation/CCollaborator.h"

#include "foundation/CArrayIterator.h"
#include "foundation/CCollaboratorList.h"
#include "foundation/FailureReporting.h"

namespace {

constexpr long kNoLinks = 0;

void DropIfEmpty(CCollaboratorList*& list)
{
    if (list->IsEmpty()) {
        CCollaboratorList* empty = list;
        list = nullptr;
        delete empty;
    }
}

} // namespace

CCollaborator::CCollaborator()
    : itsIgnoreCount(0)
    , itsMuteCount(0)
    , itsProviders(nullptr)
    , itsDependents(nullptr)
{
}

CCollaborator::CCollaborator(const CCollaborator&)
    : CCollaborator()
{
}

CCollaborator::~CCollaborator()
{
    if (itsDependents) {
        for (long i = 1; i <= itsDependents->GetNumItems(); ++i)
            itsDependents->NthItem(i)->RemoveProvider(this);
        delete itsDependents;
        itsDependents = nullptr;
    }
    if (itsProviders) {
        for (long i = 1; i <= itsProviders->GetNumItems(); ++i)
            itsProviders->NthItem(i)->RemoveDependent(this);
        delete itsProviders;
        itsProviders = nullptr;
    }
}

CCollaborator* CCollaborator::Copy() const
{
    return new CCollaborator(*this);
}

void CCollaborator::DependUpon(CCollaborator* aProvider)
{
    if (itsProviders && itsProviders->Offset(aProvider) >= 0)
        return;
    QX_ASSERT(aProvider);
    AddProvider(aProvider);
    aProvider->AddDependent(this);
}

void CCollaborator::CancelDependency(CCollaborator* aProvider)
{
    RemoveProvider(aProvider);
    if (aProvider)
        aProvider->RemoveDependent(this);
}

void CCollaborator::BroadcastChange(long reason, void* info)
{
    if (!itsDependents || itsMuteCount)
        return;
    // The iterator follows insertions and deletions made by the dependents while they are told, and the
    // end of the list itself when the last dependent leaves.
    CPtrArrayIterator<CCollaborator> iterator(itsDependents, 0);
    CCollaborator* dependent;
    while (iterator.Next(dependent)) {
        if (dependent->itsIgnoreCount == 0)
            dependent->ProviderChanged(this, reason, info);
    }
}

void CCollaborator::PutTo(CStream&)
{
}

void CCollaborator::GetFrom(CStream&)
{
    // Objects read from a stream start unlinked.
    itsProviders = nullptr;
    itsDependents = nullptr;
}

void CCollaborator::ProviderChanged(CCollaborator*, long, void*)
{
}

void CCollaborator::AddDependent(CCollaborator* aDependent)
{
    QX_ASSERT(aDependent);
    AddTo(itsDependents, aDependent);
}

void CCollaborator::RemoveDependent(CCollaborator* aDependent)
{
    RemoveFrom(itsDependents, aDependent);
}

void CCollaborator::AddProvider(CCollaborator* aProvider)
{
    AddTo(itsProviders, aProvider);
}

// Providers are kept in no particular order: the last one takes the place of one that leaves, so that an
// object with many providers (a layer manager with the user data of every layer) loses each in a step.
void CCollaborator::RemoveProvider(CCollaborator* aProvider)
{
    if (!itsProviders)
        return;
    const long offset = itsProviders->Offset(aProvider);
    if (offset < 0)
        return;
    const long last = itsProviders->GetNumItems();
    if (offset + 1 != last)
        itsProviders->SetArrayItem(itsProviders->NthItem(last), offset + 1);
    itsProviders->DeleteItem(last);
    DropIfEmpty(itsProviders);
}

long CCollaborator::CountDependents() const
{
    return itsDependents ? itsDependents->GetNumItems() : kNoLinks;
}

long CCollaborator::CountProviders() const
{
    return itsProviders ? itsProviders->GetNumItems() : kNoLinks;
}

void CCollaborator::AddTo(CCollaboratorList*& list, CCollaborator* item)
{
    if (!list)
        list = new CCollaboratorList;
    list->Add(item);
}

void CCollaborator::RemoveFrom(CCollaboratorList*& list, CCollaborator* item)
{
    if (!list)
        return;
    list->Remove(item);
    DropIfEmpty(list);
}


