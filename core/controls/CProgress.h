#pragma once

// Owns one progress dialog for its lifetime: the code that runs a long operation makes one on the stack,
// reports values and messages to it and asks it at each step whether to go on. It can follow a staged
// process instead, so that code deep inside a reader advances the dialog without knowing of it; the user's
// stop then comes back out of the process's broadcast as failure -128. Without a dialog (another one is up,
// the events mutex is busy, the resource is missing) it still works: Update yields to the other threads and
// answers true. Maximum and values are long, so that an operation over more items than a short holds (the
// layers of a long time-lapse run) shows its true progress.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"

class CStagedProcess;

class CProgress : public CCollaborator {
public:
    CProgress(long maximum, ConstStr255Param title, short flags, short delay);
    CProgress(long maximum, const CBetterString& title, short flags, short delay);
    // The title is string titleIndex of 'STR#' titleList.
    CProgress(long maximum, short titleList, short titleIndex, short flags, short delay);
    // Takes the dialog down.
    ~CProgress() override;
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // True to go on, false when the user asked to stop.
    virtual Boolean Update(long value);
    virtual void Complete();
    // Shows text unless it is what the dialog already shows.
    virtual void SetMessage(const CBetterString& text);
    virtual void SetMessage(ConstStr255Param text);
    virtual void SetIndMessage(short list, short index);
    virtual void SetDelay(long ticks);
    virtual void Show();
    // Ends the dialog early; the object has none from then on.
    virtual void Hide();
    // Follows process (not owned) from now on.
    virtual void SetStageProcess(const CStagedProcess* process);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    long GetReference() const { return reference; }
    long GetLastValue() const { return lastValue; }

private:
    void Open(long maximum, ConstStr255Param title, short flags, short delay);

    long reference = 0;
    long maximum = 0;
    CStagedProcess* stagedProcess = nullptr;
    CBetterString message;
    long lastValue = 0;
};
