#pragma once

// Runs a clean-up when the scope is left, also by a failure, unless dismissed first: the clean-up of a step
// that undoes what the step began when it does not finish.

#include <utility>

template <class F> class ScopeGuard {
public:
    explicit ScopeGuard(F cleanUp)
        : mCleanUp(std::move(cleanUp))
    {
    }
    ~ScopeGuard()
    {
        if (mArmed)
            mCleanUp();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    void Dismiss() { mArmed = false; }

private:
    F mCleanUp;
    bool mArmed = true;
};
