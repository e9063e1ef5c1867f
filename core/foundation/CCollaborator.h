#pragma once

#include "toolbox/base/MacTypes.h"

class CCollaboratorList;
class CStream;

// The root of the framework's objects. An object depends on its providers and is depended upon by its
// dependents; `BroadcastChange` tells every dependent of a change by a four-character change code.
// Links are never owned and never stored in streams.
class CCollaborator {
public:
    CCollaborator();
    // A copy starts with no links and zero counts.
    CCollaborator(const CCollaborator& other);
    CCollaborator& operator=(const CCollaborator&) = delete;
    virtual ~CCollaborator();

    void ICollaborator() { }

    virtual CCollaborator* Copy() const;
    virtual void DependUpon(CCollaborator* aProvider);
    virtual void CancelDependency(CCollaborator* aProvider);
    virtual void BroadcastChange(long reason, void* info);
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);
    virtual void ProviderChanged(CCollaborator* aProvider, long reason, void* info);
    virtual void AddDependent(CCollaborator* aDependent);
    virtual void RemoveDependent(CCollaborator* aDependent);
    virtual void AddProvider(CCollaborator* aProvider);
    virtual void RemoveProvider(CCollaborator* aProvider);

    long CountDependents() const;
    long CountProviders() const;
    Boolean HasDependents() const { return itsDependents != nullptr; }
    Boolean HasProviders() const { return itsProviders != nullptr; }

    // While non-zero, this object is passed over when one of its providers broadcasts.
    SInt32 itsIgnoreCount;
    // While non-zero, `BroadcastChange` of this object sends nothing.
    SInt32 itsMuteCount;

protected:
    CCollaboratorList* itsProviders;
    CCollaboratorList* itsDependents;

private:
    static void AddTo(CCollaboratorList*& list, CCollaborator* item);
    static void RemoveFrom(CCollaboratorList*& list, CCollaborator* item);
};
