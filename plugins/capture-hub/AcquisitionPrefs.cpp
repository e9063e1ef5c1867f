/*
 * Keeps dialog settings as preference resources, passing them through in-memory handle streams
 * that the callers' functions write or read. A stream and its handle are owned separately here,
 * because the handle has to outlive the stream.
 */
#include "AcquisitionPrefs.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

namespace {

constexpr ResType kDialogPrefs = 'dlog';

struct HandleDeleter {
    void operator()(Handle h) const { DisposeHandle(h); }
};
using ScopedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter>;

// Deletes a handle stream without its handle.
struct StreamDeleter {
    void operator()(CHandleStream* stream) const { delete stream; }
};

} // namespace

void SaveAcquisitionPrefs(SInt16 id, const std::function<void(CStream&)>& write)
{
    std::unique_ptr<CHandleStream, StreamDeleter> out(NewBetterOutputHandleStream(nullptr));
    FailIfNull(out.get());
    ScopedHandle record;
    try {
        write(*out);
        // The length is taken before Close, while the position still marks the end of what was
        // written.
        long size = out->Position();
        out->Close();
        record.reset(out->GetStreamHandle());
        // The stream's handle holds whole blocks: the record is what was written.
        SetHandleSize(record.get(), size);
        FailIfOSErr(MemError());
    } catch (...) {
        out.release()->DisposeAll();
        throw;
    }
    // A successful store takes over the handle, so the guard lets go of it. After an error the
    // guard disposes of it and the caller is not told.
    if (record && UpdateOrAddPrefResource(kDialogPrefs, id, record.get(), kUserPrefLevel) == noErr)
        record.release();
}

bool RestoreAcquisitionPrefs(SInt16 id, const std::function<void(CStream&)>& read)
{
    ScopedHandle record(GetPrefResource(kDialogPrefs, id, kUserPrefLevel));
    if (!record)
        return false;
    try {
        // Declared after the record, the stream is deleted before the handle it reads from.
        std::unique_ptr<CHandleStream, StreamDeleter> in(NewBetterInputHandleStream(record.get()));
        read(*in);
        return true;
    } catch (const CException&) {
        return false;
    }
}

void SaveSettingsOnClose(const std::function<void()>& save)
{
    try {
        save();
    } catch (const CException&) {
        // Nothing to tell while the dialog goes.
    }
}
