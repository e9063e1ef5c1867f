#pragma once

// The saved-states module ('Stat'): named sets of device states made by the strategies registered with the
// state-saver manager, kept one 'Stat' record each in the user's preference file, restored from the palette, by
// a function key pressed anywhere in the application, or by a task.
//
// The module's event hook sees every event before the switchboard dispatches it and swallows every press of F1
// to F15, so that while this plug-in is loaded those keys restore states and never reach the switchboard's own
// function keys (F1-F4 as Undo, Cut, Copy and Paste), the menus, the windows or other plug-ins.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"
#include "views/MEventHook.h"

#include <memory>

class CBenchMainDocument;
class MStateSaver;
class CBetterString;
class CPaletteDock;
class CVoidPtrArray;
class SS_Palette;
struct EventRecord;

class SS_Module : public CAutoModule, public MEventHook {
public:
    enum : OSType { kSignature = 'Stat', kStateRecord = 'Stat' };
    enum : short { kGetStateListMessage = 15300 };
    enum : long { kRestoreTask = 1 };
    // The task's data, big-endian: choice (2), pop-up position (2), highlight (1), name (Str255), a spare byte.
    enum : long { kTaskDataSize = 262, kChoiceOffset = 0, kPositionOffset = 2, kHighlightOffset = 4, kNameOffset = 5 };
    enum : short { kChooseFromList = 1, kChooseByName = 2, kChooseByFKey = 3 };
    enum : short { kFunctionKeys = 15 };
    enum : short { kRestoreFailedAlert = 15303 };
    // The character code of every function key.
    enum : char { kFunctionKeyChar = 0x10 };

    explicit SS_Module(CPlugIn* plugIn);
    ~SS_Module() override;
    SS_Module(const SS_Module&) = delete;
    SS_Module& operator=(const SS_Module&) = delete;

    virtual void AppendNewState(Handle state);
    // Whether the state read completely; the name is copied either way. False, the name untouched, outside 1..n.
    virtual bool GetStateName(short position, CBetterString& name);
    virtual char GetStateFunctionKey(short position);
    virtual bool GetConfirmState(short position);
    virtual short GetNumStates();
    // Restores what it can of the state; the devices that failed are named in an alert, after which the restore
    // fails silently.
    virtual void RestoreStateByID(short position, bool flag, CBenchMainDocument* document);
    // The alert that names each state of the saver that failed to go back, and why.
    virtual void ReportRestoreFailures(const MStateSaver& saver);
    virtual short FindStateByName(const CBetterString& name);
    virtual short FindStateByFunctionKey(char keyCode);
    virtual void DeleteState(short position);
    bool HandleEvent(EventRecord* event) override;
    // The F-key number 1..15 of a virtual key code, 0 for none.
    virtual short FindFKeyIndex(char keyCode);
    // The list's own handle (null outside 1..n); the caller must not dispose of it.
    virtual Handle GetState(short position);
    virtual CPaletteDock* GetNewPaletteDock();

    // Moves the state at from to position to; nothing when either lies outside 1..n.
    void ReOrderStateList(short from, short to);
    void RestorePrefs();
    // Writes the list as the 'Stat' records of the user's preference file, in one rewrite of the file; a failure
    // leaves the records stored before and passes on.
    void SavePrefs();

    void AppStartingUp() override;
    void Close() override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;

    // The virtual key code of F-key number 1..15, 0 for any other number.
    static char FKeyCode(short number);
    CClassRegistry* GetClassRegistry() const { return registry.get(); }
    CVoidPtrArray* GetStateList() const { return stateList.get(); }
    SS_Palette* GetPalette() const { return palette; }
    // The front image document, or null when the front window shows none.
    CBenchMainDocument* FrontDocument();

private:
    bool IsListPosition(short position) const;
    // The task's chosen state, or the module's failure.
    short ChosenState(const taskExecuteRec* task);
    // In the current resource file's map: the list's copies in place of every 'Stat' record.
    void ReplaceStateRecords();
    void MakePalette();
    void FlashOnPalette(short position, bool fromTask);

    std::unique_ptr<CClassRegistry> registry;
    std::unique_ptr<CVoidPtrArray> stateList;
    SS_Palette* palette = nullptr;
};

extern SS_Module* gModule;
// The module's resource base; its first failure is "no such state".
extern short gRB;
