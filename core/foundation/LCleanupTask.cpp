#include "foundation/LCleanupTask.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<LCleanupTask*>& Tasks()
{
    static std::vector<LCleanupTask*> tasks;
    return tasks;
}

} // namespace

LCleanupTask::LCleanupTask()
{
    Tasks().push_back(this);
}

LCleanupTask::~LCleanupTask()
{
    auto& tasks = Tasks();
    tasks.erase(std::remove(tasks.begin(), tasks.end(), this), tasks.end());
}

void LCleanupTask::CleanUpAtExit()
{
    while (!Tasks().empty()) {
        LCleanupTask* task = Tasks().back();
        Tasks().pop_back();
        task->DoCleanup();
        delete task;
    }
}
