// A plug-in for the host's tests built on the shared entry dispatcher: its module keeps every default and counts
// the automation calls and notes the preference calls it gets, and fails what ProbeMessages.h lists.

#include "ProbeMessages.h"
#include "shared/entry/PlugInEntry.h"

#include "foundation/Failure.h"

namespace {

// Overrides record what the dispatcher passes on or fail with fixed codes, so a test can see which
// call arrived and how its error travels back.
class DeltaModule : public CAutoModule {
public:
    using CAutoModule::CAutoModule;

    void AutoDoFunction(taskExecuteRec*) override { ++doCalls; }
    void DoCommand(long command) override
    {
        if (command == kProbeFailingCommand)
            Failure(kProbeCommandError, 0);
        // -128 is the Mac OS code for an operation cancelled by the user.
        if (command == kProbeCancelledCommand)
            Failure(-128, 0);
        CAutoModule::DoCommand(command);
    }
    void Undo(CTask*) override { Failure(kProbeCommandError, 0); }
    void DispatchClick(CWindow*, Point, short, long) override { Failure(kProbeCommandError, 0); }
    void HandleKeyEvent(CWindow*, char key, short) override
    {
        if (key == kProbeFailingKey)
            Failure(kProbeCommandError, 0);
    }
    Boolean DoMenuCommand(short menu, short item) override
    {
        // Subtracting the item makes the error name it: item 2 fails with -4244.
        if (menu == kProbeFailingMenu)
            Failure(kProbeCommandError - item, 0);
        return CAutoModule::DoMenuCommand(menu, item);
    }
    void EnterPrefs(DialogRef, short itemBase, Handle prefs) override
    {
        // The handle is noted as a number, so a test can check that the same one arrived without
        // reading its contents.
        Note(kPlugMsgEnterPrefs, itemBase, reinterpret_cast<long>(prefs));
    }
    void ExitPrefs(DialogRef, short itemBase, Handle prefs) override
    {
        Note(kPlugMsgExitPrefs, itemBase, reinterpret_cast<long>(prefs));
    }
    void DoPrefClick(DialogRef, short itemBase, short item) override { Note(kPlugMsgPrefClick, itemBase, item); }
    void PrefsUpdated(Handle prefs) override { Note(kPlugMsgPrefsUpdated, 0, reinterpret_cast<long>(prefs)); }
    short DispatchPlugMessage(short message, void* data) override
    {
        // The two probe queries are answered here and other messages go to the base class. The
        // data pointer must fit the message: a ProbePrefCalls here, a long for the call count.
        if (message == kProbePrefCalls) {
            *static_cast<ProbePrefCalls*>(data) = prefCalls;
            return noErr;
        }
        if (message != kProbeCallCount)
            return CAutoModule::DispatchPlugMessage(message, data);
        *static_cast<long*>(data) = doCalls;
        return noErr;
    }

    void Note(short message, short itemBase, long value)
    {
        // The first eight calls are kept and later ones dropped, so the count never runs past the
        // arrays.
        if (prefCalls.count == ProbePrefCalls::kMost)
            return;
        prefCalls.messages[prefCalls.count] = message;
        prefCalls.itemBases[prefCalls.count] = itemBase;
        // The count rises only with this last store, so the three arrays share one slot for each
        // call.
        prefCalls.values[prefCalls.count++] = value;
    }

    long doCalls = 0;
    ProbePrefCalls prefCalls = {};
};

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new DeltaModule(plugIn);
}
