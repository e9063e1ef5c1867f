/*
 * Gathers states from strategies, plays them back and turns the whole set into a stream and back.
 * AddState appends to the list, and RestoreStates walks it, passing over states whose strategy
 * reports its device absent and collecting failures instead of stopping at the first. SaveToHandle
 * and RestoreFromHandle wrap PutTo and GetFrom in a handle, and Clone runs one after the other.
 * GetFrom clears valid when the state list cannot be read, and FailIfInvalid checks it wherever
 * the set is changed, restored or saved.
 */
#include "plugin-host/MStateSaver.h"

#include "controls/CProgress.h"
#include "foundation/AlertFunctions.h"
#include "controls/ProgressDialog.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/StreamMakers.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"

#include <cctype>

namespace {

enum : short { kStateSavingStrings = 165, kRestoringMessage = 1, kNotPresentLine = 3 };
// The session log's level for a warning.
enum : short { kNotPresentLevel = 512 };
// A starting size only: SaveToHandle trims the handle to what was written.
enum : long { kInitialHandleSize = 1024 };
// PutTo and GetFrom both count with this, so changing it makes sets stored earlier unreadable.
const int kReservedWords = 4;

// Expects text that is not empty; GetDescription passes over empty phrases first.
CBetterString WithFirstLetter(const CBetterString& text, bool upper)
{
    std::string result(text.View());
    // The casts matter: a plain char above 127 may be negative, which toupper and tolower do not
    // accept.
    result[0] = char(upper ? std::toupper((unsigned char)result[0]) : std::tolower((unsigned char)result[0]));
    return CBetterString(result.c_str());
}

// Whether the device a state was saved from is here to take it back: false only when the strategy of that name
// says its device is not present now (a shutter whose line has no port), so that its state is passed over.
bool DevicePresent(const MState& state)
{
    MStateSaverManager* manager = MStateSaverManager::sStateSaver;
    // The list counts from 1, and a null manager ends the loop before its first pass.
    for (long n = 1; manager && n <= manager->GetNumItems(); ++n) {
        if (MStateStrategy* strategy = manager->NthItem(n); strategy && strategy->GetName() == state.GetName())
            return strategy->IsStateValidInContext();
    }
    // Without a manager or a strategy of that name nothing speaks against the state, so it is
    // tried.
    return true;
}

void LogNotPresent(const MState& state)
{
    // An exception leaving here would be caught in RestoreStates and noted as a failure of the
    // state itself.
    try {
        CBetterString line(kStateSavingStrings, kNotPresentLine);
        line.Replace("%1", state.GetName());
        AddSessionLogLine(line, kNotPresentLevel);
    } catch (const CException&) {
        // A missing text leaves the log without the line.
    }
}

} // namespace

// Defined here with the destructor because the header only declares MState, and destroying the
// unique_ptrs needs the complete type.
MStateSaver::MStateSaver() = default;

MStateSaver::MStateSaver(const CBetterString& name, char flag)
    : name(name)
    , flag(flag)
{
}

MStateSaver::~MStateSaver() = default;

void MStateSaver::FailIfInvalid() const
{
    if (!valid)
        Failure(kSilentFailure, 0);
}

void MStateSaver::AddState(MStateStrategy& strategy, CBenchMainDocument* document)
{
    FailIfInvalid();
    // Held by a unique_ptr from the start: if SaveState throws, the new state is deleted and the
    // list is unchanged.
    std::unique_ptr<MState> aState(strategy.MakeState());
    QX_ASSERT(aState);
    aState->SaveState(document);
    states.push_back(std::move(aState));
}

void MStateSaver::RemoveState(const CBetterString& stateName)
{
    FailIfInvalid();
    std::erase_if(states, [&](const std::unique_ptr<MState>& state) { return state->GetName() == stateName; });
}

bool MStateSaver::HasState(const CBetterString& stateName) const
{
    return std::any_of(states.begin(), states.end(),
        [&](const std::unique_ptr<MState>& state) { return state->GetName() == stateName; });
}

void MStateSaver::RestoreStates(bool restoreFlag, CBenchMainDocument* document)
{
    FailIfInvalid();
    CProgress progress(long(states.size()), CBetterString(""), kProgressStopButton, 0);
    try {
        progress.SetIndMessage(kStateSavingStrings, kRestoringMessage);
    } catch (const CException&) {
        // A missing text does not stop the restore.
    }
    // Failures are those of one restore only, so the list starts empty each time.
    restoreFailures.clear();
    long done = 0;
    for (const std::unique_ptr<MState>& state : states) {
        try {
            if (DevicePresent(*state))
                state->RestoreState(restoreFlag, document);
            else
                LogNotPresent(*state);
        } catch (const CException& failure) {
            // Noted and not rethrown, so the loop goes on to the next state.
            restoreFailures.push_back({ state->GetName(), failure.error, failure.message });
        }
        // Restored, skipped and failed states all count as done. The stop is raised outside the
        // try above, so it ends the loop rather than being noted against a state.
        if (!progress.Update(++done))
            Failure(kSilentFailure, 0);
    }
    if (!restoreFailures.empty())
        Failure(restoreFailures.front().error, restoreFailures.front().message);
}

