/*
 * Offers the kernels stored as resources in the module's file as entries numbered from 1, and
 * loads a chosen one into the filter given to the constructor. Counting, naming and loading each
 * make that file current while they run, because the one-file resource calls look only in the
 * current file. LoadEntry checks its copy of the record in full before it changes the filter, then
 * tells its dependents.
 */
#include "CKernelDataTool.h"

#include "CBetterKernelFilter.h"
#include "FiltersResources.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

enum : long { kNameBytes = 32, kRowsAt = 32, kColumnsAt = 36, kNormaliseAt = 40, kCountAt = 42, kValuesAt = 44 };

// The plug-in's resource file is current while it lives (without a module, the current one stays).
class OwnResources {
public:
    explicit OwnResources(CModule* module)
    {
        if (module)
            loader.emplace(module);
    }

private:
    std::optional<CPlugLoader> loader;
};

bool GoodSize(long n)
{
    // An odd size gives the kernel a centre cell.
    return n % 2 == 1 && n >= CBetterKernelFilter::kSmallest && n <= CBetterKernelFilter::kLargest;
}

} // namespace

CKernelDataTool::CKernelDataTool(CModule* module, CBetterKernelFilter* kernel)
    : module(module)
    , theKernel(kernel)
{
}

int CKernelDataTool::CountEntries()
{
    OwnResources own(module);
    return Count1Resources(GetResID());
}

bool CKernelDataTool::GetNameOfPos(int entry, Str255 name)
{
    OwnResources own(module);
    name[0] = 0;
    Handle resource = Get1IndResource(GetResID(), SInt16(entry));
    // A missing entry also returns true, with an empty name.
    if (!resource)
        return true;
    if (GetHandleSize(resource) >= kNameBytes) {
        const auto* bytes = reinterpret_cast<const UInt8*>(*resource);
        // The name field holds a length byte and up to 31 characters, so a stored length of 40 is
        // cut to 31.
        name[0] = std::min<UInt8>(bytes[0], kNameBytes - 1);
        std::memcpy(name + 1, bytes + 1, name[0]);
    }
    return true;
}

void CKernelDataTool::LoadEntry(int theEntry)
{
    OwnResources own(module);
    CBetterKernelFilter* theFilter = theKernel;
    QX_ASSERT(theFilter);
    QX_ASSERT(theEntry <= Count1Resources(GetResID()));
    QX_ASSERT(theEntry > 0);
    Handle entry = Get1IndResource(GetResID(), SInt16(theEntry));
    // A built-in that cannot be read is a damaged kernel: the kernel stays as it was.
    if (!entry)
        Failure(gRB + kErrDamagedKernel, 0);
    // A copy of our own, converted from big-endian; the resource itself stays as it is in the file.
    const long size = long(GetHandleSize(entry));
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    std::memcpy(bytes.data(), *entry, bytes.size());
    ReleaseResource(entry);
    const long rows = size >= kValuesAt ? long(SInt32(toolbox::LoadBE32(bytes.data() + kRowsAt))) : 0;
    const long columns = size >= kValuesAt ? long(SInt32(toolbox::LoadBE32(bytes.data() + kColumnsAt))) : 0;
    // A record too short for its header gets sizes of 0, which GoodSize refuses below.
    const long count = size >= kValuesAt ? long(toolbox::LoadSignedBE16(bytes.data() + kCountAt)) : -1;
    // A 3 by 3 kernel needs a count of 9 and at least 44 + 72 = 116 bytes.
    if (!GoodSize(rows) || !GoodSize(columns) || count != rows * columns || size < kValuesAt + 8 * count)
        Failure(gRB + kErrDamagedKernel, 0);
    std::vector<double> values(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        values[size_t(i)] = std::bit_cast<double>(toolbox::LoadBE64(bytes.data() + kValuesAt + 8 * i));
    // SetKernel takes columns before rows, the reverse of their order in the record.
    theFilter->SetKernel(values.data(), columns, rows);
    if (bytes[kNormaliseAt])
        theFilter->Normalise();
    BroadcastChange(kBuiltInKernelLoaded, nullptr);
}
