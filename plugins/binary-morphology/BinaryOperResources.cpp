/*
 * Holds the resource base and the steps that the plug-in's tools share, reading progress texts and
 * ending a run.
 */
#include "BinaryOperResources.h"

#include "controls/CStagedProcess.h"
#include "foundation/CCollaborator.h"
#include "foundation/CException.h"

short gRB = 0;

void LoadToolProgressStrings(CStagedProcess& progress, short offset)
{
    try {
        progress.LoadProgressStrings(short(gRB + offset));
    } catch (const CException&) {
        // The texts only label the progress.
    }
}

void FinishToolRun(CCollaborator& tool, CStagedProcess& progress, SInt16& error, const std::function<void()>& work,
    const std::function<void()>& stop)
{
    try {
        work();
        // A progress display that cannot be completed must not turn finished work into a failure.
        try {
            progress.Complete();
        } catch (const CException&) {
        }
        tool.BroadcastChange(kToolFinished, nullptr);
        stop();
    } catch (const CException& failure) {
        // Listeners get a pointer to this value, so it lives with the caller and not in this
        // block.
        error = SInt16(failure.error);
        try {
            progress.ResetAllStages();
        } catch (const CException&) {
        }
        tool.BroadcastChange(kToolFailed, &error);
        stop();
        throw;
    }
}
