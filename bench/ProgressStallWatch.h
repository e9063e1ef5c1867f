#pragma once

// The longest time between two progress reports of a staged process: each report is a point where a progress
// window that follows the process serves the events and hears a Stop, so the longest gap is the longest the
// event loop waits while the operation runs on the main thread.

#include "controls/CStagedProcess.h"
#include "foundation/CCollaborator.h"

#include <algorithm>
#include <chrono>

class ProgressStallWatch : public CCollaborator {
public:
    explicit ProgressStallWatch(CStagedProcess& process) { DependUpon(&process); }
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kStagedProgressValue)
            Mark();
    }
    // A report, or the operation's start or end.
    void Mark()
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    double Longest() const { return longest; }

private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double longest = 0;
};
