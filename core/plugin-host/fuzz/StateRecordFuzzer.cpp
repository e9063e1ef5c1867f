// Feeds arbitrary bytes to a saved-state record, as a preference file's 'Stat' record is read at every start: the
// saver's name, flags and count, then its states as objects, of a state class that holds a name, a number and a
// text. Whatever the data, reading must end, fail only with the framework's failures and delete every state
// once; what a record that reads whole writes must read whole again and write the same.

#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CStream.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaver.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

// Outside any namespace, so that its name on the stream is plain "FuzzState".
class FuzzState : public MState {
public:
    void SaveState(CBenchMainDocument*) override { }
    void RestoreState(bool, CBenchMainDocument*) override { }
    CBetterString GetStateDescription() const override { return note; }
    void PutTo(CStream& stream) override
    {
        MState::PutTo(stream);
        stream << value;
        note.PutTo(stream);
    }
    void GetFrom(CStream& stream) override
    {
        MState::GetFrom(stream);
        stream >> value;
        note.GetFrom(stream);
    }

private:
    SInt32 value = 0;
    CBetterString note;
};

TCL_DECLARE_CLASS_INFO(FuzzState)
TCL_DEFINE_CLASS_INFO(FuzzState)

namespace {

Handle HandleOf(const void* bytes, size_t size)
{
    Handle handle = NewHandle(Size(size));
    if (handle && size > 0)
        std::memcpy(*handle, bytes, size);
    return handle;
}

// The record the saver writes; null when it cannot.
Handle Written(MStateSaver& saver)
{
    try {
        return saver.SaveToHandle();
    } catch (const CException&) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    _TCLForceReferenceFuzzState();
    _TCLForceReferenceMStateSaver();
    Handle record = HandleOf(data, size);
    if (!record)
        return 0;
    auto saver = std::make_unique<MStateSaver>();
    try {
        saver->RestoreFromHandle(record);
    } catch (const CException&) {
    }
    DisposeHandle(record);
    saver->GetDescription();
    if (Handle first = saver->IsValid() ? Written(*saver) : nullptr) {
        // What a whole record writes reads whole again, and writes the same.
        MStateSaver again;
        again.RestoreFromHandle(first);
        Handle second = again.IsValid() ? Written(again) : nullptr;
        if (!second || again.CountStates() != saver->CountStates() || GetHandleSize(first) != GetHandleSize(second)
            || std::memcmp(*first, *second, size_t(GetHandleSize(first))) != 0)
            std::abort();
        DisposeHandle(second);
        DisposeHandle(first);
    }
    saver.reset();
    return 0;
}
