#pragma once

// The director of a task's set-up dialog, built from the task's dialog resource: its commands and the
// broadcasts of its items go to the task first, and it enables and disables the parameters' rows.

#include "controls/CQuorvexDLOGDirector.h"

class CDialogText;
class CParameter;
class CView;
class MAutomatorTask;
class MParameterPopupPane;
class MAutomatorTaskData;

class MAutomatorTaskSetupDialog : public CQuorvexDLOGDirector {
public:
    MAutomatorTaskSetupDialog(MAutomatorTask* task, MAutomatorTaskData* data);

    // The control of parameter n (its item, the task's item base + n).
    virtual void DisableControl(unsigned long n);
    virtual void EnableControl(unsigned long n);
    virtual void EnableParameter(unsigned long n);
    virtual void DisableParameter(unsigned long n);
    // Sets the parameter's enabled flag and the state of its items; an input's pop-up menu is usable only with
    // variables to list, an output's only with variables of its type. Nothing for a parameter not in the list.
    virtual void SetParameterState(short paramID, Boolean state);

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    MAutomatorTask* GetTask() const { return itsTask; }
    MAutomatorTaskData* GetData() const { return itsData; }
    // Where the rows of the parameters go: the view that holds the dialog's own items.
    CView* GetEnclosure();
    // The item as a parameter pop-up menu, or null when it is none.
    MParameterPopupPane* FindPopup(short item);
    // The item as a text field, or null when it is none.
    CDialogText* FindField(short item);
    // Enables or disables the view; nothing for none.
    static void SetViewState(CView* view, Boolean state);

private:
    void SetPopupState(const CParameter& parameter, Boolean state);

    MAutomatorTask* itsTask;
    MAutomatorTaskData* itsData;
};
