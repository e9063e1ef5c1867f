#pragma once

// What one use of a task in a sequence carries: the task's data version, the runner's callback and task object,
// a handle of the task's private settings and the parameter list. The record owns the handle and the parameters.

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"

class CStream;

class MAutomatorTaskData {
public:
    MAutomatorTaskData();
    MAutomatorTaskData(long version, TaskDataCallback callback, long taskReference, OSType signature, long value,
        CVariableList* globals);
    // Duplicates the private handle and copies the parameters.
    MAutomatorTaskData(const MAutomatorTaskData& other);
    MAutomatorTaskData& operator=(const MAutomatorTaskData& other);
    ~MAutomatorTaskData();

    // A duplicate of the private handle, or null.
    Handle GetTaskDataCopy() const;
    // Takes handle as the private data; the old one is disposed.
    void AttachTaskData(Handle handle);
    Handle GetTaskData() const { return itsTaskData; }
    // Version 1: data version, signature, value, the handle, the count and the parameters as objects.
    void PutTo(CStream& stream);
    // A newer record version fails 134. What cannot be read whole leaves the record as it was.
    void GetFrom(CStream& stream);

    // Calls the runner's callback; 0 without one.
    short Callback(short selector, void* parameter) const;

    long dataVersion;
    TaskDataCallback callback;
    long taskReference;
    OSType moduleSignature;
    long value;
    CParamList params;
    long reserved1;
    short reserved2;

private:
    Handle itsTaskData;
};
