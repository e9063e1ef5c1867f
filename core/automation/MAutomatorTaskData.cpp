/*
 * Keeps one task use's settings: a few plain values, a private Memory Manager handle and a
 * parameter list, both owned by the record. Copying duplicates the handle before the target
 * changes, and reading gathers everything in locals before the old contents go. Writing and
 * reading must keep the same field order, since the stream carries no field names.
 */
#include "automation/MAutomatorTaskData.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/MacMemory.h"

namespace {

// Version of the stored layout, separate from dataVersion, which belongs to the task. GetFrom
// accepts 0 and 1 here and fails on 2.
const UInt8 kTaskDataVersion = 1;

Handle Duplicate(Handle handle)
{
    if (!handle)
        return nullptr;
    Handle copy = handle;
    // HandToHand replaces its argument with a new handle to the same bytes, so it works on a local
    // and the caller's handle stays valid.
    FailIfOSErr(HandToHand(&copy));
    return copy;
}

// A parameter that the stream holds whole: a null or a reference to an object read before would leave two owners.
CParameter* ReadNewParameter(CStream& stream)
{
    CStream::ReadObject read = stream.StartGetObject(typeid(CParameter));
    auto* parameter = static_cast<CParameter*>(read.object);
    if (!read.isNew || !parameter)
        Failure(kObjectStreamFailure, 0);
    try {
        CStream::Nesting nesting(stream, read.identity);
        parameter->GetFrom(stream);
    } catch (...) {
        // The stream must let go of the object before it is deleted, or a later reference could
        // lead to freed memory.
        stream.ForgetReferencesAfter(read.mark);
        delete parameter;
        throw;
    }
    return parameter;
}

} // namespace

MAutomatorTaskData::MAutomatorTaskData()
    : MAutomatorTaskData(0, nullptr, 0, 'Wkjn', 1, nullptr)
{
}

MAutomatorTaskData::MAutomatorTaskData(
    long version, TaskDataCallback theCallback, long reference, OSType signature, long theValue, CVariableList* globals)
    : dataVersion(version)
    , callback(theCallback)
    , taskReference(reference)
    , moduleSignature(signature)
    , value(theValue)
    , params(globals)
    , reserved1(0)
    , reserved2(0)
    , itsTaskData(nullptr)
{
}

// The delegated constructor sets the handle to null first, so the assignment finds no garbage to
// dispose. As that constructor has finished, the destructor also runs if the assignment throws.
MAutomatorTaskData::MAutomatorTaskData(const MAutomatorTaskData& other)
    : MAutomatorTaskData()
{
    *this = other;
}

MAutomatorTaskData& MAutomatorTaskData::operator=(const MAutomatorTaskData& other)
{
    if (this == &other)
        return *this;
    Handle copy = Duplicate(other.itsTaskData);
    // Covers a failure while the parameters are copied; after that AttachTaskData takes the copy
    // over.
    ScopeGuard disposeCopy([&] { DisposeHandle(copy); });
    params = other.params;
    disposeCopy.Dismiss();
    AttachTaskData(copy);
    dataVersion = other.dataVersion;
    callback = other.callback;
    taskReference = other.taskReference;
    moduleSignature = other.moduleSignature;
    value = other.value;
    reserved1 = other.reserved1;
    reserved2 = other.reserved2;
    return *this;
}

MAutomatorTaskData::~MAutomatorTaskData()
{
    params.DeleteParameters();
    DisposeHandle(itsTaskData);
}

Handle MAutomatorTaskData::GetTaskDataCopy() const
{
    return Duplicate(itsTaskData);
}

void MAutomatorTaskData::AttachTaskData(Handle handle)
{
    // Attaching the handle already held must not dispose it.
    if (handle != itsTaskData)
        DisposeHandle(itsTaskData);
    itsTaskData = handle;
}

short MAutomatorTaskData::Callback(short selector, void* parameter) const
{
    return callback ? callback(taskReference, selector, parameter) : 0;
}

void MAutomatorTaskData::PutTo(CStream& stream)
{
    // The callback, its reference and the reserved fields are not stored, so GetFrom leaves them
    // unchanged.
    stream << kTaskDataVersion << SInt32(dataVersion) << UInt32(moduleSignature) << SInt32(value);
    stream.PutHandle(itsTaskData);
    stream << SInt32(params.GetNumItems());
    for (long index = 1; index <= params.GetNumItems(); ++index)
        PutObject(stream, params.NthItem(index));
}

void MAutomatorTaskData::GetFrom(CStream& stream)
{
    UInt8 version;
    stream >> version;
    if (version > kTaskDataVersion)
        Failure(kObjectStreamFailure, 0);
    SInt32 newVersion, newValue, count;
    UInt32 signature;
    stream >> newVersion >> signature >> newValue;
    Handle handle = stream.GetHandle();
    CParamList read(params.GetTheGlobals());
    // Until dismissed, frees the handle and the parameters read so far, so a failure at the third
    // of five parameters drops the first two.
    ScopeGuard discard([&] {
        read.DeleteParameters();
        DisposeHandle(handle);
    });
    stream >> count;
    if (count < 0)
        Failure(kObjectStreamFailure, 0);
    for (SInt32 n = 0; n < count; ++n) {
        read.Add(ReadNewParameter(stream));
    }
    params.DeleteParameters();
    for (long index = 1; index <= read.GetNumItems(); ++index)
        params.Add(read.NthItem(index));
    // params now holds these pointers, so the temporary list is emptied, from the end, before it
    // goes out of scope.
    while (read.GetNumItems() > 0)
        read.DeleteItem(read.GetNumItems());
    discard.Dismiss();
    AttachTaskData(handle);
    dataVersion = newVersion;
    moduleSignature = signature;
    value = newValue;
}
