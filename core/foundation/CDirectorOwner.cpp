#include "foundation/CDirectorOwner.h"

#include "foundation/CDirector.h"

namespace {

void Director_Suspend(CDirector* director)
{
    director->Suspend();
}

void Director_Resume(CDirector* director)
{
    director->Resume();
}

} // namespace

CDirectorOwner::CDirectorOwner(CDirectorOwner* supervisor)
    : CBureaucrat(supervisor)
    , itsDirectors(nullptr)
    , active(false)
{
}

CDirectorOwner::~CDirectorOwner()
{
    // Each director leaves the list as it is deleted; the last one to leave deletes the list.
    while (itsDirectors && itsDirectors->GetNumItems() > 0) {
        CDirector* director = itsDirectors->FirstItem();
        delete director;
        // A director that did not unlink itself must not be deleted twice.
        if (itsDirectors && itsDirectors->GetNumItems() > 0 && itsDirectors->FirstItem() == director)
            itsDirectors->Remove(director);
    }
    delete itsDirectors;
    itsDirectors = nullptr;
}

void CDirectorOwner::AddDirector(CDirector* director)
{
    if (!itsDirectors)
        itsDirectors = new CPtrArray<CDirector>(CArray::kDefaultBlockSize);
    itsDirectors->Add(director);
}

void CDirectorOwner::RemoveDirector(CDirector* director)
{
    if (!itsDirectors)
        return;
    itsDirectors->Remove(director);
    if (itsDirectors->GetNumItems() == 0) {
        delete itsDirectors;
        itsDirectors = nullptr;
    }
}

void CDirectorOwner::ActivateDirector(CDirector* director)
{
    if (itsDirectors)
        itsDirectors->BringFront(director);
    active = true;
}

void CDirectorOwner::DeactivateDirector(CDirector*)
{
    active = false;
}

void CDirectorOwner::Suspend()
{
    if (itsDirectors)
        itsDirectors->DoForEach(Director_Suspend);
}

void CDirectorOwner::Resume()
{
    if (itsDirectors)
        itsDirectors->DoForEach(Director_Resume);
}

Boolean CDirectorOwner::Quit()
{
    return Close(true);
}

Boolean CDirectorOwner::Close(Boolean quitting)
{
    while (itsDirectors && itsDirectors->GetNumItems() > 0) {
        if (!itsDirectors->FirstItem()->Close(quitting))
            return false;
    }
    return true;
}

long CDirectorOwner::CountDirectors() const
{
    return itsDirectors ? itsDirectors->GetNumItems() : 0;
}
