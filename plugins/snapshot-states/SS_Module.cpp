/*
 * Holds saved device states in memory as raw record handles and connects them to the preference
 * file, the palette, function keys and tasks. At start-up the records are detached from the file
 * into stateList and the palette is built from that list; at quit the list is written back.
 * Positions count from 1, and GetState answers null outside the list. Each question about a state
 * unpacks its handle into a temporary saver, so no unpacked copy can go stale. The list owns its
 * handles: DeleteState disposes of them, while callers of GetState only borrow.
 */
#include "SS_Module.h"

#include "CBetterTickTable.h"
#include "SS_Palette.h"
#include "shared/entry/FrontDocument.h"
#include "shared/entry/PlugInEntry.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CPaletteDock.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <utility>
#include <vector>

SS_Module* gModule = nullptr;
short gRB = 0;

namespace {

// The virtual key codes of F1 to F15.
constexpr char gFKeyCharArray[SS_Module::kFunctionKeys]
    = { 0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D, 0x67, 0x6F, 0x69, 0x6B, 0x71 };
enum : short { kCallbackGetFreePaletteDock = 12 };

// A temporary saver read from a list handle; a record too short even for its name reads as invalid.
struct ReadState {
    // A CException stops here and ends in read == false, while saver keeps whatever it had taken
    // in by then. GetStateName can therefore still hand out the name of a damaged record.
    explicit ReadState(Handle handle)
    {
        try {
            saver.RestoreFromHandle(handle);
            read = saver.IsValid();
        } catch (const CException&) {
            read = false;
        }
    }
    MStateSaver saver;
    bool read = false;
};

// The 'Stat' records of the current resource file, detached, in the order of their ids.
std::vector<Handle> DetachedStateRecords()
{
    std::vector<std::pair<ResID, Handle>> records;
    const ResourceCount count = Count1Resources(SS_Module::kStateRecord);
    for (ResourceIndex index = 1; index <= count; ++index) {
        Handle record = Get1IndResource(SS_Module::kStateRecord, index);
        if (!record)
            continue;
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        // The id is taken before DetachResource, since GetResInfo can't look up a detached handle.
        // Detaching keeps the resource in the file's map, so the count and the remaining indexes
        // still hold, and the handle outlives the file's closing.
        GetResInfo(record, &id, &type, name);
        DetachResource(record);
        records.emplace_back(id, record);
    }
    // Index order need not follow the ids, and saving numbers the records by list position, so
    // this sort brings the list's order back.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Handle> handles;
    for (const auto& record : records)
        handles.push_back(record.second);
    return handles;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new SS_Module(plugIn);
}

SS_Module::SS_Module(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , registry(std::make_unique<CClassRegistry>())
    , stateList(std::make_unique<CVoidPtrArray>())
{
    gModule = this;
    gRB = GetResBase();
    registry->RegisterClass(CBetterString("CBetterTickTable"), _TCLNewCBetterTickTable);
    // The state dialog's table scrolls in the framework's scroll pane.
    registry->RegisterClass(CBetterString("CBetterScrollPane"), _TCLNewCBetterScrollPane);
}

SS_Module::~SS_Module()
{
    // The handles stay with whoever holds them: the preference file has its own copies.
    stateList.reset();
    if (gModule == this)
        gModule = nullptr;
}

bool SS_Module::IsListPosition(short position) const
{
    return stateList && position >= 1 && position <= stateList->GetNumItems();
}

void SS_Module::AppendNewState(Handle state)
{
    if (!state || !stateList)
        return;
    stateList->Add(state);
}

bool SS_Module::GetStateName(short position, CBetterString& name)
{
    Handle handle = GetState(position);
    if (!handle)
        return false;
    ReadState state(handle);
    name = state.saver.GetName();
    return state.read;
}

char SS_Module::GetStateFunctionKey(short position)
{
    Handle handle = GetState(position);
    if (!handle)
        return 0;
    return ReadState(handle).saver.GetFlag();
}

bool SS_Module::GetConfirmState(short position)
{
    Handle handle = GetState(position);
    if (!handle)
        return false;
    ReadState state(handle);
    return state.read && state.saver.GetSecondFlag() != 0;
}

short SS_Module::GetNumStates()
{
    return stateList ? short(stateList->GetNumItems()) : 0;
}

void SS_Module::RestoreStateByID(short position, bool flag, CBenchMainDocument* document)
{
    Handle handle = GetState(position);
    if (!handle)
        return;
    ReadState state(handle);
    try {
        state.saver.RestoreStates(flag, document);
    } catch (const CException& failure) {
        // A silent failure, or one without an entry among the saver's restore failures, passes on
        // as it is. Otherwise the alert names what failed and a silent failure replaces the
        // original, so callers still see that the restore failed.
        if (failure.error == kSilentFailure || state.saver.GetRestoreFailures().empty())
            throw;
        ReportRestoreFailures(state.saver);
        Failure(kSilentFailure, 0);
    }
}

void SS_Module::ReportRestoreFailures(const MStateSaver& saver)
{
    Str255 text;
    saver.DescribeRestoreFailures().GetPStr(text);
    ParamText(text, nullptr, nullptr, nullptr);
    ShowCursor();
    CPlugLoader own(this);
    StopAlert(kRestoreFailedAlert, nullptr);
}

// The first match wins when names repeat; 0 means no match. GetStateName's result is not
// consulted, so a damaged state whose name could be read is still found and can be deleted by
// name.
short SS_Module::FindStateByName(const CBetterString& name)
{
    for (short position = 1; position <= GetNumStates(); ++position) {
        CBetterString stateName;
        GetStateName(position, stateName);
        if (stateName.View() == name.View())
            return position;
    }
    return 0;
}

// Unlike the search by name, this passes over records that don't read completely and goes on to
// the next state with the same key.
short SS_Module::FindStateByFunctionKey(char keyCode)
{
    for (short position = 1; position <= GetNumStates(); ++position) {
        Handle handle = GetState(position);
        if (!handle)
            continue;
        ReadState state(handle);
        if (state.read && state.saver.GetFlag() == keyCode)
            return position;
    }
    return 0;
}

void SS_Module::DeleteState(short position)
{
    if (!IsListPosition(position))
        return;
    // The handle must be fetched before the item goes, because positions shift: after deleting 2
    // of 4, the old positions 3 and 4 answer as 2 and 3.
    Handle handle = GetState(position);
    stateList->DeleteItem(position);
    DisposeHandle(handle);
}

bool SS_Module::HandleEvent(EventRecord* event)
{
    // True lets the event go on, false swallows it. Function keys share character code 0x10, so
    // the key code in the next byte tells them apart: a message whose low word is 0x6010 gives
    // keyCode 0x60, the table's fifth entry, F5.
    if (!event || event->what != keyDown || char(event->message & charCodeMask) != kFunctionKeyChar)
        return true;
    const char keyCode = char((event->message & keyCodeMask) >> 8);
    const short position = FindStateByFunctionKey(keyCode);
    if (position == 0)
        return false;
    // The key is swallowed whatever the restore does: a failure is reported, never passed on as a key.
    try {
        CBenchMainDocument* document = FrontDocument();
        FlashOnPalette(position, false);
        RestoreStateByID(position, false, document);
    } catch (const CException&) {
        ReportFailure(-1, nullptr);
    }
    return false;
}

short SS_Module::FindFKeyIndex(char keyCode)
{
    if (keyCode == 0)
        return 0;
    for (short n = 1; n <= kFunctionKeys; ++n) {
        if (gFKeyCharArray[n - 1] == keyCode)
            return n;
    }
    return 0;
}

char SS_Module::FKeyCode(short number)
{
    return number >= 1 && number <= kFunctionKeys ? gFKeyCharArray[number - 1] : 0;
}

Handle SS_Module::GetState(short position)
{
    if (!IsListPosition(position))
        return nullptr;
    return static_cast<Handle>(stateList->NthItem(position));
}

CPaletteDock* SS_Module::GetNewPaletteDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

CBenchMainDocument* SS_Module::FrontDocument()
{
    return FrontImageDocument();
}

void SS_Module::ReOrderStateList(short from, short to)
{
    const short count = GetNumStates();
    if (from == to || from < 1 || from > count || to < 1 || to > count)
        return;
    // DeleteState disposes of the handle it removes, so a copy goes back in; a failed copy leaves
    // the list untouched. The target counts in the shortened list: moving 1 to 3 in A, B, C leaves
    // B, C, and inserting at 3 gives B, C, A.
    Handle moved = GetState(from);
    FailIfOSErr(HandToHand(&moved));
    DeleteState(from);
    stateList->InsertAtIndex(moved, to);
}

void SS_Module::RestorePrefs()
{
    const SInt16 current = CurResFile();
    FSSpec spec;
    const SInt16 file = OpenPrefResourceFile(&spec, false);
    if (file == kResFileNotOpened) {
        UseResFile(current);
        return;
    }
    std::vector<Handle> records;
    {
        ScopeGuard close([file, current] {
            ClosePrefsFile(file);
            UseResFile(current);
        });
        records = DetachedStateRecords();
    }
    for (Handle record : records)
        AppendNewState(record);
}

void SS_Module::SavePrefs()
{
    const SInt16 current = CurResFile();
    FSSpec spec;
    const SInt16 file = OpenPrefResourceFile(&spec, false);
    if (file == kResFileNotOpened) {
        UseResFile(current);
        Failure(kPrefFileUnavailable, 0);
    }
    ScopeGuard close([file, current] {
        ClosePrefsFile(file);
        UseResFile(current);
    });
    // The whole list goes into the file's map first and the file is written once, as a whole: a kill or a full
    // disk on the way leaves the file with every state it held before.
    ReplaceStateRecords();
    UpdateResFile(file);
    // ResError is read before the guard closes the file, as further Resource Manager calls would
    // overwrite the result of the write.
    FailIfOSErr(ResError());
}

void SS_Module::ReplaceStateRecords()
{
    // Everything that may fail comes before the map changes, so that a failure leaves nothing new to write.
    std::vector<Handle> copies;
    // Declared after copies, so it runs while the vector still exists. It disposes of copies the
    // file didn't take over; the others are null by then.
    ScopeGuard disposeCopies([&copies] {
        for (Handle copy : copies) {
            if (copy)
                DisposeHandle(copy);
        }
    });
    for (short position = 1; position <= GetNumStates(); ++position) {
        Handle copy = GetState(position);
        // The file gets duplicates because AddResource makes a handle belong to the resource file,
        // and closing that file frees it. The list's own handles must survive that.
        FailIfOSErr(HandToHand(&copy));
        copies.push_back(copy);
    }
    std::vector<Handle> stale;
    // The records are gathered first and removed later, because each removal would shift the
    // indexes of those behind it.
    for (ResourceIndex index = 1; index <= Count1Resources(kStateRecord); ++index) {
        if (Handle record = Get1IndResource(kStateRecord, index))
            stale.push_back(record);
    }
    // One protected record stops the save before any is removed, since RemoveResource refuses
    // protected resources and would leave the map half emptied.
    if (std::any_of(stale.begin(), stale.end(), [](Handle record) { return GetResAttrs(record) & resProtected; }))
        Failure(rmvResFailed, 0);
    for (Handle record : stale) {
        RemoveResource(record);
        FailIfOSErr(ResError());
        DisposeHandle(record);
    }
    const Str255 noName = { 0 };
    for (size_t n = 0; n < copies.size(); ++n) {
        // The list position becomes the id: the first state is stored as 1, the third as 3. The
        // sort in DetachedStateRecords relies on this.
        AddResource(copies[n], kStateRecord, short(n + 1), noName);
        FailIfOSErr(ResError());
        copies[n] = nullptr; // the file's now
    }
}

void SS_Module::AppStartingUp()
{
    // The list must be filled first: the palette's constructor makes a pane for each state already
    // in it.
    RestorePrefs();
    MakePalette();
}

void SS_Module::Close()
{
    // At quit the failure is told here: the states the file held before are still there.
    try {
        SavePrefs();
    } catch (const CException&) {
        ReportFailure(-1, nullptr);
    }
}

short SS_Module::DispatchPlugMessage(short message, void* data)
{
    // The caller passes the address of a list pointer and receives the module's own list, not a
    // copy, so it must not delete it.
    if (message == kGetStateListMessage) {
        if (!data)
            return memFullErr;
        *static_cast<CVoidPtrArray**>(data) = stateList.get();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void SS_Module::MakePalette()
{
    CPaletteDock* dock = GetNewPaletteDock();
    if (!dock)
        return;
    CPlugLoader own(this);
    auto made = std::make_unique<SS_Palette>(dock, this);
    dock->AddPalette(made.get());
    palette = made.release();
    palette->MakeAvailableToUser(true);
}

void SS_Module::FlashOnPalette(short position, bool fromTask)
{
    if (!palette)
        return;
    CPlugLoader own(this);
    palette->FlashButton(position, fromTask);
}
