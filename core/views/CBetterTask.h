#pragma once

// The undoable-task base of the system: a task whose name is given, or taken from a string list (list 0 is
// the framework's task-name list, which the Undo menu item reads through the name index).

#include "foundation/CTask.h"

enum : short { kFrameworkTaskNames = 130 };

class CBetterTask : public CTask {
public:
    CBetterTask(short stringListID, short index);
    explicit CBetterTask(ConstStr255Param name);

    // The given name, else the item of the string list.
    void GetTaskString(Str255 name) const;
    // Tells the user that the change just made cannot be undone.
    void WarnCantUndo();

    virtual Boolean CanUndo() const;
    virtual void InitTask();

protected:
    SInt16 stringListID;
    SInt16 stringIndex;
    Str255 taskName;
};
