#pragma once

// The undoable-task base of the system: a task whose name is given, taken once from a string list, or taken
// from the application's list of task names by the task's name index whenever it is asked for.

#include "foundation/CTask.h"

enum : short {
    kFrameworkTaskNames = 130, // 'STR#': the application's task names, by name index
    kCantUndoAlert = 264 // 'ALRT': go on with an operation that cannot be undone? item 1 goes on
};

class CBetterTask : public CTask {
public:
    // List 0: the name is item index of the application's task names. A list and an index both 1 or more: the
    // name is that item, read now. Otherwise the name is empty. The name index is index either way.
    CBetterTask(short stringListID, short index);
    explicit CBetterTask(ConstStr255Param name);

    virtual void GetTaskString(Str255 name) const;
    // Asks the user whether to go on with an operation that cannot be undone; true to go on.
    virtual Boolean WarnCantUndo();
    virtual Boolean CanUndo() const;
    virtual void InitTask();

protected:
    Boolean useApplicationNames;
    Str255 taskName;
};
