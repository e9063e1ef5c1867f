#pragma once

#include "foundation/CBureaucrat.h"
#include "foundation/CPtrArray.h"

class CDirector;

// A bureaucrat that owns directors: the application, and every director (directors may own sub-directors).
// The list holds the most recently activated director first; it is made on the first AddDirector and deleted
// when it becomes empty. Deleting an owner deletes the directors it still owns.
class CDirectorOwner : public CBureaucrat {
public:
    explicit CDirectorOwner(CDirectorOwner* supervisor = nullptr);
    ~CDirectorOwner() override;
    CDirectorOwner(const CDirectorOwner&) = delete;
    CDirectorOwner& operator=(const CDirectorOwner&) = delete;

    void IDirectorOwner(CDirectorOwner* supervisor) { IBureaucrat(supervisor); }

    virtual void AddDirector(CDirector* director);
    virtual void RemoveDirector(CDirector* director);
    virtual void ActivateDirector(CDirector* director);
    virtual void DeactivateDirector(CDirector* director);
    virtual void Suspend();
    virtual void Resume();
    // Close (true).
    virtual Boolean Quit();
    // Asks each owned director in turn to close; false as soon as one refuses (those after it stay open). A
    // director that agrees but stays listed does not hold it up: true once a round closes none.
    virtual Boolean Close(Boolean quitting);

    CPtrArray<CDirector>* GetDirectors() const { return itsDirectors; }
    long CountDirectors() const;

protected:
    CPtrArray<CDirector>* itsDirectors;
    // For a director: it is active. For an owner that is not a director: one of its directors is active.
    Boolean active;
};
