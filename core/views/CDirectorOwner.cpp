#include "views/CDirectorOwner.h"

#include "views/CDirector.h"

#include <vector>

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
    // A director may agree and yet stay listed (the clipboard does), and closing one may take others with it:
    // each round asks those still listed, and a round in which none goes is the last.
    while (CountDirectors() > 0) {
        long before = CountDirectors();
        std::vector<CDirector*> round;
        for (long index = 1; index <= before; ++index)
            round.push_back(itsDirectors->NthItem(index));
        for (CDirector* director : round) {
            if (itsDirectors && itsDirectors->Offset(director) >= 0 && !director->Close(quitting))
                return false;
        }
        if (CountDirectors() >= before)
            break;
    }
    return true;
}

long CDirectorOwner::CountDirectors() const
{
    return itsDirectors ? itsDirectors->GetNumItems() : 0;
}
