#pragma once

// The notes plug-in's module: every image document gets its notes director as soon as it exists; one menu item
// shows or hides the front document's notes; the notes travel in LIFF files as a block of tag 75 with the
// window's place in the file's resource fork; a task appends text to the notes and another exports them.

#include "automation/CAutoModule.h"

class CBenchMainDocument;
class CBetterString;
class CImageNotesDirector;

// Failure codes, counted from the resource base: the append task's text is missing, a task has no target.
enum : short { kErrNoAppendText = 0, kErrNoTarget = 1 };
enum : long { kAppendTaskNumber = 1 };
enum : short { kShowNotesCommand = 1 };

class CImageNotes : public CAutoModule {
public:
    explicit CImageNotes(CPlugIn* plugIn);
    ~CImageNotes() override;
    CImageNotes(const CImageNotes&) = delete;
    CImageNotes& operator=(const CImageNotes&) = delete;

    virtual CImageNotesDirector* GetImageNoteFromImageDoc(CBenchMainDocument* document);
    virtual CImageNotesDirector* MakeImageNotesDirector(CBenchMainDocument* document);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual CImageNotesDirector* GetTopImageNote();
    virtual void RegisterAutomatorTasks();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void AppStartingUp() override;
    void MakeMenus() override;
    Boolean DoMenuCommand(short, short) override { return false; }
    short DispatchPlugMessage(short message, void* data) override;

    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    // The append task's text after its escapes: backslash t is a tab, two backslashes and t a backslash and t.
    static std::string ExpandEscapes(const std::string& text);
    // A notes block refused with that error is told in the session log.
    void LogRefusedBlock(CBenchMainDocument* document, long error);
    // The module's failure of that relative code.
    [[noreturn]] static void Fail(short relativeCode);
};

extern CImageNotes* gImageNotes;
extern short gRB;