CBetterString MStateSaver::DescribeRestoreFailures() const
{
    CBetterString text;
    for (const RestoreFailure& failure : restoreFailures) {
        if (text.length() > 0)
            text += "\r";
        text += failure.name;
        text += ": ";
        Str255 reason = { 0 };
        // A silent failure has no text to look up: reason keeps its length byte 0, and the line
        // becomes the name and "error 1".
        if (failure.error != kSilentFailure) {
            PlugInErrorTexts plugIns;
            GetErrorMsgText(short(failure.error), failure.message, reason);
        }
        if (reason[0] > 0) {
            text += CBetterString(reason);
        } else {
            text += "error ";
            text += long(failure.error);
        }
    }
    return text;
}

CBetterString MStateSaver::GetDescription() const
{
    CBetterString sentence;
    const size_t n = states.size();
    for (size_t i = 1; i <= n; ++i) {
        CBetterString phrase = states[i - 1]->GetStateDescription();
        if (phrase.length() == 0)
            continue;
        sentence += WithFirstLetter(phrase, i == 1);
        sentence += i == n ? "." : i == n - 1 ? " and " : ", ";
    }
    return sentence;
}

Handle MStateSaver::SaveToHandle()
{
    FailIfInvalid();
    Handle handle = NewHandle(kInitialHandleSize);
    FailIfNull(handle);
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(handle));
        PutTo(*stream);
        // Read while the stream still exists; with 300 bytes written, the 1024-byte handle is cut
        // to 300.
        const long written = stream->Position();
        // The stream must be gone before the handle it writes to is resized.
        stream.reset();
        SetHandleSize(handle, written);
        // SetHandleSize returns nothing; its result comes through MemError.
        FailIfOSErr(MemError());
    } catch (...) {
        // The caller never sees this handle after a failure, so it is freed here; unwinding has
        // already destroyed the stream.
        DisposeHandle(handle);
        throw;
    }
    return handle;
}

void MStateSaver::RestoreFromHandle(Handle handle)
{
    FailIfNull(handle);
    // GetFrom appends, so the old states go first; a failed read does not bring them back.
    states.clear();
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(handle));
    GetFrom(*stream);
    stream->Close();
}

MStateSaver* MStateSaver::Clone()
{
    Handle handle = SaveToHandle();
    // States cannot be copied directly, so the copy is made through the stream. It is a plain
    // MStateSaver even for a subclass that does not override this, and the list of restore
    // failures stays behind.
    auto copy = std::make_unique<MStateSaver>();
    try {
        copy->RestoreFromHandle(handle);
    } catch (...) {
        DisposeHandle(handle);
        throw;
    }
    DisposeHandle(handle);
    return copy.release();
}

// The layout is name, two flags, four reserved zeros, the state count and then the states; GetFrom
// must read in the same order.
void MStateSaver::PutTo(CStream& stream)
{
    name.PutPsz(stream);
    stream << flag << secondFlag;
    for (int word = 0; word < kReservedWords; ++word)
        stream << SInt32(0);
    stream << UInt32(states.size());
    for (const std::unique_ptr<MState>& state : states)
        PutObject(stream, state.get());
}

void MStateSaver::GetFrom(CStream& stream)
{
    name.GetPsz(stream);
    stream >> flag >> secondFlag;
    SInt32 reserved;
    for (int word = 0; word < kReservedWords; ++word)
        stream >> reserved;
    // Only the count and the states are covered: a failure in the name, flags or reserved words
    // goes on to the caller and leaves valid as it was.
    try {
        UInt32 count;
        stream >> count;
        // Each state is the saver's own: a state listed twice, or one from outside the record, would be deleted
        // twice.
        for (UInt32 n = 0; n < count; ++n) {
            MState* state = nullptr;
            GetOwnedObject(stream, state);
            states.emplace_back(state);
        }
    } catch (const CException&) {
        // The failure ends here, so RestoreFromHandle and Clone return normally; callers learn of
        // it from IsValid.
        valid = false;
    }
}

TCL_DEFINE_CLASS_INFO(MStateSaver)
